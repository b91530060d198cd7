// The rules of the control ranges and the non-conformity reports: the
// tolerance editor and a report resolved by a follow-up that copies it field by
// field, stored together with the resolution or not at all.
#include <support/datos/ModuloFixture.h>
#include <support/datos/SentenciaArchivo.h>

#include <quality/GamasControl.h>
#include <quality/NoConformidades.h>
#include <quality/ReglasInspeccion.h>

#include <genew/core/Transacciones.h>
#include <platform/os/Clock.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks the text rules of a tolerance, which need no rows, and the rules that resolve a
// non-conformity report, which work on the NOCONFM table. The fixture makes that table and stops
// the clock, so the date of a new report is known beforehand. The report tests derive from it,
// store their reports by SQL, call the rule and read back both the old report and the one that
// follows it. A failed call has to leave the table and the transaction flag as they were.
class ReglasCalidadTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("NOCONFM")}));
        Modulo();
        // A follow-up report takes its date from this clock; the tests expect 2026-03-15 in it.
        Clock::Set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    }
    void TearDown() override
    {
        // The clock is shared by the whole process, so it is released here and the next test does
        // not inherit this date.
        Clock::Reset();
        ModuloFixture::TearDown();
    }
};

TEST_F(ReglasCalidadTest, EditorDeEspecificacion)
{
    // The text is split at the three dots, and the decimal commas stay in the halves.
    EXPECT_EQ(PartesEspecificacion(QStringLiteral("0,5...1,5")),
              qMakePair(QStringLiteral("0,5"), QStringLiteral("1,5")));
    // An empty tolerance gives two empty halves, so an editor can show both without a special
    // case.
    EXPECT_EQ(PartesEspecificacion(QString()), qMakePair(QString(), QString()));
    // With one answer the dots are kept, which leaves that end of the range open: "2" and nothing
    // make "2...".
    EXPECT_EQ(EspecificacionDeRespuestas(QStringLiteral("2"), QString()), QStringLiteral("2..."));
    // Two empty answers give no value at all, not an empty text. The caller can therefore tell
    // "leave it alone" from a new value.
    EXPECT_EQ(EspecificacionDeRespuestas(QString(), QString()), std::nullopt) << "el valor queda como estaba";
    // "Auto" is carried over to a new line, while "SemiAuto" is not and becomes "Normal".
    EXPECT_EQ(ModalidadLineaNueva(QStringLiteral("Auto")), u"Auto");
    EXPECT_EQ(ModalidadLineaNueva(QStringLiteral("SemiAuto")), u"Normal");
}

TEST_F(ReglasCalidadTest, ValorFrenteAEspecificacion)
{
    struct Caso
    {
        const char *Valor, *Especificacion;
        bool Cumple;
    };
    // Both ends belong to the range. How values are compared depends on their form: "7" lies in
    // "5...10" as a number, though as text it would come after "10". "01/04/2026" is out as a
    // date, though as text it would fall between the ends. Letters compare with case, so "b" is
    // past "M". A text without dots limits nothing, a reversed range accepts nothing, and "1...Z",
    // with a number at one end and a letter at the other, rejects "5".
    const Caso casos[] = {{"7", "5...10", true},
                          {"10", "5...10", true},
                          {"11", "5...10", false},
                          {"abc", "5...10", false},
                          {"", "5...10", false},
                          {"1,2", "0,5...1,5", true},
                          {"B", "A...M", true},
                          {"b", "A...M", false},
                          {"lo que sea", "10", true},
                          {"5", "10...2", false},
                          {"15/03/2026", "01/03/2026...31/03/2026", true},
                          {"31/03/2026", "01/03/2026...31/03/2026", true},
                          {"01/04/2026", "01/03/2026...31/03/2026", false},
                          {"5", "1...Z", false}};
    // The failure text names the value and its tolerance, since the cases have no titles of their
    // own.
    for (const Caso &caso : casos)
        EXPECT_EQ(ValorCumpleEspecificacion(QString::fromUtf8(caso.Valor), QString::fromUtf8(caso.Especificacion)),
                  caso.Cumple)
            << caso.Valor << " en " << caso.Especificacion;
}

// Adds direct access to the NOCONFM rows, so that reports are prepared and read back without the
// rules under test.
class NoConformidadesTest : public ReglasCalidadTest
{
protected:
    // Stores a report whose date, 2 January, differs from the stopped clock, so a copied date can
    // be told from a new one. The declarant holds a "|" and an accent, and the cost has decimals,
    // to show that each field survives the copy.
    void Informe(int Numero, const QString &Situacion, const QString &Motivo = {})
    {
        Empresa(
            QStringLiteral("INSERT INTO NOCONFM (NumeroInforme, Fecha, Origen, NumeroDocumento, Cantidad, "
                           "CodigoArticulo, TipoNC, Situacion, MotivoNC, Declarante, Coste) VALUES (?, "
                           "'2026-01-02 00:00:00.000', 'Proveedor', 'RE:5/2', 4, 'A-001', 'Normal', ?, ?, ?, 12.5)"),
            {Numero, Situacion, Motivo, QStringLiteral("Pérez | Hijos")});
    }
    QVariantMap Fila(int Numero)
    {
        // Each column is read with its own query. The names come from the fixed list here and are
        // joined into the statement, as a column name cannot be bound; the report number is bound.
        QVariantMap fila;
        for (const char *columna :
             {"Fecha", "TipoNC", "Situacion", "MotivoNC", "Declarante", "NumeroDocumento", "Coste"})
            fila.insert(QLatin1String(columna),
                        EscalarEmpresa(QStringLiteral("SELECT ") + QLatin1String(columna) +
                                           QStringLiteral(" FROM NOCONFM WHERE NumeroInforme = ?"),
                                       {Numero}));
        return fila;
    }
};

TEST_F(NoConformidadesTest, ResolverCreaElInformeSiguienteCopiandoCampoACampo)
{
    // An empty table starts the numbering at 1.
    EXPECT_EQ(SiguienteInformeNC(), 1);
    Informe(14, QStringLiteral("No Resuelto"), QStringLiteral("Rebaba|en el borde"));
    // A second report, with a higher number, makes the next one 21. Taking the resolved number
    // plus one would give 15.
    Informe(20, QStringLiteral("No Resuelto"));
    const int nuevo = ResolverInformeNC(14, QStringLiteral("Inutilidad"), false);
    // ASSERT, because the rest of the test reads report 21.
    ASSERT_EQ(nuevo, 21);
    EXPECT_EQ(Fila(14).value(QStringLiteral("Situacion")).toString(), u"Resuelto");
    const QVariantMap copia = Fila(21);
    // The follow-up starts open, while the report it was copied from is now resolved. The state is
    // one of the fields that are set and not copied, along with the type, the date and the reason.
    EXPECT_EQ(copia.value(QStringLiteral("Situacion")).toString(), u"No Resuelto");
    EXPECT_EQ(copia.value(QStringLiteral("TipoNC")).toString(), u"Inutilidad");
    EXPECT_TRUE(copia.value(QStringLiteral("Fecha")).toString().startsWith(u"2026-03-15"));
    // The reason gets a first line that names the original report, and the old text follows after
    // a line break, with its "|" intact.
    EXPECT_EQ(copia.value(QStringLiteral("MotivoNC")).toString(),
              u"Este Informe ha sido creado al resolver el Informe de No Conformidad: 14\r\nRebaba|en el borde");
    EXPECT_EQ(copia.value(QStringLiteral("Declarante")).toString(), u"Pérez | Hijos")
        << "un texto con \"|\" en su campo";
    // Document and cost have no rule of their own and arrive unchanged.
    EXPECT_EQ(copia.value(QStringLiteral("NumeroDocumento")).toString(), u"RE:5/2");
    EXPECT_DOUBLE_EQ(copia.value(QStringLiteral("Coste")).toDouble(), 12.5);
}

TEST_F(NoConformidadesTest, UnInformeResueltoSoloSeResuelveDeNuevoConElDerecho)
{
    Informe(14, QStringLiteral("Resuelto"));
    // The last argument is the right to resolve again. Without it the call returns 0, which is no
    // report number, and gives two messages in this order: the reason and then the general notice.
    EXPECT_EQ(ResolverInformeNC(14, QStringLiteral("Recuperable"), false), 0);
    EXPECT_EQ(mensajes.Textos(),
              (QStringList{QStringLiteral("No es posible revocar un Informe de No Conformidad ya Resuelto"),
                           QStringLiteral("¡El Informe de No Conformidad está siendo utilizado por otro usuario!")}));
    // The refusal used up no number: 15 is still the next one, and the permitted call below gets
    // it.
    EXPECT_EQ(SiguienteInformeNC(), 15);
    EXPECT_EQ(ResolverInformeNC(14, QStringLiteral("Recuperable"), true), 15);
    EXPECT_EQ(Fila(15).value(QStringLiteral("TipoNC")).toString(), u"Recuperable");
}

TEST_F(NoConformidadesTest, UnFalloAlGrabarElSiguienteDejaTodoComoEstaba)
{
    Informe(14, QStringLiteral("No Resuelto"));
    // The trigger makes every insert into NOCONFM fail, so it has to come after report 14 is
    // stored. Updates still work, which leaves the resolved state of report 14 to be undone by the
    // rollback.
    SentenciaArchivo("CREATE TRIGGER alta BEFORE INSERT ON NOCONFM BEGIN SELECT RAISE(ABORT, 'fallo'); END");
    EXPECT_EQ(ResolverInformeNC(14, QStringLiteral("Inutilidad"), false), 0);
    // Had the change of state been kept without the follow-up, the report would be closed with
    // nothing to continue it.
    EXPECT_EQ(Fila(14).value(QStringLiteral("Situacion")).toString(), u"No Resuelto");
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM NOCONFM")).toInt(), 1);
    // The user sees two notices, one for the report and one for the transaction. They are looked
    // for and not compared as a list, so others may appear beside them.
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("¡El Informe de No Conformidad no ha sido registrado!")));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.")));
    // The failed call also closes its transaction; one left open would block the next operation
    // that wants to start its own.
    EXPECT_FALSE(TransaccionIniciada);
}

} // namespace

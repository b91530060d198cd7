// The figures of an order's operations, the module's parameters and its
// small lookups (first and last operations, default route, calendars).
#include "ProduccionFixture.h"

namespace qvn::test {
namespace {

// Checks the figures the module derives from an order's operations and reports, and its lookups of
// routes, versions, sequence interval and calendars. The reports are stored without being posted,
// so the figures come from the stored rows. Texto() turns a list of figures into one line that can
// be compared. Several tests build up their data step by step, so later expectations rest on
// earlier statements and their order matters.
class OperacionesOrden : public ProduccionFixture
{
protected:
    QString Texto(const QVariant &Situacion)
    {
        QStringList partes;
        // A figure without a value shows as "-", which keeps it apart from a real 0. Strings are
        // left as they are, and numbers lose their trailing zeros.
        for (const QVariant &v : Situacion.toList())
            partes << (v.isValid() ? (v.typeId() == QMetaType::QString ? v.toString() : Numero(v))
                                   : QStringLiteral("-"));
        return partes.join(u'|');
    }
};

TEST_F(OperacionesOrden, SituationSumsTheReportsAndCountsOnlyCountingPieces)
{
    // Without a report the progress is the text "0", not an empty one.
    EXPECT_EQ(produccion->GradoAvanceOperacion(500, 10), QStringLiteral("0"));
    GrabarR1();
    GrabarR2();
    // Operator 0 is R2, the external report: its 8 pieces stop counting while its cost stays.
    Empresa(QStringLiteral("UPDATE PARTE SET PiezasContables = 'NO' WHERE CodigoOperario = 0"));
    struct Caso
    {
        int Secuencia;
        QString Campos;
        QString Figuras;
    };
    // R1's costs are times by rates: 0.5 x 30 = 15, 2 x 30 = 60, and 2.5 x 5 = 12.5 for the
    // operator. An unknown name keeps its place as "-". An empty first name gives a single "-",
    // and the name after it gives nothing.
    const QList<Caso> casos{
        {10, QStringLiteral("CantidadTerminada;GradoAvance"), QStringLiteral("8|3")},
        {10, QStringLiteral(";CantidadTerminada"), QStringLiteral("-")},
        {10, QStringLiteral("Nada;CosteOperario;CantidadDefectuosasParte"), QStringLiteral("-|12.5|2")},
        {10, QStringLiteral("CostePreparacion;CosteEjecucion;TiempoEjecucion"), QStringLiteral("15|60|2")},
        // Sequence 0 is the ordered article's last operation; its only report does not count its pieces.
        {0, QStringLiteral("CantidadTerminada;CosteEjecucion;GradoAvance"), QStringLiteral("0|32|3")},
    };
    for (const Caso &caso : casos)
        EXPECT_EQ(Texto(produccion->SituacionOperacionVar(500, caso.Secuencia, caso.Campos)), caso.Figuras)
            << caso.Campos;
    EXPECT_EQ(produccion->GradoAvanceOperacion(500, 10), QStringLiteral("3"));
    // Up to the day before: nothing reported.
    EXPECT_EQ(Texto(produccion->SituacionOperacionVar(500, 10, QStringLiteral("TiempoEjecucion"), DiaMarzo(4))),
              QStringLiteral("-"));
    // The operation before 20 is 10, with R1's 8 pieces.
    EXPECT_EQ(Texto(produccion->SituacionOperacionAnteriorVar(500, 20, QStringLiteral("CantidadTerminada"))),
              QStringLiteral("8"));
    // Nothing follows 20, and the answer is the last operation's own cost, 32.
    EXPECT_EQ(Texto(produccion->SituacionOperacionSiguienteVar(500, 20, QStringLiteral("CosteEjecucion"))),
              QStringLiteral("32"));
    // R1's 8 pieces belong to operation 10 and are not the order's output, and R2, at the last
    // operation, does not count. The result is 0 with or without article and date.
    EXPECT_EQ(produccion->CantidadRealizada(500, {}), D("0"));
    EXPECT_EQ(produccion->CantidadRealizada(500, QStringLiteral("A"), DiaMarzo(5)), D("0"));
}

TEST_F(OperacionesOrden, FirstAndLastOperationsOfAComponent)
{
    struct Caso
    {
        int Orden, Secuencia;
        bool Primera, Ultima;
    };
    // A sequence the order does not have, 99, passes as both first and last, while order 0 gives
    // neither.
    for (const Caso &c :
         QList<Caso>{{500, 10, true, false}, {500, 20, false, true}, {500, 99, true, true}, {0, 10, false, false}}) {
        EXPECT_EQ(produccion->EsPrimeraOperacion(c.Orden, c.Secuencia), c.Primera) << c.Secuencia;
        EXPECT_EQ(produccion->EsUltimaOperacion(c.Orden, c.Secuencia), c.Ultima) << c.Secuencia;
    }
}

TEST_F(OperacionesOrden, TheSequenceIntervalIsTenWithoutARowOrBelowOne)
{
    struct Caso
    {
        const char *Sentencia;
        int Intervalo;
    };
    // The delete has to stay last, because the updates need the row to be there.
    for (const Caso &c : QList<Caso>{{"UPDATE PARAPROD SET IntervaloSecuencia = 5", 5},
                                     {"UPDATE PARAPROD SET IntervaloSecuencia = 0", 10},
                                     {"UPDATE PARAPROD SET IntervaloSecuencia = -3", 10},
                                     {"DELETE FROM PARAPROD", 10}}) {
        Empresa(QString::fromLatin1(c.Sentencia));
        Produccion();
        EXPECT_EQ(produccion->IntervaloSecuencia(), c.Intervalo) << c.Sentencia;
    }
}

TEST_F(OperacionesOrden, DefaultRouteVersionAndPart)
{
    EXPECT_EQ(produccion->CodigoRutaPorDefecto(QStringLiteral("A")), QString());
    // R2 is inserted before R1, yet R1 is expected: the code decides, not the order of insertion.
    Empresa(QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Situacion) VALUES ('A', 'R2', 'En Vigor'), "
                           "('A', 'R1', 'En Vigor')"));
    EXPECT_EQ(produccion->CodigoRutaPorDefecto(QStringLiteral("A")), QStringLiteral("R1"));
    Empresa(QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Situacion) VALUES ('A', '', 'En Vigor')"));
    EXPECT_EQ(produccion->CodigoRutaPorDefecto(QStringLiteral("A")), QString());
    Empresa(QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
                           "CodigoRutaComponente, Tipo) VALUES ('A', 'R1', 10, 'M1', '', 'Pieza')"));
    EXPECT_TRUE(produccion->EsPieza(QStringLiteral("A"), QStringLiteral("R1"), QStringLiteral("M1"), {}));
    // Route and component are not enough: without the article the same row is not found.
    EXPECT_FALSE(produccion->EsPieza({}, QStringLiteral("R1"), QStringLiteral("M1"), {}));
    // Versions only under version control: the order's own for its article, its components' row otherwise.
    EXPECT_EQ(produccion->VersionComponenteOF(500, QStringLiteral("A")), QString());
    Almacen(QStringLiteral("ControlVersion = 'SI'"));
    Empresa(QStringLiteral("UPDATE ORDEN SET Version = 'V2'"));
    Empresa(QStringLiteral("UPDATE CORDEN SET Version = 'V7' WHERE CodigoComponente = 'M1'"));
    EXPECT_EQ(produccion->VersionComponenteOF(500, QStringLiteral("A")), QStringLiteral("V2"));
    EXPECT_EQ(produccion->VersionComponenteOF(500, QStringLiteral("M1")), QStringLiteral("V7"));
}

TEST_F(OperacionesOrden, ScheduleOfACentreOnADay)
{
    // A centre without a calendar gives schedule 0.
    EXPECT_EQ(produccion->NumeroHorarioProceso(QStringLiteral("P1"), DiaMarzo(5)), 0);
    EXPECT_FALSE(produccion->HayCalendarioProceso(QStringLiteral("P1"), DiaMarzo(5)));
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CALENDAR"), QStringLiteral("CALENPRO")}));
    Empresa(QStringLiteral("UPDATE PROCESO SET CodigoCalendario = 2"));
    // Both calendars have a row on the same day, so the expected 4 shows that the centre's
    // calendar number is used in the search.
    Empresa(QStringLiteral("INSERT INTO CALENDAR (CodigoCalendario, Fecha, NumeroHorario) VALUES (2, ?, 4), (3, ?, 6)"),
            {DiaMarzo(5), DiaMarzo(5)});
    EXPECT_EQ(produccion->NumeroHorarioProceso(QStringLiteral("P1"), DiaMarzo(5)), 4);
    // The centre's own row for a day goes before that of its calendar: 5 instead of 4.
    Empresa(QStringLiteral("INSERT INTO CALENPRO (CodigoProceso, CodigoCalendario, Fecha, NumeroHorario) VALUES "
                           "('P1', 2, ?, 5)"),
            {DiaMarzo(5)});
    EXPECT_EQ(produccion->NumeroHorarioProceso(QStringLiteral("P1"), DiaMarzo(5)), 5);
    EXPECT_TRUE(produccion->HayCalendarioProceso(QStringLiteral("P1"), DiaMarzo(5)));
    // External work takes its calendar from the parameters: calendar 3 gives 6 on 5 March and has
    // no row for 6 March.
    Produccion(QStringLiteral("CodigoCalendarioPExternos = 3"));
    EXPECT_EQ(produccion->NumeroHorarioProceso(QStringLiteral("Exterior"), DiaMarzo(5)), 6);
    EXPECT_FALSE(produccion->HayCalendarioProceso(QStringLiteral("Exterior"), DiaMarzo(6)));
}

} // namespace
} // namespace qvn::test

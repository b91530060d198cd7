// Customer visits: the checks of a visit's codes, the customer's next visit
// date written as a date, the query's statement over typed ranges, and the
// listing's rows and its PDF read back with pdftotext.
#include "OfertasFixture.h"

#include <support/ImprimirQString.h>
#include <support/Programas.h>

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/StdCtrls.h>
#include <quotations/Oclilvis.h>
#include <quotations/Oclivisi.h>
#include <quotations/ReglasVisitas.h>

#include <QFile>

using namespace qvn;
using namespace qvn::test;

namespace {

// Adds agent 3 and the customer group ZONA1 to the quotations fixture. Customer 1 is not inserted
// here; the tests count on the base fixture for it.
class VisitasTest : public OfertasFixture
{
protected:
    void SetUp() override
    {
        OfertasFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("AGENTE"), QStringLiteral("GRANALIS")}));
        Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (3, 'Agente Tres')");
        Empresa("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('ZONA1', 'Cliente', 'Norte')");
        visitas = TablaEmpresa(QStringLiteral("VISITA"));
    }
    TQVNTable *visitas = nullptr;
};

TEST_F(VisitasTest, CodesAreCheckedAndEmptyOnesAccepted)
{
    const struct
    {
        // An empty Campo checks all three codes; a column name checks that one alone, so with
        // three unknown codes "CodigoAgente" reports just the agent.
        const char *Cliente, *Agente, *Grupo, *Campo;
        QStringList Avisos;
    } casos[] = {
        {"", "", "", "", {}},
        {"1", "3", "ZONA1", "", {}},
        {"9", "3", "ZONA1", "", {"¡El Cliente no está definido!"}},
        {"1", "4", "ZONA1", "", {"¡El Agente no está definido!"}},
        {"1", "3", "ZONA9", "", {"¡El Grupo de Análisis no está definido!"}},
        {"9", "4", "ZONA9", "CodigoAgente", {"¡El Agente no está definido!"}},
        {"9",
         "4",
         "ZONA9",
         "",
         {"¡El Cliente no está definido!", "¡El Agente no está definido!", "¡El Grupo de Análisis no está definido!"}},
    };
    // The last case shows that checking does not stop at the first unknown code: the messages come
    // in the order customer, agent, group. Each row is cancelled, which is why visit number 1 can
    // be reused.
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        visitas->Append();
        visitas->FieldByName(QStringLiteral("NumeroVisita"))->SetAsInteger(1);
        visitas->FieldByName(QStringLiteral("CodigoCliente"))->SetAsString(QString::fromLatin1(c.Cliente));
        visitas->FieldByName(QStringLiteral("CodigoAgente"))->SetAsString(QString::fromLatin1(c.Agente));
        visitas->FieldByName(QStringLiteral("GrupoAnalisis"))->SetAsString(QString::fromLatin1(c.Grupo));
        EXPECT_EQ(ValidacionDatosVisitaOK(visitas, QString::fromLatin1(c.Campo)), c.Avisos.isEmpty())
            << c.Cliente << c.Agente << c.Grupo;
        EXPECT_EQ(mensajes.Textos(), c.Avisos) << c.Cliente << c.Agente << c.Grupo;
        visitas->Cancel();
    }
    // A visit without codes is stamped as the empty customer's.
    visitas->Append();
    visitas->FieldByName(QStringLiteral("NumeroVisita"))->SetAsInteger(1);
    // Fills the link columns of the row in memory, so it has to run before Post for them to be
    // stored.
    DatosGrabacionVisita(visitas);
    visitas->Post();
    EXPECT_EQ(Texto("SELECT FKeyNombreTabla FROM VISITA"), QStringLiteral("CLIENTE"));
    // COALESCE makes the check accept both an empty text and a NULL as the key of no customer.
    EXPECT_EQ(Texto("SELECT COALESCE(FKeyClaveRegistro, '') FROM VISITA"), QString());
}

TEST_F(VisitasTest, TheNextVisitDateIsStoredAsADate)
{
    // The clock and the visit below share Monday 6 May 2024, so the expected date does not depend
    // on the day the test runs.
    Clock::Set(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    Empresa("UPDATE CLIENTE SET FrecuenciaVisita = '14', DiasVisita = 'X,V' WHERE Codigo = 1");
    Empresa("INSERT INTO VISITA (NumeroVisita, Fecha, CodigoCliente) VALUES (1, '2024-05-06', 1)");
    // Fourteen days after 6 May is Monday 20 May, which is not among the customer's days X and V
    // (Wednesday and Friday). The date moves on to the first one that is, Wednesday 22 May.
    EXPECT_TRUE(ActualizarProximaVisita(1));
    // Style 120 writes year-month-day and the ten characters cut off the time, so the comparison
    // is independent of the server's date format.
    EXPECT_EQ(Texto("SELECT CONVERT(VARCHAR(10), FechaProximaVisita, 120) FROM CLIENTE WHERE Codigo = 1"),
              QStringLiteral("2024-05-22"));
    // There is no customer 99 to update, and the caller learns it from the result.
    EXPECT_FALSE(ActualizarProximaVisita(99));
}

TEST_F(VisitasTest, TheQueryStatementTakesTypedRangesAsValues)
{
    QString sentencia;
    QList<QPair<QString, QVariant>> valores;
    // The bounds go in from/to pairs, with the customer first. The second text is not a number, so
    // the call fails with a message naming that bound.
    EXPECT_FALSE(SentenciaVisitas({QStringLiteral("0"), QStringLiteral("9' OR 1=1"), QStringLiteral("01/01/2024"),
                                   QStringLiteral("31/12/2024"), QStringLiteral("0"), QStringLiteral("9"),
                                   QStringLiteral("0"), QStringLiteral("9")},
                                  {}, {}, sentencia, valores));
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡El valor de Hasta Cliente es incorrecto! Repita por favor.")});
    ASSERT_TRUE(SentenciaVisitas({QStringLiteral("0"), QStringLiteral("999999999"), QStringLiteral("01/01/2024"),
                                  QStringLiteral("31/12/2024"), QStringLiteral("0"), QStringLiteral("999999999"),
                                  QStringLiteral("0"), QStringLiteral("999999999")},
                                 {}, {}, sentencia, valores));
    // The typed dates must not appear in the statement; they travel in valores.
    EXPECT_FALSE(sentencia.contains(QStringLiteral("2024")));
    // One value for each of the eight bounds. The list was already passed to the refused call, so
    // this also shows that nothing from it is left over.
    EXPECT_EQ(valores.size(), 8);
}

// Visits 56 to 59 of customers 1 and 2: 58 has no agent, 59 is dated the day after.
class ListadoVisitasTest : public VisitasTest
{
protected:
    void SetUp() override
    {
        VisitasTest::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("IMPRESO")}));
        // The print system is set globally and points at a member of this fixture, so TearDown has
        // to take it away before the fixture is destroyed.
        SetPrintSystem(&impresoras);
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (2, 'Cliente Dos')");
        Empresa("INSERT INTO VISITA (NumeroVisita, Fecha, CodigoCliente, CodigoAgente, Motivo) VALUES "
                "(56, '2024-05-06', 1, 3, 'Catalogo'), (57, '2024-05-07', 1, 3, 'Gama ''inox'''), "
                "(58, '2024-05-07', 2, NULL, 'Reclamacion'), (59, '2024-05-08', 2, 3, 'Cobro')");
        // These two are globals that a new form reads as its proposed visits; a value left by
        // another test would change what the form opens with.
        DesdeVisitaListado.clear();
        HastaVisitaListado.clear();
    }
    void TearDown() override
    {
        // The form goes first, while the print system it may use is still in place and the base
        // fixture has not been torn down.
        form.reset();
        SetPrintSystem(nullptr);
        VisitasTest::TearDown();
    }
    // Stores the one format for visit documents, with three printed fields: number, reason and
    // copies. It is kept out of SetUp so that a test can first open the form without any format.
    void Formato()
    {
        Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
                "('VIS', 'Visita', 'Visita', 'Grafico', 'A4', ?)",
                {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroVisita\r\nCamp=10;20;80;Motivo;3\r\n"
                                "Camp=10;30;0;NumeroCopias")});
    }
    // Replaces the form of the previous call, so a reference obtained earlier is no longer valid
    // after calling this again.
    TfOCLILVIS &Abrir()
    {
        form.reset(TForm::Create<TfOCLILVIS>(nullptr));
        // Sends the output to a file in the test's folder, where its absence or its text can be
        // checked; the preview is switched off for the same reason.
        form->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + Pdf());
        form->VisualizacionPrevia->SetChecked(false);
        return *form;
    }
    QString Pdf() const { return folder.File(QStringLiteral("visitas.pdf")); }

    TRecordingPrintSystem impresoras;
    std::unique_ptr<TfOCLILVIS> form;
};

TEST_F(ListadoVisitasTest, EachVisitInsideEveryRangeIsOneRowWithItsCopies)
{
    TQVNTable temporal(nullptr);
    ASSERT_TRUE(CreacionTablaOK(temporal, EstructuraVisitasListado(), SesionAplicacion.CodigoUsuario));
    const struct
    {
        // From/to pairs of visit, date, customer and agent, followed by the copies. Visit 58 has
        // no agent and counts as agent 0: the range 3 to 3 leaves it out, and 0 to 0 lists it
        // alone. Both date bounds are inclusive, as 07/05 to 07/05 finds 57 and 58.
        TRangosListadoVisitas Rangos;
        QList<int> Visitas;
    } casos[] = {
        {{"0", "999999999", "07/05/2024", "07/05/2024", "0", "999999999", "0", "9999", "3"}, {57, 58}},
        {{"57", "57", "1/1/1990", "31/12/9940", "0", "999999999", "0", "9999", "1"}, {57}},
        {{"0", "999999999", "01/01/2024", "31/12/2024", "2", "2", "0", "9999", "1"}, {58, 59}},
        {{"0", "999999999", "01/01/2024", "31/12/2024", "0", "999999999", "3", "3", "1"}, {56, 57, 59}},
        {{"0", "999999999", "01/01/2024", "31/12/2024", "0", "999999999", "0", "0", "1"}, {58}},
    };
    for (const auto &c : casos) {
        // The same table serves all cases, so the rows of the previous one must go before the
        // listing is compared.
        temporal.EmptyTable();
        EXPECT_EQ(LlenarVisitasListado(temporal, c.Rangos, {}), c.Visitas.size()) << c.Rangos.DesdeVisita.toStdString();
        QList<int> listadas;
        for (temporal.First(); !temporal.Eof(); temporal.Next()) {
            listadas << temporal.FieldByName(QStringLiteral("NumeroVisita"))->AsInteger();
            // Copies are a value in the row, not repeated rows: with 3 copies there are still just
            // two rows, 57 and 58.
            EXPECT_EQ(temporal.FieldByName(QStringLiteral("NumeroCopias"))->AsString(), c.Rangos.NumeroCopias);
        }
        EXPECT_EQ(listadas, c.Visitas)
            << (c.Rangos.DesdeFecha + u' ' + c.Rangos.DesdeCliente + u' ' + c.Rangos.DesdeAgente).toStdString();
    }
    // A cancel stops the filling before the next visit.
    temporal.EmptyTable();
    int preguntas = 0;
    // casos[2] covers visits 58 and 59. The first question answers 1 > 1, false, and 58 is added;
    // the second answers 2 > 1, true, and 59 never is.
    EXPECT_EQ(LlenarVisitasListado(temporal, casos[2].Rangos, [&] { return ++preguntas > 1; }), 1);
}

TEST_F(ListadoVisitasTest, TheEntryFormsVisitIsProposedOnceAndPrintedToPdf)
{
    // The final checks read the PDF through this program, so the test fails at once where it is
    // not installed.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    Clock::Set(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    // Without a format of the visit document nothing is listed.
    DesdeVisitaListado = HastaVisitaListado = QStringLiteral("57");
    TfOCLILVIS &sinFormato = Abrir();
    EXPECT_EQ(sinFormato.DesdeVisita->Text(), QStringLiteral("57"));
    EXPECT_EQ(sinFormato.HastaVisita->Text(), QStringLiteral("57"));
    // With a visit proposed, the dates open to the widest range, so the visit is listed whatever
    // its date.
    EXPECT_EQ(sinFormato.DesdeFecha->Text(), QStringLiteral("1/1/1990"));
    EXPECT_EQ(sinFormato.HastaFecha->Text(), QStringLiteral("31/12/9940"));
    // Opening the form consumes the proposal, which is why the second form below starts at visit 0
    // and with today's date.
    EXPECT_EQ(DesdeVisitaListado, QString());
    EXPECT_EQ(HastaVisitaListado, QString());
    sinFormato.pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe definir el Formato del Impreso")});
    // The listing stops at the message, before any file is created.
    EXPECT_FALSE(QFile::exists(Pdf()));

    Formato();
    mensajes.Mostrados.clear();
    TfOCLILVIS &f = Abrir();
    EXPECT_EQ(f.DesdeVisita->Text(), QStringLiteral("0"));
    EXPECT_EQ(f.DesdeFecha->Text(), QStringLiteral("06/05/2024"));
    EXPECT_EQ(f.HastaFecha->Text(), QStringLiteral("06/05/2024"));
    EXPECT_EQ(f.FormatoElegido(), QStringLiteral("VIS"));
    f.NumeroCopias->SetText(QStringLiteral("x"));
    f.pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡El valor de Numero Copias es incorrecto! Repita por favor.")});
    // The number of copies is validated before printing, so a wrong one leaves no file either.
    EXPECT_FALSE(QFile::exists(Pdf()));

    mensajes.Mostrados.clear();
    f.NumeroCopias->SetText(QStringLiteral("3"));
    f.HastaFecha->SetText(QStringLiteral("07/05/2024"));
    // Customer 1 between 6 and 7 May leaves visits 56 and 57; 58 falls in the dates but belongs to
    // customer 2.
    f.DesdeCliente->SetText(QStringLiteral("1"));
    f.HastaCliente->SetText(QStringLiteral("1"));
    // Runs the handler by its name rather than by a direct call, so it must also be reachable that
    // way.
    ASSERT_TRUE(f.InvokeMethod(QStringLiteral("pbListarClick")));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    // The listing has ended by the time the handler returns, so the PDF can be read straight away.
    EXPECT_FALSE(f.Listando());
    // The "-" makes pdftotext write to standard output instead of a text file.
    const QString texto = SalidaPrograma(QStringLiteral("pdftotext"), {Pdf(), QStringLiteral("-")});
    for (const char *esperado : {"56", "Catalogo", "57", "Gama 'inox'", "3"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << " in:\n" << texto.toStdString();
    // The reasons of visits 58 and 59, which the customer range excludes.
    for (const char *ausente : {"Reclamacion", "Cobro"})
        EXPECT_FALSE(texto.contains(QString::fromUtf8(ausente))) << ausente << " in:\n" << texto.toStdString();
}

} // namespace

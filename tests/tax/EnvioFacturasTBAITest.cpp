// The sending list of TicketBAI/Batuz invoices: the action each invoice's
// situations call for, the deadline, the reply report, the check that offers
// the list, and the list itself driven offscreen: marks that survive
// filtering and sorting, the refusal of an empty send, and a send that
// reports and leaves the sent rows unmarked.
#include "TicketBAIFixture.h"

#include <support/ImprimirQString.h>
#include <support/ServidorTBAIPrueba.h>

#include <genew/db/QVNQuery.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/Lanzador.h>
#include <genew/lists/Genedeta.h>
#include <platform/data/Field.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <tax/EnvioFacturasTBAI.h>
#include <tax/RegistroTributario.h>
#include <tax/Tbaisrve.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QThread>

using namespace qvn;
using namespace qvn::test;

namespace {

// Pins the text both functions return, since the list picks its rows with the condition and
// chooses what to send from the action. An empty expected action, as for a cancellation already
// sent and found incorrect, means there is nothing to send for that pair.
TEST(EnvioFacturasTBAI, LaAccionSigueALasSituaciones)
{
    // Each tuple holds Situacion, SituacionTBAI and the expected action. The same SituacionTBAI
    // can give different actions: "Pendiente" alone gives "Enviar", but with "Anulada" it gives
    // "Anular", so the cancelled state is decided first.
    const QList<std::tuple<QString, QString, QString>> casos{
        {QString(), QStringLiteral("Pendiente"), QStringLiteral("Enviar")},
        {QString(), QString(), QStringLiteral("Enviar")}, // never sent: sent, not modified
        {QString(), QStringLiteral("Enviado-Incorrecto"), QStringLiteral("Modificar/Alta")},
        {QString(), QStringLiteral("Modificado-Incorrecto"), QStringLiteral("Modificar/Alta")},
        {QString(), QStringLiteral("Enviado-Parcial"), QStringLiteral("Modificar")},
        {QStringLiteral("Anulada"), QStringLiteral("Enviado-Correcto"), QStringLiteral("Anular")},
        {QStringLiteral("Anulada"), QStringLiteral("Pendiente"), QStringLiteral("Anular")},
        {QStringLiteral("Anulada"), QStringLiteral("Anulado-Incorrecto"), QString()},
    };
    for (const auto &[situacion, tbai, accion] : casos)
        EXPECT_EQ(AccionEnvioTBAI(situacion, tbai), accion) << situacion.toStdString() << '/' << tbai.toStdString();
    // "Anulada-Pendiente" does not go into the IN list. It becomes its own clause, for cancelled
    // invoices whose SituacionTBAI contains "Enviado-", and rows with a NULL or empty state are
    // taken in too. The text is compared whole, so even the double spaces before OR count.
    EXPECT_EQ(CondicionFacturasTBAI(QString(), QStringLiteral("Pendiente,Anulada-Pendiente")),
              QStringLiteral(" WHERE Origen <> 'Autofactura' AND (D.SituacionTBAI IN ('Pendiente')  OR "
                             "(D.SituacionTBAI LIKE '%Enviado-%' AND D.Situacion = 'Anulada')  OR D.SituacionTBAI IS "
                             "NULL OR D.SituacionTBAI = '') "));
}

class EnvioFacturasTBAITest : public TicketBAIFixture
{
protected:
    void SetUp() override
    {
        TicketBAIFixture::SetUp();
        RegistrarModulosTributarios();
        // The hook is global and the lambda captures this fixture, so TearDown has to empty it
        // before the object goes away. Recording the report in place of opening it also keeps a
        // modal window from stopping the test.
        GanchosArranque().VisualizarDetalleOpciones = [this](const QString &Texto, const QString &Titulo,
                                                             const QString &Opciones) {
            // The hook receives text, title and options, but they are stored as title, options and
            // text, so a test can check the start of the entry without knowing the whole report.
            informes << Titulo + u'|' + Opciones + u'|' + Texto;
        };
    }
    void TearDown() override
    {
        GanchosArranque().VisualizarDetalleOpciones = {};
        // The form goes before the base class tears down the environment it was created in; left
        // to the destructor, it would outlive that environment.
        form.reset();
        TicketBAIFixture::TearDown();
    }
    // Has to stay void, because ASSERT_TRUE leaves the function with a bare return.
    void ConServidor()
    {
        const CertificadosPrueba &c = CertificadosCompartidos();
        ASSERT_TRUE(servidor.Iniciar(c.CertificadoServidor, c.ClaveServidor, c.CA, registros.Path()));
        Servicio(servidor.Url(QString()));
    }
    void Firmada(int N, const QString &SituacionTBAI, const QString &Situacion = {})
    {
        Factura(N);
        ASSERT_EQ(tbai->FirmarTicketBAI(N), QString());
        // Signing writes its own SituacionTBAI, so the state a test wants can only be set
        // afterwards.
        Empresa(QStringLiteral("UPDATE FACTURA SET SituacionTBAI = ?, Situacion = ? WHERE NumeroFactura = ?"),
                {SituacionTBAI, Situacion, N});
    }
    // Returns the invoice numbers in the order the dataset shows them, so one comparison checks
    // both filter and sort. The cursor ends past the last row: call Ir before acting on a row.
    QStringList Filas()
    {
        QStringList filas;
        for (form->QryF->First(); !form->QryF->Eof(); form->QryF->Next())
            filas << form->QryF->FieldByName(QStringLiteral("NumeroFactura"))->AsString();
        return filas;
    }
    bool Ir(int N) { return form->QryF->Locate(QStringLiteral("NumeroFactura"), N); }
    // Gives nullptr when no component has that name or when it is not a menu item.
    TMenuItem *Item(const QString &Nombre) { return dynamic_cast<TMenuItem *>(form->FindComponent(Nombre)); }

    // Declared before the server that is given its path, so it is destroyed after it.
    TempFolder registros;
    ServidorTBAIPrueba servidor;
    std::unique_ptr<TfTBAISRVE> form;
    QStringList informes;
};

TEST_F(EnvioFacturasTBAITest, ElPlazoCuentaLosDiasLaborablesDeLaEmpresa)
{
    // Four working days before Monday 10 March 2025 begin on Tuesday 4 March.
    EXPECT_EQ(FechaLimiteTBAI(QDate(2025, 3, 10), 4), QDate(2025, 3, 4));
    // A holiday the company marks is not one of them; the year before counts as well.
    Empresa(QStringLiteral("UPDATE CALLABOR SET Laborable = 'NO' WHERE Fecha = ?"), {QDate(2025, 3, 5)});
    // With Wednesday the 5th marked, the days counted back are the 7th, 6th, 4th and 3rd, so the
    // limit moves one day earlier. The weekend of the 8th and 9th is skipped.
    EXPECT_EQ(FechaLimiteTBAI(QDate(2025, 3, 10), 4), QDate(2025, 3, 3));
    // The two days are Wednesday 1 January, which counts because nothing marks it as a holiday
    // here, and Tuesday 31 December.
    EXPECT_EQ(FechaLimiteTBAI(QDate(2025, 1, 2), 2), QDate(2024, 12, 31));
}

TEST_F(EnvioFacturasTBAITest, ElInformeDeRespuestas)
{
    // Replies with nothing but a line break open no report at all.
    TMDTicketBAI::MostrarMsgEnviarTicketBAI(QStringLiteral("\r\n"));
    EXPECT_TRUE(informes.isEmpty());
    // Each line is an invoice number, its reply and, if there are any, notices, separated by bars.
    // Two lines still make a single report.
    TMDTicketBAI::MostrarMsgEnviarTicketBAI(QStringLiteral("1001|Recibido\r\n1002|Aviso: revise|010"));
    ASSERT_EQ(informes.size(), 1);
    const QString informe = informes.first();
    EXPECT_TRUE(informe.startsWith(QStringLiteral("Informe de Respuesta|Interprete=HTML\r\nFormato=500,400|")));
    EXPECT_TRUE(informe.contains(QStringLiteral("Informe de respuesta del servicio de<br>Ticket BAI<br><hr>")));
    EXPECT_TRUE(informe.contains(QStringLiteral("pero tiene los siguientes avisos:")));
    EXPECT_TRUE(informe.contains(QStringLiteral("purple"))) << informe.toStdString();
    EXPECT_TRUE(informe.contains(QStringLiteral("red"))) << informe.toStdString();
}

TEST_F(EnvioFacturasTBAITest, LasFacturasPendientesSeAnuncian)
{
    Firmada(1001, QStringLiteral("Enviado-Correcto"));
    EXPECT_FALSE(tbai->CheckFacturasTBAIPendientes());
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    // A signed invoice with a blank state counts as pending, by the same rule as the blank states
    // in the list's condition.
    Firmada(1002, QString());
    // The list itself needs the main window; here it is not offered.
    RegistrarClaseForm(QStringLiteral("fTBAISRVE"), {});
    // The result tells whether invoices are pending, not whether the list was opened, so it is
    // true here although no form is available.
    EXPECT_TRUE(tbai->CheckFacturasTBAIPendientes());
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Tiene facturas pendientes de enviar a TicketBAI. Debe "
                                                            "realizar este proceso inmediatamente. ")});
}

TEST_F(EnvioFacturasTBAITest, LaListaMarcaFiltraOrdenaYEnvia)
{
    ConServidor();
    Firmada(1001, QStringLiteral("Pendiente"));
    Firmada(1002, QStringLiteral("Enviado-Incorrecto"));
    Firmada(1003, QStringLiteral("Enviado-Correcto"));
    Firmada(1004, QStringLiteral("Anulado-Correcto"), QStringLiteral("Anulada"));
    Factura(1005); // not signed
    form.reset(TForm::Create<TfTBAISRVE>(nullptr));
    EXPECT_EQ(form->Caption(), QStringLiteral("Envío de Facturas a TicketBAI/BATUZ"));
    EXPECT_EQ(form->PanelPruebas->Caption(), QStringLiteral("Modo Pruebas 1.2    "));
    // Of the five invoices the opening filter keeps the pending one and the incorrect one. 1003
    // and 1004 have already been accepted, and 1005 has no signed document.
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));

    // Nothing marked: nothing is sent.
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The click is answered "SI", so the refusal comes from the lack of marks and not from the
    // user backing out.
    form->pbEnviar_DatosClick(nullptr);
    EXPECT_EQ(mensajes.Textos().last(), QStringLiteral("No hay facturas seleccionados para enviar"));
    EXPECT_EQ(servidor.Peticiones(), 0);

    // A mark survives filtering and sorting.
    ASSERT_TRUE(Ir(1001));
    form->DBGridDblClick(nullptr);
    // The key includes both states, so it identifies 1001 only while it is still "Pendiente".
    // After a send it has to be built again from the row.
    const QString clave = ClaveFacturaTBAI(QStringLiteral("1001"), QString(), QStringLiteral("Pendiente"));
    EXPECT_EQ(form->Marca(clave), u"SI");
    // This replaces the filter, so 1002, "Enviado-Incorrecto", drops out. The next menu item adds
    // its state to the filter instead, which is why 1001 stays when 1003 joins it.
    form->VerSoloClick(Item(QStringLiteral("VerSoloParciales")));
    EXPECT_EQ(form->FiltroSituacion(), QStringLiteral("Pendiente,Enviado-Parcial,Modificado-Parcial,Anulado-Parcial"));
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("1001")});
    form->FiltrarSituacion(Item(QStringLiteral("Filtrar_Enviado_Correcto")));
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("1001"), QStringLiteral("1003")}));
    // Sorting the same column twice replaces its direction: NumeroFactura appears once in the
    // resulting order, as DESC.
    form->Ordenar(Item(QStringLiteral("NumeroFactura_ASC")));
    form->Ordenar(Item(QStringLiteral("NumeroFactura_DESC")));
    // The order follows the grid's columns, the first sort (by date) kept after it.
    EXPECT_EQ(form->Ordenacion(), QStringLiteral("NumeroFactura DESC,Fecha ASC"));
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("1003"), QStringLiteral("1001")}));
    EXPECT_EQ(form->Marca(clave), u"SI");
    // Adds 1003 to the marks and leaves 1001 marked. Swapping twice must bring back exactly that
    // pair, and the two requests counted below depend on it.
    form->SeleccionarSituacion(Item(QStringLiteral("SeleccionarEnviadaCorrectas")));
    form->IntercambiarSeleccionClick(nullptr);
    EXPECT_EQ(form->Marca(clave), u"NO");
    form->IntercambiarSeleccionClick(nullptr);
    EXPECT_EQ(form->Marca(clave), u"SI");

    // The marked invoices go with their action; the reply report lists them and the sent rows end unmarked.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbEnviar_DatosClick(nullptr);
    ASSERT_EQ(servidor.Peticiones(), 2);
    // Requests are numbered from 1 and follow the grid's descending order, so 1003 goes out before
    // 1001.
    EXPECT_EQ(servidor.Peticion(1).value(QStringLiteral("ruta")).toString(), u"/anulacion"); // 1003: "Modificar"
    EXPECT_EQ(servidor.Peticion(2).value(QStringLiteral("ruta")).toString(), u"/alta");      // 1001: "Enviar"
    // One report covers both invoices, and the earlier refused send added none.
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes.first().contains(QStringLiteral("<b>1001</b>"))) << informes.first().toStdString();
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT SituacionTBAI FROM FACTURA WHERE NumeroFactura = 1001")).toString(),
              u"Enviado-Correcto");
    // Filas builds its list before the loop starts, so moving the cursor inside it does not
    // disturb the iteration.
    for (const QString &numero : Filas()) {
        ASSERT_TRUE(Ir(numero.toInt()));
        // The key is rebuilt from the row's new states. Comparing against "SI" accepts both an
        // explicit "NO" and a key that was never marked.
        EXPECT_NE(form->Marca(ClaveFacturaTBAI(numero, form->QryF->FieldByName(QStringLiteral("Situacion"))->AsString(),
                                               form->QryF->FieldByName(QStringLiteral("SituacionTBAI"))->AsString())),
                  u"SI")
            << numero.toStdString();
    }
}

// The sending list and the reply report as a user sees them, for a person to
// look at, into the folder QVN_CAPTURAS names (on a display with a window
// manager, scripts/on-display): the marked rows red and the test mode red in
// the status bar; the report's blue heading, the warning lines purple and the
// rejection red.
TEST_F(EnvioFacturasTBAITest, CapturaDeLaListaYDelInforme)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    ConServidor();
    Firmada(1001, QStringLiteral("Pendiente"));
    Firmada(1002, QStringLiteral("Enviado-Incorrecto"));
    Firmada(1003, QStringLiteral("Enviado-Correcto"), QStringLiteral("Anulada"));
    // The cancelled invoice is marked too, and a cancellation is refused unless its own document
    // has been signed.
    tbai->FirmarTicketBAIAnulada(1003);
    Firmada(1004, QStringLiteral("Pendiente"));
    form.reset(TForm::Create<TfTBAISRVE>(nullptr));
    form->show();
    for (const int n : {1001, 1002, 1003}) {
        ASSERT_TRUE(Ir(n));
        form->DBGridDblClick(nullptr);
    }
    // Moves the current row to the unmarked 1004, so the three marked rows are drawn without the
    // cursor on them.
    ASSERT_TRUE(Ir(1004));
    const auto dibujar = [] {
        // Twenty rounds of 50 ms give the window about a second to be laid out and painted before
        // it is grabbed.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
    };
    dibujar();
    EXPECT_TRUE(form->grab().save(QDir(carpeta).filePath(QStringLiteral("envio-tbai-lista.png"))));

    // 1001 is received, 1002 received with a warning, 1003's cancellation refused.
    const auto respuesta = [](const char *Estado, const char *Codigo, const char *Texto) {
        return QJsonObject{{QStringLiteral("estado"), QString::fromLatin1(Estado)},
                           {QStringLiteral("validaciones"),
                            ServidorTBAIPrueba::Filas({{QString::fromLatin1(Codigo), QString::fromUtf8(Texto)}})}};
    };
    servidor.Guion({QJsonObject{{QStringLiteral("estado"), QStringLiteral("00")}},
                    respuesta("00", "010", "El NIF del destinatario no está identificado"),
                    respuesta("01", "005", "El fichero no cumple el esquema XSD")});
    // Swaps the recording hook for the real viewer, since this test needs the report on screen.
    GanchosArranque().VisualizarDetalleOpciones = [](const QString &Texto, const QString &Titulo,
                                                     const QString &Opciones) {
        VisualizarDetalle(Texto, Titulo, Opciones);
    };
    bool informe = false;
    TModalScript guion;
    // Set up before the click, because the report opens during it. The handler has to close the
    // report for the send to finish.
    guion.Answer([&](TForm &F) {
        dibujar();
        informe = F.grab().save(QDir(carpeta).filePath(QStringLiteral("envio-tbai-informe.png")));
        F.Close();
    });
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbEnviar_DatosClick(nullptr);
    // Stays false if the report never opened or its image could not be saved.
    EXPECT_TRUE(informe);
    EXPECT_EQ(servidor.Peticiones(), 3);
}

} // namespace

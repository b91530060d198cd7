// How a customer stands: the four document figures in the base currency, the
// risk against the limit, the page "Indicadores" that shows them on request,
// and the list of queries that opens the sales queries, the dashboard and the
// web CRM restricted to the customer.
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/InstalacionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/ArchivosINI.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/Genecpro.h>
#include <genew/maestros/FormMaestro.h>
#include <genew/modulo/ModuloDatos.h>
#include <masters/Factclie.h>
#include <masters/IndicadoresCliente.h>
#include <masters/RegistroMaestros.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <quotations/Oclimodu.h>
#include <sales/MDFacturacion.h>
#include <sales/RegistroVentas.h>
#include <support/Programas.h>

#include <QApplication>
#include <QFile>

using namespace qvn;
using namespace qvn::test;

// Checks a customer's figures at three levels: the plain risk subtraction, the four document
// functions called directly, and the customer form reached through the main menu. The form tests
// share one fixture, which fills the company tables, opens the form on customer 57 and keeps it in
// a member that the panel reader uses. Rows therefore go in first, then the form is opened, then
// its buttons are pressed. Tests that replace a shared hook, the clock or a service put it back,
// because these outlive a single test.
TEST(DiferenciaRiesgo, TheLimitOrElseTheDefaultLessTheRisk)
{
    // A limit of 0 means that none is set, so the default applies: 0, 500 and 300 give 500 - 300 =
    // 200. A limit of 100 wins even over a default of 0, giving 100 - 250.50 = -150.50. The result
    // may be negative and is not cut off at zero.
    const struct
    {
        const char *limite, *defecto, *riesgo, *diferencia;
    } casos[] = {
        {"1000", "500", "300", "700"},
        {"0", "500", "300", "200"},
        {"0", "500", "800", "-300"},
        {"100", "0", "250.50", "-150.50"},
    };
    // Both sides are built from text as decimals, so 250.50 is compared exactly and without binary
    // rounding.
    for (const auto &c : casos)
        EXPECT_EQ(DiferenciaRiesgo(Decimal::FromString(QString::fromUtf8(c.limite)),
                                   Decimal::FromString(QString::fromUtf8(c.defecto)),
                                   Decimal::FromString(QString::fromUtf8(c.riesgo))),
                  Decimal::FromString(QString::fromUtf8(c.diferencia)))
            << c.limite << ' ' << c.riesgo;
}

namespace {

class IndicadoresCliente : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        // Without these registrations the menu could not open the customer form, and neither the
        // sales module nor the invoice query would be there for the tests to use.
        RegistrarFormsMaestros();
        RegistrarModulosVentas();
        RegistrarFormsVentas();
    }
    void SetUp() override
    {
        // A failed ASSERT inside the base SetUp only returns from that function; this wrapper
        // stops here too, so nothing is inserted into a company that did not start.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        // The tables must exist before any INSERT below or in Documentos. PARAFACT is among them
        // because it holds the default risk limit.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("CLIENTE"), QStringLiteral("OFERTA"), QStringLiteral("LOFERTA"),
                                QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("ALBARAN"),
                                QStringLiteral("LALBARAN"), QStringLiteral("FACTURA"), QStringLiteral("PARAFACT")}));
        // The session is shared state that the figures depend on: amounts such as 158.90 need two
        // decimals in the base currency.
        SesionAplicacion.DecimalesMonedaBase = 2;
        // Both customers have a limit of 0, so the risk difference has to fall back on the default
        // in PARAFACT. Customer 58 is there to be left out of the figures of 57 and to be moved
        // to.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, LimiteRiesgo) VALUES (57, 'Cincuenta y siete', 0), "
                "(58, 'Otro', 0)");
    }
    void TearDown() override
    {
        // Reset for every test, although just one sets the clock, so that a test that stops
        // halfway cannot leave its date to the next.
        Clock::Reset();
        NegocioFixture::TearDown();
    }
    // Documents of customer 57 (and one of 58 that never counts).
    void Documentos()
    {
        Empresa("INSERT INTO OFERTA (NumeroOferta, CodigoCliente, Cambio) VALUES (1, 57, 1), (2, 57, 1), (3, 58, 1)");
        // Pending for 57 are the lines 'Solicitada' and 'Ofertada': 100 + 50 + 7 = 157 over two
        // offers. The accepted 1000 is excluded, and the 9 belongs to customer 58.
        Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, Estado, Importe) VALUES (1, 1, 'Solicitada', 100), "
                "(1, 2, 'Ofertada', 50), (1, 3, 'Aceptada', 1000), (2, 1, 'Ofertada', 7), (3, 1, 'Ofertada', 9)");
        // 10 ordered, 4 delivered, price 5, 10 % off: 27 still to ship.
        Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, Cambio) VALUES (1, 57, 1), (2, 58, 1)");
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, Cantidad, Precio, Dto1, Dto2, Dto3, "
                "Estado) VALUES (1, 1, 57, 10, 5, 10, 0, 0, 'Pendiente'), (1, 2, 57, 3, 4, 0, 0, 0, 'Terminado'), "
                "(2, 1, 58, 1, 1, 0, 0, 0, 'Pendiente')");
        // Note 100 invoiced whole; note 101 (rate 2) half invoiced: counts once, only its open lines.
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Cambio) VALUES (100, 57, 1), (101, 57, 2)");
        // NumeroFactura NULL and 0 both mean not invoiced, so note 101 has 10 + 5 = 15 open, which
        // is 30 at its rate of 2. Its first line already belongs to invoice 1002.
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad, Importe, NumeroRegistro, LineaRegistro, "
                "NumeroFactura) VALUES (100, 1, 4, 18, 1, 1, 1001), (101, 1, 1, 100, 0, 0, 1002), "
                "(101, 2, 1, 10, 0, 0, NULL), (101, 3, 1, 5, 0, 0, 0)");
        // Invoice 1002 has a rate of 0 and must still count at its face value, as if the rate were
        // 1: 108.90 + 50 = 158.90. Multiplying by the stored rate would lose the 50.
        Empresa("INSERT INTO FACTURA (NumeroFactura, CodigoCliente, Cambio, TotalFactura) VALUES "
                "(1001, 57, 1, 108.90), (1002, 57, 0, 50), (1003, 58, 1, 1)");
    }
    TfFACTCLIE *Abrir()
    {
        dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Clientes1")))->Click();
        // The instance is null when the form did not open or has another type, so callers assert
        // the result before they touch the form.
        form = dynamic_cast<TfFACTCLIE *>(principal->Instancia(QStringLiteral("fFACTCLIE")));
        if (form)
            form->Table1->Locate(QStringLiteral("Codigo"), 57);
        // Messages shown while opening are dropped, so a test sees only those that its own actions
        // cause.
        mensajes.Mostrados.clear();
        return form;
    }
    static QString Importe(const char *Valor)
    {
        // The panels end their text with a space, so the expected text needs it too. The template
        // is the one the session holds, not a fixed format.
        return FormatFloat(SesionAplicacion.PlantillasNumericas[3], Decimal::FromString(QString::fromUtf8(Valor))) +
               u' ';
    }
    QStringList Paneles() const
    {
        QStringList textos;
        // The order matters to the expected lists: count and then total, for offers, orders,
        // delivery notes and invoices. It reads the form member, so Abrir must have succeeded
        // first.
        for (TPanel *p : {form->EditOfertasPendientesAceptar, form->EditTotalOfertasPendientesAceptar,
                          form->EditPedidosPendientesEnviar, form->EditTotalPedidosPendientesEnviar,
                          form->EditAlbaranesPendientesFacturar, form->EditTotalAlbaranesPendientesFacturar,
                          form->EditFacturasRealizadas, form->EditTotalFacturasRealizadas})
            textos << p->Caption();
        return textos;
    }
    // Set by Abrir and null until then.
    TfFACTCLIE *form = nullptr;
};

} // namespace

TEST_F(IndicadoresCliente, EachFigureCountsItsDocumentsAndValuesThemInTheBaseCurrency)
{
    Documentos();
    const struct
    {
        const char *figura;
        // The four functions share one signature, customer code in and count with amount out, so
        // one loop can check them all.
        TIndicadorCliente (*calcular)(qint64);
        qint64 documentos;
        const char *importe;
    } casos[] = {
        {"Ofertas", OfertasPendientesAceptar, 2, "157"},
        {"Pedidos", PedidosPendientesEnviar, 1, "27"},
        {"Albaranes", AlbaranesPendientesFacturar, 1, "30"},
        {"Facturas", FacturasRealizadas, 2, "158.90"},
    };
    for (const auto &c : casos) {
        const TIndicadorCliente indicador = c.calcular(57);
        EXPECT_EQ(indicador.Documentos, c.documentos) << c.figura;
        EXPECT_EQ(indicador.Importe, Decimal::FromString(QString::fromUtf8(c.importe)))
            << c.figura << ' ' << indicador.Importe.ToString().toStdString();
        // A customer code that does not exist gives a count of zero and no error.
        EXPECT_EQ(c.calcular(99).Documentos, 0) << c.figura;
    }
}

TEST_F(IndicadoresCliente, ThePageShowsTheFiguresAskedForAndForgetsThemForAnotherCustomer)
{
    Documentos();
    // On an empty table this UPDATE changes no row and reports nothing, so the count below decides
    // whether the row has to be inserted. Either way the default limit ends up as 1000.
    Empresa("UPDATE PARAFACT SET LimiteRiesgoPorDefecto = 1000");
    if (EscalarEmpresa("SELECT COUNT(*) FROM PARAFACT").toInt() == 0)
        Empresa("INSERT INTO PARAFACT (IdRegistro, LimiteRiesgoPorDefecto) VALUES (1, 1000)");
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(MDFacturacion);
    // The row was changed by direct SQL, so the module's dataset has to be read again before the
    // form asks it for the default limit.
    MDFacturacion->Parametros->Refresh();
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PagIndicadores")));
    const QStringList vacios(8, QString());
    // Showing the page calculates nothing: the eight panels stay blank until a button asks for
    // them.
    EXPECT_EQ(Paneles(), vacios);
    // isVisibleTo asks whether the button would show if the form did, so the check does not depend
    // on the window being on screen.
    EXPECT_FALSE(form->pbVer_DesgloseOfertasPendientesAceptar->isVisibleTo(form));

    // The risk group fills only its own panels.
    form->pbCalcular2_IndicadorRiesgos->Click();
    // The expected risk is asked of the sales module itself, so this test checks what the page
    // displays and not how the risk is reached.
    const Decimal riesgo = MDFacturacion->RiesgoEnCurso(57);
    EXPECT_EQ(form->EditRiesgoCurso->Caption(), FormatFloat(SesionAplicacion.PlantillasNumericas[3], riesgo) + u' ');
    // Customer 57 has a limit of 0, so the difference starts from the default of 1000.
    EXPECT_EQ(form->EditRiesgoDiferencia->Caption(),
              FormatFloat(SesionAplicacion.PlantillasNumericas[3], Decimal(1000) - riesgo) + u' ');
    EXPECT_EQ(Paneles(), vacios);

    // The document group works the other way round as well: it fills its eight panels and blanks
    // the risk, so figures of the two groups never stand together here.
    form->pbCalcular2_IndicadoresDocumentosPendientes->Click();
    EXPECT_EQ(Paneles(),
              (QStringList{"2 ", Importe("157"), "1 ", Importe("27"), "1 ", Importe("30"), "2 ", Importe("158.90")}));
    EXPECT_TRUE(form->EditRiesgoCurso->Caption().isEmpty());
    for (TSpeedButton *b : {form->pbVer_DesgloseOfertasPendientesAceptar, form->pbVer_DesglosePedidosPendientesEnviar,
                            form->pbVer_DesgloseAlbaranesPendientesFacturar, form->pbVer_DesgloseFacturasRealizadas})
        EXPECT_TRUE(b->isVisibleTo(form)) << b->objectName().toStdString();

    // Another customer: the panels are emptied, the buttons stay.
    form->Table1->Locate(QStringLiteral("Codigo"), 58);
    EXPECT_EQ(Paneles(), vacios);
    EXPECT_TRUE(form->pbVer_DesgloseFacturasRealizadas->isVisibleTo(form));
}

TEST_F(IndicadoresCliente, TheQueriesOpenOnTheCustomerAndTheYearEndingThisMonth)
{
    // With 15 March 2024 as today, the range ends on the last day of that month and starts twelve
    // months earlier, on 1 April 2023. The expected dates below depend on this.
    Clock::Set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    ASSERT_TRUE(Abrir());
    EXPECT_EQ(form->cbAccesoConsultas->Text(), QStringLiteral("Consulta de Ofertas"));
    EXPECT_EQ(form->cbAccesoConsultas->Items().size(), 13);
    // The query is looked up by its text, so reordering the list does not break the test.
    form->cbAccesoConsultas->SetItemIndex(form->cbAccesoConsultas->Items().indexOf("Consulta de Facturas"));
    form->pbIrAConsultaClick(nullptr);
    TForm *consulta = nullptr;
    // The query window is searched for among all widgets by object name and its type is checked by
    // the cast; it stays null if nothing opened, and the messages then explain why.
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == u"fFACTCFAC")
            consulta = dynamic_cast<TForm *>(w);
    ASSERT_TRUE(consulta) << mensajes.Textos().join(u'|').toStdString();
    const auto texto = [consulta](const char *nombre) {
        return dynamic_cast<TEdit *>(consulta->FindComponent(QString::fromUtf8(nombre)))->Text();
    };
    EXPECT_EQ(texto("EditDesdeCliente"), "57");
    EXPECT_EQ(texto("EditHastaCliente"), "57");
    EXPECT_EQ(texto("EditDesdeFecha"), "01/04/2023");
    EXPECT_EQ(texto("EditHastaFecha"), "31/03/2024");
    EXPECT_TRUE(dynamic_cast<TRadioButton *>(consulta->FindComponent("PorFechaFactura"))->Checked());
    // Both states start ticked, so posted and unposted invoices are both included.
    for (const char *situacion : {"Contabilizadas", "SinContabilizar"})
        EXPECT_TRUE(dynamic_cast<TCheckBox *>(consulta->FindComponent(situacion))->Checked()) << situacion;

    // A query of a module this program was built without says so.
    form->pbConsultaVisitasClick(nullptr);
    EXPECT_EQ(mensajes.Textos("I"),
              QStringList{"¡El programa Consulta de Visitas no está disponible en esta versión!"});
}

TEST_F(IndicadoresCliente, TheWebCRMAndTheDashboardGetTheCustomer)
{
    ASSERT_TRUE(Abrir());
    Empresa("UPDATE CLIENTE SET CuentaContable = '4300000057' WHERE Codigo = 57");
    // The account was written by SQL after the form had opened, so the table is read again and put
    // back on 57. Otherwise the dashboard would get the row without its account.
    form->Table1->Refresh();
    form->Table1->Locate(QStringLiteral("Codigo"), 57);
    const auto original = TModuloDatos::Ganchos().AbrirFormModal;
    QList<QPair<QString, QVariant>> recibidas;
    // The hook only records its parameters and answers true, so no window opens. It holds a
    // reference to a local list and must not outlive this test.
    TModuloDatos::Ganchos().AbrirFormModal = [&](const QString &, const QList<QPair<QString, QVariant>> &P) {
        recibidas = P;
        return true;
    };
    form->AbrirConsulta(QStringLiteral("Consulta de Proyectos (CRM)"));
    // Put back before the first ASSERT, because a failure there leaves the function at once.
    TModuloDatos::Ganchos().AbrirFormModal = original;
    ASSERT_EQ(recibidas.size(), 2);
    EXPECT_EQ(recibidas[0].second.toString(),
              "http://localhost/es-ES/Users/Clientes/"
              "Index?codigo=ConsultaProyectosCRM&pagina=ConsultaProyectosCRM#Dashboard");
    EXPECT_EQ(recibidas[1].second.toString(), "CLIENTE.Codigo=57");

    // The dashboard hears the customer's menu and its code and account.
    ParametrosAplicacion.DirectorioAplicacion = folder.Path() + QLatin1Char('/');
    // An empty INI file in the test's own folder receives the setting, so the dashboard program
    // named below is the one that gets launched.
    ParametrosAplicacion.ArchivoINI = folder.Write("QVNWIN.INI", "");
    GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionConfiguracion, QStringLiteral("ProgramaDashboardSB"),
                          ProgramaQueAnota(folder, QStringLiteral("tablero")));
    form->AbrirConsulta(QStringLiteral("Centro de Control"));
    const QStringList lineas = QString::fromUtf8(folder.Read("tablero.txt")).split(u'\n', Qt::SkipEmptyParts);
    // Guards the slice below and, if the program left nothing, shows the messages that tell why.
    ASSERT_GE(lineas.size(), 2) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(lineas.mid(0, 2),
              (QStringList{"D=" + folder.Path() + "/DashboardSB/Menus/MenuCliente.xml", "R=1024x768"}));
    QStringList variables;
    // Only the variables are collected, so other lines may follow the first two without breaking
    // the check.
    for (const QString &l : lineas)
        if (l.startsWith("Var?"))
            variables << l.trimmed();
    EXPECT_EQ(variables, (QStringList{"Var?CodigoCliente=57", "Var?CodigoCuenta=4300000057"}));
}

// The columns read with each customer: its last visit, its first analysis
// group and, only while the programmable listing runs and lists them, its risk.
TEST_F(IndicadoresCliente, TheComputedColumnsOfACustomer)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("VISITA"), QStringLiteral("GRANTAB")}));
    Documentos();
    // Visit 2 is the latest of customer 57. Visit 3 is later still but belongs to 58, so it would
    // show up here if the customer were ignored.
    Empresa("INSERT INTO VISITA (NumeroVisita, Fecha, CodigoCliente) VALUES (1, '2024-03-01', 57), "
            "(2, '2024-05-10', 57), (3, '2024-06-01', 58)");
    // The groups are stored out of order, so 'ZA' must come from sorting and not from position.
    // Key '5' carries 'AA', which would win if the key were matched by its beginning.
    Empresa("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('CLIENTE', '57', 'ZB'), "
            "('CLIENTE', '57', 'ZA'), ('CLIENTE', '5', 'AA')");
    Empresa("UPDATE PARAFACT SET LimiteRiesgoPorDefecto = 1000");
    if (EscalarEmpresa("SELECT COUNT(*) FROM PARAFACT").toInt() == 0)
        Empresa("INSERT INTO PARAFACT (IdRegistro, LimiteRiesgoPorDefecto) VALUES (1, 1000)");
    // The quotations' module reads the visits; its forms stay unregistered.
    TMDOfertas ofertas(nullptr);
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(MDFacturacion && MDOfertas);
    MDFacturacion->Parametros->Refresh();
    form->Table1->Refresh();
    const auto campo = [this](const char *Nombre) { return form->Table1->FieldByName(QString::fromUtf8(Nombre)); };
    EXPECT_EQ(campo("FechaUltimaVisita")->AsDateTime().date(), QDate(2024, 5, 10));
    EXPECT_EQ(campo("GrupoAnalisis1")->AsString(), QStringLiteral("ZA"));
    EXPECT_TRUE(campo("RiesgoCurso")->IsNull());
    ASSERT_TRUE(form->Table1->Locate(QStringLiteral("Codigo"), 58));
    EXPECT_EQ(campo("FechaUltimaVisita")->AsDateTime().date(), QDate(2024, 6, 1));
    EXPECT_TRUE(campo("GrupoAnalisis1")->AsString().isEmpty());

    const Decimal riesgo = MDFacturacion->RiesgoEnCurso(57);
    const auto anterior = ServiciosMaestro().ListadoProgramableTabla;
    // The guard restores the service on every way out, including a failed ASSERT; the replacement
    // below refers to locals of this test.
    const auto restaurar = OnScopeExit([anterior] { ServiciosMaestro().ListadoProgramableTabla = anterior; });
    // Listing only RiesgoDiferencia is enough to fill both risk columns. With neither of them
    // listed both stay empty, which gives "57||".
    const struct
    {
        QStringList columnas;
        QString fila57;
    } casos[] = {
        {{QStringLiteral("Codigo"), QStringLiteral("RiesgoDiferencia")},
         QStringLiteral("57|") + riesgo.ToString() + u'|' + (Decimal(1000) - riesgo).ToString()},
        {{QStringLiteral("Codigo"), QStringLiteral("Nombre")}, QStringLiteral("57||")},
    };
    for (const auto &c : casos) {
        QStringList filas;
        ServiciosMaestro().ListadoProgramableTabla = [&](TQVNTable *Tabla) {
            // The selection has to be in place before the walk, since the columns are computed as
            // each row is read.
            TfGENECPRO::Instancia().LBSeleccionado->SetItems(c.columnas);
            for (Tabla->First(); !Tabla->Eof(); Tabla->Next())
                filas << QStringList{Tabla->FieldByName(QStringLiteral("Codigo"))->AsString(),
                                     Tabla->FieldByName(QStringLiteral("RiesgoCurso"))->AsString(),
                                     Tabla->FieldByName(QStringLiteral("RiesgoDiferencia"))->AsString()}
                             .join(u'|');
        };
        form->Item(QStringLiteral("ListadoProgramable1"))->Click();
        // value(0) gives an empty string when the service was never called, so this fails cleanly
        // instead of reading past the list.
        EXPECT_EQ(filas.value(0), c.fila57);
        EXPECT_EQ(filas.size(), 2);
    }
    // Outside the listing the risk is not computed.
    form->Table1->First();
    EXPECT_TRUE(campo("RiesgoCurso")->IsNull());
}

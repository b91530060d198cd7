// The dashboard, the web browser and the web CRM windows on a recording web
// view: panels built in order and each loaded once, a title reloading its
// own panel, the saved arrangement restoring the layout, closing on "NO"
// writing nothing, the submenu added once by the start-up setting, and the
// addresses that open (http, https, none gets "http://") and those that
// never do ("file:", "javascript:", empty).
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/configuracion/ConfiguracionPersonal.h>
#include <genew/dashboard/Genedash.h>
#include <genew/dashboard/Genewcrm.h>
#include <genew/dashboard/Genewebb.h>
#include <genew/dashboard/RegistroDashboard.h>
#include <genew/dashboard/VistasWeb.h>
#include <genew/data/Encriptacion.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/WebView.h>

#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace qvn;
using namespace qvn::test;

namespace {

// Every page asked of any view, as "view address".
QStringList Cargas;

// Renders nothing and appends each request to Cargas under its own object name, so one list shows
// which view loaded what, and in which order across views. The name is read when the request
// arrives, so a view has to be named before its first load. It is a QWidget because that is what
// the factory returns, and an IWebView so that the forms can drive it.
class VistaGrabadora : public QWidget, public IWebView
{
public:
    explicit VistaGrabadora(QWidget *Parent) : QWidget(Parent) {}
    // The text after the name tells the kinds of request apart: " html:" for markup, a space for
    // an address, " <" and " >" for the history.
    void ShowHtml(const QString &Html) override { Cargas.append(objectName() + QStringLiteral(" html:") + Html); }
    void Navigate(const QString &Target) override { Cargas.append(objectName() + u' ' + Target); }
    void GoBack() override { Cargas.append(objectName() + QStringLiteral(" <")); }
    void GoForward() override { Cargas.append(objectName() + QStringLiteral(" >")); }
    void Print(QPagedPaintDevice *) override {}
};

// Swaps two process-wide hooks, the view factory and the external browser, for recording ones, and
// puts the originals back in TearDown so that later tests in the same process find them unchanged.
class Dashboard : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ArchivoINIPropio();
        // Cargas is a global, so what an earlier test recorded would otherwise still be in it.
        Cargas.clear();
        // The hook is returned by reference, so assigning to the call replaces it for the whole
        // process; the original has to be copied first.
        fabricaOriginal = FabricaVistasWeb();
        FabricaVistasWeb() = [](TComponent *, QWidget *Parent) -> QWidget * { return new VistaGrabadora(Parent); };
        externoOriginal = ExternalBrowser();
        // Answers true as if the page had opened, but only notes the address. The lambda captures
        // this, so it must not stay installed after the fixture is gone.
        ExternalBrowser() = [this](const QUrl &Direccion) {
            externas.append(Direccion.toString());
            return true;
        };
        // What AbrirMiDashboard does depends on whether it has run before, and that memory
        // outlives a test; dropping it makes the next call a first one.
        OlvidarSituacionMiDashboard();
    }
    void TearDown() override
    {
        // Destroyed by hand while the hooks and the base fixture are still in place; left to the
        // member's destructor, the form would outlive both.
        dashboard.reset();
        FabricaVistasWeb() = fabricaOriginal;
        ExternalBrowser() = externoOriginal;
        // A failed ASSERT leaves a test body early, so the main form is also cleared here and not
        // just at the end of the test that sets it.
        Application().SetMainForm(nullptr);
        ModuloFixture::TearDown();
    }
    // Creates the new form before reset() destroys the previous one, so a second call leaves
    // references from the first dangling. The events are processed so that showing and docking
    // have taken effect when the caller looks at the panels.
    TfGENEDASH &Abrir()
    {
        dashboard.reset(TForm::Create<TfGENEDASH>(nullptr));
        dashboard->show();
        QCoreApplication::processEvents();
        return *dashboard;
    }
    // The file's raw bytes, so that any write that changes it shows. A file that cannot be opened
    // gives an empty array.
    QByteArray Ini() const
    {
        QFile f(ParametrosAplicacion.ArchivoINI);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TfGENEDASH> dashboard;
    TFabricaVistaWeb fabricaOriginal;
    std::function<bool(const QUrl &)> externoOriginal;
    // Addresses handed to the external browser, in order.
    QStringList externas;
};

const QString kPaneles = QStringLiteral("Ventas|ventas.example/a·Compras|https://compras.example/b");

TEST_F(Dashboard, DosPanelesEnOrdenCadaUnoCargadoUnaVezYElTituloRecargaSoloElSuyo)
{
    GrabarConfiguracionPersonal(QStringLiteral("CfgMiDashboardDefault"), kPaneles);
    TfGENEDASH &d = Abrir();
    // An ASSERT, because the lines below index both panels.
    ASSERT_EQ(d.VParts.size(), 2u);
    EXPECT_EQ(d.VParts[0]->objectName(), QStringLiteral("VPart_0"));
    EXPECT_EQ(d.Labels[1]->Name(), QStringLiteral("Label_1"));
    EXPECT_EQ(d.Labels[0]->Caption(), QStringLiteral("Ventas"));
    EXPECT_EQ(d.Labels[1]->Caption(), QStringLiteral("Compras"));
    EXPECT_EQ(Cargas, QStringList({QStringLiteral("WebBrowser_0 http://ventas.example/a"),
                                   QStringLiteral("WebBrowser_1 https://compras.example/b")}));
    EXPECT_LT(d.VParts[0]->geometry().x(), d.VParts[1]->geometry().x()); // docked side by side, in order
    EXPECT_TRUE(d.VParts[1]->isVisible());
    d.hide();
    d.show();
    EXPECT_EQ(Cargas.size(), 2); // shown again, nothing reloads

    // Emptied so that the comparison after the click covers the whole list: a reload of panel 0
    // would show up as a second entry.
    Cargas.clear();
    QTest::mouseClick(d.Labels[1], Qt::LeftButton);
    EXPECT_EQ(Cargas, QStringList{QStringLiteral("WebBrowser_1 https://compras.example/b")});
}

// Panels dock in the top area by default, so finding the second one on the left after reopening
// can only come from the saved arrangement.
TEST_F(Dashboard, DisposicionGuardadaEnHexadecimalRestauraLosPaneles)
{
    GrabarConfiguracionPersonal(QStringLiteral("CfgMiDashboardDefault"), kPaneles);
    TfGENEDASH &d = Abrir();
    d.MainDockSite->addDockWidget(Qt::LeftDockWidgetArea, d.VParts[1]);
    d.GuardarConfiguracionActualMiDashboardClick(nullptr);
    const QString hex = LeerConfiguracionPersonal(QStringLiteral("CfgMiDashboard"));
    // The "+" also rejects an empty value, so this proves that something was saved as well as its
    // upper-case form.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(hex).hasMatch()) << hex.toStdString();

    Cargas.clear();
    // Destroys the first form; d must not be used from here on.
    TfGENEDASH &otro = Abrir();
    EXPECT_EQ(otro.MainDockSite->dockWidgetArea(otro.VParts[0]), Qt::TopDockWidgetArea);
    EXPECT_EQ(otro.MainDockSite->dockWidgetArea(otro.VParts[1]), Qt::LeftDockWidgetArea);
    // One load per panel: restoring the layout does not load them a second time.
    EXPECT_EQ(Cargas.size(), 2);

    // A saved arrangement that no longer reads: the panels dock in order.
    GrabarConfiguracionPersonal(QStringLiteral("CfgMiDashboard"), QStringLiteral("00FF"));
    // "00FF" is well-formed hexadecimal, so it is the decoded content that fails. The second panel
    // was on the left just before, so finding it on top shows that the handler docks again instead
    // of leaving things as they are.
    otro.RestablecerConfiguracionPreviaMiDashboardClick(nullptr);
    EXPECT_EQ(otro.MainDockSite->dockWidgetArea(otro.VParts[1]), Qt::TopDockWidgetArea);
}

TEST_F(Dashboard, SinPanelesAbreVacio)
{
    EXPECT_TRUE(Abrir().VParts.empty());
    EXPECT_TRUE(Cargas.isEmpty());
}

TEST_F(Dashboard, SubmenuUnaVezYCerrarConNoNoEscribeNada)
{
    RegistrarDashboard();
    TForm principal(nullptr, QStringLiteral("fPEDIMENU"));
    // The submenu is added under the item with this name, as the count further down shows, so the
    // item has to exist before the dashboard is opened.
    auto *aplicacion = new TMenuItem(&principal);
    aplicacion->SetName(QStringLiteral("Aplicacion"));
    Application().SetMainForm(&principal);

    // Without the setting: no dashboard, no submenu.
    AbrirMiDashboard(&principal);
    EXPECT_EQ(principal.FindComponent(QStringLiteral("MiDashboard")), nullptr);

    // Makes the next call count as the first again, now with the setting written.
    OlvidarSituacionMiDashboard();
    GrabarConfiguracionPersonal(QStringLiteral("SituacionInicialMiDashboard"), QStringLiteral("Oculto"));
    AbrirMiDashboard(&principal);
    auto *submenu = dynamic_cast<TMenuItem *>(principal.FindComponent(QStringLiteral("MiDashboard")));
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(Screen().FindForm(QStringLiteral("fGENEDASH")), nullptr); // "Oculto": not opened the first time
    QStringList titulos;
    for (int i = 0; i < submenu->Count(); ++i)
        titulos.append(submenu->Items(i)->Caption());
    EXPECT_EQ(
        titulos,
        QStringList({QStringLiteral("Abrir Mi Dashboard"), QStringLiteral("Cerrar Mi Dashboard"), QStringLiteral("-"),
                     QStringLiteral("Guardar la Configuración Actual de Mi Dashboard"), QStringLiteral("-"),
                     QStringLiteral("Ocultar Mi Dashboard"), QStringLiteral("Mostrar Mi Dashboard")}));

    AbrirMiDashboard(&principal); // now "Activado": opens, the submenu stays one
    int submenus = 0;
    // Counts direct children by name; each match adds 1, so a submenu added again by the second
    // call would give 2.
    for (int i = 0; i < aplicacion->Count(); ++i)
        submenus += aplicacion->Items(i)->Name() == u"MiDashboard";
    EXPECT_EQ(submenus, 1);
    // This form was opened by AbrirMiDashboard and does not belong to the fixture's pointer, so it
    // is looked up by name.
    auto *abierto = dynamic_cast<TfGENEDASH *>(Screen().FindForm(QStringLiteral("fGENEDASH")));
    ASSERT_NE(abierto, nullptr);

    // Taken after opening and just before closing, so that the comparison covers what closing
    // writes and nothing earlier.
    const QByteArray antes = Ini();
    // The question is asked inside Close(), so the answer has to be queued beforehand.
    mensajes.Respuestas = {"NO"};
    abierto->Close();
    // Qt carries out a deferred deletion from an event loop, and none runs here, so those events
    // are delivered by hand. Do not touch abierto after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Desea guardar la configuración actual del dashboard?")});
    EXPECT_EQ(Ini(), antes);
    // With the dashboard closed, opening it is the one entry left enabled; the separators are
    // expected disabled too.
    for (int i = 0; i < submenu->Count(); ++i)
        EXPECT_EQ(submenu->Items(i)->Enabled(), submenu->Items(i)->Name() == u"AbrirMiDashboard")
            << submenu->Items(i)->Name().toStdString();
    // principal lives on this function's stack and is gone before TearDown runs, so the
    // application must let go of it here.
    Application().SetMainForm(nullptr);
}

TEST_F(Dashboard, CRMAbreSoloDireccionesWebConElFiltroCodificado)
{
    // Worked out with the same function the form is expected to use, so the cases check that the
    // filter travels in its hexadecimal form, not which digits it has.
    const QString codigo = EncriptarTextoQVN(QStringLiteral("C0001"), QStringLiteral("HEX"));
    struct Caso
    {
        const char *url;
        // When empty, no "filtro" part is added, as the third case shows.
        const char *filtro;
        QString abre; // empty: nothing opens and the warning shows
    } casos[] = {
        {"crm.example/p", "C0001", QStringLiteral("http://crm.example/p&filtro=") + codigo},
        {"https://crm.example/q?x=1", "C0001", QStringLiteral("https://crm.example/q?x=1&filtro=") + codigo},
        {"http://crm.example/r", "", QStringLiteral("http://crm.example/r")},
        {"file:/etc/passwd", "", {}},
        {"file:///etc/passwd", "C0001", {}},
        {"javascript:alert(1)", "", {}},
        {"", "C0001", {}},
    };
    for (const Caso &caso : casos) {
        Cargas.clear();
        mensajes.Mostrados.clear();
        // A new form for each case, so that no address or modal result carries over from the one
        // before.
        std::unique_ptr<TfGENEWCRM> crm(TForm::Create<TfGENEWCRM>(nullptr));
        crm->WriteProperty(QStringLiteral("UrlWeb"), QString::fromLatin1(caso.url));
        crm->WriteProperty(QStringLiteral("Filtro"), QString::fromLatin1(caso.filtro));
        // Called directly, without showing a window; both properties have to be set before it,
        // because it opens the address.
        crm->FormShow(crm.get());
        if (caso.abre.isEmpty()) {
            EXPECT_TRUE(Cargas.isEmpty()) << caso.url;
            EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡ La Url no es correcta !")})
                << caso.url;
            // The modal result is how the caller learns that nothing was opened.
            EXPECT_EQ(crm->ModalResult(), mrAbort) << caso.url;
        } else {
            EXPECT_EQ(Cargas, QStringList{QStringLiteral("WebBrowser1 ") + caso.abre}) << caso.url;
            Cargas.clear();
            crm->pbRefrescarClick(nullptr); // through a blank page, back to the same address
            EXPECT_EQ(Cargas, QStringList({QStringLiteral("WebBrowser1 about:blank"),
                                           QStringLiteral("WebBrowser1 ") + caso.abre}))
                << caso.url;
        }
    }
}

TEST_F(Dashboard, NavegadorWebSoloHttp)
{
    std::unique_ptr<TfGENEWEBB> web(TForm::Create<TfGENEWEBB>(nullptr));
    // The address as typed and the one expected to open; nullptr means that nothing may reach the
    // view.
    const std::pair<const char *, const char *> casos[] = {
        {"www.example.org/x", "http://www.example.org/x"},
        {"https://example.org", "https://example.org"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
    };
    for (const auto &[escrita, abre] : casos) {
        Cargas.clear();
        web->URL->SetText(QString::fromLatin1(escrita));
        // Run by name, as if the user had typed the address and asked to go there.
        web->InvokeMethod(QStringLiteral("Ir"));
        EXPECT_EQ(Cargas,
                  abre ? QStringList{QStringLiteral("WebBrowser1 ") + QString::fromLatin1(abre)} : QStringList())
            << escrita;
    }
    Cargas.clear();
    web->pbAnteriorClick(nullptr);
    web->pbSiguienteClick(nullptr);
    EXPECT_EQ(Cargas, QStringList({QStringLiteral("WebBrowser1 <"), QStringLiteral("WebBrowser1 >")}));
}

TEST_F(Dashboard, VistaDeTextoEnriquecidoMuestraLaDireccionComoEnlace)
{
    // Back to the real factory, before Abrir() because the views are made while the form opens.
    FabricaVistasWeb() = fabricaOriginal;
    GrabarConfiguracionPersonal(QStringLiteral("CfgMiDashboardDefault"), QStringLiteral("Ventas|ventas.example/a"));
    TfGENEDASH &d = Abrir();
    auto *vista = dynamic_cast<TWebBrowser *>(d.WebBrowsers.at(0));
    ASSERT_NE(vista, nullptr);
    EXPECT_TRUE(vista->toHtml().contains(QStringLiteral("href=\"http://ventas.example/a\"")));
    EXPECT_TRUE(externas.isEmpty()); // nothing opens by itself
    // Emits the view's own signal instead of aiming a click at the link. The recording hook
    // receives the address, so no browser starts.
    emit vista->anchorClicked(QUrl(QStringLiteral("http://ventas.example/a")));
    EXPECT_EQ(externas, QStringList{QStringLiteral("http://ventas.example/a")});
}

// A picture of the dashboard on the rich-text view, into the folder QVN_CAPTURAS names.
TEST_F(Dashboard, Captura)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    FabricaVistasWeb() = fabricaOriginal;
    // A third panel, joined with the same "·" separator, so that one can be moved for the second
    // picture.
    GrabarConfiguracionPersonal(QStringLiteral("CfgMiDashboardDefault"),
                                kPaneles + QStringLiteral("·Soporte|www.example.org/soporte"));
    TfGENEDASH &d = Abrir();
    d.resize(987, 683);
    // Lets the new size reach the docked panels before the picture is taken.
    QCoreApplication::processEvents();
    // save() gives false when the file cannot be written, so a folder that does not exist fails
    // the test.
    EXPECT_TRUE(d.grab().save(carpeta + QStringLiteral("/dashboard.png")));
    d.MainDockSite->addDockWidget(Qt::LeftDockWidgetArea, d.VParts[2]);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.grab().save(carpeta + QStringLiteral("/dashboard-movido.png")));
}

} // namespace

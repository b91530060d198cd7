/*
 * Shows a window of dockable web panels described by the user's personal settings, and the main
 * form's submenu that controls it. AbrirMiDashboard reads the initial situation, adds the submenu
 * when it is missing and launches the form; the first FormShow builds the panels. Panel, label and
 * web view share one index with the entry of ListaVParts they come from, and that index is also in
 * their names. The arrangement is saved on request or when the user agrees at closing. Closing
 * frees the form but leaves the submenu, so menu handlers look the form up at each click.
 */
#include "Genedash.h"

#include "VistasWeb.h"

#include <genew/configuracion/ConfiguracionPersonal.h>
#include <genew/data/Mensajes.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <platform/ui/Application.h>
#include <platform/ui/Clic.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QDockWidget>
#include <QFrame>
#include <QMainWindow>
#include <QVBoxLayout>

namespace qvn {

namespace {

// Setting that holds the dock arrangement as hexadecimal text; the panels themselves come from
// "CfgMiDashboardDefault".
const QString kDisposicion = QStringLiteral("CfgMiDashboard");
// Passed to both saveState and restoreState. Qt refuses a state saved under another number, so
// changing this drops the stored arrangements and the default one is used.
constexpr int kVersionDisposicion = 1;

// Kept in memory after the first read, and changed there from "Oculto" to "Activado" by
// AbrirMiDashboard without being written back.
QString SituacionMiDashboard;
bool SituacionLeida = false;

// Null when no such form is open. Callers ask each time because a closed dashboard is freed.
TfGENEDASH *Dashboard()
{
    return dynamic_cast<TfGENEDASH *>(Screen().FindForm(QStringLiteral("fGENEDASH")));
}

// The submenu's items: name, caption, and the dashboard handler they call.
struct TItemMiDashboard
{
    const char *Nombre;
    const char *Titulo;
    // Null for the separators, which get no click handler.
    void (TfGENEDASH::*Manejador)(TComponent *);
};
// FormClose finds the item to leave enabled by the name "AbrirMiDashboard", so the two must change
// together.
constexpr TItemMiDashboard ItemsMiDashboard[] = {
    {"AbrirMiDashboard", "Abrir Mi Dashboard", &TfGENEDASH::AbrirMiDashboardClick},
    {"CerrarMiDashboard", "Cerrar Mi Dashboard", &TfGENEDASH::CerrarMiDashboardClick},
    {"N_MiDashboard1", "-", nullptr},
    {"GuardarConfiguracionActualMiDashboard", "Guardar la Configuración Actual de Mi Dashboard",
     &TfGENEDASH::GuardarConfiguracionActualMiDashboardClick},
    {"N_MiDashboard2", "-", nullptr},
    {"OcultarMiDashboard", "Ocultar Mi Dashboard", &TfGENEDASH::OcultarMiDashboardClick},
    {"MostrarMiDashboard", "Mostrar Mi Dashboard", &TfGENEDASH::MostrarMiDashboardClick},
};

// The submenu is owned by the main form, which is why it can be found there by name and outlives
// the dashboard.
TMenuItem *SubmenuMiDashboard(TComponent *Principal)
{
    return Principal ? dynamic_cast<TMenuItem *>(Principal->FindComponent(QStringLiteral("MiDashboard"))) : nullptr;
}

} // namespace

// Makes the handlers callable by name. FormClose is not in the table and is connected only in the
// constructor.
const TMetaClass &TfGENEDASH::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENEDASH"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfGENEDASH::FormCreate)
            .Method(QStringLiteral("FormShow"), &TfGENEDASH::FormShow)
            .Method(QStringLiteral("FormDestroy"), &TfGENEDASH::FormDestroy)
            .Method(QStringLiteral("LabelClick"), &TfGENEDASH::LabelClick)
            .Method(QStringLiteral("MostrarMiDashboardClick"), &TfGENEDASH::MostrarMiDashboardClick)
            .Method(QStringLiteral("OcultarMiDashboardClick"), &TfGENEDASH::OcultarMiDashboardClick)
            .Method(QStringLiteral("GuardarConfiguracionActualMiDashboardClick"),
                    &TfGENEDASH::GuardarConfiguracionActualMiDashboardClick)
            .Method(QStringLiteral("RestablecerConfiguracionPreviaMiDashboardClick"),
                    &TfGENEDASH::RestablecerConfiguracionPreviaMiDashboardClick)
            .Method(QStringLiteral("CerrarMiDashboardClick"), &TfGENEDASH::CerrarMiDashboardClick)
            .Method(QStringLiteral("AbrirMiDashboardClick"), &TfGENEDASH::AbrirMiDashboardClick);
    return meta;
}

TfGENEDASH::TfGENEDASH(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEDASH"))
{
    SetCaption(QStringLiteral("Mi Dashboard"));
    SetClientSize(987, 683);
    auto *sitio = Add<TPanel>(this, QStringLiteral("PanelDockSite"), TAlign::alClient);
    auto *disposicion = new QVBoxLayout(sitio);
    disposicion->setContentsMargins(0, 0, 0, 0);
    // The docking site fills the window; without a central widget the panels share all of it.
    MainDockSite = new QMainWindow(sitio);
    MainDockSite->setWindowFlags(Qt::Widget); // a main window is its own window unless told
    MainDockSite->setObjectName(QStringLiteral("MainDockSite"));
    // Lets dock areas be split both ways, so panels can be placed beside and below each other.
    MainDockSite->setDockNestingEnabled(true);
    disposicion->addWidget(MainDockSite);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnDestroy([this](TComponent *Sender) { FormDestroy(Sender); });
}

void TfGENEDASH::FormCreate(TComponent *)
{
    SetFormDimensionStd(this, QStringLiteral("Fit"));
}

void TfGENEDASH::FormShow(TComponent *)
{
    // Shown again after being minimised, the panels keep their pages.
    if (!construido_)
        ConstruirPaneles();
    // Set even when no panels are configured, so showing the same window again does not read the
    // settings a second time.
    construido_ = true;
}

// Deleting a dock also deletes the frame, label and web view inside it. The lists hold plain
// pointers to them and must be emptied together, or an index would lead to a deleted widget.
void TfGENEDASH::LiberarPaneles()
{
    for (QDockWidget *panel : VParts) {
        MainDockSite->removeDockWidget(panel);
        delete panel;
    }
    VParts.clear();
    Labels.clear();
    WebBrowsers.clear();
    ListaVParts.clear();
}

// Builds everything from the stored settings: panels first, then their arrangement, then the
// pages. It releases the old panels first, so it can be run again on an open window.
void TfGENEDASH::ConstruirPaneles()
{
    LiberarPaneles();
    const QString paneles = LeerConfiguracionPersonal(QStringLiteral("CfgMiDashboardDefault"));
    if (paneles.isEmpty())
        return;
    // Entries end at "·" or a line break, and empty ones are skipped. "Ventas|a·Stock|b" gives two
    // panels: Ventas with address a and Stock with address b.
    ListaVParts = QString(paneles)
                      .replace(QStringLiteral("·"), QStringLiteral("\n"))
                      .remove(u'\r')
                      .split(u'\n', Qt::SkipEmptyParts);
    for (int i = 0; i < ListaVParts.size(); ++i) {
        const QString n = QString::number(i);
        auto *panel = new QDockWidget(MainDockSite);
        // Qt matches a saved arrangement to the docks by object name, so each needs a distinct
        // name that is the same next time. The number is the entry's position: reordering the
        // entries puts other contents in the saved places.
        panel->setObjectName(QStringLiteral("VPart_") + n);
        // The closable feature is left out, so a panel has no close button.
        panel->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        auto *contenido = new QFrame(panel);
        contenido->setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto *columna = new QVBoxLayout(contenido);
        columna->setContentsMargins(5, 0, 5, 5);
        columna->setSpacing(0);
        auto *titulo = new TLabel(this, contenido);
        titulo->SetName(QStringLiteral("Label_") + n);
        titulo->SetCaption(ListaVParts[i].section(u'|', 0, 0));
        titulo->SetAlignment(Qt::AlignCenter);
        // Scales a height of 15 for a 13-pixel font to the font in use: 26 pixels give 30.
        titulo->setFixedHeight(15 * titulo->fontMetrics().height() / 13);
        titulo->setCursor(Qt::PointingHandCursor);
        titulo->SetHint(QStringLiteral("Ir a la dirección de la configuración inicial"));
        AsignarClic(titulo, [this, titulo] { LabelClick(titulo); });
        QWidget *vista = CrearVistaWeb(this, contenido, QStringLiteral("WebBrowser_") + n);
        columna->addWidget(titulo);
        columna->addWidget(vista, 1);
        panel->setWidget(contenido);
        VParts.push_back(panel);
        Labels.push_back(titulo);
        WebBrowsers.push_back(vista);
    }
    // Empty when nothing was saved, which leads to the default arrangement below.
    const QByteArray guardada = QByteArray::fromHex(LeerConfiguracionPersonal(kDisposicion).toLatin1());
    bool restaurada = false;
    if (!guardada.isEmpty()) {
        // restoreState only places docks the window already has, so they are added before it runs.
        for (QDockWidget *panel : VParts)
            MainDockSite->addDockWidget(Qt::TopDockWidgetArea, panel, Qt::Horizontal);
        restaurada = MainDockSite->restoreState(guardada, kVersionDisposicion);
    }
    // Reached when no arrangement was saved or Qt refused it: the panels go side by side along the
    // top.
    if (!restaurada) {
        for (QDockWidget *panel : VParts) {
            MainDockSite->addDockWidget(Qt::TopDockWidgetArea, panel, Qt::Horizontal);
            panel->show(); // made after the site was shown
        }
        const QList<QDockWidget *> paneles(VParts.begin(), VParts.end());
        MainDockSite->resizeDocks(paneles, QList<int>(paneles.size(), MainDockSite->width() / int(paneles.size())),
                                  Qt::Horizontal);
    }
    for (int i = 0; i < static_cast<int>(VParts.size()); ++i)
        if (!VParts[i]->isHidden())
            CargarPanel(i);
}

void TfGENEDASH::CargarPanel(int Indice)
{
    // Takes everything after the first bar, so an address containing "|" stays whole: "Ventas|a|b"
    // gives "a|b".
    CargarDireccion(WebBrowsers[Indice], DireccionNavegable(ListaVParts[Indice].section(u'|', 1)));
}

void TfGENEDASH::LabelClick(TComponent *Sender)
{
    bool ok = false;
    // The panel index comes from the sender's name: "Label_2" gives 2. A null sender, a name
    // without a number or an index out of range does nothing.
    const int i = Sender ? Sender->Name().section(u'_', 1).toInt(&ok) : -1;
    if (ok && i >= 0 && i < static_cast<int>(WebBrowsers.size()))
        CargarPanel(i);
}

void TfGENEDASH::GuardarConfiguracionActualMiDashboardClick(TComponent *)
{
    try {
        // The state is binary, so it is stored as hexadecimal text, which ConstruirPaneles turns
        // back into bytes.
        GrabarConfiguracionPersonal(
            kDisposicion, QString::fromLatin1(MainDockSite->saveState(kVersionDisposicion).toHex().toUpper()));
    } catch (const std::exception &) {
        // The failure ends here as a warning, so FormClose can go on closing the window.
        MensajeAviso(QStringLiteral("¡No ha sido posible guardar la configuración actual del dashboard!"));
    }
}

void TfGENEDASH::RestablecerConfiguracionPreviaMiDashboardClick(TComponent *)
{
    // Goes back to the last saved arrangement; changes made since are lost and the pages load
    // again from their configured addresses.
    ConstruirPaneles();
}

void TfGENEDASH::MostrarMiDashboardClick(TComponent *)
{
    SetWindowState(TWindowState::wsNormal);
}

void TfGENEDASH::OcultarMiDashboardClick(TComponent *)
{
    SetWindowState(TWindowState::wsMinimized);
}

void TfGENEDASH::CerrarMiDashboardClick(TComponent *)
{
    Close();
}

void TfGENEDASH::AbrirMiDashboardClick(TComponent *)
{
    AbrirMiDashboard(Application().MainForm());
    // Looked up after the call because AbrirMiDashboard can return without opening anything. The
    // state is set here because for "Minimizado" that function does not restore the window.
    if (TfGENEDASH *dashboard = Dashboard())
        dashboard->SetWindowState(TWindowState::wsNormal);
}

void TfGENEDASH::FormClose(TComponent *, TCloseAction &Action)
{
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("¿Desea guardar la configuración actual del dashboard?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta == u"SI")
        GuardarConfiguracionActualMiDashboardClick(this);
    // With the window gone only the item that opens it stays enabled; AbrirMiDashboard enables the
    // others again.
    if (TMenuItem *submenu = SubmenuMiDashboard(Application().MainForm()))
        for (int i = 0; i < submenu->Count(); ++i)
            submenu->Items(i)->SetEnabled(submenu->Items(i)->Name() == u"AbrirMiDashboard");
    // The form is destroyed after closing, so the next opening creates a new one and builds its
    // panels afresh.
    Action = TCloseAction::caFree;
}

void TfGENEDASH::FormDestroy(TComponent *)
{
    LiberarPaneles();
}

// Makes the next AbrirMiDashboard read the setting again, which also drops the change from
// "Oculto" to "Activado" made in memory.
void OlvidarSituacionMiDashboard()
{
    SituacionLeida = false;
    SituacionMiDashboard.clear();
}

void AbrirMiDashboard(TForm *Principal)
{
    if (!SituacionLeida) {
        SituacionMiDashboard =
            LeerConfiguracionPersonal(QStringLiteral("SituacionInicialMiDashboard"), QStringLiteral("Desactivado"));
        SituacionLeida = true;
    }
    // With any other value, such as the default "Desactivado", neither the submenu nor the window
    // is made.
    if (SituacionMiDashboard != u"Activado" && SituacionMiDashboard != u"Minimizado" &&
        SituacionMiDashboard != u"Oculto")
        return;
    auto *aplicacion =
        Principal ? dynamic_cast<TMenuItem *>(Principal->FindComponent(QStringLiteral("Aplicacion"))) : nullptr;
    TMenuItem *submenu = SubmenuMiDashboard(Principal);
    // The submenu is added once per main form. Without an "Aplicacion" menu it is left out, but
    // the window can still open.
    if (aplicacion && !submenu) {
        auto *separador = new TMenuItem(Principal);
        separador->SetName(QStringLiteral("N_MiDashboard"));
        separador->SetCaption(QStringLiteral("-"));
        // The position is limited to the items present: in a menu of 3 the separator goes to 3 and
        // the submenu to 4; in one of 10 they go to 5 and 6.
        aplicacion->Insert(std::min(5, aplicacion->Count()), separador);
        submenu = new TMenuItem(Principal);
        submenu->SetName(QStringLiteral("MiDashboard"));
        submenu->SetCaption(QStringLiteral("Mi Dashboard"));
        aplicacion->Insert(std::min(6, aplicacion->Count()), submenu);
        for (const TItemMiDashboard &item : ItemsMiDashboard) {
            auto *opcion = new TMenuItem(Principal);
            opcion->SetName(QString::fromLatin1(item.Nombre));
            opcion->SetCaption(QString::fromUtf8(item.Titulo));
            if (const auto manejador = item.Manejador)
                opcion->SetOnClick([manejador](TComponent *Sender) {
                    // The dashboard is found at the time of the click, as it may have been closed
                    // or created again since the menu was made. Without one, only the item that
                    // opens it has an effect.
                    if (TfGENEDASH *dashboard = Dashboard())
                        (dashboard->*manejador)(Sender);
                    else if (manejador == &TfGENEDASH::AbrirMiDashboardClick)
                        AbrirMiDashboard(Application().MainForm());
                });
            submenu->Add(opcion);
        }
    }
    if (submenu)
        for (int i = 0; i < submenu->Count(); ++i)
            submenu->Items(i)->SetEnabled(true);
    // The first call with "Oculto" only adds the menu. The value then becomes "Activado", so the
    // next call, usually from the menu, opens the window.
    if (SituacionMiDashboard == u"Oculto") {
        SituacionMiDashboard = QStringLiteral("Activado");
        return;
    }
    static TForm *fGENEDASH = nullptr;
    // Refreshed before each launch, because the pointer kept from an earlier call may belong to a
    // form already freed.
    fGENEDASH = Dashboard();
    LlamarPrograma(ClaseForm<TfGENEDASH>(), fGENEDASH, QStringLiteral("fGENEDASH"));
    if (fGENEDASH && SituacionMiDashboard == u"Activado")
        fGENEDASH->SetWindowState(TWindowState::wsNormal);
}

} // namespace qvn

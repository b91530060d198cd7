// The personal dashboard "Mi Dashboard" (registered as "fGENEDASH"): one
// dockable panel per item of the person's CfgMiDashboardDefault ("title|
// address" items joined by "·"), each a title that reloads its page and a web
// view. The arrangement is the docking site's own state (a QMainWindow's
// saveState), kept as hexadecimal text under CfgMiDashboard. AbrirMiDashboard
// opens it at start-up by the person's SituacionInicialMiDashboard and adds
// the "Mi Dashboard" submenu to the main menu's "Aplicacion" once.
#pragma once

#include <platform/ui/TForm.h>

#include <vector>

class QDockWidget;
class QMainWindow;

namespace qvn {

class TfGENEDASH : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEDASH(qvn::TComponent *AOwner);

    void FormCreate(qvn::TComponent *Sender);
    void FormShow(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void FormDestroy(qvn::TComponent *Sender);
    void LabelClick(qvn::TComponent *Sender);
    void MostrarMiDashboardClick(qvn::TComponent *Sender);
    void OcultarMiDashboardClick(qvn::TComponent *Sender);
    void GuardarConfiguracionActualMiDashboardClick(qvn::TComponent *Sender);
    void RestablecerConfiguracionPreviaMiDashboardClick(qvn::TComponent *Sender);
    void CerrarMiDashboardClick(qvn::TComponent *Sender);
    void AbrirMiDashboardClick(qvn::TComponent *Sender);

    QStringList ListaVParts;
    std::vector<QDockWidget *> VParts;
    std::vector<qvn::TLabel *> Labels;
    std::vector<QWidget *> WebBrowsers;
    QMainWindow *MainDockSite;

private:
    // The panels from the INI file, arranged as last saved, each page loaded once.
    void ConstruirPaneles();
    void LiberarPaneles();
    void CargarPanel(int Indice);

    bool construido_ = false;
};

// Opens the dashboard by the person's setting and adds its submenu under the
// main form's "Aplicacion"; the setting is read on the first call of a run.
void AbrirMiDashboard(qvn::TForm *Principal);
// The setting is read again at the next call (a new run, a test).
void OlvidarSituacionMiDashboard();

} // namespace qvn

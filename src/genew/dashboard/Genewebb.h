// The web browser window "Explorador Web" (registered as "fGENEWEBB"), shown
// modally by ShowWebBrowser for one address; the address bar with its back
// and forward buttons shows only when asked for ("Interactivo").
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TfGENEWEBB : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEWEBB(qvn::TComponent *AOwner);

    void FormCreate(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void pbAplicarClick(qvn::TComponent *Sender);
    void pbAnteriorClick(qvn::TComponent *Sender);
    void pbSiguienteClick(qvn::TComponent *Sender);
    // Navigates to the text of URL.
    void Ir();

    qvn::TPanel *PanelControl;
    qvn::TEdit *URL;
    qvn::TButton *pbAplicar;
    qvn::TButton *pbSiguiente;
    qvn::TButton *pbAnterior;
    qvn::TPanel *Panel2;
    QWidget *WebBrowser1;
};

} // namespace qvn

// The one modal box through which the program shows its messages and asks
// short questions (information, warning, error, yes/no confirmation, a typed
// answer). It is created once and reused; the message service fills the
// four unit values below before every showing and reads the modal result
// (Yes, No, OK; Cancel from the close box) and, for a prompt, MensajeRespuesta.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

// "I", "A", "E", "C" or "P".
extern QString MensajeTipo;
extern QString MensajeTexto;
// In: a prompt's initial text, or the word "Password" for a masked, empty
// answer box. Out, after a prompt: the text typed.
extern QString MensajeRespuesta;
// For "C": "SI" focuses the yes button, any other value the no button.
extern QString MensajeValorDefecto;

class TfGENEMENS : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEMENS(qvn::TComponent *AOwner);
    // The shared box is forgotten with it, so a later run creates a new one.
    ~TfGENEMENS() override;

    void FormShow(qvn::TComponent *Sender);
    void FormActivate(qvn::TComponent *Sender);
    void FormHide(qvn::TComponent *Sender);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void FormKeyPress(qvn::TComponent *Sender, QChar &Key);

    qvn::TPanel *PanelMensaje;
    qvn::TLabel *TextoMensaje;
    qvn::TImage *ImagenInformacion;
    qvn::TImage *ImagenExclamacion;
    qvn::TImage *ImagenInterrogacion;
    qvn::TImage *ImagenError;
    qvn::TPanel *PanelControl;
    qvn::TButton *pbSI;
    qvn::TButton *pbAceptar;
    qvn::TButton *pbNO;
    qvn::TPanel *PanelRespuesta;
    qvn::TEdit *EditRespuesta;

private:
    void SetAltura(int Altura);
    int cursorAnterior_ = 0;
    qreal tamanoFuente_ = 0;
};

// The box of the whole run, created at start-up.
extern TfGENEMENS *fGENEMENS;

// Selects the text between the markers ":SelStart:" and ":SelEnd:" of an edit,
// removing both; a text without ":SelStart:" stays as it is.
void AplicarMarcasSeleccion(qvn::TEdit &Edit);

} // namespace qvn

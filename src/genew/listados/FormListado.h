// The form every listing or sending form by ranges is built on: the status
// bar and the button panel at its foot (the form's action, "&Listar" or
// "&Enviar", then "&Salir"), one run at a time that the form cannot be closed
// in the middle of, and the standard keys (Esc closes it between runs).
// However a run ends, an exception included, the form is left closable and
// rerunnable and the cursor restored; the error goes on to the caller.
// Callers that want the run on one printer whatever the form chooses ("PDF:"
// + a file for a PDF) set ImpresoraIncondicional, by name too, and may ask
// whether it is Listando.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TStatusBar;

class TFormListado : public TForm
{
    QVN_PUBLISHED
public:
    TFormListado(TComponent *AOwner, const QString &Nombre);

    void pbSalirClick(TComponent *Sender);
    // Esc, through the standard keys.
    void pbCancelarClick(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void FormActivate(TComponent *Sender);

    // A run is under way.
    bool Listando() const { return FListando; }
    const QString &ImpresoraIncondicional() const { return FImpresoraIncondicional; }
    void SetImpresoraIncondicional(const QString &Value) { FImpresoraIncondicional = Value; }

    TButton *pbSalir = nullptr;
    TStatusBar *StatusBar1 = nullptr;

protected:
    // The status bar and the panel "PanelControl" with the action button
    // NombreBoton at Izquierda and "&Salir" beside it; returns the action
    // button. Called before the form's other aligned controls.
    TButton *CrearPanelControl(const QString &NombreBoton, const QString &Texto, int Izquierda,
                               const TNotifyEvent &Click);
    void MostrarEstadoListado(const QString &Texto);
    // What closing the form resets besides freeing it (the unit's parameters).
    virtual void AlCerrar() {}

    QString FImpresoraIncondicional;

    // A run from its start (the text in the status bar, the wait cursor) to
    // the end of the scope it lives in.
    class TListadoEnCurso
    {
    public:
        TListadoEnCurso(TFormListado &Form, const QString &Estado);
        ~TListadoEnCurso();
        TListadoEnCurso(const TListadoEnCurso &) = delete;
        TListadoEnCurso &operator=(const TListadoEnCurso &) = delete;

    private:
        TFormListado &Form;
    };

private:
    bool FListando = false;
};

} // namespace qvn

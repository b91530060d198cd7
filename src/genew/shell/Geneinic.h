// The hidden service form of the program (global instance fGENEINIC): it
// owns the non-visual services (ServiciosAplicacion.h) and gives them a
// screen: the message box, the plain message box and the progress window. It
// is the application's handler of every exception no code catches
// (GestionExcepciones) and offers the shared dialogs the services they ask
// for (ServiciosFormularios.h). Later parts of the shell add their services here.
#pragma once

#include "ServiciosAplicacion.h"

#include <ServiciosFormularios.h>
#include <TForm.h>

namespace qvn {

class TfGENEMENS;

class TfGENEINIC : public qvn::TForm, public IPantallaMensajes, public IServiciosFormularios
{
    QVN_PUBLISHED
public:
    explicit TfGENEINIC(qvn::TComponent *AOwner);
    ~TfGENEINIC() override;

    TServiciosAplicacion &Servicios() { return servicios_; }

    // The message service (see TServiciosAplicacion).
    void Mensaje(const QString &Tipo, const QString &Texto, QString &Respuesta, const QString &ValorDefecto);
    void InicializarListaMensajes(const QString &Modo) { servicios_.InicializarListaMensajes(Modo); }
    void ShowMessage(const QString &Msg, const QString &Opciones = {}) { servicios_.ShowMessage(Msg, Opciones); }
    void SetGradoSilencioProceso(const QString &Grado, const QString &Opciones = {})
    {
        servicios_.SetGradoSilencioProceso(Grado, Opciones);
    }
    void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones, qvn::TComponent *Sender)
    {
        servicios_.GeneracionIncidenciaAplicacion(Descripcion, Condiciones, Sender);
    }
    // Funcion "ON" opens a progress window, "OFF" closes it, empty updates its text.
    void MensajeProgreso(const QString &Funcion, const QString &Titulo, const QString &Mensaje, const QString &Valor);
    // The application's handler of exceptions no code caught.
    void GestionExcepciones(qvn::TComponent *Sender, const QString &Mensaje);

    // The MDI child that was active when a progress window was opened.
    qvn::TForm *MDIChildForm() const { return mdiChildForm_; }
    // Set by the main form the first time it is activated.
    void SetFormularioPrincipalActivado(bool Valor) { principalActivado_ = Valor; }

    // IPantallaMensajes
    bool MensajeVisible() const override;
    bool MostrarMensaje(const QString &Tipo, const QString &Texto, QString &Respuesta,
                        const QString &ValorDefecto) override;
    void MostrarCaja(const QString &Msg) override;

    // IServiciosFormularios
    bool FormularioPrincipalActivado() override { return principalActivado_; }
    QString MensajeConfirmacion(const QString &Texto, const QString &ValorDefecto) override;

private:
    TServiciosAplicacion servicios_;
    QPointer<qvn::TForm> mdiChildForm_;
    bool principalActivado_ = false;
};

extern TfGENEINIC *fGENEINIC;

} // namespace qvn

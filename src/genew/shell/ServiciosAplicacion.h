// The non-visual services of the service form: the message service with its
// message-list mode and silent processes, the plain message box, the
// application-incident entry and the table-reconstruction hook. The data
// module and the database components use it without any widget; the hidden
// service form TfGENEINIC owns one, which registers itself as the process's
// message service (the one the message shortcuts of Mensajes.h reach) and
// is put on screen through IPantallaMensajes.
#pragma once

#include <genew/data/Mensajes.h>

#include <QString>
#include <deque>
#include <functional>

namespace qvn {

class TComponent;

// Shows the messages: the service form with its message box.
class IPantallaMensajes
{
public:
    virtual ~IPantallaMensajes() = default;
    // True while the message box is on screen (its modal loop runs).
    virtual bool MensajeVisible() const = 0;
    // Shows one message and waits for it; true when the answer is the
    // affirmative one (Yes for "C", OK for "P"). For "P", Respuesta carries
    // the initial text in and the typed text out.
    virtual bool MostrarMensaje(const QString &Tipo, const QString &Texto, QString &Respuesta,
                                const QString &ValorDefecto) = 0;
    virtual void MostrarCaja(const QString &Msg) = 0;
};

// Records application incidents (the main data module's incident file).
class IRegistroIncidencias
{
public:
    virtual ~IRegistroIncidencias() = default;
    virtual void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                                TComponent *Sender) = 0;
};

class TServiciosAplicacion : public IServicioMensajes
{
public:
    TServiciosAplicacion();
    ~TServiciosAplicacion() override;
    TServiciosAplicacion(const TServiciosAplicacion &) = delete;
    TServiciosAplicacion &operator=(const TServiciosAplicacion &) = delete;

    // The services of the running service form; nullptr before it exists.
    static TServiciosAplicacion *Actual();

    void SetPantalla(IPantallaMensajes *Pantalla) { pantalla_ = Pantalla; }
    void SetRegistroIncidencias(IRegistroIncidencias *Registro) { registro_ = Registro; }
    // Ends the program after the current event (the service form sets it).
    std::function<void()> TerminarPrograma;
    // Refuses every later database write at once (the engine's terminate):
    // used when an error must wait behind the box on screen, since its
    // caller's code goes on meanwhile.
    std::function<void()> DetenerEscrituras;

    // Tipo "I", "A", "E", "C" or "P". For "C" Respuesta receives "SI" or "NO"
    // and ValorDefecto is the focused answer; for "P" Respuesta carries the
    // initial text in and the typed one out (empty when not accepted).
    // An "E" message ends the program (not in message-list mode). A message
    // raised while the box is already on screen is not lost: information,
    // warnings and errors wait and are shown right after it (a waiting error
    // stops the database writes at once and ends the program once shown); a
    // question is asked at once in a box of its own, since its caller needs
    // the answer.
    void Mensaje(const QString &Tipo, const QString &Texto, QString &Respuesta, const QString &ValorDefecto) override;
    // The "TRADUCIR: " marker taken off and the framework's English texts put in
    // Spanish, marked or not (Mensaje and ShowMessage apply it).
    static QString TraducirTexto(const QString &Texto);

    void InicializarListaMensajes(const QString &Modo);
    bool ModoListaMensajes() const { return modoListaMensajes_; }
    const QString &ListaMensajes() const { return listaMensajes_; }

    void ShowMessage(const QString &Msg, const QString &Opciones = {});
    void SetGradoSilencioProceso(const QString &Grado, const QString &Opciones = {});
    QString GradoSilencioProceso() const override { return gradoSilencioProceso_; }
    QString MensajeProceso() const override { return mensajeProceso_; }
    void SetMensajeProceso(const QString &Texto) override { mensajeProceso_ = Texto; }
    // "SI" would use the on-screen keypad for prompts; the system has none.
    QString TecladoNumericoActivado = QStringLiteral("NO");

    // Run-time setting: "Ninguno" switches incident recording off.
    const QString &NivelCapturaIncidencias() const { return nivelCapturaIncidencias_; }
    void SetNivelCapturaIncidencias(const QString &Valor) { nivelCapturaIncidencias_ = Valor; }
    void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones, TComponent *Sender);
    // Called when a table cannot be opened; it records nothing.
    void RegistrarTablaPendienteDeReconstruir(TComponent *Tabla, const QString &Error, TComponent *Sender);

private:
    struct TPendiente
    {
        QString Tipo;
        QString Texto;
    };
    void Mostrar(const QString &Tipo, const QString &Texto, QString &Respuesta, const QString &ValorDefecto);
    void MostrarPendientes();
    void Terminar();

    IPantallaMensajes *pantalla_ = nullptr;
    IRegistroIncidencias *registro_ = nullptr;
    bool modoListaMensajes_ = false;
    QString listaMensajes_;
    QString gradoSilencioProceso_;
    QString mensajeProceso_;
    QString nivelCapturaIncidencias_;
    std::deque<TPendiente> pendientes_;
    TServiciosAplicacion *anterior_;
    IServicioMensajes *servicioAnterior_;
};

} // namespace qvn

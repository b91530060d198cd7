/*
 * Records speech to a wave file, has it transcribed and puts the text into the control where
 * dictation began. ActivarDesactivarDictado is the switch: the first call starts recording, the
 * next one stops it, transcribes, inserts and deletes the file. The recording lives in a single
 * process-wide state, so there is at most one at a time. The input device sits behind
 * TEntradaDictado, whose steps run in the order Abrir, Configurar, Grabar, Detener, Guardar,
 * Cerrar. Steps report failure as a text, empty meaning success, and Comprobar turns it into an
 * exception.
 */
#include "Dictado.h"

#include "ConfiguracionIA.h"
#include "OpenAIClient.h"

#include <genew/data/AgregarLinea.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosSoporte.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/os/TempFolders.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/DBCtrls.h>

#include <QAudioSource>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>

namespace qvn {

namespace {

// The default microphone, recording straight into our wave writer.
class TEntradaMicrofono : public TEntradaDictado
{
public:
    QString Abrir() override
    {
        dispositivo_ = QMediaDevices::defaultAudioInput();
        return dispositivo_.isNull() ? QStringLiteral("No hay ningún dispositivo de entrada de audio.") : QString();
    }
    QString Configurar(const WaveFormat &Formato) override
    {
        formato_ = Formato;
        qt_.setChannelCount(Formato.channels);
        qt_.setSampleRate(Formato.sampleRate);
        // The sample type is fixed, so it has to agree with the 16 bits of FormatoDictado: the
        // writer is given one format and the device the other.
        qt_.setSampleFormat(QAudioFormat::Int16);
        return dispositivo_.isFormatSupported(qt_)
                   ? QString()
                   : QStringLiteral("El dispositivo de entrada no admite el formato de audio pedido.");
    }
    QString Grabar(const QString &Archivo) override
    {
        // The writer must be open before the source starts, because the source writes its samples
        // straight into it.
        escritor_ = std::make_unique<WaveWriter>(Archivo, formato_);
        if (!escritor_->open(QIODevice::WriteOnly))
            return escritor_->errorText();
        fuente_ = std::make_unique<QAudioSource>(dispositivo_, qt_);
        fuente_->start(escritor_.get());
        return fuente_->error() == QAudio::NoError
                   ? QString()
                   : QStringLiteral("El dispositivo de entrada no ha comenzado a grabar.");
    }
    QString Detener() override
    {
        // Only the capture stops; the writer stays open so that Guardar can still close the file.
        if (fuente_)
            fuente_->stop();
        return {};
    }
    QString Guardar() override
    {
        if (!escritor_ || !escritor_->isOpen())
            return QStringLiteral("No hay ninguna grabación que guardar.");
        escritor_->close();
        return {};
    }
    void Cerrar() override
    {
        if (fuente_)
            fuente_->stop();
        // The source goes before the writer, as it holds a plain pointer to it. Each part is
        // checked, so this works after a start that failed halfway.
        fuente_.reset();
        if (escritor_ && escritor_->isOpen())
            escritor_->close();
        escritor_.reset();
    }

private:
    QAudioDevice dispositivo_;
    QAudioFormat qt_;
    WaveFormat formato_;
    std::unique_ptr<QAudioSource> fuente_;
    std::unique_ptr<WaveWriter> escritor_;
};

struct TEstadoDictado
{
    // True only once all the start steps have succeeded.
    bool GrabandoDictado = false;
    QString ArchivoGrabacionDictado;
    std::unique_ptr<TEntradaDictado> Entrada;
};

TEstadoDictado &Estado()
{
    static TEstadoDictado estado;
    return estado;
}

// The device is let go and the state is idle again, whatever happened.
void Terminar()
{
    TEstadoDictado &e = Estado();
    if (e.Entrada)
        e.Entrada->Cerrar();
    e.Entrada.reset();
    e.GrabandoDictado = false;
    e.ArchivoGrabacionDictado.clear();
}

// A step's failure raised under its own heading.
void Comprobar(const QString &Motivo, const QString &Titulo)
{
    if (!Motivo.isEmpty())
        throw Exception(Titulo + Motivo);
}

} // namespace

std::function<std::unique_ptr<TEntradaDictado>()> &FabricaEntradaDictado()
{
    // Returned by reference, so another input can be put in place of the microphone; it is asked
    // for a new one at each recording.
    static std::function<std::unique_ptr<TEntradaDictado>()> fabrica = [] {
        return std::make_unique<TEntradaMicrofono>();
    };
    return fabrica;
}

WaveFormat FormatoDictado()
{
    // One channel of 2-byte samples at 44100 per second is 88200 bytes a second, about 5.3 MB a
    // minute.
    WaveFormat formato;
    formato.channels = 1;
    formato.sampleRate = 44100;
    formato.bitsPerSample = 16;
    return formato;
}

bool GrabandoDictado()
{
    return Estado().GrabandoDictado;
}

void IniciarGrabacionDictado(QString &Archivo)
{
    // User code and time down to the millisecond keep recordings apart; a leftover of the same
    // name is deleted next.
    Archivo = RunTempFolder() + QStringLiteral("/Audio_") + SesionAplicacion.CodigoUsuario + u'_' +
              Clock::Now().toString(QStringLiteral("yyyyMMdd_HHmmsszzz")) + QStringLiteral(".wav");
    QFile::remove(Archivo);
    TEstadoDictado &e = Estado();
    // A recording still running is dropped, without saving or transcribing, before the new input
    // is created.
    Terminar();
    e.Entrada = FabricaEntradaDictado()();
    try {
        Comprobar(e.Entrada->Abrir(), QStringLiteral("No se pudo iniciar el microfono: "));
        Comprobar(e.Entrada->Configurar(FormatoDictado()),
                  QStringLiteral("No se pudo configurar la calidad del audio: "));
        Comprobar(e.Entrada->Grabar(Archivo), QStringLiteral("No se pudo iniciar la grabacion de audio: "));
    } catch (...) {
        // A device opened by an earlier step is released before the failure goes on to the caller.
        Terminar();
        throw;
    }
    e.ArchivoGrabacionDictado = Archivo;
    e.GrabandoDictado = true;
}

QString DetenerGrabacionDictado()
{
    TEstadoDictado &e = Estado();
    if (!e.GrabandoDictado)
        return {};
    // Copied now because Terminar clears the path.
    const QString archivo = e.ArchivoGrabacionDictado;
    QString mensaje;
    // Saving is tried only after a clean stop, so the message names the first step that failed.
    if (const QString motivo = e.Entrada->Detener(); !motivo.isEmpty())
        mensaje = QStringLiteral("No se pudo detener la grabacion de audio: ") + motivo;
    else if (const QString motivo = e.Entrada->Guardar(); !motivo.isEmpty())
        mensaje = QStringLiteral("No se pudo guardar el audio: ") + motivo;
    // The state is reset before any failure is raised; otherwise the next call would again try to
    // stop this recording.
    Terminar();
    Comprobar(mensaje, {});
    return archivo;
}

QString TranscribirAudio(const QString &Archivo)
{
    const TConfiguracionIA cfg = LeerConfiguracionIA();
    // Without a key the user gets a notice and the empty text makes InsertarTextoDictado do
    // nothing.
    if (cfg.ClaveAPI.trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("No se ha configurado la API Key de IA para transcribir audio."));
        return {};
    }
    TOpenAIClient cliente(cfg.ClaveAPI, cfg.Modelo);
    QString texto = cliente.TranscribeAudio(Archivo, QStringLiteral("gpt-transcribe"), QStringLiteral("es"));
    // A single closing full stop is dropped, an ellipsis kept: "Hola." gives "Hola", "Hola..."
    // stays.
    if (texto.endsWith(u'.') && !texto.endsWith(QLatin1String("...")))
        texto.chop(1);
    return texto;
}

bool EsControlDictable(const TComponent *Control)
{
    return dynamic_cast<const TDBEdit *>(Control) || dynamic_cast<const TDBMemo *>(Control) ||
           dynamic_cast<const TEdit *>(Control) || dynamic_cast<const TMemo *>(Control);
}

void InsertarTextoDictado(const QString &Texto)
{
    // The target is the control remembered at the start, not the one focused now; if it is null
    // the text is dropped.
    QWidget *objetivo = MarcaDictado().DictadoControlObjetivo.data();
    if (Texto.isEmpty() || !objetivo)
        return;
    const auto alCampo = [&Texto](TDataSource *Origen, const QString &NombreCampo) {
        TDataSet *datos = Origen ? Origen->DataSet() : nullptr;
        if (!datos)
            return;
        // The dataset must be in edit state before the field is set. The record is not posted
        // here, so the change stays pending with the user's other edits.
        datos->Edit();
        TField *campo = datos->FieldByName(NombreCampo);
        campo->SetAsString(AgregarLinea(Texto, campo->AsString()));
    };
    // Data-bound controls are tried first and written through their field, not through their
    // visible text.
    if (auto *edit = dynamic_cast<TDBEdit *>(objetivo))
        alCampo(edit->DataSource(), edit->DataField());
    else if (auto *memo = dynamic_cast<TDBMemo *>(objetivo))
        alCampo(memo->DataSource(), memo->DataField());
    else if (auto *edit = dynamic_cast<TEdit *>(objetivo))
        edit->SetText(AgregarLinea(Texto, edit->Text()));
    else if (auto *memo = dynamic_cast<TMemo *>(objetivo))
        memo->SetText(AgregarLinea(Texto, memo->Lines().join(CRLF)));
}

void ActivarDesactivarDictado(TComponent *Control)
{
    auto *control = dynamic_cast<TControl *>(Control);
    if (!control)
        return;
    try {
        // When stopping, Control only has to be a control: the text goes to the remembered target,
        // even if the switch is used from elsewhere.
        if (GrabandoDictado()) {
            try {
                const QString archivo = DetenerGrabacionDictado();
                if (!archivo.isEmpty() && QFileInfo::exists(archivo)) {
                    const QString texto = TranscribirAudio(archivo);
                    InsertarTextoDictado(texto);
                    // Reached only if transcription and insertion raised nothing; after a failure
                    // the audio file stays in the temporary folder.
                    QFile::remove(archivo);
                }
            } catch (...) {
                MarcarControlDictado(nullptr, QStringLiteral("OFF"));
                throw;
            }
            MarcarControlDictado(nullptr, QStringLiteral("OFF"));
            return;
        }
        MarcaDictado().DictadoControlObjetivo = control->Widget();
        if (!EsControlDictable(Control))
            return;
        // The mark goes on before the device starts, so a failed start has to take it off again.
        MarcarControlDictado(control, QStringLiteral("ON"));
        try {
            QString archivo;
            IniciarGrabacionDictado(archivo);
        } catch (...) {
            MarcarControlDictado(nullptr, QStringLiteral("OFF"));
            throw;
        }
    } catch (const std::exception &error) {
        // Failures of starting and of stopping both end here as a notice. The library's own
        // exception carries a QString message; others give what(), read as UTF-8.
        const auto *propia = dynamic_cast<const Exception *>(&error);
        MensajeAviso(QStringLiteral("No ha sido posible transcribir el audio. Motivo: ") +
                     (propia ? propia->Message() : QString::fromUtf8(error.what())));
    }
}

} // namespace qvn

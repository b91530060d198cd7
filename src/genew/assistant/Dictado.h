// Voice dictation into any edit or memo. The first toggle (F7 on a form, the
// assistant's microphone) highlights the control and records the default
// microphone into a PCM wave file; the next toggle, on whatever control,
// stops, transcribes the file through the language-model service and adds the
// text as a new line of the control that was highlighted. One recording runs
// per process, on the user-interface thread. The sound input sits behind an
// interface so that machines without a sound device (CI) run a fake.
#pragma once

#include <platform/media/WaveWriter.h>

#include <QString>
#include <functional>
#include <memory>

namespace qvn {

class TComponent;

// One recording of the sound input. Each step answers the system's reason
// when it failed, empty when it worked; Cerrar always lets the device go.
class TEntradaDictado
{
public:
    virtual ~TEntradaDictado() = default;
    virtual QString Abrir() = 0;
    virtual QString Configurar(const WaveFormat &Formato) = 0;
    // Starts recording into Archivo, replacing it.
    virtual QString Grabar(const QString &Archivo) = 0;
    virtual QString Detener() = 0;
    // Leaves a whole wave file in the file Grabar named.
    virtual QString Guardar() = 0;
    virtual void Cerrar() = 0;
};
// Makes the input of each recording: the default microphone unless a test put its own.
std::function<std::unique_ptr<TEntradaDictado>()> &FabricaEntradaDictado();

// PCM, one channel, 44,100 samples per second, 16 bits (88,200 bytes per second, blocks of 2).
WaveFormat FormatoDictado();

bool GrabandoDictado();
// The toggle; every failure ends as the warning "No ha sido posible
// transcribir el audio. Motivo: ...", with no recording left open and no
// control left highlighted.
void ActivarDesactivarDictado(TComponent *Control);
// Starts the recording into a new "Audio_<user>_<time>.wav" of the run's
// private folder, named in Archivo; raises with the step that failed.
void IniciarGrabacionDictado(QString &Archivo);
// The wave file of the recording that ran, empty when none ran; raises when
// it could not be stopped or saved (the device is let go in every case).
QString DetenerGrabacionDictado();
// The file's text; without a key the configuration warning and "". One final
// "." is dropped ("..." stays).
QString TranscribirAudio(const QString &Archivo);
// Adds Texto as a new line of the control being dictated into.
void InsertarTextoDictado(const QString &Texto);
// Edits and memos, plain or data-aware.
bool EsControlDictable(const TComponent *Control);

} // namespace qvn

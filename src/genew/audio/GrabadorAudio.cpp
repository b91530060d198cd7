/*
 * Drives a media player through a record-and-save cycle: prepare it, record into one temporary
 * wave file, then save that under a final name and load it for playback. Start and end share no
 * variable; they meet through the temporary path, which depends on the signed-in user's code, so
 * the user must not change in between.
 */
#include "GrabadorAudio.h"

#include <genew/data/Mensajes.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/media/MediaPlayer.h>
#include <platform/media/WaveWriter.h>
#include <platform/os/TempFolders.h>
#include <platform/rtl/Exceptions.h>

#include <QFile>

namespace qvn {

QString ArchivoGrabacionTemporal()
{
    return RunTempFolder() + QStringLiteral("/RecordTemp_") + SesionAplicacion.CodigoUsuario + QStringLiteral(".wav");
}

void SetAudioRecorder(TMediaPlayer *MediaPlayer, const QString &Opciones)
{
    if (!MediaPlayer)
        return;
    MediaPlayer->SetDeviceType(TMPDeviceTypes::dtWaveAudio);
    // A substring test, so other options may accompany the word.
    if (Opciones.contains(QLatin1String("PlayOnly"))) {
        MediaPlayer->SetAutoEnable(true);
        MediaPlayer->SetVisibleButtons(btPlay | btPause);
        return;
    }
    MediaPlayer->SetAutoEnable(false);
    MediaPlayer->SetVisibleButtons(btPlay | btPause | btStop | btRecord);
    MediaPlayer->SetEnabledButtons(btRecord);
}

bool StartAudioRecorder(TMediaPlayer *MediaPlayer)
{
    if (!MediaPlayer)
        return false;
    // Kept so that a failed start can give back the buttons it found.
    const TButtonSet antes = MediaPlayer->EnabledButtons();
    MediaPlayer->SetEnabledButtons(btStop);
    // The player lets go of its current file before the temporary one is deleted and recreated.
    MediaPlayer->Close();
    const QString temporal = ArchivoGrabacionTemporal();
    QFile::remove(temporal);
    try {
        if (!WriteEmptyWave(temporal))
            throw EInOutError(QStringLiteral("No se puede crear el archivo ") + temporal);
        MediaPlayer->SetFileName(temporal);
        MediaPlayer->Open();
        MediaPlayer->StartRecording();
    } catch (const Exception &error) {
        MensajeAviso(error.Message());
        MediaPlayer->SetEnabledButtons(antes | btRecord);
        return false;
    }
    MediaPlayer->SetEnabledButtons(btStop);
    return true;
}

bool EndAudioRecorder(TMediaPlayer *MediaPlayer, const QString &NombreArchivo)
{
    if (!MediaPlayer)
        return false;
    bool guardado = true;
    try {
        // Saving must come before Close and before the temporary file is removed.
        MediaPlayer->Save(NombreArchivo);
    } catch (const Exception &error) {
        MensajeAviso(error.Message());
        guardado = false;
    }
    MediaPlayer->Close();
    QFile::remove(ArchivoGrabacionTemporal());
    // After a failed save the player stays closed and keeps its earlier file name.
    if (guardado) {
        MediaPlayer->SetFileName(NombreArchivo);
        MediaPlayer->Open();
    }
    MediaPlayer->SetEnabledButtons(btPlay | btPause | btRecord);
    return guardado;
}

} // namespace qvn

// Audio notes on a form's media player: preparing the player, starting a
// recording into the user's temporary recording and saving it under the
// caller's name. The temporary recording lives in the run's private folder.
#pragma once

#include <QString>

namespace qvn {

class TMediaPlayer;

// RecordTemp_<user>.wav in the run's private temporary folder.
QString ArchivoGrabacionTemporal();

// Play, Pause, Stop and Record shown, only Record enabled, the control not
// enabling buttons by itself; "PlayOnly" in Opciones: only Play and Pause,
// enabled by the control.
void SetAudioRecorder(TMediaPlayer *MediaPlayer, const QString &Opciones = {});
// Starts recording into the temporary recording, made afresh as an empty wave
// file; only Stop stays enabled. Without an audio input the reason is shown
// and Record stays offered. True when recording.
bool StartAudioRecorder(TMediaPlayer *MediaPlayer);
// Saves the recording under NombreArchivo and deletes the temporary one;
// Play, Pause and Record enabled, Stop not. The player then holds the saved
// file. False, with the reason shown, when it could not be saved.
bool EndAudioRecorder(TMediaPlayer *MediaPlayer, const QString &NombreArchivo);

} // namespace qvn

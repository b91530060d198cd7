// Audio notes: the player's buttons, a recording without an input device and
// the recording saved under the caller's name.
#include <support/TempFolder.h>
#include <support/datos/MensajesGuionados.h>

#include <genew/audio/GrabadorAudio.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/media/MediaPlayer.h>
#include <platform/media/WaveWriter.h>

#include <QAudioDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Collects the buttons in the order of this loop, so expected lists must follow the same order.
// isVisibleTo is used because the player is not shown in these tests, and isVisible would be false
// for the children of a hidden widget.
QList<TMPBtnType> Visibles(const TMediaPlayer &Player)
{
    QList<TMPBtnType> visibles;
    for (TMPBtnType b : {btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject})
        if (Player.Button(b)->isVisibleTo(&const_cast<TMediaPlayer &>(Player)))
            visibles << b;
    return visibles;
}

} // namespace

TEST(GrabadorAudio, ThePlayerShowsTheRecordersButtonsOrOnlyPlayAndPause)
{
    struct Caso
    {
        QString opciones;
        QList<TMPBtnType> visibles;
        bool autoEnable;
    };
    const Caso casos[] = {{"", {btPlay, btPause, btStop, btRecord}, false}, {"PlayOnly", {btPlay, btPause}, true}};
    for (const Caso &c : casos) {
        TMediaPlayer player(nullptr, nullptr);
        SetAudioRecorder(&player, c.opciones);
        EXPECT_EQ(Visibles(player), c.visibles) << c.opciones.toStdString();
        EXPECT_EQ(player.AutoEnable(), c.autoEnable) << c.opciones.toStdString();
        EXPECT_EQ(player.DeviceType(), TMPDeviceTypes::dtWaveAudio);
        // Without automatic enabling the recorder's code sets the buttons itself, and at first
        // there is nothing to play, so recording is the one thing offered.
        if (!c.autoEnable) {
            EXPECT_EQ(player.EnabledButtons(), TButtonSet(btRecord));
        }
    }
}

TEST(GrabadorAudio, WithoutAnInputTheRecordingSaysSoAndTheEmptyRecordingCanBeSaved)
{
    // The refusal tested below needs a machine without an input; with one, the recording could
    // really start.
    if (!QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "this machine has an audio input";
    test::MensajesGuionados mensajes;
    RegistrarServicioMensajes(&mensajes);
    // The user's code becomes part of the temporary file's name, so it has to be set before the
    // name is asked for.
    SesionAplicacion.CodigoUsuario = QStringLiteral("ANA");
    const QString temporal = ArchivoGrabacionTemporal();
    EXPECT_EQ(QFileInfo(temporal).fileName(), QStringLiteral("RecordTemp_ANA.wav"));

    TMediaPlayer player(nullptr, nullptr);
    SetAudioRecorder(&player);
    EXPECT_FALSE(StartAudioRecorder(&player));
    EXPECT_EQ(mensajes.Textos("A"), QStringList{"No hay ningún dispositivo de entrada de audio."});
    // After the failure the record button stays enabled, so the user can try again.
    EXPECT_TRUE(player.EnabledButtons().testFlag(btRecord));
    // The recording starts from the 60-byte empty file.
    QFile archivo(temporal);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(archivo.readAll(), EmptyWaveBytes());
    archivo.close();

    test::TempFolder carpeta;
    // Saving leaves the temporary file's contents under the new name and removes the temporary
    // one. The player then points to the saved file, with play enabled as well.
    ASSERT_TRUE(EndAudioRecorder(&player, carpeta.File("nota.wav")));
    EXPECT_EQ(carpeta.Read("nota.wav"), EmptyWaveBytes());
    EXPECT_FALSE(QFile::exists(temporal));
    EXPECT_EQ(player.EnabledButtons(), btPlay | btPause | btRecord);
    EXPECT_EQ(player.FileName(), carpeta.File("nota.wav"));
    // The scripted messages are a local object, so the service must stop pointing to it before the
    // test ends.
    RegistrarServicioMensajes(nullptr);
}

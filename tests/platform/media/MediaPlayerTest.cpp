// The media player control: its buttons, and recording without an input device.
#include <support/TempFolder.h>

#include <platform/media/MediaPlayer.h>
#include <platform/media/WaveWriter.h>
#include <platform/rtl/Exceptions.h>

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qvn;

TEST(MediaPlayer, OnlyTheChosenButtonsShowAndTheEnabledOnesAnswer)
{
    TMediaPlayer player(nullptr, nullptr);
    // Qt's isVisible() is true only when the parents are shown too, so without this call Play and
    // Pause would report hidden.
    player.show();
    player.SetAutoEnable(false);
    player.SetVisibleButtons(btPlay | btPause);
    player.SetEnabledButtons(btPause);
    const std::pair<TMPBtnType, bool> casos[] = {{btPlay, true},    {btPause, true},  {btStop, false},
                                                 {btRecord, false}, {btEject, false}, {btNext, false}};
    for (const auto &[boton, visible] : casos)
        EXPECT_EQ(player.Button(boton)->isVisible(), visible) << boton;
    // Play is in the visible mask but not in the enabled one: it stays on screen and is greyed
    // out, so neither mask implies the other.
    EXPECT_FALSE(player.Button(btPlay)->isEnabled());
    EXPECT_TRUE(player.Button(btPause)->isEnabled());
}

TEST(MediaPlayer, OpensOnlyWaveFilesAndSavesACopy)
{
    // Declared before the player and so destroyed after it: the folder outlives the object that
    // works on its files.
    test::TempFolder carpeta;
    TMediaPlayer player(nullptr, nullptr);
    // The name ends in .wav, so the refusal has to come from the two bytes inside.
    player.SetFileName(carpeta.Write("texto.wav", "no"));
    EXPECT_THROW(player.Open(), EInOutError);

    const QString temporal = carpeta.File("RecordTemp_ANA.wav");
    ASSERT_TRUE(WriteEmptyWave(temporal));
    player.SetFileName(temporal);
    player.Open();
    EXPECT_EQ(player.Mode(), TMPModes::mpOpen);
    player.Save(carpeta.File("nota.wav"));
    EXPECT_EQ(carpeta.Read("nota.wav"), EmptyWaveBytes());
    player.Close();
}

TEST(MediaPlayer, RecordingWithoutAnInputDeviceSaysSo)
{
    // With a real input, StartRecording could succeed and the expected error would not appear.
    if (!QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "this machine has an audio input";
    test::TempFolder carpeta;
    TMediaPlayer player(nullptr, nullptr);
    player.SetFileName(carpeta.File("RecordTemp_ANA.wav"));
    ASSERT_TRUE(WriteEmptyWave(player.FileName()));
    // A try block rather than EXPECT_THROW, because the message is compared too. ADD_FAILURE does
    // not end the test, so the file check below still runs.
    try {
        player.StartRecording();
        ADD_FAILURE() << "recorded without a device";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No hay ningún dispositivo de entrada de audio."));
    }
    EXPECT_EQ(carpeta.Read("RecordTemp_ANA.wav"), EmptyWaveBytes()); // left as it was
}

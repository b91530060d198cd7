/*
 * Runs a row of buttons that play and record the wave file named by fileName_. A click goes first
 * to the OnClick handler and then, unless refused there, to the method bound to the button. The
 * methods that change what the player does pass the new mode to AutoEnableFor, which chooses the
 * enabled buttons when autoEnable_ is set. The playback objects are made by the first Play and
 * then kept, while a recording's source and writer last until FinishRecording takes them down.
 */
#include "MediaPlayer.h"

#include "WaveWriter.h"

#include <platform/rtl/Exceptions.h>

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSource>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QToolButton>
#include <QUrl>
#include <array>

namespace qvn {

namespace {

struct TBoton
{
    TMPBtnType kind;
    const char *name;
    const char *caption;
};
// The order is that of the buttons from left to right, and an entry's index here is also its
// button's index in Private::buttons, so the two arrays must keep the same length.
constexpr std::array<TBoton, 9> kBotones{{{btPlay, "Play", "\u25B6"},
                                          {btPause, "Pause", "\u2016"},
                                          {btStop, "Stop", "\u25A0"},
                                          {btNext, "Next", "\u23ED"},
                                          {btPrev, "Prev", "\u23EE"},
                                          {btStep, "Step", "\u23E9"},
                                          {btBack, "Back", "\u23EA"},
                                          {btRecord, "Record", "\u25CF"},
                                          {btEject, "Eject", "\u23CF"}}};

// The float flag counts only with 32 bits. A depth without a match, such as 24, gives Unknown,
// which makes StartRecording fall back on the input's preferred format.
QAudioFormat::SampleFormat SampleFormatOf(const WaveFormat &f)
{
    if (f.floatingPoint && f.bitsPerSample == 32)
        return QAudioFormat::Float;
    switch (f.bitsPerSample) {
    case 8:
        return QAudioFormat::UInt8;
    case 16:
        return QAudioFormat::Int16;
    case 32:
        return QAudioFormat::Int32;
    default:
        return QAudioFormat::Unknown;
    }
}

// The way back from SampleFormatOf, for the header of a recording: Int16 has 2 bytes per sample
// and becomes 16 bits, Float has 4 and becomes 32 bits with floatingPoint set.
WaveFormat WaveFormatOf(const QAudioFormat &f)
{
    WaveFormat w;
    w.channels = f.channelCount();
    w.sampleRate = f.sampleRate();
    w.bitsPerSample = f.bytesPerSample() * 8;
    w.floatingPoint = f.sampleFormat() == QAudioFormat::Float;
    return w;
}

} // namespace

// The player and output are Qt children of the control and stay null until the first Play. The
// source and writer are owned here, and the source holds a plain pointer to the writer, so the
// writer has to outlive it.
struct TMediaPlayer::Private
{
    std::array<QToolButton *, 9> buttons{};
    QMediaPlayer *player = nullptr;
    QAudioOutput *output = nullptr;
    std::unique_ptr<QAudioSource> source;
    std::unique_ptr<WaveWriter> writer;
};

const TMetaClass &TMediaPlayer::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TMediaPlayer"), &TControl::StaticMetaClass());
    return meta;
}

TMediaPlayer::TMediaPlayer(TComponent *AOwner, QWidget *AParent)
    : TWidgetControl(AOwner, AParent), d_(std::make_unique<Private>())
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (size_t i = 0; i < kBotones.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kBotones[i].name));
        b->setText(QString::fromUtf8(kBotones[i].caption));
        b->setToolTip(QString::fromLatin1(kBotones[i].name));
        row->addWidget(b);
        d_->buttons[i] = b;
    }
    row->addStretch();
    Click(btPlay, &TMediaPlayer::Play);
    Click(btPause, &TMediaPlayer::Pause);
    Click(btStop, &TMediaPlayer::Stop);
    Click(btRecord, &TMediaPlayer::StartRecording);
    Click(btEject, &TMediaPlayer::Close);
    ShowButtons();
}

void TMediaPlayer::Click(TMPBtnType Kind, void (TMediaPlayer::*Action)())
{
    QObject::connect(Button(Kind), &QToolButton::clicked, this, [this, Kind, Action] {
        // Stays true when there is no handler or the handler leaves it alone, so the button's own
        // action is the default.
        bool hacer = true;
        if (OnClick_)
            OnClick_(this, Kind, hacer);
        if (hacer)
            (this->*Action)();
    });
}

TMediaPlayer::~TMediaPlayer()
{
    // Members are destroyed in reverse order, which would take the writer away before the source
    // that writes into it. This call ends them in the right order and completes the file's header.
    FinishRecording();
}

QToolButton *TMediaPlayer::Button(TMPBtnType Kind) const
{
    for (size_t i = 0; i < kBotones.size(); ++i)
        if (kBotones[i].kind == Kind)
            return d_->buttons[i];
    return nullptr;
}

void TMediaPlayer::SetAutoEnable(bool Value)
{
    autoEnable_ = Value;
    ShowButtons();
}

void TMediaPlayer::SetVisibleButtons(TButtonSet Value)
{
    visible_ = Value;
    ShowButtons();
}

// With autoEnable_ set, this choice lasts only until the next change of mode, when AutoEnableFor
// replaces it.
void TMediaPlayer::SetEnabledButtons(TButtonSet Value)
{
    enabled_ = Value;
    ShowButtons();
}

void TMediaPlayer::ShowButtons()
{
    for (size_t i = 0; i < kBotones.size(); ++i) {
        d_->buttons[i]->setVisible(visible_.testFlag(kBotones[i].kind));
        d_->buttons[i]->setEnabled(enabled_.testFlag(kBotones[i].kind));
    }
}

// What the buttons offer in each state when the control chooses them.
void TMediaPlayer::AutoEnableFor(TMPModes Mode)
{
    // The mode is stored even when autoEnable_ is off, since Mode() and the end-of-playback
    // handler set up in Play rely on it.
    mode_ = Mode;
    if (!autoEnable_)
        return;
    switch (Mode) {
    case TMPModes::mpPlaying:
    case TMPModes::mpRecording:
        enabled_ = btPause | btStop;
        break;
    case TMPModes::mpNotReady:
        enabled_ = {};
        break;
    // Open, stopped and paused share this set.
    default:
        enabled_ = btPlay | btRecord | btEject;
        break;
    }
    ShowButtons();
}

void TMediaPlayer::Open()
{
    WaveFormat format;
    if (!ReadWaveFormat(fileName_, format))
        throw EInOutError(QStringLiteral("El archivo %1 no es un archivo de sonido válido.").arg(fileName_));
    // An empty source makes the next Play load fileName_ again, so a new name or rewritten
    // contents take effect.
    if (d_->player)
        d_->player->setSource(QUrl());
    AutoEnableFor(TMPModes::mpOpen);
}

void TMediaPlayer::Close()
{
    FinishRecording();
    if (d_->player) {
        d_->player->stop();
        d_->player->setSource(QUrl());
    }
    AutoEnableFor(TMPModes::mpNotReady);
}

void TMediaPlayer::Play()
{
    // The desktop's audio output is reached only when something plays.
    if (!d_->player) {
        d_->player = new QMediaPlayer(this);
        d_->output = new QAudioOutput(this);
        d_->player->setAudioOutput(d_->output);
        QObject::connect(d_->player, &QMediaPlayer::playbackStateChanged, this,
                         [this](QMediaPlayer::PlaybackState State) {
                             // Reaching the end of the file stops the player without a call to
                             // Stop, so the buttons are brought up to date here. The mode test
                             // keeps a stop that arrives in another mode, such as recording, from
                             // changing them.
                             if (State == QMediaPlayer::StoppedState && mode_ == TMPModes::mpPlaying)
                                 AutoEnableFor(TMPModes::mpStopped);
                         });
    }
    // After a pause the source is still set and playback goes on from where it stood. If Open
    // raises, the source stays empty and the mode unchanged.
    if (d_->player->source().isEmpty()) {
        Open();
        d_->player->setSource(QUrl::fromLocalFile(QFileInfo(fileName_).absoluteFilePath()));
    }
    d_->player->play();
    AutoEnableFor(TMPModes::mpPlaying);
}

// Works as a toggle, with a recording taking precedence over playback. The resuming branches
// return early because their mode is recording or playing, and the last line would mark them as
// paused.
void TMediaPlayer::Pause()
{
    if (d_->source && d_->source->state() == QAudio::ActiveState) {
        d_->source->suspend();
    } else if (d_->source && d_->source->state() == QAudio::SuspendedState) {
        d_->source->resume();
        AutoEnableFor(TMPModes::mpRecording);
        return;
    } else if (d_->player && d_->player->playbackState() == QMediaPlayer::PlayingState) {
        d_->player->pause();
    } else if (d_->player && d_->player->playbackState() == QMediaPlayer::PausedState) {
        Play();
        return;
    }
    AutoEnableFor(TMPModes::mpPaused);
}

void TMediaPlayer::Stop()
{
    FinishRecording();
    if (d_->player)
        d_->player->stop();
    AutoEnableFor(TMPModes::mpStopped);
}

void TMediaPlayer::StartRecording()
{
    const QAudioDevice entrada = QMediaDevices::defaultAudioInput();
    if (entrada.isNull())
        throw EInOutError(QStringLiteral("No hay ningún dispositivo de entrada de audio."));
    WaveFormat deseado;
    // Must come before the writer opens, which truncates this same file. The result is not tested:
    // when there is no file, deseado keeps its defaults and asks for mono, 22050 samples per
    // second and 8 bits.
    ReadWaveFormat(fileName_, deseado);
    QAudioFormat formato;
    formato.setChannelCount(deseado.channels);
    formato.setSampleRate(deseado.sampleRate);
    formato.setSampleFormat(SampleFormatOf(deseado));
    if (formato.sampleFormat() == QAudioFormat::Unknown || !entrada.isFormatSupported(formato))
        formato = entrada.preferredFormat();
    if (d_->player)
        d_->player->setSource(QUrl()); // lets go of the file it is about to replace
    // A recording still running has to let go of its writer before that writer is replaced.
    FinishRecording();
    // The header is made from formato rather than deseado, so it describes the samples the input
    // delivers even after the fallback.
    d_->writer = std::make_unique<WaveWriter>(fileName_, WaveFormatOf(formato));
    if (!d_->writer->open(QIODevice::WriteOnly)) {
        // The text is taken first because reset destroys the writer that holds it.
        const QString motivo = d_->writer->errorText();
        d_->writer.reset();
        throw EInOutError(QStringLiteral("No se puede grabar en %1: %2").arg(fileName_, motivo));
    }
    d_->source = std::make_unique<QAudioSource>(entrada, formato);
    d_->source->start(d_->writer.get());
    AutoEnableFor(TMPModes::mpRecording);
}

// The source stops first so that no samples arrive at a closed writer, and closing the writer then
// sets the sizes in the header. Without a recording nothing happens, so callers need no test.
void TMediaPlayer::FinishRecording()
{
    if (d_->source)
        d_->source->stop();
    d_->source.reset();
    if (d_->writer)
        d_->writer->close();
    d_->writer.reset();
}

void TMediaPlayer::Save(const QString &NombreArchivo)
{
    FinishRecording();
    // Saving a file onto itself ends here, because the removal below would delete the recording
    // itself.
    if (QFileInfo(NombreArchivo).absoluteFilePath() == QFileInfo(fileName_).absoluteFilePath())
        return;
    // QFile::copy does not overwrite, so an existing target has to go first.
    QFile::remove(NombreArchivo);
    if (!QFile::copy(fileName_, NombreArchivo))
        throw EInOutError(QStringLiteral("No se puede grabar el archivo %1.").arg(NombreArchivo));
}

} // namespace qvn

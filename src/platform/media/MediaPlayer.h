// The media player control of the forms: a row of buttons (play, pause,
// stop, next, previous, step, back, record, eject) over one wave file. It
// plays the file through the desktop's audio output and records from the
// default audio input into a wave file of our own (WaveWriter.h), in the
// opened file's format when the input takes it, else in the input's own.
// Which buttons show and which are enabled is the form's choice; with
// AutoEnable the control enables them by what it is doing.
#pragma once

#include <platform/ui/TControl.h>

#include <QFlags>
#include <QWidget>
#include <functional>
#include <memory>

class QToolButton;

namespace qvn {

enum TMPBtnType
{
    btPlay = 0x001,
    btPause = 0x002,
    btStop = 0x004,
    btNext = 0x008,
    btPrev = 0x010,
    btStep = 0x020,
    btBack = 0x040,
    btRecord = 0x080,
    btEject = 0x100
};
Q_DECLARE_FLAGS(TButtonSet, TMPBtnType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TButtonSet)

enum class TMPDeviceTypes
{
    dtAutoSelect,
    dtWaveAudio
};

enum class TMPModes
{
    mpNotReady,
    mpStopped,
    mpPlaying,
    mpRecording,
    mpPaused,
    mpOpen
};

// A button pressed: the form's handler runs first and may keep the player's own action from running.
using TMPEvent = std::function<void(TComponent *Sender, TMPBtnType Button, bool &DoDefault)>;

class TMediaPlayer : public TWidgetControl<QWidget>
{
    QVN_PUBLISHED
public:
    TMediaPlayer(TComponent *AOwner, QWidget *AParent);
    ~TMediaPlayer() override;

    bool AutoEnable() const { return autoEnable_; }
    void SetAutoEnable(bool Value);
    TButtonSet VisibleButtons() const { return visible_; }
    void SetVisibleButtons(TButtonSet Value);
    TButtonSet EnabledButtons() const { return enabled_; }
    void SetEnabledButtons(TButtonSet Value);
    TMPDeviceTypes DeviceType() const { return deviceType_; }
    void SetDeviceType(TMPDeviceTypes Value) { deviceType_ = Value; }
    QString FileName() const { return fileName_; }
    void SetFileName(const QString &Value) { fileName_ = Value; }
    TMPModes Mode() const { return mode_; }
    // The button of a kind (tests and forms reach them by kind).
    QToolButton *Button(TMPBtnType Kind) const;

    // Opens FileName; raises when it is no wave file.
    void Open();
    // Stops and lets the file go (a recording is finished first).
    void Close();
    void Play();
    void Pause();
    void Stop();
    // Records from the default audio input into FileName, replacing it.
    // Raises "No hay ningún dispositivo de entrada de audio." without one.
    void StartRecording();
    // Finishes a recording and copies the file under NombreArchivo.
    void Save(const QString &NombreArchivo);
    QVN_EVENT(TMPEvent, OnClick)

private:
    struct Private;
    void AutoEnableFor(TMPModes Mode);
    void ShowButtons();
    void FinishRecording();
    void Click(TMPBtnType Kind, void (TMediaPlayer::*Action)());

    std::unique_ptr<Private> d_;
    bool autoEnable_ = true;
    TButtonSet visible_ = TButtonSet(0x1FF);
    TButtonSet enabled_ = TButtonSet(0x1FF);
    TMPDeviceTypes deviceType_ = TMPDeviceTypes::dtAutoSelect;
    QString fileName_;
    TMPModes mode_ = TMPModes::mpNotReady;
};

} // namespace qvn

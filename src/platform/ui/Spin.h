// The number selector with up and down arrows (spin edit), the bare pair of
// arrows that steps through records (spin button) and the progress bar of
// the system's forms, under their platform names.
#pragma once

#include "TControl.h"

#include <QProgressBar>
#include <QSpinBox>

class QToolButton;

namespace qvn {

class TSpinEdit : public TWidgetControl<QSpinBox>
{
    QVN_PUBLISHED
public:
    TSpinEdit(TComponent *AOwner, QWidget *AParent);
    int MinValue() const { return minimum(); }
    void SetMinValue(int Value) { setMinimum(Value); }
    int MaxValue() const { return maximum(); }
    void SetMaxValue(int Value) { setMaximum(Value); }
    int Increment() const { return singleStep(); }
    void SetIncrement(int Value) { setSingleStep(Value); }
    int Value() const { return value(); }
    // Kept within MinValue..MaxValue; OnChange fires when it changes.
    void SetValue(int Value) { setValue(Value); }
    QVN_EVENT(TNotifyEvent, OnChange)
};

// Two arrows one above the other: the upper one clicks OnUpClick, the lower one OnDownClick.
class TSpinButton : public TWidgetControl<QWidget>
{
    QVN_PUBLISHED
public:
    TSpinButton(TComponent *AOwner, QWidget *AParent);
    void UpClick();
    void DownClick();
    QVN_EVENT(TNotifyEvent, OnUpClick)
    QVN_EVENT(TNotifyEvent, OnDownClick)

private:
    QToolButton *arriba_, *abajo_;
};

class TProgressBar : public TWidgetControl<QProgressBar>
{
    QVN_PUBLISHED
public:
    TProgressBar(TComponent *AOwner, QWidget *AParent);
    int Min() const { return minimum(); }
    void SetMin(int Value) { setMinimum(Value); }
    int Max() const { return maximum(); }
    void SetMax(int Value) { setMaximum(Value); }
    int Position() const { return value(); }
    void SetPosition(int Value) { setValue(Value); }
};

} // namespace qvn

// The common base of the system's visual controls: a TComponent (owned by its
// form, found by name) on a Qt widget (its Qt parent is the container it sits
// in). It carries the properties the system's code sets on any control
// (Enabled, Visible, Hint, Color, Font, bounds, Align, Anchors, TabOrder) and the
// control-level key and focus events. Align works like the platform's: aligned
// children of a container are laid out in creation order, top, bottom, left,
// right, then the client control filling what is left; any widget (an MDI area)
// can take part through SetWidgetAlign. Anchors keep a control's distance to
// its container's right or bottom edge when the container is resized (both
// sides anchored: the control stretches).
#pragma once

#include "VirtualKeys.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <platform/base/TComponent.h>

namespace qvn {

enum class TAlign
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient
};

enum TAnchorKind
{
    akLeft = 0x1,
    akTop = 0x2,
    akRight = 0x4,
    akBottom = 0x8
};
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnchors)

using TKeyEvent = std::function<void(TComponent *Sender, Word &Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TComponent *Sender, QChar &Key)>;

void SetWidgetAlign(QWidget *widget, TAlign align);
TAlign WidgetAlign(const QWidget *widget);

class TControl : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TControl(TComponent *AOwner) : TComponent(AOwner) {}

    virtual QWidget *Widget() const = 0;
    QObject *AssociatedObject() const override;
    void SetName(const QString &NewName) override;

    bool Enabled() const;
    void SetEnabled(bool Value);
    // The control's own flag; a control on a hidden panel stays Visible.
    bool Visible() const;
    void SetVisible(bool Value);
    QString Hint() const;
    void SetHint(const QString &Value);
    QColor Color() const;
    void SetColor(const QColor &Value);
    QFont Font() const;
    void SetFont(const QFont &Value);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int Value);
    void SetTop(int Value);
    void SetWidth(int Value);
    void SetHeight(int Value);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TAlign Align() const { return WidgetAlign(Widget()); }
    void SetAlign(TAlign Value) { SetWidgetAlign(Widget(), Value); }
    // Left and top unless set.
    TAnchors Anchors() const;
    void SetAnchors(TAnchors Value);
    int TabOrder() const { return tabOrder_; }
    // Orders the tab chain of the controls of one container by their TabOrder.
    void SetTabOrder(int Value);

    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();

    QVN_EVENT(TKeyEvent, OnKeyDown)
    QVN_EVENT(TKeyEvent, OnKeyUp)
    QVN_EVENT(TKeyPressEvent, OnKeyPress)
    QVN_EVENT(TNotifyEvent, OnEnter)
    QVN_EVENT(TNotifyEvent, OnExit)

private:
    int tabOrder_ = -1;
};

// The Qt half of a control: `class TEdit : public TWidgetControl<QLineEdit>`.
template <class W> class TWidgetControl : public W, public TControl
{
public:
    TWidgetControl(TComponent *AOwner, QWidget *AParent) : W(AParent), TControl(AOwner) {}
    // Qt's own destructors still emit (a tab widget announces a new current page as its pages
    // go), and the handlers this control connected to itself would run on members already gone.
    ~TWidgetControl() override
    {
        QObject::disconnect(this, nullptr, this, nullptr);
        DestroyComponents();
    }
    QWidget *Widget() const override { return const_cast<TWidgetControl *>(this); }
};

// The control a widget belongs to (the widget itself or the nearest parent that is one).
TControl *ControlOf(QWidget *widget);

} // namespace qvn

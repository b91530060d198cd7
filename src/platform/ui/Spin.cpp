/*
 * Turns the signals of Qt widgets into the controls' own events, each called with the control as
 * sender and skipped while no handler is set. The spin button stacks two tool buttons whose clicks
 * go through UpClick and DownClick, so calling those from code has the same effect as the mouse.
 */
#include <platform/ui/Spin.h>

#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

const TMetaClass &TSpinEdit::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TSpinEdit"), &TControl::StaticMetaClass());
    return Meta;
}

const TMetaClass &TSpinButton::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TSpinButton"), &TControl::StaticMetaClass());
    return Meta;
}

const TMetaClass &TProgressBar::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TProgressBar"), &TControl::StaticMetaClass());
    return Meta;
}

TSpinEdit::TSpinEdit(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    // valueChanged comes for values set by code as well as typed or stepped ones, so a handler
    // that sets another value is entered again.
    QObject::connect(this, &QSpinBox::valueChanged, this, [this](int) {
        if (OnChange())
            OnChange()(this);
    });
}

TSpinButton::TSpinButton(TComponent *AOwner, QWidget *AParent)
    : TWidgetControl(AOwner, AParent), arriba_(new QToolButton(this)), abajo_(new QToolButton(this))
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    for (QToolButton *flecha : {arriba_, abajo_}) {
        // Equal expanding policies let the two arrows share the control's height between them.
        flecha->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Stepping leaves the focus where it is, as a speed button does.
        flecha->setFocusPolicy(Qt::NoFocus);
        // While an arrow is held down, clicked is emitted repeatedly, so one long press runs
        // OnUpClick or OnDownClick many times.
        flecha->setAutoRepeat(true);
        columna->addWidget(flecha);
    }
    arriba_->setArrowType(Qt::UpArrow);
    abajo_->setArrowType(Qt::DownArrow);
    QObject::connect(arriba_, &QToolButton::clicked, this, [this] { UpClick(); });
    QObject::connect(abajo_, &QToolButton::clicked, this, [this] { DownClick(); });
}

void TSpinButton::UpClick()
{
    if (OnUpClick())
        OnUpClick()(this);
}

void TSpinButton::DownClick()
{
    if (OnDownClick())
        OnDownClick()(this);
}

TProgressBar::TProgressBar(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setTextVisible(false);
}

} // namespace qvn

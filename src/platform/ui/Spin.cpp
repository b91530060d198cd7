#include <platform/ui/Spin.h>

namespace qvn {

const TMetaClass &TSpinEdit::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TSpinEdit"), &TControl::StaticMetaClass());
    return Meta;
}

const TMetaClass &TProgressBar::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TProgressBar"), &TControl::StaticMetaClass());
    return Meta;
}

TSpinEdit::TSpinEdit(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    QObject::connect(this, &QSpinBox::valueChanged, this, [this](int) {
        if (OnChange())
            OnChange()(this);
    });
}

TProgressBar::TProgressBar(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setTextVisible(false);
}

} // namespace qvn

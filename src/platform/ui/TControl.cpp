/*
 * Implements the shared control properties by forwarding them to the Qt widget from Widget(), so
 * position, size, visibility, colour and font have no second copy here; only the tab order is a
 * field. Alignment and anchors are stored on the widget as dynamic properties, and setting either
 * installs a shared event filter on the parent the widget has at that moment. From then on the
 * container's events drive the layout: one filter recomputes the aligned children from the free
 * rectangle, the other shifts the unaligned, anchored children by the change in size.
 */
#include "TControl.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <algorithm>
#include <utility>
#include <vector>

namespace qvn {

namespace {

// Kept as dynamic properties so that a plain QWidget that is not a TControl can be aligned too.
const char *const AlignProperty = "qvnAlign";
const char *const AnchorsProperty = "qvnAnchors";

void Realign(QWidget *container)
{
    // Each child's alignment is read once, not once a pass: the property is
    // looked up by name and a form has many children.
    std::vector<std::pair<QWidget *, TAlign>> aligned;
    // The order of children() decides who gets an edge first: of two alTop children 30 and 20
    // high, the first lands at y 0 and the second at y 30.
    for (QObject *child : container->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            if (const TAlign align = WidgetAlign(w); align != TAlign::alNone)
                aligned.emplace_back(w, align);
    QRect free = container->contentsRect();
    auto place = [&](TAlign align) {
        for (const auto &[w, childAlign] : aligned) {
            // isHidden is the child's own flag, so children of a container not yet shown are still
            // laid out, while a hidden one gives up its room.
            if (childAlign != align || w->isWindow() || w->isHidden())
                continue;
            switch (align) {
            case TAlign::alTop:
                w->setGeometry(free.left(), free.top(), free.width(), w->height());
                free.setTop(free.top() + w->height());
                break;
            case TAlign::alBottom:
                // QRect's bottom() is top + height - 1, hence the + 1: in a container 300 high
                // bottom() is 299, so a child 20 high goes to y 280 and the free bottom becomes
                // 279. alRight does the same with right().
                w->setGeometry(free.left(), free.bottom() + 1 - w->height(), free.width(), w->height());
                free.setBottom(free.bottom() - w->height());
                break;
            case TAlign::alLeft:
                w->setGeometry(free.left(), free.top(), w->width(), free.height());
                free.setLeft(free.left() + w->width());
                break;
            case TAlign::alRight:
                w->setGeometry(free.right() + 1 - w->width(), free.top(), w->width(), free.height());
                free.setRight(free.right() - w->width());
                break;
            case TAlign::alClient:
                // The free rectangle is not reduced here, so several client children would all get
                // the same bounds.
                w->setGeometry(free);
                break;
            case TAlign::alNone:
                break;
            }
        }
    };
    // Each pass sees what the earlier ones left. In 400 x 300 with a top child 30 high, a bottom
    // one 20 high and a left one 100 wide, the left child gets 100 x 250 at y 30 and the client
    // gets 300 x 250 at (100, 30).
    for (TAlign align : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient})
        place(align);
}

// Lays out a container's aligned children whenever it is resized or one of them shows or hides.
class Aligner : public QObject
{
public:
    static Aligner &Instance()
    {
        static Aligner aligner;
        return aligner;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::ChildRemoved:
            // Resizing a child here sends it its own Resize, so nested containers that carry the
            // filter are laid out in turn.
            Realign(w);
            break;
        case QEvent::Show:
        case QEvent::Hide:
            // Showing or hiding a child changes the room of its siblings, so the parent is laid
            // out, not the child itself.
            if (WidgetAlign(w) != TAlign::alNone && w->parentWidget() && !w->isWindow())
                Realign(w->parentWidget());
            break;
        default:
            break;
        }
        return false;
    }
};

// Moves or stretches the right- and bottom-anchored children of a resized container.
class Anchorer : public QObject
{
public:
    static Anchorer &Instance()
    {
        static Anchorer anchorer;
        return anchorer;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Resize)
            return false;
        auto *resize = static_cast<QResizeEvent *>(event);
        // Without a valid old size there is no difference to apply, and the children keep their
        // bounds.
        if (!resize->oldSize().isValid())
            return false;
        const int dx = resize->size().width() - resize->oldSize().width();
        const int dy = resize->size().height() - resize->oldSize().height();
        for (QObject *child : watched->children()) {
            auto *w = qobject_cast<QWidget *>(child);
            const QVariant value = w ? w->property(AnchorsProperty) : QVariant();
            // A child that is no widget leaves value invalid, so this test stops before w is
            // dereferenced. Aligned children are left to Aligner.
            if (!value.isValid() || w->isWindow() || WidgetAlign(w) != TAlign::alNone)
                continue;
            const TAnchors anchors = TAnchors::fromInt(value.toInt());
            // Works from the current bounds, so a move made by code in between is kept. With dx =
            // 50, a control at x 20 and 100 wide becomes 150 wide if anchored left and right, or
            // moves to x 70 if anchored right only.
            QRect r = w->geometry();
            if (anchors & akRight) {
                if (anchors & akLeft)
                    r.setWidth(r.width() + dx);
                else
                    r.moveLeft(r.left() + dx);
            }
            if (anchors & akBottom) {
                if (anchors & akTop)
                    r.setHeight(r.height() + dy);
                else
                    r.moveTop(r.top() + dy);
            }
            w->setGeometry(r);
        }
        return false;
    }
};

} // namespace

void SetWidgetAlign(QWidget *widget, TAlign align)
{
    // The property must be set before Realign, which reads it back. Installing the same filter
    // again is harmless, as Qt keeps a single entry per filter object.
    widget->setProperty(AlignProperty, static_cast<int>(align));
    widget->installEventFilter(&Aligner::Instance());
    if (QWidget *parent = widget->parentWidget()) {
        parent->installEventFilter(&Aligner::Instance());
        Realign(parent);
    }
}

TAlign WidgetAlign(const QWidget *widget)
{
    // An unset property converts to 0, so alNone has to stay the first enumerator.
    return static_cast<TAlign>(widget->property(AlignProperty).toInt());
}

const TMetaClass &TControl::StaticMetaClass()
{
    // Built once, on the first call. Align, Anchors, Color and Font have accessors but are not
    // registered in this table.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TControl"), &TComponent::StaticMetaClass())
            .Property(QStringLiteral("Enabled"), &TControl::Enabled, &TControl::SetEnabled)
            .Property(QStringLiteral("Visible"), &TControl::Visible, &TControl::SetVisible)
            .Property(QStringLiteral("Hint"), &TControl::Hint, &TControl::SetHint)
            .Property(QStringLiteral("Left"), &TControl::Left, &TControl::SetLeft)
            .Property(QStringLiteral("Top"), &TControl::Top, &TControl::SetTop)
            .Property(QStringLiteral("Width"), &TControl::Width, &TControl::SetWidth)
            .Property(QStringLiteral("Height"), &TControl::Height, &TControl::SetHeight)
            .Property(QStringLiteral("TabOrder"), &TControl::TabOrder, &TControl::SetTabOrder);
    return meta;
}

TAnchors TControl::Anchors() const
{
    const QVariant value = Widget()->property(AnchorsProperty);
    // Tells unset from a stored 0: unset means left and top, 0 means no anchors at all.
    return value.isValid() ? TAnchors::fromInt(value.toInt()) : TAnchors(akLeft | akTop);
}

void TControl::SetAnchors(TAnchors Value)
{
    Widget()->setProperty(AnchorsProperty, Value.toInt());
    if (QWidget *parent = Widget()->parentWidget())
        parent->installEventFilter(&Anchorer::Instance());
}

QObject *TControl::AssociatedObject() const
{
    return Widget();
}

void TControl::SetName(const QString &NewName)
{
    TComponent::SetName(NewName);
    Widget()->setObjectName(NewName);
}

bool TControl::Enabled() const
{
    // Qt also sets this attribute on the children of a disabled widget, so a control reads false
    // while its container is disabled.
    return !Widget()->testAttribute(Qt::WA_Disabled);
}

void TControl::SetEnabled(bool Value)
{
    Widget()->setEnabled(Value);
}

bool TControl::Visible() const
{
    return !Widget()->isHidden();
}

void TControl::SetVisible(bool Value)
{
    Widget()->setVisible(Value);
}

QString TControl::Hint() const
{
    return Widget()->toolTip();
}

void TControl::SetHint(const QString &Value)
{
    Widget()->setToolTip(Value);
}

QColor TControl::Color() const
{
    return Widget()->palette().color(Widget()->backgroundRole());
}

void TControl::SetColor(const QColor &Value)
{
    QPalette palette = Widget()->palette();
    // Both roles are set because plain containers paint with Window and text fields and lists with
    // Base.
    palette.setColor(QPalette::Window, Value);
    palette.setColor(QPalette::Base, Value);
    Widget()->setPalette(palette);
    Widget()->setAutoFillBackground(true);
}

QFont TControl::Font() const
{
    return Widget()->font();
}

void TControl::SetFont(const QFont &Value)
{
    Widget()->setFont(Value);
}

int TControl::Left() const
{
    return Widget()->x();
}

int TControl::Top() const
{
    return Widget()->y();
}

int TControl::Width() const
{
    return Widget()->width();
}

int TControl::Height() const
{
    return Widget()->height();
}

void TControl::SetLeft(int Value)
{
    Widget()->move(Value, Top());
}

void TControl::SetTop(int Value)
{
    Widget()->move(Left(), Value);
}

void TControl::SetWidth(int Value)
{
    Widget()->resize(Value, Height());
}

void TControl::SetHeight(int Value)
{
    Widget()->resize(Width(), Value);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    Widget()->setGeometry(ALeft, ATop, AWidth, AHeight);
}

void TControl::SetTabOrder(int Value)
{
    tabOrder_ = Value;
    QWidget *parent = Widget()->parentWidget();
    if (!parent)
        return;
    // Rebuilds the whole chain on each call, so controls can get their numbers in any sequence.
    // Those still at -1 are left out; equal numbers keep their order in children(). Controls A, B,
    // C numbered 2, 0, 1 are linked B to C, then C to A.
    std::vector<TControl *> chain;
    for (QObject *child : parent->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            if (TControl *control = dynamic_cast<TControl *>(w); control && control->tabOrder_ >= 0)
                chain.push_back(control);
    std::stable_sort(chain.begin(), chain.end(),
                     [](const TControl *a, const TControl *b) { return a->tabOrder_ < b->tabOrder_; });
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1]->Widget(), chain[i]->Widget());
}

bool TControl::Focused() const
{
    return Widget()->hasFocus();
}

bool TControl::CanFocus() const
{
    // A compound control (a grid) takes the focus through the widget it hands it to.
    const QWidget *receptor = Widget();
    while (receptor->focusProxy())
        receptor = receptor->focusProxy();
    // isVisible also looks at the parents, so a control on a hidden panel cannot take the focus
    // although Visible() is true.
    return Widget()->isVisible() && Widget()->isEnabled() && receptor->focusPolicy() != Qt::NoFocus;
}

void TControl::SetFocus()
{
    // With this reason a line edit does not select its whole text, as it does when reached by Tab.
    Widget()->setFocus(Qt::OtherFocusReason);
}

TControl *ControlOf(QWidget *widget)
{
    // TControl is not a QObject, hence dynamic_cast. Starting from the viewport inside a TListBox,
    // the walk ends at that list box; a null widget gives null.
    for (; widget; widget = widget->parentWidget())
        if (auto *control = dynamic_cast<TControl *>(widget))
            return control;
    return nullptr;
}

} // namespace qvn

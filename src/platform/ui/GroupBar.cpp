/*
 * Builds a scrolling column of collapsible groups whose rows wrap their captions to the width they
 * are given. The scroll area sets the content's width, the layouts pass it down, and a resized row
 * refits its height to the wrapped caption, which painting works out again the same way. A click
 * on a caption bar shows or hides the group's body; a click on a row runs its handler. Parent
 * widgets own the groups and rows, and the vectors only keep their order.
 */
#include "GroupBar.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

namespace qvn {

namespace {

constexpr int kIndentPixels = 12;

} // namespace

TGroupItem::TGroupItem(QWidget *Parent) : QPushButton(Parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    // The width hint is ignored so that a long caption wraps instead of widening the bar.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setIconSize(QSize(16, 16));
    ApplyStyle();
    QObject::connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void TGroupItem::SetIndentLevel(int Value)
{
    indentLevel_ = Value;
    ApplyStyle();
}

void TGroupItem::SetImage(const QPixmap &Value)
{
    setIcon(Value.isNull() ? QIcon() : QIcon(Value));
}

void TGroupItem::SetFontColor(const QColor &Value)
{
    fontColor_ = Value;
    ApplyStyle();
}

// One style sheet carries the indent and the colour, so neither undoes the other.
void TGroupItem::ApplyStyle()
{
    QString style = QStringLiteral("QPushButton { text-align: left; border: none; padding-left: %1px;")
                        .arg(indentLevel_ * kIndentPixels);
    // An invalid colour adds no rule, which leaves the text in the style's own colour.
    if (fontColor_.isValid())
        style += QStringLiteral(" color: %1;").arg(fontColor_.name());
    setStyleSheet(style + QStringLiteral(" }"));
}

int TGroupItem::TextWidth() const
{
    // The indent, the icon and the button's own margins come off the width.
    const int margenes = 2 * style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
    // With an icon, a row 200 wide at indent 2 keeps 200 - 24 - 20 = 156 pixels, less the margins.
    const int icono = icon().isNull() ? 0 : iconSize().width() + 4;
    return std::max(width() - indentLevel_ * kIndentPixels - icono - margenes, 0);
}

QString TGroupItem::ShownCaption() const
{
    const int ancho = TextWidth();
    // A separator (a disabled row) is cut at the edge as its dots run.
    if (!isEnabled())
        return fontMetrics().elidedText(text(), Qt::ElideNone, ancho, Qt::TextShowMnemonic);
    QStringList lineas;
    // Words fill each line greedily: at width 60, words of 30, 20 and 40 with blanks of 5 give 55
    // on the first line and 40 on the second. A single word wider than the row keeps its own line,
    // unbroken.
    for (const QString &palabra : text().split(u' ', Qt::SkipEmptyParts)) {
        const QString seguida = lineas.isEmpty() ? palabra : lineas.last() + u' ' + palabra;
        if (!lineas.isEmpty() && fontMetrics().horizontalAdvance(seguida) <= ancho)
            lineas.last() = seguida;
        else
            lineas << palabra;
    }
    return lineas.join(u'\n');
}

void TGroupItem::SetHeight(int Value)
{
    lineHeight_ = Value;
    FitHeight();
}

void TGroupItem::FitHeight()
{
    if (lineHeight_ <= 0)
        return;
    const int lineas = isEnabled() ? int(ShownCaption().count(u'\n')) + 1 : 1;
    // A line height of 20 and a spacing of 15 make a three-line row 20 + 2 * 15 = 50 tall. An
    // empty caption still counts as one line.
    const int alto = lineHeight_ + (lineas - 1) * fontMetrics().lineSpacing();
    if (alto != height())
        setFixedHeight(alto);
}

void TGroupItem::resizeEvent(QResizeEvent *Event)
{
    QPushButton::resizeEvent(Event);
    FitHeight();
}

void TGroupItem::paintEvent(QPaintEvent *)
{
    QStylePainter pintor(this);
    QStyleOptionButton opcion;
    initStyleOption(&opcion);
    // Only the drawn text is replaced, so Caption() still returns the unwrapped one.
    opcion.text = ShownCaption();
    pintor.drawControl(QStyle::CE_PushButton, opcion);
}

void TGroupItem::Click()
{
    // Headings have no handler, and calling an empty std::function would throw.
    if (OnClick())
        OnClick()(this);
}

// body_ must stay declared before rows_, which is built on it.
TGroupBarGroup::TGroupBarGroup(QWidget *Parent)
    : QWidget(Parent), caption_(new QToolButton(this)), body_(new QWidget(this)), rows_(new QVBoxLayout(body_))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    caption_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    caption_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    caption_->setFocusPolicy(Qt::NoFocus);
    QFont negrita = caption_->font();
    negrita.setBold(true);
    caption_->setFont(negrita);
    QObject::connect(caption_, &QToolButton::clicked, this, [this] { SetOpened(!opened_); });
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    column->addWidget(caption_);
    column->addWidget(body_);
}

QString TGroupBarGroup::Caption() const
{
    return caption_->text();
}

void TGroupBarGroup::SetCaption(const QString &Value)
{
    caption_->setText(Value);
}

void TGroupBarGroup::SetOpened(bool Value)
{
    // The flag is kept apart because a widget inside a hidden bar reports itself as not visible.
    opened_ = Value;
    body_->setVisible(Value);
}

void TGroupBarGroup::SetCaptionHeight(int Value)
{
    caption_->setFixedHeight(Value);
}

void TGroupBarGroup::SetGroupFont(const QFont &Value)
{
    setFont(Value);
    QFont negrita = Value;
    negrita.setBold(true);
    caption_->setFont(negrita);
}

TGroupItem *TGroupBarGroup::AddItem(const QString &Caption)
{
    auto *item = new TGroupItem(body_);
    item->setFont(font());
    item->SetCaption(Caption);
    // Font and caption are set first because SetHeight measures both. A later SetItemHeight does
    // not reach rows already added.
    if (itemHeight_ > 0)
        item->SetHeight(itemHeight_);
    rows_->addWidget(item);
    items_.push_back(item);
    return item;
}

const TMetaClass &TGroupBar::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TGroupBar"), &TControl::StaticMetaClass());
    return meta;
}

TGroupBar::TGroupBar(TComponent *AOwner, QWidget *AParent)
    : TWidgetControl(AOwner, AParent), content_(new QWidget), column_(new QVBoxLayout(content_))
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column_->addStretch(1);
    setWidget(content_);
}

TGroupBarGroup *TGroupBar::AddGroup(const QString &Caption)
{
    auto *group = new TGroupBarGroup(content_);
    group->SetCaption(Caption);
    group->SetGroupFont(font());
    // The stretch stays last: with two groups the layout counts 3, so the new one goes in at 2.
    column_->insertWidget(column_->count() - 1, group);
    groups_.push_back(group);
    return group;
}

void TGroupBar::ClearGroups()
{
    // Deleting a group also deletes its rows, so pointers from AddGroup and AddItem end here.
    for (TGroupBarGroup *group : groups_)
        delete group;
    groups_.clear();
}

void TGroupBar::SetGroupBorderSize(int Value)
{
    column_->setContentsMargins(Value, Value, Value, Value);
    column_->setSpacing(Value);
}

void TGroupBar::OpenAll()
{
    for (TGroupBarGroup *group : groups_)
        group->SetOpened(true);
}

void TGroupBar::CloseAll()
{
    for (TGroupBarGroup *group : groups_)
        group->SetOpened(false);
}

} // namespace qvn

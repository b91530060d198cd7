/*
 * Gives Qt widgets named properties and assignable events: QVN_CONTROL_META ties property names to
 * getters and setters, and constructors connect Qt signals to Fire, which calls the handler with
 * the control as sender. List items and status panels pass their painting to a handler through a
 * canvas opened and closed around the call. A list drag starts in mouseMoveEvent, leaves its
 * source in origenArrastre for the enter, move and drop events, and ends in DragTo or, without a
 * drop, back in mouseMoveEvent. Tab sheets register themselves with their page control while being
 * constructed.
 */
#include "StdCtrls.h"

#include "TForm.h"
#include "TeclasMemo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace qvn {

// The arguments after the class name are a chain of Property calls applied to the new TMetaClass
// before it is stored; they are empty for classes that add no properties. The local static is
// built on the first call and shared from then on, and #Class makes the registered name match the
// class name exactly.
#define QVN_CONTROL_META(Class, ...)                                                                                   \
    const TMetaClass &Class::StaticMetaClass()                                                                         \
    {                                                                                                                  \
        static const TMetaClass meta = TMetaClass(QStringLiteral(#Class), &TControl::StaticMetaClass()) __VA_ARGS__;   \
        return meta;                                                                                                   \
    }

QVN_CONTROL_META(TLabel, .Property(QStringLiteral("Caption"), &TLabel::Caption, &TLabel::SetCaption))
QVN_CONTROL_META(TEdit, .Property(QStringLiteral("Text"), &TEdit::Text, &TEdit::SetText)
                            .Property(QStringLiteral("ReadOnly"), &TEdit::ReadOnly, &TEdit::SetReadOnly))
QVN_CONTROL_META(TMemo, .Property(QStringLiteral("Text"), &TMemo::Text, &TMemo::SetText)
                            .Property(QStringLiteral("ReadOnly"), &TMemo::ReadOnly, &TMemo::SetReadOnly))
QVN_CONTROL_META(TCheckBox, .Property(QStringLiteral("Caption"), &TCheckBox::Caption, &TCheckBox::SetCaption)
                                .Property(QStringLiteral("Checked"), &TCheckBox::Checked, &TCheckBox::SetChecked))
QVN_CONTROL_META(TRadioButton,
                 .Property(QStringLiteral("Caption"), &TRadioButton::Caption, &TRadioButton::SetCaption)
                     .Property(QStringLiteral("Checked"), &TRadioButton::Checked, &TRadioButton::SetChecked))
QVN_CONTROL_META(TRadioGroup,
                 .Property(QStringLiteral("Caption"), &TRadioGroup::Caption, &TRadioGroup::SetCaption)
                     .Property(QStringLiteral("ItemIndex"), &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex))
QVN_CONTROL_META(TComboBox, .Property(QStringLiteral("Text"), &TComboBox::Text, &TComboBox::SetText)
                                .Property(QStringLiteral("ItemIndex"), &TComboBox::ItemIndex, &TComboBox::SetItemIndex))
QVN_CONTROL_META(TButton, .Property(QStringLiteral("Caption"), &TButton::Caption, &TButton::SetCaption)
                              .Property(QStringLiteral("ModalResult"), &TButton::ModalResult, &TButton::SetModalResult))
QVN_CONTROL_META(TSpeedButton, .Property(QStringLiteral("Caption"), &TSpeedButton::Caption, &TSpeedButton::SetCaption))
QVN_CONTROL_META(TPanel, .Property(QStringLiteral("Caption"), &TPanel::Caption, &TPanel::SetCaption))
QVN_CONTROL_META(TListBox, .Property(QStringLiteral("ItemIndex"), &TListBox::ItemIndex, &TListBox::SetItemIndex))
QVN_CONTROL_META(TGroupBox, .Property(QStringLiteral("Caption"), &TGroupBox::Caption, &TGroupBox::SetCaption))
QVN_CONTROL_META(TTabSheet,
                 .Property(QStringLiteral("Caption"), &TTabSheet::Caption, &TTabSheet::SetCaption)
                     .Property(QStringLiteral("TabVisible"), &TTabSheet::TabVisible, &TTabSheet::SetTabVisible))
QVN_CONTROL_META(TPageControl, )
QVN_CONTROL_META(TImage, )
QVN_CONTROL_META(TTreeView, )
QVN_CONTROL_META(TListView, )
QVN_CONTROL_META(TStatusBar,
                 .Property(QStringLiteral("SimpleText"), &TStatusBar::SimpleText, &TStatusBar::SetSimpleText))

namespace {

void Fire(const TNotifyEvent &event, TComponent *sender)
{
    if (event)
        event(sender);
}

} // namespace

TLabel::TLabel(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{}

TEdit::TEdit(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    // textChanged, unlike textEdited, also comes when code sets the text, so OnChange does not
    // imply that a person typed.
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { Fire(OnChange(), this); });
}

void TEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt handles the double click first, so the handler already sees the word it selected.
    QLineEdit::mouseDoubleClickEvent(event);
    Fire(OnDblClick(), this);
}

void TEdit::SetPasswordChar(QChar Value)
{
    passwordChar_ = Value;
    // A null character returns the edit to plain text. Otherwise the echo mode hides the text and
    // the style sheet picks the mark, which it takes as a character code: '*' becomes
    // "lineedit-password-character: 42". Setting the sheet replaces the edit's previous own sheet
    // whole.
    setEchoMode(Value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    setStyleSheet(Value.isNull()
                      ? QString()
                      : QStringLiteral("QLineEdit { lineedit-password-character: %1 }").arg(Value.unicode()));
}

int TEdit::SelStart() const
{
    // With a selection the cursor may stand at either end, so the start is asked for: characters 2
    // to 4 selected give 2 whichever way they were dragged. Without one, selectionStart would be
    // -1, hence the cursor position.
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

TMemo::TMemo(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    // Tab leaves a memo for the next control; Enter and Ctrl+Enter make the new line.
    setTabChangesFocus(true);
    TeclasMemo(this);
    QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] { Fire(OnChange(), this); });
}

TCheckBox::TCheckBox(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    // toggled follows the state, so a change made by code raises OnClick too; setting the state it
    // already has raises nothing.
    QObject::connect(this, &QCheckBox::toggled, this, [this] { Fire(OnClick(), this); });
}

TRadioButton::TRadioButton(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    // clicked is not emitted by setChecked, so choosing the button from code raises no OnClick,
    // nor does losing the check to a neighbour.
    QObject::connect(this, &QRadioButton::clicked, this, [this] { Fire(OnClick(), this); });
}

TRadioGroup::TRadioGroup(TComponent *AOwner, QWidget *AParent)
    : TWidgetControl(AOwner, AParent), group_(new QButtonGroup(this))
{
    // The layout installs itself on the group, which then owns it; SetItems reaches it again
    // through layout().
    new QVBoxLayout(this);
    // Going from item 0 to item 2 toggles two buttons, 0 off and 2 on. Ignoring the one switched
    // off leaves a single OnClick per change, whether a person or SetItemIndex made it.
    QObject::connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Fire(OnClick(), this);
    });
}

void TRadioGroup::SetItems(const QStringList &Value)
{
    // buttons() returns a list of its own, so deleting buttons, which also takes them out of the
    // group and the layout, does not disturb the loop. The choice goes with them: ItemIndex is -1
    // afterwards.
    for (QAbstractButton *button : group_->buttons())
        delete button;
    items_ = Value;
    for (int i = 0; i < items_.size(); ++i) {
        auto *button = new QRadioButton(items_[i], this);
        // The id is the position in the list, which lets ItemIndex return checkedId as it is, -1
        // when nothing is checked.
        group_->addButton(button, i);
        layout()->addWidget(button);
    }
}

int TRadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int Value)
{
    // An index that has no button, such as -1, falls through to clearing the choice.
    if (QAbstractButton *button = group_->button(Value)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // the loop and restored after it. Unchecking raises no OnClick.
    group_->setExclusive(false);
    for (QAbstractButton *button : group_->buttons())
        button->setChecked(false);
    group_->setExclusive(true);
}

namespace {

// Dynamic property holding the height on the combo box itself. Its presence also tells
// SetComboItemHeight that the delegate is already installed.
const char *const ItemHeightProperty = "qvnItemHeight";

// Gives every item of a combo box's list the height set for it.
class TItemHeightDelegate : public QStyledItemDelegate
{
public:
    TItemHeightDelegate(QComboBox *combo) : QStyledItemDelegate(combo), combo_(combo) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Read anew at each request, so a later change of height needs no new delegate; the width
        // stays the one Qt worked out.
        size.setHeight(combo_->property(ItemHeightProperty).toInt());
        return size;
    }

private:
    QComboBox *combo_;
};

} // namespace

// Answers with the height that was set, else the first row's own height. An empty list has no
// first row and gives a hint of -1, so the font's height stands in for it.
int ComboItemHeight(const QComboBox *Combo)
{
    const QVariant value = Combo->property(ItemHeightProperty);
    if (value.isValid())
        return value.toInt();
    return Combo->view()->sizeHintForRow(0) > 0 ? Combo->view()->sizeHintForRow(0) : Combo->fontMetrics().height();
}

void SetComboItemHeight(QComboBox *Combo, int Value)
{
    // Must be read before the property is written, since afterwards it is valid in either case.
    // Setting 20 and then 30 installs one delegate on the first call and just changes its number
    // on the second.
    const bool nuevo = !Combo->property(ItemHeightProperty).isValid();
    Combo->setProperty(ItemHeightProperty, Value);
    if (nuevo)
        Combo->setItemDelegate(new TItemHeightDelegate(Combo));
    // Makes the list ask for its item sizes again; rows already laid out would otherwise keep the
    // old height.
    Combo->view()->doItemsLayout();
}

TComboBox::TComboBox(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setEditable(true);
    // Covers typed text as well as a change of the chosen item, whether by a person or by code.
    QObject::connect(this, &QComboBox::currentTextChanged, this, [this] { Fire(OnChange(), this); });
}

QStringList TComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TComboBox::SetItems(const QStringList &Value)
{
    clear();
    addItems(Value);
    // Qt selects the first item added to an empty combo box; this leaves nothing chosen. OnChange
    // can run on the way, as the current text changes.
    setCurrentIndex(-1);
}

void TComboBox::SetText(const QString &Value)
{
    // An editable box takes text that is not in its list. A fixed list can show just its own
    // items: findText gives -1 for an unknown text, which clears the choice.
    if (isEditable())
        setEditText(Value);
    else
        setCurrentIndex(findText(Value));
}

TButton::TButton(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    // A push button in a dialog is auto-default in Qt, so Enter pressed in another control could
    // click it; this turns that off.
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void TButton::Click()
{
    // The result reaches the form before OnClick runs, so a handler that sets the form's result
    // itself has the last word. A button outside a form just fires its event.
    if (TForm *form = ParentForm(this))
        form->SetModalResult(modalResult_);
    Fire(OnClick(), this);
}

TSpeedButton::TSpeedButton(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setFocusPolicy(Qt::NoFocus); // a speed button never takes the focus from the edit being typed in
    QObject::connect(this, &QToolButton::clicked, this, [this] { Click(); });
}

void TSpeedButton::SetGlyph(const QPixmap &Value)
{
    glyph_ = Value;
    setIcon(QIcon(Value));
    setIconSize(Value.size());
    if (text().isEmpty()) {
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        return;
    }
    // A button of one line's height cannot hold the picture above its caption
    // without cutting the caption: there the picture goes beside it.
    const int debajo = Value.height() + fontMetrics().height() + 6;
    // The style is chosen from the caption and height at the moment of this call. With a picture
    // 16 high and a font 15 high, debajo is 16 + 15 + 6 = 37: a button 40 high puts the caption
    // under the picture, one 25 high puts it beside.
    setToolButtonStyle(height() >= debajo ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::SetDown(bool Value)
{
    // setChecked has no effect on a button that is not checkable. From the first call on, clicks
    // toggle the down state as well.
    setCheckable(true);
    setChecked(Value);
}

void TSpeedButton::Click()
{
    Fire(OnClick(), this);
}

TPanel::TPanel(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    SetBevelOuter(TBevelCut::bvRaised);
}

void TPanel::SetCaption(const QString &Value)
{
    caption_ = Value;
    // The caption is drawn by paintEvent and has no widget of its own, so a repaint must be asked
    // for.
    update();
}

void TPanel::SetBevelOuter(TBevelCut Value)
{
    switch (Value) {
    case TBevelCut::bvNone:
        setFrameStyle(QFrame::NoFrame);
        break;
    case TBevelCut::bvLowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case TBevelCut::bvRaised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    }
}

void TPanel::paintEvent(QPaintEvent *event)
{
    // The frame goes first and the caption over it, centred in the area the frame leaves free.
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

void TPanel::Click()
{
    Fire(OnClick(), this);
}

void TPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The press counts as a click if the left button is released inside the panel; dragging out
    // before letting go cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

namespace {

// Hands each item's painting to the list's OnDrawItem when it has one.
class TListBoxDelegate : public QStyledItemDelegate
{
public:
    // The list is the delegate's parent and deletes it, so the reference kept here stays valid for
    // the delegate's life.
    explicit TListBoxDelegate(TListBox &Lista) : QStyledItemDelegate(&Lista), lista_(Lista) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!lista_.OnDrawItem()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool Seleccionado = option.state & QStyle::State_Selected;
        // Translates Qt's state flags for the handler: a selected item that also has the focus
        // arrives as odSelected with odFocused added.
        TOwnerDrawState Estado = Seleccionado ? TOwnerDrawState(odSelected) : TOwnerDrawState(0);
        if (option.state & QStyle::State_HasFocus)
            Estado |= odFocused;
        const QPalette &Paleta = lista_.palette();
        TCanvas &Canvas = lista_.Canvas();
        // The handler may change pen, brush or font; save and restore keep that from reaching the
        // next item, which uses the same painter.
        painter->save();
        Canvas.Begin(painter, lista_.font(), Paleta.color(Seleccionado ? QPalette::HighlightedText : QPalette::Text),
                     Paleta.color(Seleccionado ? QPalette::Highlight : QPalette::Base));
        // Qt's own painting of the item is skipped on this path, so text and highlight are the
        // handler's work. option.rect is the item's place in the list's viewport, not a rectangle
        // starting at 0, 0.
        lista_.OnDrawItem()(&lista_, index.row(), option.rect, Estado);
        Canvas.End();
        painter->restore();
    }

private:
    TListBox &lista_;
};

} // namespace

TListBox::TListBox(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setItemDelegate(new TListBoxDelegate(*this));
    // Lets drags reach every list box; whether one is taken is decided in AceptaArrastre.
    setAcceptDrops(true);
    QObject::connect(this, &QListWidget::itemClicked, this, [this] { Fire(OnClick(), this); });
}

QStringList TListBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(item(i)->text());
    return items;
}

void TListBox::SetItems(const QStringList &Value)
{
    clear();
    addItems(Value);
    // In a sorted list, row numbers are not positions in Value: "b", "a" puts "a" in row 0.
    if (isSortingEnabled())
        sortItems();
}

void TListBox::SetMultiSelect(bool Value)
{
    setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TListBox::SetSorted(bool Value)
{
    setSortingEnabled(Value);
    if (Value)
        sortItems();
}

bool TListBox::Selected(int Index) const
{
    // item gives null for an index outside the list, so such an index reads as not selected, and
    // SetSelected ignores it.
    const QListWidgetItem *elemento = item(Index);
    return elemento && elemento->isSelected();
}

void TListBox::SetSelected(int Index, bool Value)
{
    if (QListWidgetItem *elemento = item(Index))
        elemento->setSelected(Value);
}

void TListBox::SetItemIndex(int Value)
{
    setCurrentRow(Value);
}

void TListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    Fire(OnDblClick(), this);
}

namespace {

// The list box a drag of this process started from (the drag's data names no widget).
QPointer<TListBox> origenArrastre;
// Marks a drag as coming from a list box. The name stored under it is not read back; the handlers
// test that the format is present and take the source from origenArrastre.
const QString FormatoArrastre = QStringLiteral("application/x-qvn-listbox");

} // namespace

// Starts from refusal: a list without OnDragOver takes nothing, and a handler has to set the flag
// to accept.
bool TListBox::AceptaArrastre(TListBox *Source, QPoint At)
{
    bool aceptar = false;
    if (OnDragOver())
        OnDragOver()(this, Source, At.x(), At.y(), aceptar);
    return aceptar;
}

// Completes a drag, also when called from code without a mouse. The target is asked first, then
// its OnDragDrop runs, and last the source's OnEndDrag, which hears of the outcome either way: a
// missing or refusing target reaches it as null. The result tells whether the target accepted.
bool TListBox::DragTo(TListBox *Target, QPoint At)
{
    const bool tomado = Target && Target->AceptaArrastre(this, At);
    if (tomado && Target->OnDragDrop())
        Target->OnDragDrop()(Target, this, At.x(), At.y());
    if (OnEndDrag())
        OnEndDrag()(this, tomado ? Target : nullptr, At.x(), At.y());
    return tomado;
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    // The point from which mouseMoveEvent measures how far the mouse has gone.
    inicioArrastre_ = event->position().toPoint();
    QListWidget::mousePressEvent(event);
}

void TListBox::mouseMoveEvent(QMouseEvent *event)
{
    // A drag needs automatic mode, the left button held, a selection, and enough movement, counted
    // as horizontal plus vertical distance. With a start distance of 10, moving 6 across and 3
    // down is 9 and stays an ordinary move; 6 and 4 starts the drag.
    if (dragMode_ != TDragMode::dmAutomatic || !(event->buttons() & Qt::LeftButton) || SelCount() == 0 ||
        (event->position().toPoint() - inicioArrastre_).manhattanLength() < QApplication::startDragDistance()) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    // Set before exec, which does not return until the drag is over and delivers the enter, move
    // and drop events meanwhile; those read it. Being a QPointer, it turns null if the source list
    // is destroyed during the drag.
    origenArrastre = this;
    auto *datos = new QMimeData;
    datos->setData(FormatoArrastre, objectName().toUtf8());
    auto *arrastre = new QDrag(this);
    // The drag takes over the data, and Qt disposes of the drag object, so neither is deleted
    // here.
    arrastre->setMimeData(datos);
    arrastre->exec(Qt::MoveAction);
    // A drop on a list box ends the drag itself (dropEvent); anywhere else it ends with no target.
    if (origenArrastre == this) {
        origenArrastre = nullptr;
        if (OnEndDrag())
            OnEndDrag()(this, nullptr, 0, 0);
    }
}

void TListBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Both tests are needed: a drag from another process of this program carries the same format,
    // but origenArrastre is null here. The question is put again in dragMoveEvent, so OnDragOver
    // runs many times in one drag.
    if (event->mimeData()->hasFormat(FormatoArrastre) && origenArrastre &&
        AceptaArrastre(origenArrastre, event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TListBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(FormatoArrastre) && origenArrastre &&
        AceptaArrastre(origenArrastre, event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TListBox::dropEvent(QDropEvent *event)
{
    TListBox *origen = origenArrastre;
    // Cleared before the drop is handled, so that mouseMoveEvent, once exec returns, does not
    // raise OnEndDrag a second time.
    origenArrastre = nullptr;
    if (!event->mimeData()->hasFormat(FormatoArrastre) || !origen) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // DragTo asks OnDragOver once more at the drop point, so a target can still refuse there.
    origen->DragTo(this, event->position().toPoint());
}

TGroupBox::TGroupBox(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{}

// A sheet whose parent is not a page control stays an ordinary widget with pageControl_ null,
// which the methods below check. The pointer is kept because addTab moves the page into the tab
// widget's inner stack, so its Qt parent is no longer the page control.
TTabSheet::TTabSheet(TComponent *AOwner, QWidget *AParent)
    : TWidgetControl(AOwner, AParent), pageControl_(dynamic_cast<TPageControl *>(AParent))
{
    if (pageControl_)
        pageControl_->AddPage(this);
}

QString TTabSheet::Caption() const
{
    return caption_;
}

void TTabSheet::SetCaption(const QString &Value)
{
    // Kept in the sheet too, so the caption can be read back without a page control.
    caption_ = Value;
    if (pageControl_)
        pageControl_->setTabText(PageIndex(), Value);
}

int TTabSheet::PageIndex() const
{
    // Asked of the control each time rather than stored, so it stays right when tabs are removed
    // or moved. indexOf wants a non-const pointer, hence the cast.
    return pageControl_ ? pageControl_->indexOf(const_cast<TTabSheet *>(this)) : -1;
}

bool TTabSheet::TabVisible() const
{
    return pageControl_ && pageControl_->isTabVisible(PageIndex());
}

void TTabSheet::SetTabVisible(bool Value)
{
    if (!pageControl_)
        return;
    const int indice = PageIndex();
    // Forms set it on every record shown: the same state again would only lay
    // the page control and its form out anew. It still acts when the page
    // itself or the current tab is not as the state asks.
    const bool hecho = Value ? pageControl_->isTabVisible(pageControl_->currentIndex()) : isHidden();
    // isHidden also holds for a page behind another tab, so hiding an already hidden tab usually
    // ends here. Showing a tab already visible goes on when the current tab is itself hidden:
    // hecho is then false and setTabVisible runs.
    if (pageControl_->isTabVisible(indice) == Value && hecho)
        return;
    pageControl_->setTabVisible(indice, Value);
}

TPageControl::TPageControl(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    QObject::connect(this, &QTabWidget::currentChanged, this, [this] { Fire(OnChange(), this); });
}

void TPageControl::AddPage(TTabSheet *Page)
{
    pages_.push_back(Page);
    // Called from the sheet's constructor, before any SetCaption, which later updates the tab's
    // text. The first page added becomes the current one, raising OnChange if a handler is already
    // set.
    addTab(Page, Page->Caption());
}

TTabSheet *TPageControl::ActivePage() const
{
    // Null when the control has no pages.
    return dynamic_cast<TTabSheet *>(currentWidget());
}

void TPageControl::SetActivePage(TTabSheet *Page)
{
    // A page that does not belong to this control leaves the current one as it is. A real change
    // raises OnChange, as a click on the tab does.
    setCurrentWidget(Page);
}

TImage::TImage(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setAlignment(Qt::AlignCenter);
}

TTreeView::TTreeView(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setHeaderHidden(true);
    // Follows the current item however it moves: mouse, keyboard or code.
    QObject::connect(this, &QTreeWidget::currentItemChanged, this, [this] { Fire(OnChange(), this); });
}

TListView::TListView(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    // The list is a tree widget with flat rows, so the space for expanding arrows is dropped.
    setRootIsDecorated(false);
    QObject::connect(this, &QTreeWidget::currentItemChanged, this, [this] { Fire(OnChange(), this); });
}

// A panel that the bar's OnDrawPanel paints when it has one.
class TStatusBar::TPanelEstado : public QLabel
{
public:
    TPanelEstado(TStatusBar &Bar) : QLabel(&Bar), bar_(Bar) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!bar_.OnDrawPanel()) {
            QLabel::paintEvent(event);
            return;
        }
        // The panel finds its own number by its place in panels_, where SetPanels puts it after
        // creating it; the first panel is 0.
        const auto it = std::find(bar_.panels_.begin(), bar_.panels_.end(), this);
        QPainter pintor(this);
        // All panels share the bar's canvas, which is tied to this painter just between Begin and
        // End. The label's own painting is skipped, so the handler draws the whole panel, in
        // coordinates that start at its corner.
        bar_.canvas_.Begin(&pintor, font(), palette().color(QPalette::WindowText), palette().color(QPalette::Window));
        bar_.OnDrawPanel()(&bar_, int(it - bar_.panels_.begin()), rect());
        bar_.canvas_.End();
    }

private:
    TStatusBar &bar_;
};

TStatusBar::TStatusBar(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setSizeGripEnabled(false);
}

void TStatusBar::SetPanels(const std::vector<int> &Widths)
{
    // Deleting a label also takes it out of the bar; panels_ is emptied straight after, so no
    // dangling pointers stay in it.
    for (QLabel *panel : panels_)
        delete panel;
    panels_.clear();
    for (int width : Widths) {
        auto *panel = new TPanelEstado(*this);
        if (width >= 0)
            panel->setFixedWidth(width);
        // Panels go from left to right, and a negative width means a share of the space left over:
        // 120, -1, 80 gives a panel of 120, one that stretches and one of 80. Two negative widths
        // get equal stretch.
        addWidget(panel, width < 0 ? 1 : 0);
        panels_.push_back(panel);
    }
}

} // namespace qvn

// The standard controls of the system's forms, each with the platform's
// properties and events under their platform names: labels, edits, memos,
// check boxes, radio groups, combo boxes, buttons and speed buttons, panels,
// page controls with tab sheets, group boxes, images, tree and list views,
// status bars. A control is created by its form's designer builder (TForm.h).
#pragma once

#include "Canvas.h"
#include "TControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

class QButtonGroup;

namespace qvn {

using TModalResult = int;
enum : TModalResult
{
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

class TLabel : public TWidgetControl<QLabel>
{
    QVN_PUBLISHED
public:
    TLabel(TComponent *AOwner, QWidget *AParent);
    QString Caption() const { return text(); }
    void SetCaption(const QString &Value) { setText(Value); }
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool Value) { setWordWrap(Value); }
    void SetAlignment(Qt::Alignment Value) { setAlignment(Value); }
};

class TEdit : public TWidgetControl<QLineEdit>
{
    QVN_PUBLISHED
public:
    TEdit(TComponent *AOwner, QWidget *AParent);
    QString Text() const { return text(); }
    void SetText(const QString &Value) { setText(Value); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool Value) { setReadOnly(Value); }
    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int Value) { setMaxLength(Value > 0 ? Value : 32767); }
    // A non-null character masks the input (the platform shows that
    // character; here the system's only use, "*", is the password mask).
    QChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(QChar Value);
    int SelStart() const;
    int SelLength() const { return static_cast<int>(selectedText().size()); }
    void SetSel(int Start, int Length) { setSelection(Start, Length); }
    QVN_EVENT(TNotifyEvent, OnChange)
    QVN_EVENT(TNotifyEvent, OnDblClick)

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QChar passwordChar_;
};

class TMemo : public TWidgetControl<QPlainTextEdit>
{
    QVN_PUBLISHED
public:
    TMemo(TComponent *AOwner, QWidget *AParent);
    QString Text() const { return toPlainText(); }
    void SetText(const QString &Value) { setPlainText(Value); }
    QStringList Lines() const { return toPlainText().split(u'\n'); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool Value) { setReadOnly(Value); }
    QVN_EVENT(TNotifyEvent, OnChange)
};

class TCheckBox : public TWidgetControl<QCheckBox>
{
    QVN_PUBLISHED
public:
    TCheckBox(TComponent *AOwner, QWidget *AParent);
    QString Caption() const { return text(); }
    void SetCaption(const QString &Value) { setText(Value); }
    bool Checked() const { return isChecked(); }
    // Like the platform, changing Checked from code also fires OnClick.
    void SetChecked(bool Value) { setChecked(Value); }
    QVN_EVENT(TNotifyEvent, OnClick)
};

// A radio button: the buttons of one parent form one choice.
class TRadioButton : public TWidgetControl<QRadioButton>
{
    QVN_PUBLISHED
public:
    TRadioButton(TComponent *AOwner, QWidget *AParent);
    QString Caption() const { return text(); }
    void SetCaption(const QString &Value) { setText(Value); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool Value) { setChecked(Value); }
    QVN_EVENT(TNotifyEvent, OnClick)
};

class TRadioGroup : public TWidgetControl<QGroupBox>
{
    QVN_PUBLISHED
public:
    TRadioGroup(TComponent *AOwner, QWidget *AParent);
    QString Caption() const { return title(); }
    void SetCaption(const QString &Value) { setTitle(Value); }
    QStringList Items() const { return items_; }
    void SetItems(const QStringList &Value);
    int ItemIndex() const;
    void SetItemIndex(int Value);
    QVN_EVENT(TNotifyEvent, OnClick)

private:
    QStringList items_;
    QButtonGroup *group_;
};

enum class TComboBoxStyle
{
    csDropDown,
    csDropDownList
};

// The height of a combo box's list items, in pixels (the style's own until set).
int ComboItemHeight(const QComboBox *Combo);
void SetComboItemHeight(QComboBox *Combo, int Value);

class TComboBox : public TWidgetControl<QComboBox>
{
    QVN_PUBLISHED
public:
    TComboBox(TComponent *AOwner, QWidget *AParent);
    QStringList Items() const;
    void SetItems(const QStringList &Value);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int Value) { setCurrentIndex(Value); }
    QString Text() const { return currentText(); }
    void SetText(const QString &Value);
    void SetStyle(TComboBoxStyle Value) { setEditable(Value == TComboBoxStyle::csDropDown); }
    int ItemHeight() const { return ComboItemHeight(this); }
    void SetItemHeight(int Value) { SetComboItemHeight(this, Value); }
    QVN_EVENT(TNotifyEvent, OnChange)
};

// A push button. Click() fires OnClick and then hands its ModalResult to the
// form, which closes a modal form.
class TButton : public TWidgetControl<QPushButton>
{
    QVN_PUBLISHED
public:
    TButton(TComponent *AOwner, QWidget *AParent);
    QString Caption() const { return text(); }
    void SetCaption(const QString &Value) { setText(Value); }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    bool Default() const { return isDefault(); }
    void SetDefault(bool Value) { setDefault(Value); }
    // Esc on the form presses a Cancel button.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool Value) { cancel_ = Value; }
    void Click();
    QVN_EVENT(TNotifyEvent, OnClick)

private:
    TModalResult modalResult_ = mrNone;
    bool cancel_ = false;
};

class TSpeedButton : public TWidgetControl<QToolButton>
{
    QVN_PUBLISHED
public:
    TSpeedButton(TComponent *AOwner, QWidget *AParent);
    QString Caption() const { return text(); }
    void SetCaption(const QString &Value) { setText(Value); }
    bool Down() const { return isChecked(); }
    void SetDown(bool Value);
    // The picture shown above the caption.
    QPixmap Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap &Value);
    void Click();
    QVN_EVENT(TNotifyEvent, OnClick)

private:
    QPixmap glyph_;
};

enum class TBevelCut
{
    bvNone,
    bvLowered,
    bvRaised
};

class TPanel : public TWidgetControl<QFrame>
{
    QVN_PUBLISHED
public:
    TPanel(TComponent *AOwner, QWidget *AParent);
    QString Caption() const { return caption_; }
    void SetCaption(const QString &Value);
    void SetBevelOuter(TBevelCut Value);
    // A click on the panel (a key of the calculator is a panel).
    void Click();
    QVN_EVENT(TNotifyEvent, OnClick)

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString caption_;
};

// Dragging between controls: the control under the pointer says whether it
// accepts what is dragged (OnDragOver), takes the drop (OnDragDrop), and the
// control the drag started from hears where it ended (OnEndDrag; Target null
// when nothing took it).
enum class TDragMode
{
    dmManual,
    dmAutomatic
};
using TDragOverEvent = std::function<void(TComponent *Sender, TComponent *Source, int X, int Y, bool &Accept)>;
using TDragDropEvent = std::function<void(TComponent *Sender, TComponent *Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TComponent *Sender, TComponent *Target, int X, int Y)>;

// A list of texts: Items in order (sorted with Sorted), one or several selected.
// With DragMode dmAutomatic the user drags its selection onto another list box.
// What an owner-drawn list item is drawn in: a set of these bits.
enum TOwnerDrawStateItem : unsigned
{
    odSelected = 1,
    odFocused = 2
};
using TOwnerDrawState = unsigned;
using TDrawItemEvent = std::function<void(TComponent *Control, int Index, const QRect &Rect, TOwnerDrawState State)>;

// With OnDrawItem the list is owner-drawn: the handler paints each item on
// the list's Canvas, which comes with the list's font and, for a selected
// item, the highlight colours.
class TListBox : public TWidgetControl<QListWidget>
{
    QVN_PUBLISHED
public:
    TListBox(TComponent *AOwner, QWidget *AParent);
    QStringList Items() const;
    void SetItems(const QStringList &Value);
    int Count() const { return count(); }
    // With MultiSelect the user selects several items (Shift and Ctrl extend).
    bool MultiSelect() const { return selectionMode() != QAbstractItemView::SingleSelection; }
    void SetMultiSelect(bool Value);
    bool Sorted() const { return isSortingEnabled(); }
    void SetSorted(bool Value);
    bool Selected(int Index) const;
    void SetSelected(int Index, bool Value);
    int SelCount() const { return static_cast<int>(selectedItems().size()); }
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int Value);
    TDragMode DragMode() const { return dragMode_; }
    // Automatic dragging keeps a multiple selection when an item of it is pressed.
    void SetDragMode(TDragMode Value)
    {
        dragMode_ = Value;
        setDragEnabled(Value == TDragMode::dmAutomatic);
    }
    // A whole drag of this list's selection onto Target at the point At of
    // Target, as the mouse does it: Target's OnDragOver decides, its
    // OnDragDrop takes the drop, then this list's OnEndDrag. True when taken.
    bool DragTo(TListBox *Target, QPoint At = {});
    QVN_EVENT(TNotifyEvent, OnClick)
    QVN_EVENT(TNotifyEvent, OnDblClick)
    QVN_EVENT(TDragOverEvent, OnDragOver)
    QVN_EVENT(TDragDropEvent, OnDragDrop)
    QVN_EVENT(TEndDragEvent, OnEndDrag)
    QVN_EVENT(TDrawItemEvent, OnDrawItem)
    TCanvas &Canvas() { return canvas_; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool AceptaArrastre(TListBox *Source, QPoint At);

    TDragMode dragMode_ = TDragMode::dmManual;
    QPoint inicioArrastre_;
    TCanvas canvas_;
};

class TGroupBox : public TWidgetControl<QGroupBox>
{
    QVN_PUBLISHED
public:
    TGroupBox(TComponent *AOwner, QWidget *AParent);
    QString Caption() const { return title(); }
    void SetCaption(const QString &Value) { setTitle(Value); }
};

class TPageControl;

// A page of a TPageControl; created with the page control as its parent.
class TTabSheet : public TWidgetControl<QWidget>
{
    QVN_PUBLISHED
public:
    TTabSheet(TComponent *AOwner, QWidget *AParent);
    QString Caption() const;
    void SetCaption(const QString &Value);
    TPageControl *PageControl() const { return pageControl_; }
    int PageIndex() const;
    bool TabVisible() const;
    void SetTabVisible(bool Value);

private:
    TPageControl *pageControl_ = nullptr;
    QString caption_;
};

class TPageControl : public TWidgetControl<QTabWidget>
{
    QVN_PUBLISHED
public:
    TPageControl(TComponent *AOwner, QWidget *AParent);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet *Pages(int Index) const { return pages_.at(Index); }
    TTabSheet *ActivePage() const;
    void SetActivePage(TTabSheet *Page);
    QVN_EVENT(TNotifyEvent, OnChange)

private:
    friend class TTabSheet;
    void AddPage(TTabSheet *Page);
    std::vector<TTabSheet *> pages_;
};

class TImage : public TWidgetControl<QLabel>
{
    QVN_PUBLISHED
public:
    TImage(TComponent *AOwner, QWidget *AParent);
    QPixmap Picture() const { return pixmap(); }
    void SetPicture(const QPixmap &Value) { setPixmap(Value); }
    void SetStretch(bool Value) { setScaledContents(Value); }
};

class TTreeView : public TWidgetControl<QTreeWidget>
{
    QVN_PUBLISHED
public:
    TTreeView(TComponent *AOwner, QWidget *AParent);
    QVN_EVENT(TNotifyEvent, OnChange)
};

class TListView : public TWidgetControl<QTreeWidget>
{
    QVN_PUBLISHED
public:
    TListView(TComponent *AOwner, QWidget *AParent);
    void SetColumns(const QStringList &Captions) { setHeaderLabels(Captions); }
    // Appends a row: caption first, then the sub-items.
    QTreeWidgetItem *AddItem(const QStringList &Texts) { return new QTreeWidgetItem(this, Texts); }
    QVN_EVENT(TNotifyEvent, OnChange)
};

class TStatusBar;
// Rect is the panel's own rectangle (its top-left corner at 0, 0).
using TDrawPanelEvent = std::function<void(TStatusBar *StatusBar, int Panel, const QRect &Rect)>;

// With OnDrawPanel the panels are owner-drawn: the handler paints each one on the bar's Canvas.
class TStatusBar : public TWidgetControl<QStatusBar>
{
    QVN_PUBLISHED
public:
    TStatusBar(TComponent *AOwner, QWidget *AParent);
    QVN_EVENT(TDrawPanelEvent, OnDrawPanel)
    // The canvas OnDrawPanel paints on, set to the bar's font and colours for each panel.
    TCanvas &Canvas() { return canvas_; }
    QString SimpleText() const { return currentMessage(); }
    void SetSimpleText(const QString &Value) { showMessage(Value); }
    // Panels of the given widths (the last one -1 takes the rest).
    void SetPanels(const std::vector<int> &Widths);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    QString PanelText(int Index) const { return panels_.at(Index)->text(); }
    void SetPanelText(int Index, const QString &Value) { panels_.at(Index)->setText(Value); }
    int PanelWidth(int Index) const { return panels_.at(Index)->width(); }
    // A simple bar shows its SimpleText instead of panels.
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool Value) { simplePanel_ = Value; }

private:
    class TPanelEstado;
    std::vector<QLabel *> panels_;
    bool simplePanel_ = false;
    TCanvas canvas_;
};

} // namespace qvn

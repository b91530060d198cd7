/*
 * Builds the data-aware controls by filling in the callbacks of their links: OnDataChange copies
 * the field to the widget, and OnUpdateData copies the widget back to the field. A change by the
 * user goes through BeginChange, which puts the dataset in edit mode or resets the link. Entering
 * edit mode can show the field's old value again, so the handlers put the user's input back
 * afterwards. The lookup combo box also fills its list from a second dataset, and the navigator
 * has a link of its own that enables its buttons from the dataset's state.
 */
#include "DBCtrls.h"
#include "DBGrids.h"
#include "TeclasMemo.h"

#include <platform/data/DataSet.h>

#include <QBoxLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace qvn {

// The static is local to the function, so the meta class is built on first use, after its
// parent's, whatever the order in which the program's globals are initialised.
#define QVN_DB_META(Class)                                                                                             \
    const TMetaClass &Class::StaticMetaClass()                                                                         \
    {                                                                                                                  \
        static const TMetaClass meta = TMetaClass(QStringLiteral(#Class), &TControl::StaticMetaClass());               \
        return meta;                                                                                                   \
    }

QVN_DB_META(TDBEdit)
QVN_DB_META(TDBMemo)
QVN_DB_META(TDBCheckBox)
QVN_DB_META(TDBComboBox)
QVN_DB_META(TDBLookupComboBox)
QVN_DB_META(TDBText)
QVN_DB_META(TDBImage)
QVN_DB_META(TDBNavigator)

TDBEdit::TDBEdit(TComponent *AOwner, QWidget *AParent) : TDBControl(AOwner, AParent)
{
    link_.OnDataChange = [this] {
        TField *field = Field();
        // The plain edit text shows while the user is in the edit or the record is being edited;
        // otherwise the field's formatted text does.
        const QString texto = !field ? QString() : hasFocus() || link_.Editing() ? field->Text() : field->DisplayText();
        // A record shown again mostly shows the same texts: setting one again
        // would only repaint the edit, unless the user left something in it
        // (the focus, a cursor, a selection, an undo) that setting clears.
        if (texto != text() || hasFocus() || cursorPosition() != text().size() || hasSelectedText() ||
            isUndoAvailable() || isRedoAvailable() || isModified())
            setText(texto);
        // Setting the length sets the text again, even the same length.
        if (const int largo = field && field->IsText() && field->Size() > 0 ? field->Size() : 32767;
            largo != maxLength())
            setMaxLength(largo);
    };
    link_.OnUpdateData = [this] { Field()->SetText(text()); };
    link_.OnEditingChange = [this] { setReadOnly(!link_.CanModify()); };
    // textEdited comes from the user's typing and not from setText, so showing a record needs no
    // flag here to keep it from starting an edit.
    QObject::connect(this, &QLineEdit::textEdited, this, [this] {
        // Taken before BeginChange, which may replace the text. Typing "x" inside "ab" gives "axb"
        // with the cursor at 2; if "ab" is shown again, "axb" is set back and the cursor returns
        // to 2, where setText alone would leave it at 3.
        const QString typed = text();
        const int cursor = cursorPosition();
        if (!BeginChange())
            return;
        if (text() != typed) { // entering edit mode showed the field's edit text again
            setText(typed);
            setCursorPosition(cursor);
        }
    });
}

TDBMemo::TDBMemo(TComponent *AOwner, QWidget *AParent) : TDBControl(AOwner, AParent)
{
    // As TMemo: Tab leaves, Enter and Ctrl+Enter make the new line.
    setTabChangesFocus(true);
    TeclasMemo(this);
    link_.OnDataChange = [this] {
        const QString texto = Field() ? Field()->AsString() : QString();
        // As the edit: the same text set again would only lay the memo out and
        // repaint it, unless the user left something in it that setting clears
        // (the focus, a cursor, a selection, an undo, a scrolled view). The
        // document keeps line breaks as paragraph separators.
        const QTextCursor cursor = textCursor();
        // A text with a carriage return is set anew each time: the document turns its line breaks
        // into paragraph separators, so this comparison could not match it.
        if (!texto.contains(QLatin1Char('\r')) &&
            QString(texto).replace(QLatin1Char('\n'), QChar::ParagraphSeparator) == document()->toRawText() &&
            !hasFocus() && cursor.position() == 0 && !cursor.hasSelection() && !document()->isUndoAvailable() &&
            !document()->isRedoAvailable() && !document()->isModified() && verticalScrollBar()->value() == 0 &&
            horizontalScrollBar()->value() == 0)
            return;
        // setPlainText fires textChanged as typing does; without the flag, merely showing another
        // record would try to put the dataset in edit mode.
        showing_ = true;
        setPlainText(texto);
        showing_ = false;
    };
    link_.OnUpdateData = [this] { Field()->SetAsString(toPlainText()); };
    QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_)
            return;
        const QString typed = toPlainText();
        const int posicion = textCursor().position();
        // The order matters: the memo is read again only after BeginChange has had the chance to
        // overwrite it. A refused change stops here and nothing is put back.
        if (BeginChange() && toPlainText() != typed) {
            // Entering edit mode showed the field's text again: what was typed
            // comes back with the cursor where the typing left it, so the next
            // key goes after the last one, not before it.
            showing_ = true;
            setPlainText(typed);
            showing_ = false;
            QTextCursor cursor = textCursor();
            cursor.setPosition(std::min(posicion, int(typed.size())));
            setTextCursor(cursor);
        }
    });
}

TDBCheckBox::TDBCheckBox(TComponent *AOwner, QWidget *AParent) : TDBControl(AOwner, AParent)
{
    // A missing field and a null both show unchecked. A text field is compared without case: with
    // "S" as the checked text, "s" shows checked and any other text unchecked.
    link_.OnDataChange = [this] {
        TField *field = Field();
        const bool checked = field && !field->IsNull() &&
                             (field->DataType() == TFieldType::ftBoolean
                                  ? field->AsBoolean()
                                  : field->AsString().compare(valueChecked_, Qt::CaseInsensitive) == 0);
        // Keeps setChecked from emitting toggled, so a listener doesn't take a change of record
        // for one made by the user.
        QSignalBlocker blocker(this);
        setChecked(checked);
    };
    link_.OnUpdateData = [this] {
        if (Field()->DataType() == TFieldType::ftBoolean)
            Field()->SetAsBoolean(isChecked());
        else
            Field()->SetAsString(isChecked() ? valueChecked_ : valueUnchecked_);
    };
    // The new state arrives as an argument, so it survives BeginChange showing the field's old
    // one, and is then set again.
    QObject::connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        if (!BeginChange())
            return;
        QSignalBlocker blocker(this);
        setChecked(checked);
        // A click is a complete value, so it goes to the field at once instead of waiting for the
        // focus to leave or for the post.
        link_.UpdateRecord();
    });
}

TDBComboBox::TDBComboBox(TComponent *AOwner, QWidget *AParent) : TDBControl(AOwner, AParent)
{
    setEditable(true);
    link_.OnDataChange = [this] {
        showing_ = true;
        ShowText(Field() ? Field()->Text() : QString());
        showing_ = false;
    };
    link_.OnUpdateData = [this] { Field()->SetText(currentText()); };
    // This signal also fires when code changes the text, hence the showing_ flag around each
    // ShowText, SetItems and SetStyle.
    QObject::connect(this, &QComboBox::currentTextChanged, this, [this](const QString &value) {
        if (showing_)
            return;
        if (BeginChange()) {
            showing_ = true;
            ShowText(value);
            showing_ = false;
        }
    });
}

// Clearing and refilling the list disturbs the current text, so it is taken first, from the field
// when there is one, and shown again at the end. The flag covers the whole exchange, so none of it
// counts as typing.
void TDBComboBox::SetItems(const QStringList &Value)
{
    showing_ = true;
    const QString current = Field() ? Field()->Text() : currentText();
    clear();
    addItems(Value);
    ShowText(current);
    showing_ = false;
}

// Carries the value across the change of style. A field text that isn't among the items stays
// visible in csDropDown but shows as no selection in the list-only style.
void TDBComboBox::SetStyle(TComboBoxStyle Value)
{
    showing_ = true;
    const QString current = Field() ? Field()->Text() : currentText();
    setEditable(Value == TComboBoxStyle::csDropDown);
    ShowText(current);
    showing_ = false;
}

// Without an edit line only an item can be shown: findText answers -1 for a text not in the list,
// which clears the selection. The match is exact, so "b" doesn't find "B".
void TDBComboBox::ShowText(const QString &Value)
{
    if (isEditable())
        setEditText(Value);
    else
        setCurrentIndex(findText(Value));
}

TDBLookupComboBox::TDBLookupComboBox(TComponent *AOwner, QWidget *AParent) : TDBControl(AOwner, AParent)
{
    setEditable(false);
    // The link calls OnChange without checking it, so it has to be set before a list source is
    // attached.
    listLink_.OnChange = [this] { LoadList(); };
    link_.OnDataChange = [this] { ShowKey(); };
    link_.OnUpdateData = [this] { Field()->SetValue(currentData()); };
    // activated is emitted for the user's choice and not for setCurrentIndex, so LoadList and
    // ShowKey can move the selection without starting an edit.
    QObject::connect(this, &QComboBox::activated, this, [this](int index) {
        if (!BeginChange())
            return;
        showing_ = true; // entering edit mode showed the field's key again
        setCurrentIndex(index);
        showing_ = false;
    });
}

// The list source, key field and list field can be set in any order: each setter reloads, and the
// box stays empty until both names are given and the list dataset is open.
void TDBLookupComboBox::SetListSource(TDataSource *Value)
{
    listLink_.SetDataSource(Value);
    LoadList();
}

void TDBLookupComboBox::SetKeyField(const QString &Value)
{
    keyField_ = Value;
    LoadList();
}

void TDBLookupComboBox::SetListField(const QString &Value)
{
    listField_ = Value;
    LoadList();
}

void TDBLookupComboBox::LoadList()
{
    // Walking the list dataset tells its data source that the data changed again.
    if (loading_)
        return;
    loading_ = true;
    showing_ = true;
    clear();
    TDataSet *list = listLink_.DataSet();
    if (list && list->Active() && !keyField_.isEmpty() && !listField_.isEmpty()) {
        // The walk moves the list dataset's own cursor, so its row is marked first, and its
        // controls are disabled so that they don't follow row by row.
        const TBookmark mark = list->GetBookmark();
        list->DisableControls();
        // Each item carries the key as its data: ShowKey searches by it and OnUpdateData writes it
        // to the field.
        for (list->First(); !list->Eof(); list->Next())
            addItem(list->FieldByName(listField_)->DisplayText(), list->FieldByName(keyField_)->Value());
        // Goes back before the controls are enabled, so they find the old row. If the mark is no
        // longer valid, the dataset stays at its end.
        if (list->BookmarkValid(mark))
            list->GotoBookmark(mark);
        list->EnableControls();
    }
    showing_ = false;
    // Lowered only after EnableControls, whose notification could otherwise start another load,
    // and that one the next.
    loading_ = false;
    // Clearing the list dropped the selection, so the field's key is looked up again among the new
    // items.
    ShowKey();
}

// A null field, or a key that no item holds, leaves nothing selected, since findData answers -1
// for it.
void TDBLookupComboBox::ShowKey()
{
    showing_ = true;
    TField *field = Field();
    setCurrentIndex(field && !field->IsNull() ? findData(field->Value()) : -1);
    showing_ = false;
}

TDBText::TDBText(TComponent *AOwner, QWidget *AParent) : TDBControl(AOwner, AParent)
{
    link_.OnDataChange = [this] { setText(Field() ? Field()->DisplayText() : QString()); };
}

TDBImage::TDBImage(TComponent *AOwner, QWidget *AParent) : TDBControl(AOwner, AParent)
{
    setAlignment(Qt::AlignCenter);
    // For a null field, or bytes that don't decode as an image, the pixmap stays empty, and
    // setting it removes the previous record's picture.
    link_.OnDataChange = [this] {
        QPixmap picture;
        if (Field() && !Field()->IsNull())
            picture.loadFromData(Field()->Value().toByteArray());
        setPixmap(picture);
    };
}

TDBNavigator::TDBNavigator(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    // Must keep the order of TNavigateBtn: buttons_ is filled from this table and later indexed by
    // the enum's value, so nbInsert, value 4, has to be the fifth entry.
    static const std::pair<TNavigateBtn, QStyle::StandardPixmap> botones[] = {
        {TNavigateBtn::nbFirst, QStyle::SP_MediaSkipBackward},
        {TNavigateBtn::nbPrior, QStyle::SP_MediaSeekBackward},
        {TNavigateBtn::nbNext, QStyle::SP_MediaSeekForward},
        {TNavigateBtn::nbLast, QStyle::SP_MediaSkipForward},
        {TNavigateBtn::nbInsert, QStyle::SP_FileDialogNewFolder},
        {TNavigateBtn::nbDelete, QStyle::SP_TrashIcon},
        {TNavigateBtn::nbEdit, QStyle::SP_FileDialogDetailedView},
        {TNavigateBtn::nbPost, QStyle::SP_DialogApplyButton},
        {TNavigateBtn::nbCancel, QStyle::SP_DialogCancelButton},
        {TNavigateBtn::nbRefresh, QStyle::SP_BrowserReload},
    };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto &[button, icon] : botones) {
        auto *tool = new QToolButton(this);
        tool->setIcon(style()->standardIcon(icon));
        // The keyboard stays in the control being used when a button is clicked, and Tab skips the
        // navigator.
        tool->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(tool);
        QObject::connect(tool, &QToolButton::clicked, this, [this, button = button] { BtnClick(button); });
        buttons_.push_back(tool);
    }
    link_.OnChange = [this] { UpdateButtons(); };
    UpdateButtons();
}

// Can also be called from code, so it checks ButtonEnabled itself: a step that the dataset's state
// doesn't allow does nothing.
void TDBNavigator::BtnClick(TNavigateBtn Button)
{
    TDataSet *data = link_.DataSet();
    if (!data || !ButtonEnabled(Button))
        return;
    switch (Button) {
    case TNavigateBtn::nbFirst:
        data->First();
        break;
    case TNavigateBtn::nbPrior:
        data->Prior();
        break;
    case TNavigateBtn::nbNext:
        data->Next();
        break;
    case TNavigateBtn::nbLast:
        data->Last();
        break;
    case TNavigateBtn::nbInsert:
        data->Insert();
        FocusGrid();
        break;
    case TNavigateBtn::nbDelete:
        data->Delete();
        break;
    case TNavigateBtn::nbEdit:
        data->Edit();
        break;
    case TNavigateBtn::nbPost:
        data->Post();
        break;
    case TNavigateBtn::nbCancel:
        data->Cancel();
        break;
    case TNavigateBtn::nbRefresh:
        data->Refresh();
        break;
    }
}

// The keyboard goes where the new row is typed: the grid of the same data
// on this window, so that the Tab after "+" moves along the row's cells.
void TDBNavigator::FocusGrid()
{
    // Takes the first usable grid on the same data source; without one the focus stays where it
    // is.
    for (TDBGrid *grid : window()->findChildren<TDBGrid *>())
        if (grid->DataSource() == link_.DataSource() && grid->isVisible() && grid->isEnabled()) {
            grid->SetFocus();
            return;
        }
}

// Position i in buttons_ stands for the enum value i. An empty list hides every button.
void TDBNavigator::SetVisibleButtons(const std::vector<TNavigateBtn> &Buttons)
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setVisible(std::find(Buttons.begin(), Buttons.end(), TNavigateBtn(i)) != Buttons.end());
}

bool TDBNavigator::ButtonVisible(TNavigateBtn Button) const
{
    const auto i = size_t(Button);
    // isHidden tells whether the button itself was hidden; isVisible would also answer false while
    // the window isn't shown yet.
    return i < buttons_.size() && !buttons_[i]->isHidden();
}

// While a record is being edited only post and cancel are enabled. Otherwise moving back needs a
// row before and moving on a row after, and an empty dataset that can be modified offers insert
// but neither delete nor edit.
bool TDBNavigator::ButtonEnabled(TNavigateBtn Button) const
{
    TDataSet *data = link_.DataSet();
    if (!data || !link_.Active())
        return false;
    const bool editing = link_.Editing();
    const bool canModify = data->CanModify();
    switch (Button) {
    case TNavigateBtn::nbFirst:
    case TNavigateBtn::nbPrior:
        return !editing && !data->Bof();
    case TNavigateBtn::nbNext:
    case TNavigateBtn::nbLast:
        return !editing && !data->Eof();
    case TNavigateBtn::nbInsert:
        return canModify && !editing;
    case TNavigateBtn::nbDelete:
    case TNavigateBtn::nbEdit:
        return canModify && !editing && !data->IsEmpty();
    case TNavigateBtn::nbPost:
    case TNavigateBtn::nbCancel:
        return editing;
    case TNavigateBtn::nbRefresh:
        return !editing;
    }
    return false;
}

// Runs on each change the link reports; without an open dataset every button is disabled.
void TDBNavigator::UpdateButtons()
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setEnabled(ButtonEnabled(static_cast<TNavigateBtn>(i)));
}

} // namespace qvn

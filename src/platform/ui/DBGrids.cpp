/*
 * Shows the loaded rows of a dataset in a Qt table view and turns keys, wheel turns, clicks and
 * scroll bar actions into moves of the dataset. The dataset holds the position: after a change,
 * RowsChanged, CursorMoved or LayoutFromDataSet bring the view in line, and each ends in
 * ShowCursor unless a column update is being held back. While ShowCursor selects a cell, syncing_
 * is set so that the selection is not taken for a user's move. An edit passes from the view
 * through BeginEdit to the delegate's editor, then through the model's setData to SetCellText,
 * which writes the field.
 */
#include "DBGrids.h"

#include "Application.h"
#include "LineaTexto.h"
#include "RejillaTabla.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <platform/base/Exception.h>

namespace qvn {

namespace {

// Left is also the result for a value that no case names, because the switch falls out to the last
// return.
Qt::Alignment QtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter:
        return Qt::AlignCenter;
    case TAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Used for a column that has no field to measure; its title can still widen it in ColumnsChanged.
constexpr int DefaultColumnWidth = 64;

// The grid's lines are the loaded rows plus, while a row is being inserted,
// a line of its own at the dataset's insert position (an empty table shows it too).
int Lineas(const TDataSet *ds)
{
    // With 10 loaded rows and an insert at index 3 there are 11 lines; a null or closed dataset
    // has none.
    return !ds || !ds->Active() ? 0 : ds->RecordCount() + (ds->InsertIndex() >= 0 ? 1 : 0);
}

// The inserted line counts as the current one for as long as it exists. The dataset must not be
// null here, so callers test it first.
int LineaActual(const TDataSet *ds)
{
    return ds->InsertIndex() >= 0 ? ds->InsertIndex() : ds->ViewIndex();
}

// The loaded row a line other than the current one shows.
int RegistroDeLinea(const TDataSet *ds, int Linea)
{
    const int insercion = ds->InsertIndex();
    return insercion >= 0 && Linea > insercion ? Linea - 1 : Linea;
}

// The "..." of an in-place editor's button, as tall as the cell.
QIcon IconoPuntos(int Alto)
{
    // A 20 pixel cell gives a 16 pixel icon; a cell lower than 16 pixels still gets 12, so the
    // dots stay readable.
    const int lado = std::max(Alto - 4, 12);
    QPixmap dibujo(lado, lado);
    dibujo.fill(Qt::transparent);
    QPainter pintor(&dibujo);
    pintor.drawText(dibujo.rect(), Qt::AlignCenter, QStringLiteral("..."));
    return QIcon(dibujo);
}

} // namespace

// The loaded rows of the dataset, one line each, and the visible columns.
class TDBGrid::TGridModel : public QAbstractTableModel
{
public:
    explicit TGridModel(TDBGrid &grid) : grid_(grid) {}

    // Computed afresh from the grid's columns at each call, while shown_ keeps the list the view
    // was last told about.
    std::vector<TColumn *> Shown() const
    {
        std::vector<TColumn *> columnas;
        for (int i = 0; i < grid_.columns_.Count(); ++i)
            if (grid_.columns_.Items(i)->Visible())
                columnas.push_back(grid_.columns_.Items(i));
        return columnas;
    }
    // The list is swapped between the two reset calls, so the view does not see the column count
    // change under it. shown_ holds plain pointers to columns the grid owns, so a change to the
    // columns must be followed by a Reset.
    void Reset()
    {
        beginResetModel();
        shown_ = Shown();
        endResetModel();
    }
    // A row outside the lines, negative ones included, sends no signal.
    void RowChanged(int row)
    {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        TDataSet *ds = grid_.DataSet();
        return parent.isValid() ? 0 : Lineas(ds);
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(shown_.size()); }
    // Cells are read from the dataset on demand and nothing is cached here. The current line and
    // the others take different ways, because the fields themselves stand on the current record.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || size_t(index.column()) >= shown_.size())
            return {};
        const TColumn *columna = shown_[size_t(index.column())];
        if (role == Qt::TextAlignmentRole)
            return int(QtAlignment(columna->Alignment()));
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        TField *campo = columna->Field();
        TDataSet *ds = grid_.DataSet();
        if (!campo || !ds || index.row() >= Lineas(ds))
            return {};
        // Only the current line has a text to edit. A lookup field gives its display text, since
        // that is what the drop-down lists and what SetCellText later translates into a key.
        if (role == Qt::EditRole)
            return index.row() == LineaActual(ds) ? (campo->Lookup() ? campo->DisplayText() : campo->Text())
                                                  : QVariant();
        // The current row may be in edit, so it is read through the fields themselves.
        if (index.row() == LineaActual(ds))
            return campo->DisplayText();
        QString texto;
        // The text has to be taken inside the callback, where the field stands for the asked
        // record; it is carried out through the captured variable.
        ds->ReadRecordAt(RegistroDeLinea(ds, index.row()), [&] { texto = campo->DisplayText(); });
        return texto;
    }
    // This flag is what the view asks before it opens an editor, so the rule for editing lives in
    // CanEditColumn alone.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        if (index.isValid() && grid_.CanEditColumn(ShownColumn(index.column())))
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    // SetCellText writes to the dataset's current record, so a value for another line is refused
    // rather than written to the wrong row.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        TDataSet *ds = grid_.DataSet();
        if (role != Qt::EditRole || !index.isValid() || !ds || index.row() != LineaActual(ds))
            return false;
        return grid_.SetCellText(ShownColumn(index.column()), value.toString());
    }
    // Gives null for an index outside the shown columns, such as the -1 of an invalid cell;
    // callers rely on that instead of checking the range.
    TColumn *ShownColumn(int index) const
    {
        return index >= 0 && size_t(index) < shown_.size() ? shown_[size_t(index)] : nullptr;
    }
    // A hidden column gives -1, as does one added since the last Reset.
    int ShownIndex(const TColumn *column) const
    {
        const auto it = std::find(shown_.begin(), shown_.end(), column);
        return it == shown_.end() ? -1 : int(it - shown_.begin());
    }
    // The title is the column's own caption, else the field's label, else the bare field name, so
    // a column whose field is not found still has a heading. A negative section turns into a huge
    // size_t and is rejected by the range test.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || size_t(section) >= shown_.size())
            return {};
        const TColumn *columna = shown_[size_t(section)];
        if (role == Qt::TextAlignmentRole)
            return int(QtAlignment(columna->Title().Alignment()));
        if (role != Qt::DisplayRole)
            return {};
        if (!columna->Title().Caption().isEmpty())
            return columna->Title().Caption();
        TField *campo = columna->Field();
        return campo ? campo->DisplayLabel() : columna->FieldName();
    }

private:
    TDBGrid &grid_;
    std::vector<TColumn *> shown_;
};

// The in-place editors: a drop-down for pick lists (typed text allowed) and
// lookups (list only), a line edit as long as the field otherwise.
class TDBGrid::TGridDelegate : public QStyledItemDelegate
{
public:
    TGridDelegate(TDBGrid &grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // With a draw handler the grid paints the whole cell through DrawCell; the edit button is
        // painted afterwards in both cases, so the cell's drawing cannot cover it.
        if (grid_.OnDrawColumnCell())
            grid_.DrawCell(*painter, option, index);
        else
            QStyledItemDelegate::paint(painter, option, index);
        if (grid_.ConBotonEdicion(index)) {
            QStyleOptionButton boton;
            boton.initFrom(grid_.View());
            boton.rect = grid_.BotonEdicion(option.rect);
            boton.text = QStringLiteral("...");
            boton.state |= QStyle::State_Raised;
            grid_.View()->style()->drawControl(QStyle::CE_PushButton, &boton, painter, grid_.View());
        }
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TColumn *columna = grid_.model_->ShownColumn(index.column());
        TField *campo = columna ? columna->Field() : nullptr;
        // The lookup test comes first, so a lookup column with a pick list of its own still offers
        // the lookup dataset's values.
        if (campo && campo->Lookup() && campo->LookupDataSet()) {
            auto *lista = new QComboBox(parent);
            TDataSet *origen = campo->LookupDataSet();
            // A closed lookup dataset leaves this null, the loop below does not run and the list
            // opens empty.
            TField *resultado = origen->Active() ? origen->FindField(campo->LookupResultField()) : nullptr;
            for (int fila = 0; resultado && fila < origen->RecordCount(); ++fila)
                origen->ReadRecordAt(fila, [&] { lista->addItem(resultado->DisplayText()); });
            return lista;
        }
        if (columna && !columna->PickList().isEmpty()) {
            auto *lista = new QComboBox(parent);
            lista->setEditable(true);
            lista->addItems(columna->PickList());
            return lista;
        }
        // The base class picks the editor from the cell's value. The length limit and the button
        // apply only when that is a line edit, and a field size of 0 sets no limit.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *linea = qobject_cast<QLineEdit *>(editor);
        if (linea && campo && campo->IsText() && campo->Size() > 0)
            linea->setMaxLength(campo->Size());
        // The editor covers the cell: it carries the cell's "..." button itself.
        if (linea && columna && columna->ButtonStyle() == TColumnButtonStyle::cbsEllipsis) {
            QAction *boton = linea->addAction(IconoPuntos(option.rect.height()), QLineEdit::TrailingPosition);
            boton->setObjectName(QStringLiteral("BotonEdicion"));
            // The grid's pointer is copied so that the lambda does not depend on the delegate. The
            // line edit is the connection's context, so the connection ends with the editor.
            TDBGrid *grid = &grid_;
            QObject::connect(boton, &QAction::triggered, linea, [grid] { grid->EditButtonClick(); });
        }
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // In a list-only box a text that is not among the entries gives index -1, which selects
        // nothing; an editable box takes any text as it is.
        if (auto *lista = qobject_cast<QComboBox *>(editor)) {
            const QString texto = index.data(Qt::EditRole).toString();
            if (lista->isEditable())
                lista->setCurrentText(texto);
            else
                lista->setCurrentIndex(lista->findText(texto));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Both kinds of editor are reduced to plain text here, so the model and SetCellText need
        // not know which one was open.
        const QString nuevo = qobject_cast<QComboBox *>(editor) ? qobject_cast<QComboBox *>(editor)->currentText()
                                                                : editor->property("text").toString();
        // An editor left as it was opened changes nothing (and marks nothing modified).
        rechazado_ = nuevo != index.data(Qt::EditRole).toString() && !model->setData(index, nuevo, Qt::EditRole);
    }
    // Whether the last value written was refused; asking clears it.
    bool Rechazado() const { return std::exchange(rechazado_, false); }

private:
    TDBGrid &grid_;
    // Qt's setModelData is const and returns nothing, so this flag is how its result reaches the
    // view; it is mutable for that reason.
    mutable bool rechazado_ = false;
};

// The view hands its keys and menu requests to the grid, and a clicked cell moves the dataset.
class TDBGrid::TGridView : public TRejillaTabla
{
public:
    TGridView(TDBGrid &grid) : TRejillaTabla(&grid), grid_(grid) {}
    using QTableView::edit;
    bool Editando() const { return state() == EditingState; }
    // Writes the open editor's text into its field; false when the field refused it.
    bool EscribirEditor()
    {
        QWidget *editor = Editando() ? indexWidget(currentIndex()) : nullptr;
        TDataSet *ds = grid_.DataSet();
        // No open editor, or one on a line that is no longer current, counts as success because
        // there is nothing to write.
        if (!editor || !ds || currentIndex().row() != LineaActual(ds))
            return true;
        // commitData runs the delegate's setModelData before it returns, so the answer can be read
        // on the next line. The cast relies on the TGridDelegate that the grid's constructor
        // installs.
        commitData(editor);
        return !static_cast<const TGridDelegate *>(itemDelegate())->Rechazado();
    }

protected:
    // A value the field refused keeps its editor and the keyboard: Enter or Tab
    // does not move on, so the user corrects it where it was typed.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Read before anything else, so the flag is cleared whichever way this close goes and
        // cannot hold back a later editor.
        const bool rechazado = static_cast<const TGridDelegate *>(itemDelegate())->Rechazado();
        // Tab and Enter arrive with hints that keep a refused editor open. NoHint comes when the
        // editor loses the focus and RevertModelCache comes from Escape; those two close it even
        // after a refusal, otherwise the user could not get out.
        if (rechazado && hint != QAbstractItemDelegate::NoHint && hint != QAbstractItemDelegate::RevertModelCache &&
            editor->isVisible()) {
            editor->setFocus(Qt::OtherFocusReason);
            return;
        }
        QTableView::closeEditor(editor, hint);
    }
    // Typing into an editable cell opens its editor with the key; other keys go to the grid.
    void keyPressEvent(QKeyEvent *event) override
    {
        // Shift is allowed, so a capital letter opens the editor; with Ctrl or Alt the key is a
        // command and goes to the grid.
        const bool escritura = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (escritura && state() != EditingState && (model()->flags(currentIndex()) & Qt::ItemIsEditable)) {
            QTableView::keyPressEvent(event);
            return;
        }
        // Arrows, paging keys and the like skip QTableView's own navigation here, so the dataset
        // is moved first and the view follows it.
        grid_.keyPressEvent(event);
    }
    // An editor opens only once the dataset agreed to edit the row.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        // AllEditTriggers is what Qt's edit(index) passes, so ShowEditor comes through the test
        // below too. Triggers not named here, such as a mere change of current cell, go to the
        // base class without putting the dataset in edit.
        if (trigger != AllEditTriggers && trigger != AnyKeyPressed && trigger != DoubleClicked)
            return QTableView::edit(index, trigger, event);
        // The flag is tested before BeginEdit, so a double click on a read-only cell does not put
        // the dataset in edit.
        if (!(model()->flags(index) & Qt::ItemIsEditable) || !grid_.BeginEdit())
            return false;
        return QTableView::edit(index, trigger, event);
    }
    // Tab and Enter out of an open editor go on along the row as the grid's own Tab does.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex actual = currentIndex();
        // ColumnaTabulada gives -1 when no tab stop is left in that direction, and the base class
        // then decides where to go.
        if ((cursorAction == MoveNext || cursorAction == MovePrevious) && actual.isValid())
            if (const int columna = grid_.ColumnaTabulada(actual.column(), cursorAction == MoveNext ? 1 : -1);
                columna >= 0)
                return model()->index(actual.row(), columna);
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    void contextMenuEvent(QContextMenuEvent *event) override { grid_.contextMenuEvent(event); }
    // A press on the current cell's "..." button presses it (the cell was current before).
    void mousePressEvent(QMouseEvent *event) override
    {
        // Taken before the base class handles the press, which can make the pressed cell current;
        // read later, the first click on a cell would already press its button.
        const QModelIndex actual = currentIndex();
        QTableView::mousePressEvent(event);
        const QPoint punto = event->position().toPoint();
        const QModelIndex pulsado = indexAt(punto);
        if (event->button() == Qt::LeftButton && pulsado.isValid() && pulsado == actual &&
            grid_.ConBotonEdicion(pulsado) && grid_.BotonEdicion(visualRect(pulsado)).contains(punto))
            grid_.EditButtonClick();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // The base class goes first, so an editable cell may already have its editor open when the
        // handler runs.
        QTableView::mouseDoubleClickEvent(event);
        if (grid_.OnDblClick())
            grid_.OnDblClick()(&grid_);
    }
    // The wheel steps the dataset as the scroll bar's arrows do; the view never scrolls by itself.
    void wheelEvent(QWheelEvent *event) override
    {
        // One notch of a common wheel is 120. Three turns of 50 add up to 150: one step up is made
        // and 30 is kept for the next turn, so fine wheels and touchpads lose nothing.
        pendiente_ += event->angleDelta().y();
        for (; pendiente_ >= 120; pendiente_ -= 120)
            grid_.VScrollMessage(TScrollCode::scLineUp, 0);
        for (; pendiente_ <= -120; pendiente_ += 120)
            grid_.VScrollMessage(TScrollCode::scLineDown, 0);
        // Accepted even when no whole step was reached, so the turn does not go on to scroll a
        // parent widget.
        event->accept();
    }
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QTableView::currentChanged(current, previous);
        // Both cells must be valid, so the loss of the current cell in a model reset, or the first
        // cell chosen after it, does not count as leaving a column.
        const bool otraColumna = previous.isValid() && current.isValid() && previous.column() != current.column();
        if (otraColumna && !grid_.syncing_) {
            // OnColExit sees the column being left as the selected one.
            grid_.columnaSaliente_ = previous.column();
            const bool sale = grid_.ColExit();
            // Back to -1 at once, so that SelectedColumn follows the view's current cell again.
            grid_.columnaSaliente_ = -1;
            TDataSet *ds = grid_.DataSet();
            // The line is read after the handler ran, since the handler may have moved the dataset
            // or added rows.
            const int fila = ds && ds->Active() ? std::max(LineaActual(ds), 0) : 0;
            // Refused, or the handler changed the rows: the cell follows the dataset.
            if (!sale || currentIndex() != current) {
                // Setting the cell calls this method again from inside; with syncing_ on, that
                // inner call neither asks ColExit again nor moves the dataset.
                grid_.syncing_ = true;
                setCurrentIndex(model()->index(fila, sale ? current.column() : previous.column()));
                grid_.syncing_ = false;
                // A refused exit stops here: the dataset does not move to the clicked row and
                // OnColEnter is not called. The inner call has already stored the column that was
                // kept.
                if (!sale)
                    return;
            }
        }
        // Remembered because a model reset leaves the view without a current cell; ShowCursor then
        // returns to this column.
        if (currentIndex().isValid())
            grid_.columnaActual_ = currentIndex().column();
        // The view's cell is asked again instead of using the argument, which the exit handler may
        // have made out of date.
        grid_.CellChosen(currentIndex());
        if (otraColumna && !grid_.syncing_ && grid_.OnColEnter())
            grid_.OnColEnter()(&grid_);
    }

    // The headers' and scroll bars' places wait until the view is shown (its
    // first resize as it is being shown, before its parts show): measuring the
    // titles before would polish the headers and scroll bars under the style
    // sheet, only to polish them again once the form is placed in its window,
    // and every column change before that would measure them again.
    void updateGeometries() override
    {
        geometriaPendiente_ = !isVisible() && (isHidden() || !parentWidget() || !parentWidget()->isVisible());
        if (!geometriaPendiente_)
            QTableView::updateGeometries();
    }
    void showEvent(QShowEvent *event) override
    {
        // Qt marks a widget visible before it sends the show event, so this call does the
        // measuring and is not postponed again.
        if (geometriaPendiente_)
            updateGeometries();
        QTableView::showEvent(event);
    }

private:
    TDBGrid &grid_;
    int pendiente_ = 0; // wheel turn not yet a whole step
    bool geometriaPendiente_ = false;
};

// ---- columns ---------------------------------------------------------------

void TColumnTitle::SetCaption(const QString &Value)
{
    if (Value == caption_)
        return;
    caption_ = Value;
    // Only the header is told of the new text. A width measured from the title stays as it is
    // until the next ColumnsChanged.
    grid_.TitlesChanged();
}

void TColumnTitle::SetAlignment(TAlignment Value)
{
    if (Value == alignment_)
        return;
    alignment_ = Value;
    grid_.TitlesChanged();
}

// The field decides the text, the alignment and the automatic width, so the whole column layout is
// done again.
void TColumn::SetFieldName(const QString &Value)
{
    fieldName_ = Value;
    grid_.ColumnsChanged();
}

// The field is searched by name at each call and not kept, so the column holds no pointer that
// could outlive the dataset's fields.
TField *TColumn::Field() const
{
    TDataSet *ds = grid_.DataSet();
    return ds && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr;
}

TAlignment TColumn::Alignment() const
{
    // An alignment set on the column wins over the field's. Until one is set the column follows
    // its field, or stays left without one.
    if (alignment_)
        return *alignment_;
    TField *campo = Field();
    return campo ? campo->Alignment() : TAlignment::taLeftJustify;
}

void TColumn::SetAlignment(TAlignment Value)
{
    alignment_ = Value;
    grid_.ColumnsChanged();
}

// Counts hidden columns too, unlike the model's ShownIndex. With columns A, B hidden and C, Index
// of C is 2 while its shown index is 1.
int TColumn::Index() const
{
    for (int i = 0; i < grid_.columns_.Count(); ++i)
        if (grid_.columns_.Items(i) == this)
            return i;
    return -1;
}

int TColumn::Width() const
{
    // A shown column answers with the view's width, which includes what the user dragged; a hidden
    // one can only answer with the stored width.
    const int mostrada = grid_.model_->ShownIndex(this);
    return mostrada < 0 ? width_ : grid_.view_->columnWidth(mostrada);
}

// A value of 0 or less asks ColumnsChanged for an automatic width.
void TColumn::SetWidth(int Value)
{
    width_ = Value;
    grid_.ColumnsChanged();
}

void TColumn::SetVisible(bool Value)
{
    visible_ = Value;
    // Automatic columns are thrown away at each Rebuild, so their hiding is remembered by field
    // name; columns made by hand keep it in visible_.
    if (grid_.columns_.DefaultColumns())
        grid_.columns_.SetFieldHidden(fieldName_, !Value);
    else
        grid_.ColumnsChanged();
}

TColumn *TDBGridColumns::Add()
{
    // The first column added by hand replaces all the automatic ones, and from then on the
    // dataset's fields no longer decide the list.
    if (default_) {
        items_.clear();
        default_ = false;
    }
    // The list owns the column through a unique_ptr, so the pointer returned below stays good
    // while the list grows, until the column is removed or the list is cleared.
    items_.push_back(std::make_unique<TColumn>(grid_));
    grid_.ColumnsChanged();
    return items_.back().get();
}

void TDBGridColumns::Move(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= Count() || ToIndex >= Count())
        return;
    // ToIndex is the place the column has once the move is done. With A B C D, Move(0, 2) takes
    // out A, leaving B C D, and puts it back at 2: B C A D.
    std::unique_ptr<TColumn> columna = std::move(items_[FromIndex]);
    items_.erase(items_.begin() + FromIndex);
    items_.insert(items_.begin() + ToIndex, std::move(columna));
    grid_.ColumnsChanged();
}

void TDBGridColumns::Remove(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // The list stops being automatic, otherwise the next Rebuild would bring the removed column
    // back.
    default_ = false;
    items_.erase(items_.begin() + Index);
    grid_.ColumnsChanged();
}

void TDBGridColumns::Clear()
{
    items_.clear();
    // Set before the layout below, which rebuilds the columns from the dataset's fields only when
    // this is true.
    default_ = true;
    grid_.LayoutFromDataSet();
}

void TDBGridColumns::SetFieldHidden(const QString &FieldName, bool Hidden)
{
    if (Hidden)
        hiddenFields_.insert(FieldName);
    else
        hiddenFields_.remove(FieldName);
    // The set above serves later rebuilds; the columns that exist now are changed here, and only
    // if they are automatic.
    for (const auto &columna : items_)
        if (default_ && columna->fieldName_ == FieldName)
            columna->visible_ = !Hidden;
    grid_.ColumnsChanged();
}

void TDBGridColumns::EndUpdate()
{
    // Updates may be nested: with a count of 2 the first EndUpdate only lowers it, and the second
    // does the layout once, if a change was asked for meanwhile. A call too many is ignored. The
    // count must be 0 before ColumnsChanged, or Deferred would put it off again.
    if (updating_ > 0 && --updating_ == 0 && changed_) {
        changed_ = false;
        grid_.ColumnsChanged();
    }
}

// Asking has an effect: during an update it also notes that a layout is owed, which EndUpdate then
// carries out. Call it only when there is a real change.
bool TDBGridColumns::Deferred()
{
    if (updating_ == 0)
        return false;
    changed_ = true;
    return true;
}

// Only fills the list. The caller must run ColumnsChanged afterwards, because the model still
// holds the old pointers.
void TDBGridColumns::Rebuild(TDataSet *DataSet)
{
    items_.clear();
    if (!DataSet || !DataSet->Active())
        return;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField *campo = DataSet->Fields(i);
        // A field that is not visible gets no column at all, while one hidden through
        // SetFieldHidden gets a column with visible_ off, so it can be shown again.
        if (!campo->Visible())
            continue;
        auto columna = std::make_unique<TColumn>(grid_);
        // The members are written directly, since the setters would start a layout for each
        // column.
        columna->fieldName_ = campo->FieldName();
        columna->visible_ = !hiddenFields_.contains(columna->fieldName_);
        items_.push_back(std::move(columna));
    }
}

// ---- the grid ----------------------------------------------------------------

const TMetaClass &TDBGrid::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TDBGrid"), &TControl::StaticMetaClass());
    return meta;
}

TDBGrid::TDBGrid(TComponent *AOwner, QWidget *AParent)
    : TWidgetControl(AOwner, AParent), link_(*this), columns_(*this), model_(new TGridModel(*this)),
      view_(new TGridView(*this)), scrollBar_(new QScrollBar(Qt::Vertical, this)),
      options_(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
               dgConfirmDelete | dgCancelOnExit)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(scrollBar_);
    view_->setModel(model_);
    // The model was created without a parent; from here on it is destroyed with the view.
    model_->setParent(view_);
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [this](const QItemSelection &Seleccion, const QItemSelection &Deseleccion) {
                         // selectedRows_ holds rows in the order they were selected: row 5 and
                         // then row 2 gives 5, 2. A row leaves the list once it is no longer
                         // wholly selected.
                         for (const QModelIndex &indice : Deseleccion.indexes())
                             if (!view_->selectionModel()->isRowSelected(indice.row()))
                                 selectedRows_.removeAll(indice.row());
                         // The signal brings one index for each cell, so a row is added only the
                         // first time it turns up.
                         for (const QModelIndex &indice : Seleccion.indexes())
                             if (!selectedRows_.contains(indice.row()))
                                 selectedRows_.append(indice.row());
                     });
    // Qt's selection model drops its selection on a model reset without sending selectionChanged,
    // so the list has to be emptied separately.
    QObject::connect(model_, &QAbstractItemModel::modelReset, this, [this] { selectedRows_.clear(); });
    // The view's own bar is hidden but still does the scrolling, driven by ShowCursor. The bar the
    // user sees is scrollBar_, whose range is the dataset's records.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per item, the hidden bar's value is a row number, which is what ShowCursor writes to it.
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    view_->setItemDelegate(new TGridDelegate(*this));
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // Focus given to the grid goes to the view, where keys are received.
    setFocusProxy(view_);
    scrollBar_->setRange(0, 0);
    QObject::connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) { ScrollBarAction(action); });
    // A drag is carried out only on release; the position counts from 0, and WMVScroll turns it
    // into a record number.
    QObject::connect(scrollBar_, &QScrollBar::sliderReleased,
                     [this] { VScrollMessage(TScrollCode::scPosition, scrollBar_->sliderPosition()); });
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if ((options_ & dgTitleClick) && OnTitleClick())
            if (TColumn *columna = model_->ShownColumn(section))
                OnTitleClick()(columna);
    });
    // A title dragged to another place moves the column itself: the header
    // goes back to its own order and the columns are rebuilt in the new one.
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionMoved,
                     [this](int, int VisualDesde, int VisualHasta) {
                         QHeaderView *titulos = view_->horizontalHeader();
                         // The header is put back into its own order after each drag, so visual
                         // positions match the shown columns and can be used as indexes.
                         TColumn *desde = model_->ShownColumn(VisualDesde);
                         TColumn *hasta = model_->ShownColumn(VisualHasta);
                         {
                             // Moving the section back would send sectionMoved again and start
                             // this handler over, so the header's signals are blocked meanwhile.
                             const QSignalBlocker bloqueo(titulos);
                             titulos->moveSection(VisualHasta, VisualDesde);
                         }
                         if (!desde || !hasta)
                             return;
                         // Positions among the shown columns become positions among all of them,
                         // hidden ones included, as Move expects. Both are taken before the move
                         // changes them.
                         const int indiceDesde = desde->Index();
                         const int indiceHasta = hasta->Index();
                         columns_.Move(indiceDesde, indiceHasta);
                         if (OnColumnMoved())
                             OnColumnMoved()(this, indiceDesde, indiceHasta);
                     });
    // Comes last because it works on the view and its header, which must already be set up.
    SetOptions(options_);
}

TDBGrid::~TDBGrid()
{
    // The link is cut while the model and the view still exist, before the members are torn down.
    link_.SetDataSource(nullptr);
}

void TDBGrid::SetDataSource(TDataSource *Value)
{
    // Setting the same source again does nothing, which also keeps the registrations below in
    // pairs: one removed for the old source, one added for the new.
    if (Value == link_.DataSource())
        return;
    if (link_.DataSource())
        link_.DataSource()->RemoveFreeNotification(this);
    link_.SetDataSource(Value);
    if (Value)
        Value->FreeNotification(this);
    // Automatic columns have to be built from the new dataset's fields; with a null source they
    // disappear.
    LayoutFromDataSet();
}

void TDBGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    TWidgetControl::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (AComponent == link_.DataSource())
        SetDataSource(nullptr);
    // The menu is going away, so the pointer is just dropped and nothing is called on the menu.
    if (AComponent == popupMenu_)
        popupMenu_ = nullptr;
}

TColumn *TDBGrid::SelectedColumn() const
{
    // While OnColExit runs, the column being left is given, although the view already stands on
    // the new one. With no current cell the first shown column counts as selected.
    return model_->ShownColumn(columnaSaliente_ >= 0 ? columnaSaliente_ : std::max(view_->currentIndex().column(), 0));
}

int TDBGrid::SelectedIndex() const
{
    TColumn *columna = SelectedColumn();
    return columna ? columna->Index() : -1;
}

TField *TDBGrid::SelectedField() const
{
    TColumn *columna = SelectedColumn();
    return columna ? columna->Field() : nullptr;
}

void TDBGrid::SetSelectedIndex(int Value)
{
    if (Value < 0 || Value >= columns_.Count())
        return;
    // A hidden column has no shown index, so choosing it changes nothing.
    const int mostrada = model_->ShownIndex(columns_.Items(Value));
    TDataSet *ds = DataSet();
    // A column chosen by code is no column the user left.
    if (mostrada >= 0 && ds && ds->Active() && model_->rowCount() > 0) {
        // The old value is put back instead of false, so a call made while the grid is already
        // syncing does not end that state early.
        const bool antes = syncing_;
        syncing_ = true;
        view_->setCurrentIndex(model_->index(std::max(LineaActual(ds), 0), mostrada));
        syncing_ = antes;
    }
}

void TDBGrid::SelectRow(int Row, bool Selected)
{
    if (Row < 0 || Row >= model_->rowCount())
        return;
    // The Rows flag widens the one index to its whole row. Only the selection changes: the current
    // cell and the dataset stay, and the handler connected in the constructor updates
    // selectedRows_.
    view_->selectionModel()->select(model_->index(Row, 0),
                                    (Selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                        QItemSelectionModel::Rows);
}

void TDBGrid::SetOptions(TDBGridOptions Value)
{
    options_ = Value;
    // Showing a shown header would polish it (and its parts) before the grid is shown.
    if (view_->horizontalHeader()->isHidden() == bool(options_ & dgTitles))
        view_->horizontalHeader()->setVisible(options_ & dgTitles);
    // QTableView has a single switch for its grid, so either of the two options shows both the
    // column and the row lines.
    view_->setShowGrid(options_ & (dgColLines | dgRowLines));
    view_->setSelectionBehavior(options_ & dgRowSelect ? QAbstractItemView::SelectRows
                                                       : QAbstractItemView::SelectItems);
    view_->setSelectionMode(options_ & dgMultiSelect ? QAbstractItemView::MultiSelection
                                                     : QAbstractItemView::SingleSelection);
    view_->horizontalHeader()->setSectionResizeMode(options_ & dgColumnResize ? QHeaderView::Interactive
                                                                              : QHeaderView::Fixed);
    // One option governs both resizing and dragging of titles.
    view_->horizontalHeader()->setSectionsMovable(options_ & dgColumnResize);
    // With dgTabs Tab moves between columns; without it Tab leaves the grid.
    view_->setTabKeyNavigation(options_ & dgTabs);
}

void TDBGrid::SetPopupMenu(TPopupMenu *Value)
{
    if (popupMenu_)
        popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = Value;
    if (popupMenu_)
        popupMenu_->FreeNotification(this);
}

QTableView *TDBGrid::View() const
{
    return view_;
}

int TDBGrid::DefaultRowHeight() const
{
    return view_->verticalHeader()->defaultSectionSize();
}

void TDBGrid::SetDefaultRowHeight(int Value)
{
    view_->verticalHeader()->setDefaultSectionSize(Value);
    // Another row height changes how many rows fit, so the top row has to be worked out again.
    ShowCursor();
}

int TDBGrid::RowHeights(int Row) const
{
    return view_->verticalHeader()->sectionSize(Row);
}

void TDBGrid::SetRowHeights(int Row, int Value)
{
    if (Row >= 0 && Row < model_->rowCount())
        view_->verticalHeader()->resizeSection(Row, Value);
}

int TDBGrid::VisibleRowCount() const
{
    // Whole rows only, by the default height: a viewport of 205 pixels with rows of 20 gives 10.
    // Rows resized one by one are not considered, and the result can be 0, so callers that need a
    // page of at least one row raise it to 1.
    const int alto = DefaultRowHeight();
    return alto > 0 ? view_->viewport()->height() / alto : 0;
}

void TDBGrid::GetScrollRange(int &Min, int &Max) const
{
    Min = scrollBar_->minimum();
    Max = scrollBar_->maximum();
}

void TDBGrid::SetScrollPos(int Pos)
{
    // Placing the thumb does not move the dataset: setValue triggers no action, and the SliderMove
    // action that setSliderPosition can trigger is ignored by ScrollBarAction.
    scrollBar_->setSliderPosition(Pos);
    scrollBar_->setValue(Pos);
    scrollBar_->update();
}

// ---- following the dataset ---------------------------------------------------------

void TDBGrid::LayoutFromDataSet()
{
    // Columns made by hand are kept when the dataset changes; they find their fields again by
    // name.
    if (columns_.DefaultColumns())
        columns_.Rebuild(DataSet());
    ColumnsChanged();
}

void TDBGrid::ResetModel()
{
    // The open editor is released by the reset and goes later, taking the keyboard with it: once it has gone,
    // the grid takes the keyboard back, so that what is typed next (a new line's article) lands in the grid.
    // (Taken back from the event loop: an editor also goes with the grid itself, which then takes nothing.)
    QWidget *foco = QApplication::focusWidget();
    if (foco && foco != view_ && view_->isAncestorOf(foco))
        QObject::connect(foco, &QObject::destroyed, view_, [vista = view_] {
            // The view is the timer's context, so the call is dropped if the view is destroyed
            // first.
            QTimer::singleShot(0, vista, [vista] {
                if (!QApplication::focusWidget() && vista->isVisible())
                    vista->setFocus(Qt::OtherFocusReason);
            });
        });
    model_->Reset();
}

void TDBGrid::ColumnsChanged()
{
    // During an update nothing is laid out; EndUpdate calls this again once.
    if (columns_.Deferred())
        return;
    // The model must know the new columns before widths are given, since a width is set by the
    // shown position.
    ResetModel();
    const std::vector<TColumn *> shown = model_->Shown();
    for (size_t i = 0; i < shown.size(); ++i) {
        int ancho = shown[i]->width_;
        if (ancho <= 0) {
            TField *campo = shown[i]->Field();
            // With an average character of 7 pixels, a display width of 10 gives 78; a display
            // width of 2 is raised to 4 and gives 36.
            ancho =
                campo ? std::max(campo->DisplayWidth(), 4) * fontMetrics().averageCharWidth() + 8 : DefaultColumnWidth;
            // The title is never cut by a narrow field.
            const QString titulo = model_->headerData(int(i), Qt::Horizontal, Qt::DisplayRole).toString();
            // If the title measures 90 pixels, 102 wins over the 78 of the field.
            ancho = std::max(ancho, view_->horizontalHeader()->fontMetrics().horizontalAdvance(titulo) + 12);
        }
        view_->setColumnWidth(int(i), ancho);
    }
    // The reset has lost the current cell and the scroll position, so both are put back.
    ShowCursor();
}

void TDBGrid::TitlesChanged()
{
    // A change held back here is covered later by EndUpdate, whose ColumnsChanged resets the model
    // and with it the titles.
    if (columns_.Deferred())
        return;
    if (model_->columnCount() > 0)
        emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

void TDBGrid::RowsChanged()
{
    // For changes of rows alone: unlike ColumnsChanged it sets no column widths.
    ResetModel();
    ShowCursor();
}

void TDBGrid::CursorMoved()
{
    TDataSet *ds = DataSet();
    if (ds && ds->Active())
        model_->RowChanged(LineaActual(ds));
    // The current row keeps its line unless it left the screen.
    const int actual = ds && ds->Active() ? LineaActual(ds) : 0;
    const int visibles = std::max(VisibleRowCount(), 1);
    if (actual < topRow_)
        line_ = 0;
    else if (actual >= topRow_ + visibles)
        line_ = visibles - 1;
    else
        line_ = actual - topRow_;
    ShowCursor();
}

// Puts the current row on its line (as near as the loaded rows allow), selects it and places the thumb.
void TDBGrid::ShowCursor()
{
    TDataSet *ds = DataSet();
    const int filas = model_->rowCount();
    // The dataset may have no current row, or one beyond the lines the model counts; either is
    // pulled to the nearest line.
    const int actual = ds && ds->Active() ? std::clamp(LineaActual(ds), 0, std::max(filas - 1, 0)) : 0;
    const int visibles = std::max(VisibleRowCount(), 1);
    line_ = std::clamp(line_, 0, visibles - 1);
    topRow_ = std::clamp(actual - line_, 0, std::max(filas - visibles, 0));
    if (topRow_ > actual)
        topRow_ = actual;
    line_ = actual - topRow_;
    // Choosing the cell below runs currentChanged, which without this flag would call the column
    // handlers and move the dataset again.
    syncing_ = true;
    view_->verticalScrollBar()->setValue(topRow_);
    if (filas > 0) {
        // A reset of the rows (post, cancel, refresh) keeps the column the user was in.
        const int columna = view_->currentIndex().isValid() ? view_->currentIndex().column() : columnaActual_;
        // The column is limited to the last one, since fewer columns may be shown now than when it
        // was remembered.
        view_->setCurrentIndex(model_->index(actual, std::min(columna, std::max(model_->columnCount() - 1, 0))));
    }
    syncing_ = false;
    UpdateScrollBar();
}

void TDBGrid::UpdateScrollBar()
{
    TDataSet *ds = DataSet();
    // Without loaded records the range is a single point, so the thumb has nowhere to go, even if
    // a row is being inserted.
    if (!ds || !ds->Active() || ds->RecordCount() == 0) {
        scrollBar_->setRange(0, 0);
        return;
    }
    scrollBar_->setRange(0, ds->RecordCount() - 1);
    scrollBar_->setPageStep(std::max(VisibleRowCount(), 1));
    // RecNo counts from 1 and the bar from 0: with 250 records the range is 0 to 249 and record
    // 250 puts the thumb at 249. A RecNo of 0 is held at 0.
    SetScrollPos(std::max(ds->RecNo() - 1, 0));
}

void TDBGrid::CellChosen(const QModelIndex &current)
{
    TDataSet *ds = DataSet();
    // A cell set by the grid itself already matches the dataset; only a cell chosen by the user
    // goes on.
    if (syncing_ || !current.isValid() || !ds || !ds->Active())
        return;
    MoveBy(current.row() - LineaActual(ds));
}

bool TDBGrid::CanEditColumn(const TColumn *Column) const
{
    TDataSet *ds = DataSet();
    TField *campo = Column ? Column->Field() : nullptr;
    if (!(options_ & dgEditing) || readOnly_ || !campo || !ds || !ds->Active() || !ds->CanModify())
        return false;
    // A lookup is judged only by having a lookup dataset, before the read-only and calculated
    // tests, because the value is written to its key field and not to the field itself.
    if (campo->Lookup())
        return campo->LookupDataSet() != nullptr;
    return !campo->ReadOnly() && !campo->Calculated() && !SoloConBoton(Column);
}

// A blob column with a "..." button is changed through the button alone, so it gets no in-place
// editor and Tab passes over it.
bool TDBGrid::SoloConBoton(const TColumn *Column) const
{
    const TField *campo = Column ? Column->Field() : nullptr;
    return campo && campo->IsBlob() && Column->ButtonStyle() == TColumnButtonStyle::cbsEllipsis;
}

int TDBGrid::ColumnaTabulada(int Desde, int Paso) const
{
    // With columns 0 to 3 and a button-only column at 2, a step of 1 from 1 gives 3, and from 3
    // gives -1. Paso must not be 0, or the loop could run forever.
    for (int columna = Desde + Paso; columna >= 0 && columna < model_->columnCount(); columna += Paso)
        if (!SoloConBoton(model_->ShownColumn(columna)))
            return columna;
    return -1;
}

bool TDBGrid::EditorMode() const
{
    return view_->Editando();
}

bool TDBGrid::BeginEdit()
{
    TDataSet *ds = DataSet();
    if (!ds)
        return false;
    // Already in edit or insert: nothing to start, and AutoEdit is not asked, so a source without
    // it can still be edited once edit was begun elsewhere.
    if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert)
        return true;
    if (!DataSource() || !DataSource()->AutoEdit())
        return false;
    if (!Application().Intentar(this, [ds] { ds->Edit(); }))
        return false;
    // The state is read again, since a call that went through is not by itself taken as proof that
    // the dataset is in edit.
    return ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert;
}

bool TDBGrid::ShowEditor()
{
    const QModelIndex actual = view_->currentIndex();
    if (!actual.isValid() || !(model_->flags(actual) & Qt::ItemIsEditable) || !BeginEdit())
        return false;
    // This runs the view's own edit, whose second BeginEdit returns true at once because the
    // dataset is already in edit. The result reports whether an editor really opened.
    view_->edit(actual);
    return EditorMode();
}

void TDBGrid::UpdateData()
{
    // With no editor open this does nothing. A text the field refused ends in Abort, so the caller
    // must not count on going on with its work.
    if (!view_->EscribirEditor())
        Abort();
}

bool TDBGrid::SetCellText(TColumn *Column, const QString &Text)
{
    TField *campo = Column ? Column->Field() : nullptr;
    // CanEditColumn also turns away a null column or field, so campo can be used below without
    // another test. It comes before BeginEdit, so a refused cell leaves the dataset's state alone.
    if (!CanEditColumn(Column) || !BeginEdit())
        return false;
    return Application().Intentar(this, [&] {
        if (campo->Lookup()) {
            // The chosen text is searched in the result field and exchanged for the matching key,
            // which goes into the dataset's key field: the user picks a name and its code is
            // stored.
            const QVariant clave =
                campo->LookupDataSet()->Lookup(campo->LookupResultField(), Text, campo->LookupKeyFields());
            DataSet()->FieldByName(campo->KeyFields())->SetValue(clave);
        } else {
            campo->SetText(Text);
        }
    });
}

bool TDBGrid::ColExit()
{
    // No handler means the column may be left; one that fails inside Intentar keeps the user in
    // the column, as currentChanged then goes back.
    if (!OnColExit())
        return true;
    return Application().Intentar(this, [this] { OnColExit()(this); });
}

void TDBGrid::EditButtonClick()
{
    if (OnEditButtonClick())
        OnEditButtonClick()(this);
}

bool TDBGrid::ConBotonEdicion(const QModelIndex &Index) const
{
    const TColumn *columna = model_->ShownColumn(Index.column());
    // Only the current cell carries the button, so at most one is drawn at a time.
    return columna && columna->ButtonStyle() == TColumnButtonStyle::cbsEllipsis && Index == view_->currentIndex();
}

QRect TDBGrid::BotonEdicion(const QRect &Celda) const
{
    // As wide as a scroll bar, but no wider than the cell. QRect's right() is the last pixel
    // inside, hence the + 1: a cell from 100 to 179 with a button of 17 puts it at 163 to 179.
    // Drawing and clicking both use this rectangle.
    const int ancho = std::min(view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_), Celda.width());
    return QRect(Celda.right() + 1 - ancho, Celda.top(), ancho, Celda.height());
}

void TDBGrid::DrawCell(QPainter &Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index)
{
    TColumn *columna = model_->ShownColumn(Index.column());
    if (!columna)
        return;
    const bool seleccionada = Option.state & QStyle::State_Selected;
    const TGridDrawState estado =
        (seleccionada ? gdSelected : 0) | (Option.state & QStyle::State_HasFocus ? gdFocused : 0);
    const QPalette::ColorGroup grupo = Option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // The canvas starts with the cell's font and the colours for its selection state, so a
    // selected cell looks selected without the handler doing anything.
    canvas_.Begin(&Painter, Option.font,
                  Option.palette.color(grupo, seleccionada ? QPalette::HighlightedText : QPalette::Text),
                  Option.palette.color(grupo, seleccionada ? QPalette::Highlight : QPalette::Base));
    // The cell is passed in one piece, small enough for the call through ReadRecordAt to need no allocation.
    const struct
    {
        QRect rect;
        int indice;
        TColumn *columna;
        TGridDrawState estado;
    } celda{Option.rect, columna->Index(), columna, estado};
    // The default drawing comes first and the handler paints over it; with defaultDrawing_ off the
    // handler has the cell to itself.
    const auto dibujar = [this, &celda] {
        if (defaultDrawing_)
            DefaultDrawColumnCell(celda.rect, celda.indice, celda.columna, celda.estado);
        OnDrawColumnCell()(this, celda.rect, celda.indice, celda.columna, celda.estado);
    };
    // Exceptions are caught before the restore below, so the saved state is given back and the
    // canvas ended after a failed handler too.
    Painter.save();
    // A fault while painting cannot be reported from inside the paint: the cell stays as drawn so far.
    try {
        TDataSet *ds = DataSet();
        // For another row the drawing runs inside ReadRecordAt, so a handler that reads fields
        // sees the row being painted. The current row is drawn directly, because it may hold
        // values still in edit.
        if (ds && ds->Active() && Index.row() != LineaActual(ds) && Index.row() < Lineas(ds))
            ds->ReadRecordAt(RegistroDeLinea(ds, Index.row()), dibujar);
        else
            dibujar();
    } catch (...) {
    }
    Painter.restore();
    canvas_.End();
}

void TDBGrid::DefaultDrawColumnCell(const QRect &Rect, int, TColumn *Column, TGridDrawState)
{
    canvas_.FillRect(Rect);
    TField *campo = Column ? Column->Field() : nullptr;
    QPainter *pintor = canvas_.Painter();
    if (!campo || !pintor)
        return;
    const QString texto = campo->DisplayText();
    // An empty cell is its background alone: the painter's state is only set up for a text.
    if (texto.isEmpty())
        return;
    // The cell's painter state is restored by DrawCell, and the text cuts itself to its box inside the cell.
    pintor->setFont(canvas_.Font().Font());
    // Font and colour come from the canvas, so a change made there before this call shows in the
    // text.
    pintor->setPen(canvas_.Font().Color());
    // Two pixels are left free on each side, so the text does not touch the column lines.
    DibujarLineaTexto(*pintor, Rect.adjusted(2, 0, -2, 0), int(QtAlignment(Column->Alignment())), texto);
}

bool TDBGrid::CanAppend() const
{
    TDataSet *ds = DataSet();
    // The same conditions as for editing, but without asking for a column, since a new row belongs
    // to none.
    return (options_ & dgEditing) && !readOnly_ && ds && ds->CanModify() && DataSource() && DataSource()->AutoEdit();
}

void TDBGrid::AppendRow()
{
    // Relies on CanAppend having been true, which guarantees a dataset.
    DataSet()->Append();
}

void TDBGrid::MoveBy(int Distance)
{
    // A closed or missing dataset and a distance of 0 are dropped here, so callers can pass what
    // they computed without testing it.
    if (TDataSet *ds = DataSet(); ds && ds->Active() && Distance != 0)
        ds->MoveBy(Distance);
}

// ---- messages ---------------------------------------------------------------------

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    const Word key = VirtualKeyOf(*event);
    // A key without a virtual code is left unaccepted, so a parent widget can still use it.
    if (key == 0) {
        event->ignore();
        return;
    }
    TShiftState shift = ShiftStateOf(*event);
    // The view hands Tab on as its own Tab or Backtab event, without modifiers.
    if (event->key() == Qt::Key_Backtab)
        shift |= ssShift;
    KeyDownMessage(key, shift);
}

void TDBGrid::KeyDownMessage(Word Key, TShiftState Shift)
{
    WMKeyDown(Key, Shift);
    // A key that found the end moves nothing, but the thumb must show the end.
    UpdateScrollBar();
}

void TDBGrid::WMKeyDown(Word &Key, TShiftState Shift)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Exactly Ctrl: with Shift held as well, Home and End act as they do without Ctrl.
    const bool ctrl = Shift == TShiftState(ssCtrl);
    switch (Key) {
    case vk::VK_UP:
        MoveBy(-1);
        break;
    case vk::VK_DOWN:
        // A new row nobody has typed in stops Down here, so repeated presses do not pile up empty
        // rows.
        if (ds->State() == TDataSetState::dsInsert && !ds->Modified())
            break;
        MoveBy(1);
        // Trying to go below the last row sets Eof, and then a new row is added if editing allows
        // it.
        if (ds->Eof() && CanAppend())
            AppendRow();
        break;
    case vk::VK_PRIOR:
        MoveBy(-VisibleRowCount());
        break;
    case vk::VK_NEXT:
        MoveBy(VisibleRowCount());
        break;
    case vk::VK_HOME:
        // Ctrl+Home goes to the first record. Plain Home only changes the column, through the
        // view, so the exit and enter handlers run as for a click.
        if (ctrl)
            ds->First();
        else
            view_->setCurrentIndex(model_->index(LineaActual(ds), 0));
        break;
    case vk::VK_END:
        if (ctrl)
            ds->Last();
        else
            view_->setCurrentIndex(model_->index(LineaActual(ds), model_->columnCount() - 1));
        break;
    case vk::VK_TAB:
    case vk::VK_LEFT:
    case vk::VK_RIGHT: {
        // Shift turns only Tab around; Left and Right keep their direction with it.
        const bool atras = Key == vk::VK_LEFT || (Key == vk::VK_TAB && (Shift & ssShift));
        const int paso = atras ? -1 : 1;
        const int actual = view_->currentIndex().column();
        // The clamp holds Left in column 0 and Right in the last one: of six columns, Right in 5
        // gives 6 and is held at 5. Left and Right also stop on button-only columns, which Tab
        // passes over below.
        int columna = std::clamp(actual + paso, 0, model_->columnCount() - 1);
        if (Key == vk::VK_TAB)
            if (const int tabulada = ColumnaTabulada(actual, paso); tabulada >= 0)
                columna = tabulada;
        view_->setCurrentIndex(model_->index(LineaActual(ds), columna));
        break;
    }
    default:
        break;
    }
}

void TDBGrid::ScrollBarAction(int action)
{
    // Qt reports the action when the slider position has changed but its value has not yet
    // followed, so the position can still be overruled at the end.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        VScrollMessage(TScrollCode::scLineDown, 0);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        VScrollMessage(TScrollCode::scLineUp, 0);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        VScrollMessage(TScrollCode::scPageDown, 0);
        break;
    case QAbstractSlider::SliderPageStepSub:
        VScrollMessage(TScrollCode::scPageUp, 0);
        break;
    case QAbstractSlider::SliderToMinimum:
        VScrollMessage(TScrollCode::scTop, 0);
        break;
    case QAbstractSlider::SliderToMaximum:
        VScrollMessage(TScrollCode::scBottom, 0);
        break;
    case QAbstractSlider::SliderMove:
        // Dragging only moves the thumb; the release decides.
        return;
    default:
        return;
    }
    // The thumb shows the dataset, not where the click would have put it.
    scrollBar_->setSliderPosition(scrollBar_->value());
}

void TDBGrid::VScrollMessage(TScrollCode Code, int Pos)
{
    WMVScroll(Code, Pos);
}

void TDBGrid::WMVScroll(TScrollCode Code, int Pos)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    switch (Code) {
    case TScrollCode::scLineUp:
        MoveBy(-1);
        break;
    case TScrollCode::scLineDown:
        MoveBy(1);
        break;
    case TScrollCode::scPageUp:
        MoveBy(-VisibleRowCount());
        break;
    case TScrollCode::scPageDown:
        MoveBy(VisibleRowCount());
        break;
    case TScrollCode::scPosition:
        // The bar counts from 0 and records from 1, so position 41 goes to record 42.
        ds->SetRecNo(Pos + 1);
        break;
    case TScrollCode::scTop:
        ds->First();
        break;
    case TScrollCode::scBottom:
        ds->Last();
        break;
    case TScrollCode::scTrack:
    case TScrollCode::scEndScroll:
        break;
    }
    // Also needed when the dataset did not move, as at either end, so that the thumb goes back to
    // where the dataset is.
    UpdateScrollBar();
}

void TDBGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (!popupMenu_) {
        // Left unaccepted without a menu, so a parent widget can offer its own.
        event->ignore();
        return;
    }
    // Set before the menu opens, so that it knows which control it was opened for.
    popupMenu_->SetPopupComponent(this);
    popupMenu_->Popup(event->globalPos().x(), event->globalPos().y());
}

void TDBGrid::resizeEvent(QResizeEvent *event)
{
    TWidgetControl::resizeEvent(event);
    ShowCursor();
}

void TDBGrid::changeEvent(QEvent *event)
{
    // After a font change, columns with a positive width of their own get the same width again;
    // only the automatic ones are measured anew.
    TWidgetControl::changeEvent(event);
    // The widths the font measures follow it (a magnified form, the user's font).
    if (event->type() == QEvent::FontChange && model_ && view_)
        ColumnsChanged();
}

} // namespace qvn

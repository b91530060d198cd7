/*
 * A string grid over the platform's table widget, with leading fixed rows and columns that cannot
 * be selected or edited. Text lives in the widget's items, while look and permission come from the
 * form: OnDrawCell is asked for a style at each paint, and OnSelectCell may refuse a cell. A
 * private delegate does the painting and opens the editors for pick lists and "..." buttons.
 * Changes to the size, the fixed area or editing must end in AplicarFijas, which gives the cells
 * their flags.
 */
#include "Grids.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace qvn {

const TMetaClass &TStringGrid::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TStringGrid"), &TControl::StaticMetaClass());
    return meta;
}

// Draws each cell in the style the form gives and edits a value cell with
// its pick list or its "..." button.
class TStringGrid::TDelegado : public QStyledItemDelegate
{
public:
    explicit TDelegado(TStringGrid &Grid) : QStyledItemDelegate(&Grid), grid_(Grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // This runs the form's OnDrawCell on every repaint of the cell, so the handler should be
        // quick and must not itself cause a repaint.
        const TEstiloCelda estilo = grid_.EstiloCelda(index.column(), index.row());
        QStyleOptionViewItem opcion = option;
        initStyleOption(&opcion, index);
        // With its text removed, the style draws just the background, selection and focus; the
        // text is written afterwards in the form's font and colour. Left in, it would appear
        // twice.
        opcion.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // A selected cell ignores the form's colours, here and for the pen below, so that the
        // selection stays visible.
        if (estilo.ColorFondo.isValid() && !(option.state & QStyle::State_Selected))
            painter->fillRect(option.rect, estilo.ColorFondo);
        style->drawControl(QStyle::CE_ItemViewItem, &opcion, painter, widget);
        painter->save();
        QFont fuente = option.font;
        fuente.setBold(estilo.Negrita);
        painter->setFont(fuente);
        if (estilo.ColorTexto.isValid() && !(option.state & QStyle::State_Selected))
            painter->setPen(estilo.ColorTexto);
        // The text starts 2 pixels in from the left and top: a cell of 100 by 18 leaves it 96 by
        // 16.
        painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop, estilo.Texto);
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int fila = index.row();
        // Only the last column gets the special editors. A row that has both a pick list and a
        // "..." button opens the pick list, as it is tested first.
        if (index.column() == grid_.ColCount() - 1 && grid_.pickLists_.contains(fila)) {
            auto *combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->addItems(grid_.pickLists_.value(fila));
            return combo;
        }
        if (index.column() == grid_.ColCount() - 1 && grid_.ellipsis_.contains(fila)) {
            auto *marco = new QWidget(parent);
            auto *disposicion = new QHBoxLayout(marco);
            disposicion->setContentsMargins(0, 0, 0, 0);
            disposicion->setSpacing(0);
            auto *edit = new QLineEdit(marco);
            // setEditorData and setModelData find the line edit inside the frame by this name;
            // changing it here alone would send them to the base class, which knows nothing of the
            // frame's contents.
            edit->setObjectName(QStringLiteral("Edit"));
            auto *boton = new QToolButton(marco);
            boton->setText(QStringLiteral("..."));
            disposicion->addWidget(edit);
            disposicion->addWidget(boton);
            // The view gives the focus to the frame, and the proxy passes it on so that typing
            // reaches the line edit.
            marco->setFocusProxy(edit);
            QObject::connect(boton, &QToolButton::clicked, &grid_, [this, marco] {
                // The typed text is committed before the handler runs, so that Cells already
                // returns it there. The cast is needed because createEditor is const and the
                // signal is not.
                emit const_cast<TDelegado *>(this)->commitData(marco);
                grid_.EditButtonClick();
            });
            return marco;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString texto = index.data(Qt::EditRole).toString();
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentText(texto);
        else if (auto *edit = editor->findChild<QLineEdit *>(QStringLiteral("Edit")))
            edit->setText(texto);
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Takes the combo's text rather than its index, so a typed value that is not in the list
        // is stored as well.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText());
        else if (auto *edit = editor->findChild<QLineEdit *>(QStringLiteral("Edit")))
            model->setData(index, edit->text());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TStringGrid &grid_;
};

TStringGrid::TStringGrid(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TDelegado(*this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The signal arrives once the current cell has already changed, so a refusal is carried out by
    // going back to the previous cell. Fixed cells are refused without asking OnSelectCell. While
    // seleccionando_ is set the move comes from the grid's own code and is let through unasked;
    // without it, going back would question the handler again about the old cell.
    QObject::connect(this, &QTableWidget::currentCellChanged, this, [this](int fila, int col, int filaAnt, int colAnt) {
        if (seleccionando_ || fila < 0 || col < 0)
            return;
        bool aceptada = fila >= fixedRows_ && col >= fixedCols_;
        if (aceptada && OnSelectCell())
            OnSelectCell()(this, col, fila, aceptada);
        if (!aceptada && filaAnt >= 0 && colAnt >= 0) {
            seleccionando_ = true;
            setCurrentCell(filaAnt, colAnt);
            seleccionando_ = false;
        }
    });
}

void TStringGrid::SetColCount(int Value)
{
    const int antes = columnCount();
    setColumnCount(Value);
    // Just the added columns get the default width: going from 3 to 5 sizes columns 3 and 4 and
    // leaves 0 to 2 as they were. When the count shrinks the loop does not run.
    for (int c = antes; c < Value; ++c)
        setColumnWidth(c, defaultColWidth_);
    AplicarFijas();
}

void TStringGrid::SetRowCount(int Value)
{
    setRowCount(Value);
    AplicarFijas();
}

void TStringGrid::SetFixedRows(int Value)
{
    fixedRows_ = Value;
    AplicarFijas();
}

void TStringGrid::SetFixedCols(int Value)
{
    fixedCols_ = Value;
    AplicarFijas();
}

void TStringGrid::SetDefaultColWidth(int Value)
{
    // Kept for columns added later by SetColCount; the existing ones are resized now, losing any
    // width of their own.
    defaultColWidth_ = Value;
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, Value);
}

void TStringGrid::SetDefaultRowHeight(int Value)
{
    verticalHeader()->setDefaultSectionSize(Value);
}

// Returns the cell's item, creating it if the cell has none yet. The arguments go column first,
// the reverse of the table widget's own calls, and the table owns the new item.
QTableWidgetItem *TStringGrid::Celda(int ACol, int ARow)
{
    QTableWidgetItem *celda = item(ARow, ACol);
    if (!celda) {
        celda = new QTableWidgetItem;
        setItem(ARow, ACol, celda);
    }
    return celda;
}

// Rewrites the flags of the whole grid from fixedRows_, fixedCols_ and editing_, creating missing
// items on the way. With one fixed row and one fixed column, cell (0, 3) is merely enabled, while
// (1, 1) can be selected and, when editing is on, edited.
void TStringGrid::AplicarFijas()
{
    for (int f = 0; f < rowCount(); ++f)
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem *celda = Celda(c, f);
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (f >= fixedRows_ && c >= fixedCols_) {
                flags |= Qt::ItemIsSelectable;
                if (editing_)
                    flags |= Qt::ItemIsEditable;
            }
            celda->setFlags(flags);
        }
}

// Reading does not create an item: a cell without one, or outside the grid, gives an empty string.
QString TStringGrid::Cells(int ACol, int ARow) const
{
    const QTableWidgetItem *celda = item(ARow, ACol);
    return celda ? celda->text() : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString &Value)
{
    // A write past the last row or column is dropped; the grid does not grow to hold it.
    if (ARow >= rowCount() || ACol >= columnCount())
        return;
    Celda(ACol, ARow)->setText(Value);
}

// Moves to a cell from code under the same rules as a click, but asks before moving. On false the
// current cell has not changed.
bool TStringGrid::SelectCell(int ACol, int ARow)
{
    if (ARow < fixedRows_ || ACol < fixedCols_ || ARow >= rowCount() || ACol >= columnCount())
        return false;
    bool aceptada = true;
    if (OnSelectCell())
        OnSelectCell()(this, ACol, ARow, aceptada);
    if (!aceptada)
        return false;
    // OnSelectCell has already answered, so the guard keeps the currentCellChanged handler from
    // asking a second time.
    seleccionando_ = true;
    setCurrentCell(ARow, ACol);
    seleccionando_ = false;
    return true;
}

void TStringGrid::SetEditing(bool Value)
{
    editing_ = Value;
    // Editing needs both the triggers that open an editor and the editable flag on the cell.
    // AplicarFijas reads editing_, which is therefore set first.
    setEditTriggers(Value ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    AplicarFijas();
}

void TStringGrid::SetPickList(int ARow, const QStringList &Items)
{
    // Kept by row index and read when an editor opens, so one already open keeps its old items. An
    // empty list still counts as a pick list and opens a combo.
    pickLists_.insert(ARow, Items);
}

void TStringGrid::SetEllipsis(int ARow, bool Value)
{
    if (Value)
        ellipsis_.insert(ARow);
    else
        ellipsis_.remove(ARow);
}

void TStringGrid::EditButtonClick()
{
    if (OnEditButtonClick())
        OnEditButtonClick()(this);
}

// Starts from the stored text and lets OnDrawCell alter the style. A text changed there is what
// gets painted, while the cell keeps its own.
TEstiloCelda TStringGrid::EstiloCelda(int ACol, int ARow) const
{
    TEstiloCelda estilo;
    estilo.Texto = Cells(ACol, ARow);
    if (OnDrawCell())
        OnDrawCell()(const_cast<TStringGrid *>(this), ACol, ARow, estilo);
    return estilo;
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The table handles the double click first, so the handler runs after any cell change or
    // editor it brings about.
    QTableWidget::mouseDoubleClickEvent(event);
    if (OnDblClick())
        OnDblClick()(this);
}

} // namespace qvn

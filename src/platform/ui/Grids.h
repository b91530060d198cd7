// The string grid: a table of texts addressed as Cells(column, row), with
// fixed header rows and columns, editable cells, per-row pick lists and "..."
// buttons in the value column (the key-value editors), a selection the form
// may refuse (OnSelectCell) and a style asked for each cell as it is drawn
// (OnDrawCell: font colour, bold, background, the text shown).
#pragma once

#include "TControl.h"

#include <QHeaderView>
#include <QTableWidget>

namespace qvn {

// What a cell is drawn with; OnDrawCell may change any of it.
struct TEstiloCelda
{
    QString Texto;
    QColor ColorTexto;
    QColor ColorFondo;
    bool Negrita = false;
};

using TSelectCellEvent = std::function<void(TComponent *Sender, int ACol, int ARow, bool &CanSelect)>;
using TDrawCellEvent = std::function<void(TComponent *Sender, int ACol, int ARow, TEstiloCelda &Estilo)>;

class TStringGrid : public TWidgetControl<QTableWidget>
{
    QVN_PUBLISHED
public:
    TStringGrid(TComponent *AOwner, QWidget *AParent);

    int ColCount() const { return columnCount(); }
    void SetColCount(int Value);
    int RowCount() const { return rowCount(); }
    void SetRowCount(int Value);
    // Header rows and columns: never edited, never selected.
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int Value);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int Value);
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString &Value);
    int ColWidths(int ACol) const { return columnWidth(ACol); }
    void SetColWidths(int ACol, int Value) { setColumnWidth(ACol, Value); }
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int Value);
    int DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }
    void SetDefaultRowHeight(int Value);
    // The current cell.
    int Row() const { return currentRow(); }
    int Col() const { return currentColumn(); }
    // Moves to a cell the form accepts (OnSelectCell); false when refused.
    bool SelectCell(int ACol, int ARow);
    // Editing of the non-fixed cells.
    bool Editing() const { return editing_; }
    void SetEditing(bool Value);
    // The value cell of a row offers a drop-down of these items (still editable).
    void SetPickList(int ARow, const QStringList &Items);
    QStringList PickList(int ARow) const { return pickLists_.value(ARow); }
    // The value cell of a row gets a "..." button that fires OnEditButtonClick.
    void SetEllipsis(int ARow, bool Value);
    bool Ellipsis(int ARow) const { return ellipsis_.contains(ARow); }
    // Presses the "..." of the current row, as the user does.
    void EditButtonClick();

    QVN_EVENT(TSelectCellEvent, OnSelectCell)
    QVN_EVENT(TDrawCellEvent, OnDrawCell)
    QVN_EVENT(TNotifyEvent, OnDblClick)
    QVN_EVENT(TNotifyEvent, OnEditButtonClick)

    // The style a cell is drawn with, after OnDrawCell.
    TEstiloCelda EstiloCelda(int ACol, int ARow) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    class TDelegado;
    QTableWidgetItem *Celda(int ACol, int ARow);
    void AplicarFijas();

    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int defaultColWidth_ = 64;
    bool editing_ = false;
    bool seleccionando_ = false;
    QHash<int, QStringList> pickLists_;
    QSet<int> ellipsis_;
};

} // namespace qvn

// The platform's data grid: a table view over the rows a dataset has loaded,
// one line per row and one column per TColumn (the dataset's visible fields
// when no column was declared). The grid follows the dataset's cursor and
// moves it: the arrow and paging keys, Ctrl+Home/End, clicks and the vertical
// scroll bar act on the dataset, and the scroll thumb shows where the cursor
// stands among the loaded rows. Key-down and scroll messages reach the
// virtual WMKeyDown and WMVScroll first, so that a derived grid can take them
// over and call these for the platform's own handling.
//
// With dgEditing (and the grid, field and dataset writable) a cell is edited
// in place: typing or a double click starts it, putting the dataset in edit
// through the data source's AutoEdit (BeforeEdit may refuse it); the text is
// written into the field when the cell is left. A column with a pick list
// edits in a drop-down that also takes typed text; a lookup field edits in a
// drop-down list of its lookup dataset's values and writes the chosen row's
// key. Leaving a column fires OnColExit, which keeps the cell where it was by
// raising EAbort. Down on the last row appends a row (not while a new row is
// still untouched).
//
// OnDrawColumnCell draws a cell on the grid's Canvas, which holds the grid's
// font and the cell's colours (the selection's when selected); while it runs
// the dataset's fields read the cell's row. With DefaultDrawing the grid has
// drawn the cell already; the handler may draw it again after changing the
// font or brush (DefaultDrawColumnCell) or write over it.
#pragma once

#include "Canvas.h"
#include "Menus.h"
#include "TControl.h"

#include <QSet>
#include <memory>
#include <optional>
#include <platform/data/DataSource.h>
#include <vector>

class QModelIndex;
class QPainter;
class QScrollBar;
class QStyleOptionViewItem;
class QTableView;

namespace qvn {

class TDBGrid;

enum TDBGridOption
{
    dgEditing = 0x1,
    dgTitles = 0x2,
    dgIndicator = 0x4,
    dgColumnResize = 0x8,
    dgColLines = 0x10,
    dgRowLines = 0x20,
    dgTabs = 0x40,
    dgRowSelect = 0x80,
    dgAlwaysShowSelection = 0x100,
    dgConfirmDelete = 0x200,
    dgCancelOnExit = 0x400,
    dgMultiSelect = 0x800,
    dgTitleClick = 0x1000 // a click on a column's title fires OnTitleClick
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

// The codes of a vertical scroll message.
enum class TScrollCode
{
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition, // the thumb was released at a position
    scTrack,    // the thumb is being dragged
    scTop,
    scBottom,
    scEndScroll
};

class TColumnTitle
{
public:
    explicit TColumnTitle(TDBGrid &Grid) : grid_(Grid) {}
    const QString &Caption() const { return caption_; }
    void SetCaption(const QString &Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);

private:
    TDBGrid &grid_;
    QString caption_;
    TAlignment alignment_ = TAlignment::taLeftJustify;
};

// A column's edit button: by its pick list (cbsAuto), an ellipsis button
// that fires the grid's edit-button click (cbsEllipsis), or none.
enum class TColumnButtonStyle
{
    cbsAuto,
    cbsEllipsis,
    cbsNone
};

class TColumn
{
public:
    explicit TColumn(TDBGrid &Grid) : grid_(Grid), title_(Grid) {}
    const QString &FieldName() const { return fieldName_; }
    void SetFieldName(const QString &Value);
    // The field of the grid's dataset of that name; nullptr without one.
    TField *Field() const;
    TColumnTitle &Title() { return title_; }
    const TColumnTitle &Title() const { return title_; }
    // The field's alignment unless one was set for the column.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment Value);
    int Width() const;
    void SetWidth(int Value);
    // The width given to the column; 0 or less while its field and the font measure it.
    int StoredWidth() const { return width_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    int Index() const;
    const QStringList &PickList() const { return pickList_; }
    void SetPickList(const QStringList &Value) { pickList_ = Value; }
    TColumnButtonStyle ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(TColumnButtonStyle Value) { buttonStyle_ = Value; }

private:
    friend class TDBGrid;
    friend class TDBGridColumns;
    TDBGrid &grid_;
    TColumnTitle title_;
    QString fieldName_;
    int width_ = 0; // 0: as wide as the field's display width
    std::optional<TAlignment> alignment_;
    bool visible_ = true;
    QStringList pickList_;
    TColumnButtonStyle buttonStyle_ = TColumnButtonStyle::cbsAuto;
};

class TDBGridColumns
{
public:
    explicit TDBGridColumns(TDBGrid &Grid) : grid_(Grid) {}
    int Count() const { return int(items_.size()); }
    TColumn *Items(int Index) const { return items_.at(Index).get(); }
    // A declared column: from then on the grid shows the declared ones only.
    TColumn *Add();
    void Clear();
    // Moves a column to another index among all the columns.
    void Move(int FromIndex, int ToIndex);
    // Deletes one declared column.
    void Remove(int Index);
    // True while the columns are the dataset's own (none declared).
    bool DefaultColumns() const { return default_; }
    // The dataset's own column of that field stays hidden (or shown again)
    // each time the columns are rebuilt, also when the dataset opens later.
    void SetFieldHidden(const QString &FieldName, bool Hidden);
    // Changes to the columns between BeginUpdate and the matching EndUpdate
    // lay the grid out once, at the end (until then the grid shows the
    // columns as they were).
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

private:
    friend class TDBGrid;
    void Rebuild(TDataSet *DataSet);
    // True while an update is open: the grid is laid out at its end instead.
    bool Deferred();

    TDBGrid &grid_;
    std::vector<std::unique_ptr<TColumn>> items_;
    bool default_ = true;
    QSet<QString> hiddenFields_;
    int updating_ = 0;
    bool changed_ = false;
};

using TDBGridClickEvent = std::function<void(TColumn *Column)>;

enum TGridDrawStateItem
{
    gdSelected = 0x1,
    gdFocused = 0x2,
    gdFixed = 0x4
};
// A set of TGridDrawStateItem bits.
using TGridDrawState = unsigned;
// DataCol is the column's index among the grid's columns.
using TDrawColumnCellEvent =
    std::function<void(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State)>;
// A column dragged by its title (with dgColumnResize), as indexes among all the columns.
using TMovedEvent = std::function<void(TComponent *Sender, int FromIndex, int ToIndex)>;

class TDBGrid : public TWidgetControl<QWidget>
{
    QVN_PUBLISHED
public:
    TDBGrid(TComponent *AOwner, QWidget *AParent);
    ~TDBGrid() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    virtual void SetDataSource(TDataSource *Value);
    TDataSet *DataSet() const { return link_.DataSet(); }
    TDBGridColumns &Columns() { return columns_; }
    const TDBGridColumns &Columns() const { return columns_; }
    TDBGridOptions Options() const { return options_; }
    virtual void SetOptions(TDBGridOptions Value);
    TPopupMenu *PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu *Value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value) { readOnly_ = Value; }

    // The column of the current cell, its index among the grid's columns and its field.
    TColumn *SelectedColumn() const;
    int SelectedIndex() const;
    TField *SelectedField() const;
    void SetSelectedIndex(int Value);

    // The rows of a multi-selection (dgMultiSelect) as row indexes of the
    // dataset's rows, in the order the user selected them; a reload of the
    // rows empties it. SelectRow selects or deselects a row as the user does.
    const QList<int> &SelectedRows() const { return selectedRows_; }
    void SelectRow(int Row, bool Selected);

    QVN_EVENT(TNotifyEvent, OnDblClick)
    QVN_EVENT(TNotifyEvent, OnColExit)
    QVN_EVENT(TNotifyEvent, OnColEnter)
    QVN_EVENT(TDBGridClickEvent, OnTitleClick)
    QVN_EVENT(TMovedEvent, OnColumnMoved)
    QVN_EVENT(TDrawColumnCellEvent, OnDrawColumnCell)
    // The "..." button of the current cell in a column with an ellipsis button.
    QVN_EVENT(TNotifyEvent, OnEditButtonClick)

    // The current cell's "..." button pressed, as the user presses it.
    void EditButtonClick();

    // Whether the grid draws each cell before OnDrawColumnCell (true by default).
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool Value) { defaultDrawing_ = Value; }
    // The canvas OnDrawColumnCell draws on; it paints only while the handler runs.
    TCanvas &Canvas() { return canvas_; }
    // The standard drawing of a cell with the canvas's font and brush: the
    // rectangle filled and the field's text written 2 pixels in, by the column's alignment.
    void DefaultDrawColumnCell(const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State);

    // Row heights in pixels: the default for new rows and each row's own.
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int Value);
    int RowHeights(int Row) const;
    void SetRowHeights(int Row, int Value);
    // Rows fully visible in the data area.
    int VisibleRowCount() const;
    // The loaded row shown on the grid's first line.
    int TopRow() const { return topRow_; }

    // The table view that shows the rows, and the vertical scroll bar the dataset moves by.
    QTableView *View() const;
    QScrollBar *VertScrollBar() const { return scrollBar_; }
    void GetScrollRange(int &Min, int &Max) const;
    void SetScrollPos(int Pos);

    // The messages, as the window receives them; tests and derived grids call them.
    void KeyDownMessage(Word Key, TShiftState Shift);
    void VScrollMessage(TScrollCode Code, int Pos);

    // In-place editing of the current cell: whether it can be edited, its
    // editor opened (false when the dataset refused to edit), and a text
    // written into the current row's cell as the editor writes it.
    bool CanEditColumn(const TColumn *Column) const;
    bool EditorMode() const;
    bool ShowEditor();
    bool SetCellText(TColumn *Column, const QString &Text);

protected:
    // The platform's handling of a key-down: moves through the dataset.
    virtual void WMKeyDown(Word &Key, TShiftState Shift);
    // The platform's handling of a vertical scroll message.
    virtual void WMVScroll(TScrollCode Code, int Pos);
    // The rows or the cursor changed: keeps the current row on screen and the thumb in place.
    virtual void UpdateScrollBar();
    // Down on the last row: a new row at the end.
    virtual void AppendRow();

    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TColumn;
    friend class TColumnTitle;
    friend class TDBGridColumns;
    class TGridModel;
    class TGridView;
    class TGridDelegate;
    // Whether a cell shows the "..." button (the current cell of an ellipsis
    // column) and where the button lies inside the cell.
    bool ConBotonEdicion(const QModelIndex &Index) const;
    QRect BotonEdicion(const QRect &Celda) const;
    // A memo column with a "..." button is edited through the button alone:
    // never typed over in the cell, and passed over by Tab and Enter.
    bool SoloConBoton(const TColumn *Column) const;
    // The column Tab (Paso 1) or Shift+Tab (Paso -1) goes to from Desde on
    // the same row, passing over those; -1 when none is left that way.
    int ColumnaTabulada(int Desde, int Paso) const;
    class TGridDataLink : public TDataLink
    {
    public:
        explicit TGridDataLink(TDBGrid &Grid) : grid_(Grid) {}

    protected:
        void ActiveChanged() override { grid_.LayoutFromDataSet(); }
        void LayoutChanged() override { grid_.LayoutFromDataSet(); }
        void DataSetChanged() override { grid_.RowsChanged(); }
        void DataSetScrolled() override { grid_.CursorMoved(); }
        void RecordChanged(TField *) override { grid_.CursorMoved(); }
        void EditingChanged() override { grid_.CursorMoved(); }
        void UpdateData() override { grid_.UpdateData(); }

    private:
        TDBGrid &grid_;
    };

    void LayoutFromDataSet();
    // The model read again; the keyboard stays with the grid when the open editor that had it goes.
    void ResetModel();
    void RowsChanged();
    void CursorMoved();
    void ColumnsChanged();
    void TitlesChanged();
    void ShowCursor();
    void ScrollBarAction(int action);
    void CellChosen(const QModelIndex &current);
    bool CanAppend() const;
    bool BeginEdit();
    // The dataset posts or moves: the text typed into the open editor goes
    // into its field first; a value the field refuses (already said) stops it.
    void UpdateData();
    // OnColExit; false when it refused to let the column go.
    bool ColExit();
    void MoveBy(int Distance);
    // Paints a cell through OnDrawColumnCell with the cell's row current for the fields.
    void DrawCell(QPainter &Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index);

    TGridDataLink link_;
    TDBGridColumns columns_;
    TGridModel *model_;
    TGridView *view_;
    QScrollBar *scrollBar_;
    TPopupMenu *popupMenu_ = nullptr;
    TDBGridOptions options_;
    bool readOnly_ = false;
    int topRow_ = 0;
    int line_ = 0; // the current row's line on screen
    bool syncing_ = false;
    int columnaSaliente_ = -1; // the column being left while OnColExit runs
    int columnaActual_ = 0;    // the current cell's column, kept across resets of the rows
    QList<int> selectedRows_;
    TCanvas canvas_;
    bool defaultDrawing_ = true;
};

} // namespace qvn

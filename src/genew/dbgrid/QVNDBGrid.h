// The data grid of every form. Over a TQVNTable its paging and arrow keys,
// Ctrl+Home/End and the vertical scroll bar drive the table's block reads, so
// that a user pages through a table that is never loaded whole, and the thumb
// shows whether the table stands at its start, its end or in between. It can
// keep a fixed row height, and every grid's context menu carries "Exportar a
// Excel" and "Preguntar a la IA"; the latter hands the grid's rows, as a
// workbook, to the assistant through the OnPreguntarIA hook, which start-up
// assigns once the assistant exists.
#pragma once

#include <genew/db/QVNDataSource.h>
#include <platform/ui/DBGrids.h>

#include <functional>

namespace qvn {

class TQVNTable;

// The assistant's entry: the workbook holding the rows, the origin of the
// question, and the answer. The grid deletes the workbook as soon as it returns.
using TPreguntarIAEvent = std::function<void(const QString &NombreFichero, const QString &Origen, QString &Respuesta)>;
extern TPreguntarIAEvent OnPreguntarIA;

// The save dialog of the export, replaceable where no person answers it (the
// default is the desktop's file dialog).
using TDialogoGuardarExportacion =
    std::function<bool(const QString &titulo, const QString &filtro, QString &nombre, int &indiceFiltro)>;
TDialogoGuardarExportacion &DialogoGuardarExportacion();

class TQVNDBGrid : public TDBGrid, public IQVNGridTabla
{
    QVN_PUBLISHED
public:
    TQVNDBGrid(TComponent *AOwner, QWidget *AParent);
    ~TQVNDBGrid() override;

    void Loaded() override;

    // Reading lines the column titles up with their columns unless the grid draws column lines.
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *Value) override;
    void SetOptions(TDBGridOptions Value) override;
    int CustomRowHeight() const { return FCustomRowHeight; }
    void SetCustomRowHeight(int Value);
    bool UseCustomRowHeight() const { return FUseCustomRowHeight; }
    void SetUseCustomRowHeight(bool Value);
    void ApplyRowHeight();

    // IQVNGridTabla
    bool Showing() const override { return isVisible(); }
    int VisibleRowCount() const override { return TDBGrid::VisibleRowCount(); }
    bool MultiSelect() const override { return Options() & dgMultiSelect; }
    void SetScrollPosicion() override;

    bool ExportarAExcel(const QString &NombreFichero, const QString &Opciones);
    void PreguntarIAGrid();

protected:
    // Mensaje_KeyDown and Mensaje_VScroll: the table's moves before (or instead of) the platform's.
    void WMKeyDown(Word &Key, TShiftState Shift) override;
    void WMVScroll(TScrollCode Code, int Pos) override;
    void UpdateScrollBar() override;
    // The new row goes after the table's last row, not the loaded block's.
    void AppendRow() override;

private:
    TQVNTable *Tabla() const;
    void TeclaAbajo(TComponent *Sender, Word &Key, TShiftState Shift);
    void AnadirOpcionesMenu();

    int FCustomRowHeight = 20;
    bool FUseCustomRowHeight = false;
    TKeyEvent FOldKeyDownEvent;
};

// Serves the context-menu entries of every grid.
class TQVNDBGridPopupHandler : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TQVNDBGridPopupHandler(TComponent *AOwner = nullptr) : TComponent(AOwner) {}
    void ExportarAExcelMenuClick(TComponent *Sender);
    void PreguntarIAMenuClick(TComponent *Sender);
};

// The one handler, created by the first grid that adds its entries and kept for the run.
TQVNDBGridPopupHandler *QVNDBGridPopupHandler();

} // namespace qvn

// The control ranges master (fCALIGAMA, "Maestro de Gamas de Control"): a
// range's header (GCNTROL) above the grid of its characteristics (LGCNTROL,
// Table2, with the memo and tolerance editors) and the grid of its
// hand-kept modification history (HGCNTROL, Table3). A range is deleted
// with its lines and history as one unit of work, also by the multiple
// delete, one range at a time; duplicating copies header and lines.
#pragma once

#include "EliminacionPorRegistro.h"

#include <genew/maestros/FormMaestro.h>
#include <platform/ui/DBGrids.h>

namespace qvn {

class TfCALIGAMA : public TFormMaestro
{
public:
    TfCALIGAMA(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfCALIGAMA() override;

    TQVNTable *Table2 = nullptr; // the lines (the master's detail)
    TQVNTable *Table3 = nullptr;
    TQVNDataSource *DataSource3 = nullptr;
    TQVNDBGrid *DBGrid2 = nullptr;
    TSpeedButton *pbDuplicar = nullptr, *pbImprimir = nullptr;

    void EliminarGamaClick(TComponent *Sender);
    void EliminacionMultipleGamasClick(TComponent *Sender);
    void pbDuplicarClick(TComponent *Sender);
    // The control-range listing on the current range.
    void pbImprimirClick(TComponent *Sender);
    void DBGrid1EditButtonClick(TComponent *Sender);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State);
    void DBGrid2KeyDown(TComponent *Sender, Word &Key, TShiftState Shift);

protected:
    void ComprobarEliminacion() override;

private:
    TEliminacionPorRegistro eliminacion_;
};

TDeclaracionMaestro DeclaracionGamasControl();

} // namespace qvn

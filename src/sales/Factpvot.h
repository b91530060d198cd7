// "Propuesta de valoración" (TfFactpvot), modal: the lines a work order
// would add to a delivery note (PropuestaValoracion.h) in a grid the user
// adjusts: a margin sets the price from the cost, a price sets the margin,
// the amount follows; the options recompute the whole proposal. The caller
// sets the order in EditNumeroOrden and the note's customer, date, currency
// and rate, runs CalcularPropuesta and shows it: "  &Aceptar " answers OK,
// the lines being Temporal's rows in line order. Temporal is a temporary
// table of this dialog's own.
#pragma once

#include "PropuestaValoracion.h"

#include <platform/ui/TForm.h>

#include <functional>

namespace qvn {

class TButton;
class TDataSet;
class TCheckBox;
class TEdit;
class TField;
class TPanel;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;

class TfFactpvot : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfFactpvot(TComponent *AOwner);
    ~TfFactpvot() override;

    int CodigoCliente = 0;
    QDateTime Fecha;
    int CodigoMoneda = 0;
    Decimal CambioMoneda;
    bool CalculandoMargen = false;

    // Temporal emptied and filled for the order in EditNumeroOrden.
    void CalcularPropuesta();

    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void IncluirClick(TComponent *Sender);
    void DBGrid1EditButtonClick(TComponent *Sender);
    void TemporalPorcentajeMargenChange(TField *Sender);
    void TemporalPrecioVentaChange(TField *Sender);
    void TemporalAfterPost(TDataSet *DataSet);

    TEdit *EditNumeroOrden;
    TCheckBox *IncluirMateriales, *IncluirManoObra, *IncluirTrabajosExternos, *UtilizarPrecioVenta;
    TQVNDBGrid *DBGrid1;
    TQVNTable *Temporal;
    TQVNDataSource *DSTemporal;
    TPanel *panSubtotal;
    TButton *pbAceptar, *pbRechazar;

    static const QString Estructura;

private:
    // The proposal's rules on the current row: its values read, changed by Cambio, written back.
    void Recalcular(const std::function<void(propuestavaloracion::TLineaPropuesta &)> &Cambio);
    void MostrarSubtotal();
};

} // namespace qvn

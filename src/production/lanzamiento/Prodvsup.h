// "Simulación de Costos por Pantalla" (fPRODVSUP): what a quantity of an
// article costs by one of its routes, shown row by row (structure, then each
// assembly's operations and their alternatives) with the totals of the
// operations in force; an alternative is put in force from the grid's menu.
// The simulation is TSimulacionCostes (SimulacionCostes.h); the article form
// opens this one by name, sets EditCodigoArticulo and calls pbAplicarClick.
#pragma once

#include "SimulacionCostes.h"

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TMenuItem;
class TPopupMenu;
class TRadioButton;
class TStringGrid;

class TfPRODVSUP : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPRODVSUP(TComponent *AOwner);

    TEdit *EditCodigoArticulo = nullptr, *EditDescripcion = nullptr, *EditCantidad = nullptr, *EditActividad = nullptr;
    TComboBox *CodigoRuta = nullptr;
    TRadioButton *ExplosionTodaEstructura = nullptr, *PiezaConjunto = nullptr, *TarifaCTS = nullptr,
                 *TarifaCVS = nullptr, *PrecioMedio = nullptr, *UltimoPrecioCompra = nullptr, *PrecioStandard = nullptr;
    TCheckBox *IncluirDefectuosas = nullptr, *VerOperaciones = nullptr, *VerOpAlternativas = nullptr;
    TStringGrid *DBGrid1 = nullptr;
    TPopupMenu *PopupMenu2 = nullptr;
    TMenuItem *CambiarOpAlternativa = nullptr;
    TLabel *PanelTiempoPreparacion = nullptr, *PanelTiempoEjecucion = nullptr, *PanelCostoPreparacion = nullptr,
           *PanelCostoEjecucion = nullptr, *PanelCostoExterior = nullptr, *PanelCostoMaterial = nullptr,
           *PanelCostoTotal = nullptr, *PanelCostoUnitario = nullptr;
    TButton *pbAplicar = nullptr, *pbSalir = nullptr;

    TSimulacionCostes Simulacion;

    void FormCreate(TComponent *Sender);
    void pbAplicarClick(TComponent *Sender);
    void CambiarOpAlternativaClick(TComponent *Sender);
    // A new run with the header and options as they stand; false when the header is not valid.
    bool SimularCostos();

private:
    // Sender: the control left, or nullptr for every check.
    bool ValidacionDatosCabecera(TComponent *Sender);
    void MostrarFilas();
    QList<int> visibles_; // the simulation row of each grid row
    QString articuloAnterior_;
};

} // namespace qvn

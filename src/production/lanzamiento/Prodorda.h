// "Lanzamiento de Ordenes de Fabricación" (fPRODORDA): the dialog in which a
// user gathers one manufacturing order (number, kind of launch, article,
// route, quantity, customer and order lines, dates, batches, options),
// checked as each field is left and again before the launch, and launches
// it; the order's documents and inspection reports can be printed after.
// The fields, checks and launch are TLanzamientoOrdenes
// (LanzamientoOrdenes.h): the customer order forms fill the dialog and call
// ValidacionDatosOK with pbImportar_Pedido, the quotation form launches
// through TLanzamientoOrdenes without it.
#pragma once

#include "LanzamientoOrdenes.h"

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TMemo;
class TSpeedButton;

class TfPRODORDA : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPRODORDA(TComponent *AOwner);

    TSpeedButton *pbImportar_Pedido = nullptr;
    TComboBox *EditSerie = nullptr, *EditTipoLanzamiento = nullptr, *EditTipoOrden = nullptr, *EditVersion = nullptr,
              *EditCodRuta = nullptr, *EditSituacion = nullptr, *EditCodigoAlmacen = nullptr;
    TEdit *EditNumeroOrden = nullptr, *EditFecha = nullptr, *EditDescripcion = nullptr, *EditCantidad = nullptr,
          *EditCodigoArticulo = nullptr, *DescripcionArticulo = nullptr, *EditNumeroLote = nullptr,
          *EditCodigoCliente = nullptr, *NombreCliente = nullptr, *EditNumeroPedido = nullptr,
          *EditFechaInicioPrevista = nullptr, *EditFechaEntrega = nullptr;
    TMemo *EditObservaciones = nullptr;
    TCheckBox *IncluirEstructurasVar = nullptr, *ComprobacionDisponibilidadComponentes = nullptr,
              *OptimizarComponentes = nullptr, *CopiarDocEletronica = nullptr;
    TButton *pbNumerosLoteReservados = nullptr, *pbConforme = nullptr, *pbSalir = nullptr;

    // The order's data, its checks and its launch.
    TLanzamientoOrdenes Lanzamiento;
    bool Listando = false;

    // Sender: nullptr for the final check, the control left, or pbImportar_Pedido.
    bool ValidacionDatosOK(TComponent *Sender);

    void FormCreate(TComponent *Sender);
    void FormCloseQuery(TComponent *Sender, bool &CanClose);
    void ControlExit(TComponent *Sender);
    void EditNumeroPedidoExit(TComponent *Sender);
    void BuscarDatosDBEdit(TComponent *Sender);
    void pbImportar_PedidoClick(TComponent *Sender);
    void pbNumerosLoteReservadosClick(TComponent *Sender);
    void pbConformeClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);

    // The form's controls into the order's fields and back.
    void LeerCampos();
    void MostrarCampos();

private:
    void AplicarDefectos();
    void ListasArticulo();
    TCampoLanzamiento Campo(TComponent *Sender) const;
    void DespuesDelLanzamiento(int Numero);
};

// The dialog opened, with the user's right to it, on a customer order line's
// data (description, lines, article, customer, quantity, delivery date,
// version, remarks) and checked as an imported line: the order forms' launch.
void LanzamientoDesdeLineaPedido(const TCamposLanzamiento &Campos);

} // namespace qvn

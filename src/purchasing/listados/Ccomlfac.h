// "Listado de Facturas de Compras" (fCCOMLFAC): purchase invoices printed as
// documents in a print format of type "Factura Proveedor", to the printer,
// the preview or a PDF file, chosen by supplier, invoice number and date.
// Their data go into the print engine's two tables through the widget-free
// filler (DocumentoFacturaCompra.h). An opener (the invoicing of a receipt)
// sets the unit parameters before opening it by name.
#pragma once

#include <sales/ListadoDocumento.h>

namespace qvn {

class TButton;
class TCheckBox;
class TEdit;
struct TSeleccionFacturasCompra;

class TfCCOMLFAC : public TFormListadoDocumento
{
    QVN_PUBLISHED
public:
    explicit TfCCOMLFAC(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);

    TEdit *DesdeFactura, *HastaFactura, *DesdeProveedor, *HastaProveedor, *DesdeFecha, *HastaFecha;
    TCheckBox *VisualizacionPrevia;
    TButton *pbListar;

    // The ranges as the edits hold them; false (warned) when a code or a date is not valid.
    bool Seleccion(TSeleccionFacturasCompra &Seleccion) const;
};

// Registers the purchasing listings and queries by name: fCCOMLFAC, fCCOMDPED, fCCOMCREC.
void RegistrarListadosCompras();

} // namespace qvn

// "Exportación de Mensajes EDI de Facturas" (fODETEINV): the invoice
// messages of a customer's invoices in a number and date range, one file per
// invoice named after it in the invoices folder, each logged; "&Enviar"
// hands the named file to the exchange platform. The invoice history opens it
// on its invoice through the parameters of ParametrosEDI.h.
#pragma once

#include "FormExportacionEDI.h"

namespace qvn {

class TRadioButton;

class TfODETEINV : public TFormExportacionEDI
{
    QVN_PUBLISHED
public:
    explicit TfODETEINV(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void EditCodigoClienteChange(TComponent *Sender);
    void DesdeFacturaExit(TComponent *Sender);
    void rbEDIFACTClick(TComponent *Sender);
    void pbGenerarClick(TComponent *Sender);

    TEdit *DesdeFactura, *HastaFactura, *DesdeFechaFactura, *HastaFechaFactura;
    TRadioButton *rbODETTE, *rbEDIFACT;
};

} // namespace qvn

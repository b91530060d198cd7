// "Exportación de Mensajes EDI de Respuesta de Pedidos de Cliente"
// (fODETEORS): the order responses of a customer's orders in a register
// number and date range, one file per order named after it in the order
// responses folder, each logged; "&Enviar" hands the named file to the
// exchange platform. The order form opens it on its order through the
// parameters of ParametrosEDI.h.
#pragma once

#include "FormExportacionEDI.h"

namespace qvn {

class TRadioButton;

class TfODETEORS : public TFormExportacionEDI
{
    QVN_PUBLISHED
public:
    explicit TfODETEORS(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void EditCodigoClienteChange(TComponent *Sender);
    void DesdeNumeroRegistroExit(TComponent *Sender);
    void rbEDIFACTClick(TComponent *Sender);
    void pbGenerarClick(TComponent *Sender);

    TEdit *DesdeNumeroRegistro, *HastaNumeroRegistro, *DesdeFechaPedido, *HastaFechaPedido;
    TRadioButton *rbEDIFACT;
};

} // namespace qvn

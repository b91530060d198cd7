// "Maestro de Especificaciones Proveedor-Artículo" (fCCOMEPRA): one supplier
// and article's terms in PROVARTI (the supplier's code and description, the
// purchase price, three line discounts, the purchases account, the drawing)
// with its ranges of dates and quantities in PROVARTR on the page "Rango",
// on the record master every pair's terms share, with its five popup
// commands over the price and the discounts of every row shown. A
// supplier's terms for an article go with their ranges as one unit of work.
#pragma once

#include <masters/Factecla.h>

namespace qvn {

class TfCCOMEPRA : public TFormEspecificacion
{
public:
    TfCCOMEPRA(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    bool ValidarEspecificacion(TControl *Control) override;
    // The supplier's name and the article's description beside the key.
    void Table1CalcFields(TDataSet *DataSet);

protected:
    void BuscarDatosEdit(TComponent *Sender) override;
};

TDeclaracionMaestro DeclaracionEspecificacionesProveedor();

// Registers the master by name.
void RegistrarEspecificacionesProveedor();

} // namespace qvn

/*
 * Sets the series' payment method to 0 and empties its VAT modality.
 */
#include "ReglasDocumentoVenta.h"

namespace qvn {

void TReglasDocumentoVenta::SinSerie()
{
    FormaPagoSerie = 0;
    ModalidadIVASerie.clear();
}

} // namespace qvn

// The customer's defaults of a sales document's header (order, quotation):
// its notice, discounts, carriers, payment method (the series' when it has
// one), agent, account manager, name and address, shipping address 1 when it
// is the lowest, freight terms and their VAT, Incoterm, forwarder, currency
// and rate. Only the columns the header has are filled; nothing is posted.
#pragma once

#include <QString>
#include <QVariantMap>

namespace qvn {

class TDataSet;

// False (and "¡ No existe el cliente !" unless Silencioso) when there is no
// such customer; TituloAviso heads the customer's notice.
bool AsignarDefectosCliente(TDataSet *Cabecera, int CodigoCliente, int FormaPagoSerie, const QString &ModalidadIVASerie,
                            const QString &TituloAviso, bool Silencioso = false);

} // namespace qvn

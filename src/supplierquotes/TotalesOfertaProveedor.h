// The totals of a supplier offer through the one tax-base calculation of the
// commercial documents, answered by the database function
// fnZembro_CalculaTotalesOfertaProveedor (offer number, options) as eight
// Name=Value lines with "." decimals, so that the offer, the purchase order
// and the quotations agree. Purchases take the company's purchase switches:
// the discounts in cascade unless DtosCascadaCompra is "NO", the financing
// surcharge taxed when IVARgoFinanciacionCompra is "SI"; offers carry no
// freight.
#pragma once

#include <QString>

namespace qvn {

namespace sql {
class Connection;
}

// The function's answer for an offer read on the connection; "" for one that does not exist.
QString TextoTotalesOfertaProveedor(sql::Connection &Conexion, int NumeroOferta);

// Registers fnZembro_CalculaTotalesOfertaProveedor (once).
void RegistrarFuncionTotalesOfertaProveedor();

} // namespace qvn

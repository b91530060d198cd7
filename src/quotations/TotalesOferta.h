// The totals of a customer quotation, through the one tax-base calculation
// of the sales documents: the database function
// fnZembro_CalculaTotalesOferta (quotation number, options) answers them as
// key=value lines ("." decimals), so that the quotations query and the
// document listing reach them in SQL. The user lines (below 9000) count, the
// eco-tax lines from 9000 when the company has the tax, with the header's
// discounts, financing surcharge and freight; "EnMonedaBase" converts each
// amount at the quotation's rate, the total then being their sum.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>

namespace qvn {

namespace sql {
class Connection;
}

// The 24 figures of a quotation, in the order callers read them by position.
// BaseImponible, Impuestos and TotalOferta hold every VAT combination; a
// fourth one has no detailed slot.
struct TTotalesOferta
{
    Decimal ImporteDtoComercial;
    Decimal ImporteDtoEspecial;
    Decimal ImporteDtoPPago;
    Decimal ImporteRgoFinanciacion;
    Decimal Subtotal;
    Decimal BaseImponible;
    Decimal Impuestos;
    Decimal TotalOferta;
    Decimal BaseImponible1, BaseImponible2, BaseImponible3;
    Decimal PorcentajeIVA1, PorcentajeIVA2, PorcentajeIVA3;
    Decimal ImporteIVA1, ImporteIVA2, ImporteIVA3;
    Decimal PorcentajeRGO1, PorcentajeRGO2, PorcentajeRGO3;
    Decimal ImporteRGO1, ImporteRGO2, ImporteRGO3;
    Decimal TotalPesoNeto;
};

// The function's answer for a quotation read on the connection; "" for one
// that does not exist.
QString TextoTotalesOferta(sql::Connection &Conexion, int NumeroOferta, const QString &Opciones);
// The answer read back by key, regardless of case; a missing key gives 0.
TTotalesOferta LeerTotalesOferta(const QString &Texto);

// Registers fnZembro_CalculaTotalesOferta (once).
void RegistrarFuncionTotalesOferta();

} // namespace qvn

// Why an invoice's base bears no VAT: the cause of a base not subject to VAT
// (with the base's number) and the cause of exemption, from the customer's
// tax origin, the three bases and their VAT. The tax reporting and the VAT
// summaries read the three columns later.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QString>
#include <array>

namespace qvn {

// From the first of October 2024 an exempt national base of an automatic run is "E1".
inline const QDate InicioExencionE1{2024, 10, 1};

struct TFacturaExencion
{
    QString Origen;
    QString ClaveTipoFactura;
    std::array<Decimal, 3> BaseImponible{};
    std::array<Decimal, 3> ImporteIVA{};
    bool FacturacionAutomatica = false;
    // The latest date of the invoice's notes; asked only for a national
    // invoice of an automatic run (an invalid date for none).
    QDate FechaUltimoAlbaran;
};

// The invoice's columns, which come in with the row's values: only what a
// rule decides changes (CausaBaseNoSujeta is decided anew every time).
struct TCausasExencion
{
    QString CausaBaseNoSujeta; // "OT" or "RL"
    int NBaseNoSujeta = 0;     // 1 to 3
    QString CausaExencion;     // "E1", "E2" or "E5"
};

void AsignarCausasExencion(const TFacturaExencion &Factura, TCausasExencion &Causas);

} // namespace qvn

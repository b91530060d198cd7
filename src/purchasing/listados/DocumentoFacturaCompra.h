// The data a purchase invoice document prints, written into the print
// engine's two tables: one header row per invoice in range (supplier,
// payment method, currency, the receipt of its last line, totals, VAT rates
// as "21%", bank data and six due-date slots, the sixth summing what is left
// when there are more) and its lines (the receipt lines marked with it, a
// "REGISTRO: " heading before each receipt and a "N/PEDIDO: " heading when
// the order changes, all numbered together). No widgets: the listing form
// hands it its tables; tests drive it alone.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace qvn {

class TQVNTable;

// The listing's parameters ("Listado de Facturas de Compras"), set by an
// opener before the form is made: when either number is not empty the form
// takes the six and empties the two numbers.
extern QString NumeroFacturaCompraDesde, NumeroFacturaCompraHasta;
extern int ProveedorFacturaCompraDesde, ProveedorFacturaCompraHasta;
extern QDate FechaFacturaCompraDesde, FechaFacturaCompraHasta;

// The structure texts of the header ("Tabla Temporal") and lines ("Tabla
// Temporal 1") tables; the invoice number holds the 60 characters of FACTURAC.
const QString &EstructuraCabeceraFacturaCompra();
const QString &EstructuraLineasFacturaCompra();

struct TSeleccionFacturasCompra
{
    QString DesdeFactura, HastaFactura = QStringLiteral("zzzzzzzzzz");
    qint64 DesdeProveedor = 0, HastaProveedor = 999999999;
    QDate DesdeFecha, HastaFecha;
};

class TDocumentoFacturaCompra
{
public:
    // Temporal and LTemporal are open on their structure texts.
    TDocumentoFacturaCompra(TQVNTable &Temporal, TQVNTable &LTemporal);

    // Polled before each invoice; true stops the fill (the user's cancel).
    std::function<bool()> Cancelado;

    // Each invoice of the selection, by supplier and number: its lines, then
    // its header row. The invoices written.
    int Rellenar(const TSeleccionFacturasCompra &Seleccion);

private:
    // The receipt of the last line written; empty when the invoice has none.
    QVariantMap RellenarLineas(const QVariantMap &Factura);
    void RellenarCabecera(const QVariantMap &Factura, const QVariantMap &Entrada);
    void RellenarVencimientos(const QVariantMap &Factura);

    TQVNTable &Temporal;
    TQVNTable &LTemporal;
};

} // namespace qvn

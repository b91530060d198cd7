// The sales document queries' rules without a window: the ranges as typed and
// their check, the statements of the delivery-note, note-line, invoice and
// customer-order queries with every typed value bound or rewritten from what it means, the
// note type's warehouse condition, and the amounts a document's totals text
// holds.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qvn {

// The boxes every query of the family has, as typed, and the analysis groups' join and condition.
struct TRangosConsultaVentas
{
    QString DesdeFecha, HastaFecha, DesdeCliente, HastaCliente, DesdeNumero, HastaNumero;
    QString JoinGruposAnalisis, WhereGruposAnalisis;
};

// The dates, then the customers and document numbers, each warning under its
// label ("Desde Fecha " + Fecha, "Desde Nº " + Numero); false at the first wrong one.
bool RangosConsultaValidos(const TRangosConsultaVentas &Rangos, const QString &Fecha, const QString &Numero);

struct TSentenciaConsulta
{
    QString Texto;
    QList<QPair<QString, QVariant>> Valores; // bound by name
};

// "Normales", "Consignacion" or "Todos": the condition on the note's receiving
// warehouse (Prefijo "A." or empty) when warehouses are kept, else nothing.
QString CondicionTipoAlbaranes(const QString &Tipo, bool ControlAlmacenes, const QString &Prefijo);

// Valid ranges only. Each note with its totals text (TotalesAlbaran), its
// lowest line invoice number (0 while a line is not invoiced), the currency
// abbreviation (AbreviaturaMoneda: the base one in base currency) and its
// agent's name; BaseImponible and TotalAlbaran are left at 0 for the caller.
TSentenciaConsulta SentenciaConsultaAlbaranes(const TRangosConsultaVentas &Rangos, bool EnMonedaBase,
                                              const QString &TipoAlbaranes, bool ControlAlmacenes);

// Valid ranges only. The note lines of the article range (bound as typed)
// with their note's customer, name, currency, rate (Cambio), order reference
// and exit warehouse's name; Precio and Importe as stored, in the note's
// currency (the caller converts them at Cambio, see ValorAlCambio).
TSentenciaConsulta SentenciaConsultaDetalleAlbaranes(const TRangosConsultaVentas &Rangos, const QString &DesdeArticulo,
                                                     const QString &HastaArticulo, bool EnMonedaBase,
                                                     const QString &TipoAlbaranes, bool ControlAlmacenes);

struct TRangosAgenteResponsable
{
    QString DesdeAgente, HastaAgente, DesdeResponsable, HastaResponsable;
};
// Valid ranges only. The invoices with the names of their payment method,
// agent, grouping and account manager, BaseImponible and ImporteIVA summed
// and CuentaBancaria; amounts in the invoice's currency (the caller converts
// them, see ColumnasImporteFactura). Without the account managers' table
// (its masters not installed) their names stay empty.
TSentenciaConsulta SentenciaConsultaFacturas(const TRangosConsultaVentas &Rangos, const TRangosAgenteResponsable &Otros,
                                             bool EnMonedaBase, bool HayResponsables);
// The invoice query's amount columns a base-currency valuation converts.
const QStringList &ColumnasImporteFactura();

// Valid ranges only. The orders of the checked states ("Previsto",
// "Pendiente", "Terminado", "Anulado") with their totals text (TotalesPedido)
// and currency abbreviation; TotalPedido is left at 0 for the caller.
TSentenciaConsulta SentenciaConsultaPedidos(const TRangosConsultaVentas &Rangos, bool EnMonedaBase,
                                            const QStringList &Estados);

// The value of Clave in a totals text ("." decimals), rounded to the base currency's decimals; 0 when absent.
Decimal ImporteTotales(const QString &Totales, const QString &Clave);

} // namespace qvn

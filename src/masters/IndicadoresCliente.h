// How a customer stands, as the customer master's page "Indicadores" shows
// it: its quotations awaiting acceptance, orders awaiting despatch, delivery
// notes awaiting invoicing and invoices issued, each counted and valued in
// the company's base currency (each document's amount through its own
// exchange rate by ValorAlCambio's rule, read as exact numbers), and its
// risk in course against its limit.
#pragma once

#include <platform/rtl/Decimal.h>

namespace qvn {

struct TIndicadorCliente
{
    qint64 Documentos = 0;
    Decimal Importe;
};

TIndicadorCliente OfertasPendientesAceptar(qint64 CodigoCliente);
// What the order lines in "Previsto" or "Pendiente" of the customer's orders
// still have to deliver, at their price less their three discounts.
TIndicadorCliente PedidosPendientesEnviar(qint64 CodigoCliente);
// Only the note lines not invoiced; a note counts once.
TIndicadorCliente AlbaranesPendientesFacturar(qint64 CodigoCliente);
TIndicadorCliente FacturasRealizadas(qint64 CodigoCliente);

// The limit less the risk; a limit of 0 takes the invoicing parameters' default.
Decimal DiferenciaRiesgo(const Decimal &LimiteRiesgo, const Decimal &LimitePorDefecto, const Decimal &Riesgo);

} // namespace qvn

// The totals of web baskets: their figures read for many baskets at once
// (the data module reads one basket, the web orders list all its rows), and
// the arithmetic apart from where the figures come from:
// lines grouped by their VAT and surcharge rates; the commercial, special and
// prompt-payment discounts per group, in cascade unless told otherwise;
// freight "En Factura" in its own rates' group, before the discounts when
// included in them and after them otherwise; the financing surcharge per
// group, taxed or added after the taxes; each figure rounded to the decimals
// given, halves away from zero, the taxes' running total after each group.
#pragma once

#include "TotalesPedido.h"

#include <QHash>
#include <QList>
#include <QVariantMap>
#include <span>

namespace qvn {

struct TCabeceraTotalesWeb
{
    Decimal DtoComercial, DtoEspecial, DtoPPago, RgoFinanciacion;
    bool PortesEnFactura = false;
    Decimal Portes, IVAPortes, RgoPortes;
};

struct TLineaTotalesWeb
{
    Decimal Importe, PorcentajeIVA, PorcentajeRgo, Peso;
};

struct TReglasTotalesWeb
{
    QString DtosCascadaVenta;  // PARAGENE's: "NO" side by side, else in cascade
    bool PortesEnDtos = false; // PARAGENE.IncluirPortesEnDtosVenta "SI"
    bool RgoConIVA = false;    // PARAGENE.IVARgoFinanciacionVenta "SI"
    int Decimales = 2;
};

// Amounts as they are to be added (already in base currency when wanted).
TTotalesPedido CalcularTotalesPedidoWeb(const TCabeceraTotalesWeb &Cabecera, std::span<const TLineaTotalesWeb> Lineas,
                                        const TReglasTotalesWeb &Reglas);

// What the totals of the baskets a condition on PEDIWEB selects need, read
// once: the lines of all of them by one statement (a line of an article that
// does not exist is not counted), the parameters, and the freight rates and
// currency decimals once a customer or currency.
class TLectorTotalesPedidoWeb
{
public:
    // Condicion: a WHERE condition on PEDIWEB's columns, its values bound. A
    // failed reading raises sql::SqlError: no basket is totalled without its lines.
    TLectorTotalesPedidoWeb(const QString &Condicion, const QVariantList &Valores = {});
    // The totals of a basket of the condition, from its PEDIWEB row (column
    // names as stored), in its currency or the base one.
    TTotalesPedido Totales(const QVariantMap &Cesta, bool EnMonedaBase);

private:
    // Every line, basket after basket, and where each basket's lines start and how many they are.
    QList<TLineaTotalesWeb> lineas_;
    QHash<int, std::pair<qsizetype, qsizetype>> cestas_;
    TReglasTotalesWeb reglas_;
    QHash<int, std::pair<Decimal, Decimal>> portes_;
    QHash<int, int> decimales_;
};

} // namespace qvn

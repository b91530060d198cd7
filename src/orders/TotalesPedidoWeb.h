// The arithmetic of a web basket's totals, apart from where its figures come
// from (the data module reads them per basket; the benchmark in one pass):
// lines grouped by their VAT and surcharge rates; the commercial, special and
// prompt-payment discounts per group, in cascade unless told otherwise;
// freight "En Factura" in its own rates' group, before the discounts when
// included in them and after them otherwise; the financing surcharge per
// group, taxed or added after the taxes; each figure rounded to the decimals
// given, halves away from zero, the taxes' running total after each group.
#pragma once

#include "TotalesPedido.h"

#include <QList>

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
    bool DtosCascada = true;   // PARAGENE.DtosCascadaVenta other than "NO"
    bool PortesEnDtos = false; // PARAGENE.IncluirPortesEnDtosVenta "SI"
    bool RgoConIVA = false;    // PARAGENE.IVARgoFinanciacionVenta "SI"
    int Decimales = 2;
};

// Amounts as they are to be added (already in base currency when wanted).
TTotalesPedido CalcularTotalesPedidoWeb(const TCabeceraTotalesWeb &Cabecera, const QList<TLineaTotalesWeb> &Lineas,
                                        const TReglasTotalesWeb &Reglas);

} // namespace qvn

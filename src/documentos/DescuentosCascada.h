// The step every commercial document's totals share: amounts grouped by their
// VAT and surcharge rates, in order of first appearance, and the header's
// commercial, special and prompt-payment discounts taken off each group, in
// cascade (each on what the one before left) or side by side (all three on
// the group's amount), as the company's DtosCascadaVenta (sales) or
// DtosCascadaCompra (purchases) says. Every rounding is to the currency's
// decimals, halves away from zero.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <span>

namespace qvn {

// Where the step rounds.
enum class TRedondeoCascada
{
    // Each discount as it is taken off; the amounts grouped as they come
    // (the tax bases of sales documents, web baskets).
    CadaDescuento,
    // Each amount before it joins its group too, then each discount (works
    // invoices).
    CadaImporteYDescuento,
};

struct TReglasCascada
{
    QString DtosCascada; // "NO": side by side; anything else: in cascade
    int Decimales = 2;
    TRedondeoCascada Redondeo = TRedondeoCascada::CadaDescuento;
};

struct TDescuentosCabecera
{
    Decimal Comercial, Especial, PPago;
};

// An amount for a group: net of VAT, with the VAT apart where the document's
// amounts include it (each discount is then taken off both).
struct TImporteGrupo
{
    Decimal Importe;
    Decimal PorcentajeIVA;
    Decimal PorcentajeRgo;
    Decimal ImporteIVA;
};

// One VAT/surcharge combination of a document.
struct TSlotBase
{
    Decimal PorcentajeIVA;
    Decimal PorcentajeRgo;
    Decimal Importe; // the amounts the step grouped, before their discounts
    Decimal Base;    // net of VAT
    Decimal ImporteIVA;
    Decimal ImporteRgo;
    Decimal DtoComercial;
    Decimal DtoEspecial;
    Decimal DtoPPago;
    Decimal RgoFinanciacion;
};

// The slot of a rate pair (equal values, whatever their scale), appended when new.
TSlotBase &SlotImpuestos(QList<TSlotBase> &Slots, const Decimal &IVA, const Decimal &Rgo);

QList<TSlotBase> AgruparConDescuentos(std::span<const TImporteGrupo> Importes, const TDescuentosCabecera &Descuentos,
                                      const TReglasCascada &Reglas);

} // namespace qvn

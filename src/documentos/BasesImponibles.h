// The tax bases of one sales document, the one calculation behind the totals
// of quotations, orders, delivery notes and invoices: the document's lines,
// freight blocks and header percentages in; the gross amount, the discounts,
// the financing surcharge, one slot per VAT/surcharge combination, the three
// bases a document stores, the withholding and the total out. Every amount is
// exact; R(x) rounds half away from zero to the currency's decimals.
#pragma once

#include "DescuentosCascada.h"

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <array>

namespace qvn {

// Lines numbered from LineaPrimeraEcologica up carry the ecological tax.
inline constexpr int LineaPrimeraEcologica = 9000;

struct TLineaBase
{
    int Linea = 0;
    Decimal Importe;
    Decimal PorcentajeIVA;
    Decimal PorcentajeRgo;
};

// The freight block of a delivery note, or of the document's own header.
struct TPortesBase
{
    QString TipoPortes; // only "En Factura" brings ImportePortes in
    Decimal ImportePortes;
    Decimal ImporteEmbalaje;
    Decimal Seguros;
    Decimal Fletes;
    Decimal PorcentajeIVAPortes;
    Decimal PorcentajeRgoPortes;
};

struct TDocumentoBases
{
    Decimal DtoComercial;
    Decimal DtoEspecial;
    Decimal DtoPPago;
    Decimal RgoFinanciacion;
    Decimal PorcentajeRetencionIRPF;
    QList<TLineaBase> Lineas;
    QList<TPortesBase> Portes;
};

// The company's switches (general and invoicing parameters) and the currency.
struct TParametrosBases
{
    // "SI": freight is discounted with the lines; "NO" or empty: added after
    // the discounts; any other value leaves freight out.
    QString IncluirPortesEnDtosVenta;
    QString DtosCascadaVenta;        // "NO": the three discounts on one base; else in cascade
    QString IVARgoFinanciacionVenta; // "SI": the financing surcharge bears VAT
    QString TieneImpuestoEcologico;  // "SI": ecological-tax lines add to their base
    // The supplier's RgoFinancSBaseMasIVA: the surcharge taken on each base
    // with its VAT (amounts without VAT only).
    bool RgoFinanciacionSobreBaseMasIVA = false;
    bool IVAIncluido = false; // a series whose amounts include VAT
    int Decimales = 2;
};

inline const QString AvisoBasesInsuficientes =
    QStringLiteral("¡ No hay suficientes bases para registrar el documento !");

struct TBasesImponibles
{
    Decimal ImporteBruto;
    Decimal ImporteDtoComercial;
    Decimal ImporteDtoEspecial;
    Decimal ImporteDtoPPago;
    Decimal ImporteRgoFinanciacion;
    // Every combination: a document with more than three shows the first
    // three in the bases below and counts all of them in the sums and the
    // total; a document that can store only three refuses the others.
    QList<TSlotBase> Slots;
    std::array<Decimal, 3> PorcentajeIVA{};
    std::array<Decimal, 3> PorcentajeRgo{};
    std::array<Decimal, 3> BaseImponible{}; // an untaxed financing surcharge included
    std::array<Decimal, 3> ImporteIVA{};
    std::array<Decimal, 3> ImporteRgo{};
    Decimal ImporteRetencionIRPF; // not taken off the total; none when VAT is included
    Decimal SumaBases;            // every base, an untaxed surcharge placed in one included
    Decimal SumaImpuestos;        // every VAT and surcharge amount
    Decimal TotalFactura;
    // AvisoBasesInsuficientes when an untaxed financing surcharge found no
    // base without VAT among the three: it is then only in
    // ImporteRgoFinanciacion and the total.
    QString Aviso;
};

TBasesImponibles CalcularBasesImponibles(const TDocumentoBases &Documento, const TParametrosBases &Parametros);

} // namespace qvn

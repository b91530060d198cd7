/*
 * Computes a sales document's tax bases, taxes and total. Lines and freight are gathered into
 * slots, one per pair of VAT and Rgo percentages, and discounts and financing then change the
 * slots in place, so the order of the steps decides the result. When prices exclude VAT, a slot
 * carries only its base and the taxes are worked out at the end; when they include it, each amount
 * is split on entry and base and VAT move side by side. Totales adds up the slots and fills the
 * three blocks of the result.
 */
#include "BasesImponibles.h"

namespace qvn {

namespace {

const Decimal Cien(100);
// Decimals of a VAT part before it is rounded to the currency.
constexpr int EscalaIntermedia = 20;

class Calculo
{
public:
    Calculo(const TDocumentoBases &D, const TParametrosBases &P) : d_(D), p_(P) {}

    TBasesImponibles Resultado()
    {
        // Lines numbered from LineaPrimeraEcologica on wait until discounts and financing are
        // done, so neither touches them. Zero amounts are skipped so that they do not open a slot.
        for (const TLineaBase &L : d_.Lineas)
            if (L.Linea < LineaPrimeraEcologica && !L.Importe.IsZero())
                Linea(L, true);
        if (p_.IncluirPortesEnDtosVenta == u"SI")
            Portes(false);
        for (TSlotBase &S : r_.Slots)
            Descuentos(S);
        // Freight added here escapes the discounts but still bears the financing charge, which
        // comes next.
        if (p_.IncluirPortesEnDtosVenta.isEmpty() || p_.IncluirPortesEnDtosVenta == u"NO")
            Portes(true);
        for (TSlotBase &S : r_.Slots)
            Financiacion(S);
        if (p_.TieneImpuestoEcologico == u"SI")
            for (const TLineaBase &L : d_.Lineas)
                if (L.Linea >= LineaPrimeraEcologica && !L.Importe.IsZero())
                    Linea(L, false);
        Totales();
        return r_;
    }

private:
    Decimal R(const Decimal &x) const { return x.Rescaled(p_.Decimales, Rounding::HalfAwayFromZero); }
    Decimal Porcentaje(const Decimal &x, const Decimal &Pct) const { return (x * Pct).Divided(Cien, p_.Decimales); }

    TSlotBase &Slot(const Decimal &IVA, const Decimal &Rgo)
    {
        // Slots keep the order of first appearance, which decides the three that Totales reports.
        // The returned reference holds only until the next append, so finish with one slot before
        // asking for another.
        for (TSlotBase &S : r_.Slots)
            if (S.PorcentajeIVA == IVA && S.PorcentajeRgo == Rgo)
                return S;
        TSlotBase S;
        S.PorcentajeIVA = IVA;
        S.PorcentajeRgo = Rgo;
        r_.Slots.append(S);
        return r_.Slots.last();
    }

    // The VAT part of an amount that includes it, before rounding.
    static Decimal ParteIVA(const Decimal &A, const Decimal &Pct)
    {
        // 121 at 21% holds 121 * 21 / 121 = 21. The extra decimals leave the real rounding to the
        // caller, once.
        return (A * Pct).Divided(Cien + Pct, EscalaIntermedia);
    }

    void Linea(const TLineaBase &L, bool Bruto)
    {
        TSlotBase &S = Slot(L.PorcentajeIVA, L.PorcentajeRgo);
        if (!p_.IVAIncluido) {
            S.Base += L.Importe;
            if (Bruto)
                r_.ImporteBruto += L.Importe;
            return;
        }
        // The net is rounded first and the VAT takes the rest, so both add up to the amount: 10.00
        // at 21% gives 8.26 and 1.74.
        const Decimal Neto = R(L.Importe - ParteIVA(L.Importe, L.PorcentajeIVA));
        S.Base += Neto;
        S.ImporteIVA += R(L.Importe - Neto);
        if (Bruto)
            r_.ImporteBruto += Neto;
    }

    void Portes(bool TrasDescuentos)
    {
        for (const TPortesBase &P : d_.Portes) {
            // ImportePortes counts only for "En Factura"; packing, Seguros and Fletes count
            // whatever the type.
            const Decimal Flete = P.TipoPortes == u"En Factura" ? P.ImportePortes : Decimal();
            const Decimal T = P.ImporteEmbalaje + Flete + P.Seguros + P.Fletes;
            if (T.IsZero())
                continue;
            TSlotBase &S = Slot(P.PorcentajeIVAPortes, P.PorcentajeRgoPortes);
            if (!p_.IVAIncluido) {
                S.Base += T;
                continue;
            }
            // The two branches round in a different order and can differ by a cent. For 0.13 at 4%
            // the VAT part is 0.005: here it rounds to 0.01 and leaves 0.12, while below the net
            // 0.125 rounds to 0.13 and leaves no VAT.
            if (TrasDescuentos) {
                const Decimal IVA = R(ParteIVA(T, P.PorcentajeIVAPortes));
                const Decimal Neto = R(T - IVA);
                S.Base += Neto;
                S.ImporteIVA += T - Neto;
            } else {
                const Decimal Neto = R(T - ParteIVA(T, P.PorcentajeIVAPortes));
                S.Base += Neto;
                S.ImporteIVA += R(T - Neto);
            }
        }
    }

    void Descuentos(TSlotBase &S)
    {
        // Anything but "NO" means cascade, an empty setting included.
        const bool Cascada = p_.DtosCascadaVenta != u"NO";
        if (!p_.IVAIncluido) {
            if (Cascada) {
                // Each discount applies to what the previous one left: 1000 with 10, 5 and 2%
                // loses 100, 45 and 17.10, leaving 837.90.
                S.DtoComercial = Porcentaje(S.Base, d_.DtoComercial);
                S.Base -= S.DtoComercial;
                S.DtoEspecial = Porcentaje(S.Base, d_.DtoEspecial);
                S.Base -= S.DtoEspecial;
                S.DtoPPago = Porcentaje(S.Base, d_.DtoPPago);
                S.Base -= S.DtoPPago;
            } else {
                // All three apply to the same base: 1000 with 10, 5 and 2% loses 100, 50 and 20,
                // leaving 830.
                S.DtoComercial = Porcentaje(S.Base, d_.DtoComercial);
                S.DtoEspecial = Porcentaje(S.Base, d_.DtoEspecial);
                S.DtoPPago = Porcentaje(S.Base, d_.DtoPPago);
                S.Base -= S.DtoComercial + S.DtoEspecial + S.DtoPPago;
            }
            return;
        }
        if (Cascada) {
            for (auto [Pct, Importe] :
                 {std::pair{d_.DtoComercial, &S.DtoComercial}, std::pair{d_.DtoEspecial, &S.DtoEspecial},
                  std::pair{d_.DtoPPago, &S.DtoPPago}}) {
                // Base and VAT are reduced and rounded apart, and the discount is recorded as what
                // their sum lost, so it matches the slot exactly.
                const Decimal Antes = S.Base + S.ImporteIVA;
                S.Base -= Porcentaje(S.Base, Pct);
                S.ImporteIVA -= Porcentaje(S.ImporteIVA, Pct);
                *Importe = Antes - (S.Base + S.ImporteIVA);
            }
            return;
        }
        // Copies of the starting values, because the slot is overwritten before the discount
        // amounts are worked out.
        const Decimal Neto = S.Base;
        const Decimal IVA = S.ImporteIVA;
        S.Base =
            Neto - Porcentaje(Neto, d_.DtoComercial) - Porcentaje(Neto, d_.DtoEspecial) - Porcentaje(Neto, d_.DtoPPago);
        S.ImporteIVA =
            IVA - Porcentaje(IVA, d_.DtoComercial) - Porcentaje(IVA, d_.DtoEspecial) - Porcentaje(IVA, d_.DtoPPago);
        S.DtoComercial = Porcentaje(Neto + IVA, d_.DtoComercial);
        S.DtoEspecial = Porcentaje(Neto + IVA, d_.DtoEspecial);
        S.DtoPPago = Porcentaje(Neto + IVA, d_.DtoPPago);
    }

    void Financiacion(TSlotBase &S)
    {
        // With "SI" the charge joins the base and is taxed; otherwise it is only noted in the slot
        // and Totales adds it untaxed.
        const bool ConIVA = p_.IVARgoFinanciacionVenta == u"SI";
        if (!p_.IVAIncluido || !ConIVA) {
            S.RgoFinanciacion = Porcentaje(S.Base, d_.RgoFinanciacion);
            if (ConIVA)
                S.Base += S.RgoFinanciacion;
            return;
        }
        // At 2% the factor is 102, so 100 + 21 becomes 102 + 21.42 and the charge is 2.42. It must
        // be taken before the slot receives its new values.
        const Decimal Factor = Cien + d_.RgoFinanciacion;
        const Decimal Base = (S.Base * Factor).Divided(Cien, p_.Decimales);
        const Decimal IVA = (S.ImporteIVA * Factor).Divided(Cien, p_.Decimales);
        S.RgoFinanciacion = Base + IVA - S.Base - S.ImporteIVA;
        S.Base = Base;
        S.ImporteIVA = IVA;
    }

    void Totales()
    {
        Decimal Impuestos;
        for (TSlotBase &S : r_.Slots) {
            r_.ImporteDtoComercial += S.DtoComercial;
            r_.ImporteDtoEspecial += S.DtoEspecial;
            r_.ImporteDtoPPago += S.DtoPPago;
            r_.ImporteRgoFinanciacion += S.RgoFinanciacion;
            // Taxes wait until here because they need the final base, after discounts, freight and
            // financing.
            if (!p_.IVAIncluido) {
                S.ImporteIVA = Porcentaje(S.Base, S.PorcentajeIVA);
                S.ImporteRgo = Porcentaje(S.Base, S.PorcentajeRgo);
            }
            r_.SumaBases += S.Base;
            Impuestos += S.ImporteIVA + S.ImporteRgo;
        }
        // Only the first three slots get a block; the sums above include every slot.
        for (int j = 0; j < 3 && j < r_.Slots.size(); ++j) {
            const TSlotBase &S = r_.Slots[j];
            r_.PorcentajeIVA[j] = S.PorcentajeIVA;
            r_.PorcentajeRgo[j] = S.PorcentajeRgo;
            r_.BaseImponible[j] = S.Base;
            r_.ImporteIVA[j] = S.ImporteIVA;
            r_.ImporteRgo[j] = S.ImporteRgo;
        }
        // Taken before an untaxed financing charge can raise SumaBases below, and reported without
        // being subtracted from TotalFactura.
        if (!p_.IVAIncluido)
            r_.ImporteRetencionIRPF = Porcentaje(r_.SumaBases, d_.PorcentajeRetencionIRPF);
        r_.SumaImpuestos = Impuestos;
        r_.TotalFactura = r_.SumaBases + Impuestos;
        if (p_.IVARgoFinanciacionVenta == u"SI" || r_.ImporteRgoFinanciacion.IsZero())
            return;
        r_.TotalFactura += r_.ImporteRgoFinanciacion;
        // The untaxed charge goes to the first block with no base or no VAT. With 100 at 21% and a
        // charge of 2, the second block gets 2, SumaBases becomes 102 and the total is 123.
        for (int j = 0; j < 3; ++j)
            if (r_.BaseImponible[j].IsZero() || r_.ImporteIVA[j].IsZero()) {
                r_.BaseImponible[j] += r_.ImporteRgoFinanciacion;
                r_.SumaBases += r_.ImporteRgoFinanciacion;
                return;
            }
        // With no block free, the charge is in TotalFactura but not in SumaBases.
        r_.Aviso = AvisoBasesInsuficientes;
    }

    // Held by reference, so both must outlive the object. r_ accumulates, so Resultado can run
    // only once per object.
    const TDocumentoBases &d_;
    const TParametrosBases &p_;
    TBasesImponibles r_;
};

} // namespace

TBasesImponibles CalcularBasesImponibles(const TDocumentoBases &Documento, const TParametrosBases &Parametros)
{
    return Calculo(Documento, Parametros).Resultado();
}

} // namespace qvn

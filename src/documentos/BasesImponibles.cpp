/*
 * Turns a document's lines and freight into tax slots, and those into the totals to store. Amounts
 * enter through Importe, which splits off the VAT where it is included, and AgruparConDescuentos
 * groups and discounts them. The later steps change the slots in place: freight kept out of the
 * discounts, the financing surcharge, then the ecological lines, which so bear neither discount
 * nor surcharge. Totales comes last because it reads the finished slots.
 */
#include "BasesImponibles.h"

namespace qvn {

namespace {

// Decimals of a VAT part before it is rounded to the currency.
constexpr int EscalaIntermedia = 20;

class Calculo
{
public:
    Calculo(const TDocumentoBases &D, const TParametrosBases &P) : d_(D), p_(P) {}

    TBasesImponibles Resultado()
    {
        QList<TImporteGrupo> Importes;
        // A zero line is skipped, as it would still open a slot for its rates and could take one
        // of the three stored places.
        for (const TLineaBase &L : d_.Lineas)
            if (L.Linea < LineaPrimeraEcologica && !L.Importe.IsZero()) {
                Importes.append(Importe(L.Importe, L.PorcentajeIVA, L.PorcentajeRgo));
                // With VAT included the gross adds the net part: a line of 121 at 21% counts 100.
                r_.ImporteBruto += Importes.last().Importe;
            }
        if (p_.IncluirPortesEnDtosVenta == u"SI")
            for (const TPortesBase &P : d_.Portes)
                if (const Decimal T = TotalPortes(P); !T.IsZero())
                    Importes.append(Importe(T, P.PorcentajeIVAPortes, P.PorcentajeRgoPortes));
        r_.Slots = AgruparConDescuentos(Importes, {d_.DtoComercial, d_.DtoEspecial, d_.DtoPPago},
                                        {p_.DtosCascadaVenta, p_.Decimales, TRedondeoCascada::CadaDescuento});
        if (p_.IncluirPortesEnDtosVenta.isEmpty() || p_.IncluirPortesEnDtosVenta == u"NO")
            PortesTrasDescuentos();
        for (TSlotBase &S : r_.Slots)
            Financiacion(S);
        if (p_.TieneImpuestoEcologico == u"SI")
            for (const TLineaBase &L : d_.Lineas)
                if (L.Linea >= LineaPrimeraEcologica && !L.Importe.IsZero()) {
                    const TImporteGrupo I = Importe(L.Importe, L.PorcentajeIVA, L.PorcentajeRgo);
                    // The reference holds only until another slot is added, so it is looked up
                    // again for each line.
                    TSlotBase &S = SlotImpuestos(r_.Slots, I.PorcentajeIVA, I.PorcentajeRgo);
                    S.Base += I.Importe;
                    S.ImporteIVA += I.ImporteIVA;
                }
        Totales();
        return r_;
    }

private:
    Decimal R(const Decimal &x) const { return x.Rescaled(p_.Decimales, Rounding::HalfAwayFromZero); }
    Decimal Porcentaje(const Decimal &x, const Decimal &Pct) const { return (x * Pct).Divided(Cien, p_.Decimales); }

    // The VAT part of an amount that includes it, before rounding.
    static Decimal ParteIVA(const Decimal &A, const Decimal &Pct)
    {
        return (A * Pct).Divided(Cien + Pct, EscalaIntermedia);
    }

    // An amount as its slot takes it: net of VAT, the VAT apart (both
    // rounded) where the series' amounts include it.
    TImporteGrupo Importe(const Decimal &A, const Decimal &IVA, const Decimal &Rgo) const
    {
        if (!p_.IVAIncluido)
            return {A, IVA, Rgo, {}};
        // The VAT is what the rounded net leaves, so 100 at 21% gives 82.64 and 17.36, which add
        // up to 100 again.
        const Decimal Neto = R(A - ParteIVA(A, IVA));
        return {Neto, IVA, Rgo, R(A - Neto)};
    }

    static Decimal TotalPortes(const TPortesBase &P)
    {
        const Decimal Flete = P.TipoPortes == u"En Factura" ? P.ImportePortes : Decimal();
        return P.ImporteEmbalaje + Flete + P.Seguros + P.Fletes;
    }

    // Freight added after the discounts; its VAT part is rounded first.
    void PortesTrasDescuentos()
    {
        for (const TPortesBase &P : d_.Portes) {
            const Decimal T = TotalPortes(P);
            if (T.IsZero())
                continue;
            TSlotBase &S = SlotImpuestos(r_.Slots, P.PorcentajeIVAPortes, P.PorcentajeRgoPortes);
            if (!p_.IVAIncluido) {
                // The VAT is left to Totales, which works it out on the slot's whole base.
                S.Base += T;
                continue;
            }
            const Decimal IVA = R(ParteIVA(T, P.PorcentajeIVAPortes));
            const Decimal Neto = R(T - IVA);
            S.Base += Neto;
            // Taking the remainder of T, not the rounded IVA, makes the two parts add up to T
            // exactly.
            S.ImporteIVA += T - Neto;
        }
    }

    void Financiacion(TSlotBase &S)
    {
        const bool ConIVA = p_.IVARgoFinanciacionVenta == u"SI";
        if (!p_.IVAIncluido || !ConIVA) {
            // For a base of 1000 at 21% VAT and a 2% surcharge, the first form gives 1000 * 121 *
            // 2 / 10000 = 24.20 and the second 20.00.
            S.RgoFinanciacion =
                p_.RgoFinanciacionSobreBaseMasIVA && !p_.IVAIncluido
                    ? (S.Base * (Cien + S.PorcentajeIVA) * d_.RgoFinanciacion).Divided(Cien * Cien, p_.Decimales)
                    : Porcentaje(S.Base, d_.RgoFinanciacion);
            // Once in the base the surcharge is taxed by Totales; otherwise it stays out of the
            // slot and joins only the total there.
            if (ConIVA)
                S.Base += S.RgoFinanciacion;
            return;
        }
        // Base and VAT grow by the same factor: 100 and 21 at 2% become 102.00 and 21.42, a
        // surcharge of 2.42. The difference must be taken before the slot is overwritten.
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
            // Where VAT is included it was already gathered in the slot, and ImporteRgo stays at
            // zero.
            if (!p_.IVAIncluido) {
                S.ImporteIVA = Porcentaje(S.Base, S.PorcentajeIVA);
                S.ImporteRgo = Porcentaje(S.Base, S.PorcentajeRgo);
            }
            r_.SumaBases += S.Base;
            Impuestos += S.ImporteIVA + S.ImporteRgo;
        }
        for (int j = 0; j < 3 && j < r_.Slots.size(); ++j) {
            const TSlotBase &S = r_.Slots[j];
            r_.PorcentajeIVA[j] = S.PorcentajeIVA;
            r_.PorcentajeRgo[j] = S.PorcentajeRgo;
            r_.BaseImponible[j] = S.Base;
            r_.ImporteIVA[j] = S.ImporteIVA;
            r_.ImporteRgo[j] = S.ImporteRgo;
        }
        // Worked out before an untaxed surcharge is added to SumaBases below, so that surcharge
        // bears no withholding.
        if (!p_.IVAIncluido)
            r_.ImporteRetencionIRPF = Porcentaje(r_.SumaBases, d_.PorcentajeRetencionIRPF);
        r_.SumaImpuestos = Impuestos;
        r_.TotalFactura = r_.SumaBases + Impuestos;
        // A taxed surcharge is already inside the bases, and adding it again would count it twice.
        if (p_.IVARgoFinanciacionVenta == u"SI" || r_.ImporteRgoFinanciacion.IsZero())
            return;
        r_.TotalFactura += r_.ImporteRgoFinanciacion;
        // The first place without base or VAT takes the whole surcharge, an unused one included:
        // with two taxed slots it lands in the third. Only the stored bases and SumaBases change,
        // not Slots.
        for (int j = 0; j < 3; ++j)
            if (r_.BaseImponible[j].IsZero() || r_.ImporteIVA[j].IsZero()) {
                r_.BaseImponible[j] += r_.ImporteRgoFinanciacion;
                r_.SumaBases += r_.ImporteRgoFinanciacion;
                return;
            }
        r_.Aviso = AvisoBasesInsuficientes;
    }

    // Held by reference, so both must outlive the object; r_ accumulates, so Resultado can run
    // only once on each.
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

/*
 * Groups amounts by their pair of VAT and surcharge rates and takes the three header discounts off
 * each group. SlotImpuestos finds or opens the group, and callers can go on using it on the
 * returned list.
 */
#include "DescuentosCascada.h"

namespace qvn {

TSlotBase &SlotImpuestos(QList<TSlotBase> &Slots, const Decimal &IVA, const Decimal &Rgo)
{
    // Slots keep the order in which their rates first appear. Appending may move the list's
    // elements, which ends earlier references.
    for (TSlotBase &S : Slots)
        if (S.PorcentajeIVA == IVA && S.PorcentajeRgo == Rgo)
            return S;
    TSlotBase &S = Slots.emplaceBack();
    S.PorcentajeIVA = IVA;
    S.PorcentajeRgo = Rgo;
    return S;
}

QList<TSlotBase> AgruparConDescuentos(std::span<const TImporteGrupo> Importes, const TDescuentosCabecera &Descuentos,
                                      const TReglasCascada &Reglas)
{
    const int D = Reglas.Decimales;
    const auto Porcentaje = [D](const Decimal &x, const Decimal &Pct) { return (x * Pct).Divided(Cien, D); };
    // Three amounts of 0.333 add up to 0.99 when each is rounded to two decimals, and to 0.999
    // otherwise.
    const auto Redondeado = [&Reglas, D](const Decimal &x) {
        return Reglas.Redondeo == TRedondeoCascada::CadaImporteYDescuento ? x.Rescaled(D, Rounding::HalfAwayFromZero)
                                                                          : x;
    };
    QList<TSlotBase> Slots;
    for (const TImporteGrupo &I : Importes) {
        TSlotBase &S = SlotImpuestos(Slots, I.PorcentajeIVA, I.PorcentajeRgo);
        S.Importe += Redondeado(I.Importe);
        S.ImporteIVA += Redondeado(I.ImporteIVA);
    }
    const std::pair<Decimal, Decimal TSlotBase::*> Tres[] = {{Descuentos.Comercial, &TSlotBase::DtoComercial},
                                                             {Descuentos.Especial, &TSlotBase::DtoEspecial},
                                                             {Descuentos.PPago, &TSlotBase::DtoPPago}};
    for (TSlotBase &S : Slots) {
        S.Base = S.Importe;
        if (Reglas.DtosCascada != u"NO") {
            // Each discount works on what the previous one left: 1000 at 10, 5 and 2% drops by
            // 100, 45 and 17.10, to 837.90.
            for (const auto &[Pct, Dto] : Tres) {
                const Decimal Antes = S.Base + S.ImporteIVA;
                S.Base -= Porcentaje(S.Base, Pct);
                S.ImporteIVA -= Porcentaje(S.ImporteIVA, Pct);
                S.*Dto = Antes - (S.Base + S.ImporteIVA);
            }
            continue;
        }
        // Copies, because S.Base shrinks in the loop: the same discounts now take 100, 50 and 20,
        // leaving 830.
        const Decimal Neto = S.Base, IVA = S.ImporteIVA;
        for (const auto &[Pct, Dto] : Tres) {
            S.Base -= Porcentaje(Neto, Pct);
            S.ImporteIVA -= Porcentaje(IVA, Pct);
            S.*Dto = Porcentaje(Neto + IVA, Pct);
        }
    }
    return Slots;
}

} // namespace qvn

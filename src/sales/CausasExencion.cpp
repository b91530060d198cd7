/*
 * Works out an invoice's two VAT causes from its tax origin and three base and VAT pairs. The
 * cause of the base not subject is cleared and decided first, because the exemption of an
 * automatic national invoice applies only while it is empty.
 */
#include "CausasExencion.h"

namespace qvn {

namespace {

bool Exenta(const TFacturaExencion &F, int j)
{
    // A base of 100 with VAT 0 is exempt; a base of 0 is an unused slot.
    return !F.BaseImponible[j].IsZero() && F.ImporteIVA[j].IsZero();
}

bool AlgunaExenta(const TFacturaExencion &F)
{
    return Exenta(F, 0) || Exenta(F, 1) || Exenta(F, 2);
}

} // namespace

void AsignarCausasExencion(const TFacturaExencion &F, TCausasExencion &Causas)
{
    Causas.CausaBaseNoSujeta.clear();
    const bool basesCero = F.BaseImponible[0].IsZero() && F.BaseImponible[1].IsZero() && F.BaseImponible[2].IsZero();
    const bool nacional = F.Origen == u"Nacional";
    if (nacional) {
        if (basesCero && F.ImporteIVA[0].IsZero() && F.ImporteIVA[1].IsZero() && F.ImporteIVA[2].IsZero()) {
            Causas.CausaBaseNoSujeta = QStringLiteral("OT");
            Causas.NBaseNoSujeta = 1;
        }
        if (F.ClaveTipoFactura != u"R2" && !F.FacturacionAutomatica)
            for (int j = 0; j < 3; ++j)
                if (Exenta(F, j)) {
                    // Only the first exempt base is recorded: bases 100 and 50 with VAT 21 and 0
                    // give number 2.
                    Causas.CausaBaseNoSujeta = QStringLiteral("OT");
                    Causas.NBaseNoSujeta = j + 1;
                    break;
                }
    }
    if (F.Origen == u"Intracomunitario" && basesCero) {
        Causas.CausaBaseNoSujeta = QStringLiteral("RL");
        Causas.NBaseNoSujeta = 1;
    }
    // An all-zero invoice already has "OT" by now and gets no "E1".
    if (F.FacturacionAutomatica && nacional && Causas.CausaBaseNoSujeta.isEmpty()) {
        if (F.FechaUltimoAlbaran.isValid() && F.FechaUltimoAlbaran >= InicioExencionE1 && AlgunaExenta(F))
            Causas.CausaExencion = QStringLiteral("E1");
    } else if (F.Origen == u"Extracomunitario" && AlgunaExenta(F)) {
        Causas.CausaExencion = QStringLiteral("E2");
    } else if (F.Origen == u"Intracomunitario" && AlgunaExenta(F)) {
        Causas.CausaExencion = QStringLiteral("E5");
    }
    const bool sp = F.Origen == u"Intracomunitario SP" || F.Origen == u"Extracomunitario SP";
    if (sp || F.Origen == u"Plaza-Exenta")
        for (int j = 0; j < 3; ++j)
            if (!F.BaseImponible[j].IsZero()) {
                // "Plaza-Exenta" takes only the number of its first non-zero base; its cause stays
                // empty.
                Causas.NBaseNoSujeta = j + 1;
                if (sp)
                    Causas.CausaBaseNoSujeta = QStringLiteral("RL");
                break;
            }
}

} // namespace qvn

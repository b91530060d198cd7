/*
 * Turns the stored lines and percentages of a works invoice into its amounts: gross, discounts,
 * surcharges, retentions, tax and total. CalcularImportesFacturaObra reads the rows into a
 * TDatosFacturaObra and hands it to CalcularImportesObra, which does the arithmetic and reaches
 * the database only through the coefficient callback. ImporteRetencionFactura starts from an
 * ordinary invoice, finds the works invoice linked to it and keeps just the retention. The order
 * of the steps matters, because each addition enlarges the base on which the next is taken. SQL
 * errors end here as 0 or false. The module's constructor and destructor set and clear the global
 * MDObra.
 */
#include "MDObra.h"

#include "ReglasHistoricoFacturas.h"
#include "SentenciasVentas.h"

#include <documentos/DescuentosCascada.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/DatabaseError.h>

namespace qvn {

// Null until a module is constructed and again after it is destroyed, so users test it before
// calling.
TMDObra *MDObra = nullptr;

namespace {

const Decimal Cien(100);

// Pct % of Base at Decimales decimals, halves away from zero.
Decimal PorcentajeDe(const Decimal &Base, const Decimal &Pct, int Decimales)
{
    // Multiplies before dividing so that there is a single rounding: 5 % of 333.33 is 1666.65 /
    // 100 = 16.6665, which gives 16.67.
    return (Base * Pct).Divided(Cien, Decimales);
}

} // namespace

// Works in two passes: the first builds each group's final base, the second taxes it. For one
// group with a base of 1000, a coefficient of 1.10, separate overheads of 13 % and profit of 6 %,
// 5 % retention and 21 % tax, the base goes to 1100 and then to 1100 + 143 + 66 = 1309. Retention
// is 65.45, tax 274.89 and the total 1583.89, or 1518.44 when DtoRetencionFactura is "SI".
TImportesFacturaObra CalcularImportesObra(const TDatosFacturaObra &D)
{
    TImportesFacturaObra r;
    // Two scales are in play: the financing surcharge is rounded at the invoice currency's
    // decimals, while the later steps use DecimalesResultado, which the caller may set to those of
    // the base currency.
    const auto moneda = [&D](const Decimal &Valor) { return RedondearDecimales(D.DecimalesMoneda, Valor); };
    const auto resultado = [&D](const Decimal &Valor) { return RedondearDecimales(D.DecimalesResultado, Valor); };

    QList<TImporteGrupo> importes;
    for (const TDatosFacturaObra::TLinea &linea : D.Lineas)
        importes.append({linea.Importe, linea.PorcentajeIVA, linea.PorcentajeRgo, {}});
    QList<TSlotBase> grupos =
        AgruparConDescuentos(importes, {D.DtoComercial, D.DtoEspecial, D.DtoPPago},
                             {D.DtosCascadaVenta, D.DecimalesMoneda, TRedondeoCascada::CadaImporteYDescuento});
    for (const TSlotBase &g : grupos)
        r.ImporteBruto += g.Importe;

    // The bracket is looked up with the gross of the whole invoice, not of one group, so the gross
    // has to be summed in a loop of its own first. An unset callback counts as coefficient 0,
    // which means no increase.
    const Decimal coeficiente = D.Coeficiente ? D.Coeficiente(r.ImporteBruto) : Decimal();
    const auto gastos = [&D](const char *Modo) { return D.LlevaGG == QLatin1String(Modo); };
    for (TSlotBase &g : grupos) {
        r.ImporteDtoComercial += g.DtoComercial;
        r.ImporteDtoEspecial += g.DtoEspecial;
        r.ImporteDtoPPago += g.DtoPPago;

        // Calculated for every group, with or without a works row. Unless the parameter is "SI" it
        // is only reported and stays out of the base, the tax and TotalFactura.
        const Decimal financiacion = moneda(PorcentajeDe(g.Base, D.RgoFinanciacion, D.DecimalesMoneda));
        r.ImporteRgoFinanciacion += financiacion;
        if (D.IVARgoFinanciacionVenta == u"SI")
            g.Base += financiacion;

        // Without a works row, the revision, the coefficient, the overheads and both retentions
        // stay at 0; the second pass still taxes the group.
        if (!D.HayObra)
            continue;
        // The coefficient is a factor, not a percentage: 1.05 on 1000 adds 50, and 0.98 takes away
        // 20. Zero has to mean "none", since as a factor it would cancel the whole base.
        const Decimal revision = D.LlevaCoeficienteRevision == u"SI" && !D.CoeficienteRevision.IsZero()
                                     ? resultado(g.Base * D.CoeficienteRevision - g.Base)
                                     : Decimal();
        g.Base += revision;
        r.ImporteRevision += revision;
        // Taken on the base already revised: 1000 revised to 1050 with a coefficient of 1.10 adds
        // 105, not 100.
        const Decimal incremento =
            D.LlevaCoeficiente == u"SI" && !coeficiente.IsZero() ? resultado(g.Base * coeficiente - g.Base) : Decimal();
        g.Base += incremento;
        r.ImporteCoeficiente += incremento;

        // Captures the group by reference, so each call uses the base as it stands at that moment.
        // The overhead shares see it before they are added, and the retentions below see it
        // afterwards.
        const auto porcentaje = [&](const Decimal &Pct) { return PorcentajeDe(g.Base, Pct, D.DecimalesResultado); };
        const Decimal generalesBI = gastos("Gastos G. y Bº.Industrial") ? porcentaje(D.GastosGenerales) : Decimal();
        const Decimal beneficio = gastos("Bº Industrial") || gastos("G.G. y B.I. Separados")
                                      ? porcentaje(D.SoloBeneficioIndustrial)
                                      : Decimal();
        const Decimal soloGenerales = gastos("Gastos Generales") || gastos("G.G. y B.I. Separados")
                                          ? porcentaje(D.SoloGastosGenerales)
                                          : Decimal();
        // The shares are added together only after each was taken on the same base, so they do not
        // compound: 13 % and 6 % of 1000 give 1190, not 1197.80. Moving an addition up would
        // change the others.
        g.Base += generalesBI + beneficio + soloGenerales;
        r.ImporteGastosGeneralesBI += generalesBI;
        r.ImporteBeneficioIndustrial += beneficio;
        r.ImporteSoloGastosGenerales += soloGenerales;

        // Neither changes the base.
        r.ImporteRetencion += porcentaje(D.Retencion);
        r.ImporteRetencionIRPF += porcentaje(D.PorcentajeIRPF);
    }

    for (int i = 0; i < grupos.size(); ++i) {
        const TSlotBase &g = grupos[i];
        r.BaseImponible += g.Base;
        // Tax and surcharge are rounded separately. On 10.50 at 21 % and 5.2 % that is 2.21 + 0.55
        // = 2.76, where a joint 26.2 % would give 2.75.
        r.ImporteImpuestos += PorcentajeDe(g.Base, g.PorcentajeIVA, D.DecimalesResultado) +
                              PorcentajeDe(g.Base, g.PorcentajeRgo, D.DecimalesResultado);
        const Decimal iva = PorcentajeDe(g.Base, g.PorcentajeIVA, D.DecimalesResultado);
        // The numbered fields hold the tax without the surcharge. A fourth group counts in
        // BaseImponible and ImporteImpuestos but has no fields of its own.
        if (i == 0)
            std::tie(r.BaseImponible1, r.PorcentajeIVA1, r.ImporteIVA1) = std::tuple(g.Base, g.PorcentajeIVA, iva);
        else if (i == 1)
            std::tie(r.BaseImponible2, r.PorcentajeIVA2, r.ImporteIVA2) = std::tuple(g.Base, g.PorcentajeIVA, iva);
        else if (i == 2)
            std::tie(r.BaseImponible3, r.PorcentajeIVA3, r.ImporteIVA3) = std::tuple(g.Base, g.PorcentajeIVA, iva);
    }
    r.TotalFactura = r.BaseImponible + r.ImporteImpuestos;
    // The retentions are reported in their own fields either way; this parameter only decides
    // whether the total is already net of them.
    if (D.DtoRetencionFactura == u"SI")
        r.TotalFactura -= r.ImporteRetencion + r.ImporteRetencionIRPF;
    // The percentage is filled only when it produced an amount, so a result never shows a rate
    // beside a zero retention.
    if (!r.ImporteRetencion.IsZero())
        r.PorcentajeRetencion = D.Retencion;
    if (!r.ImporteRetencionIRPF.IsZero())
        r.PorcentajeRetencionIRPF = D.PorcentajeIRPF;
    return r;
}

const TMetaClass &TMDObra::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDObra"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDObra::TMDObra(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDObra"));
    // The latest module constructed becomes the global one.
    MDObra = this;
    // Names each component and binds it to its table without opening it. The Aux components are
    // second ones over a table that another component already uses.
    const auto tabla = [this](const char *Nombre, const char *Tabla) {
        auto *t = new TQVNTable(this);
        t->SetName(QLatin1String(Nombre));
        t->SetTableName(QLatin1String(Tabla));
        return t;
    };
    Obra = tabla("Obra", "OBRA");
    Partida = tabla("Partida", "PARTIDA");
    Capitulo = tabla("Capitulo", "CAPITULO");
    Parametros = tabla("Parametros", "PARAOBRA");
    FacturaOB = tabla("FacturaOB", "FACTROB");
    LFacturaOB = tabla("LFacturaOB", "LFACTROB");
    PartidaAux = tabla("PartidaAux", "PARTIDA");
    Tarifa = tabla("Tarifa", "TARIFA");
    Conceptos = tabla("Conceptos", "DESCOMP");
    ConceptosAux = tabla("ConceptosAux", "DESCOMP");
    Mediciones = tabla("Mediciones", "MEDICION");
    MedicionesAux = tabla("MedicionesAux", "MEDICION");
    AvanceOB = tabla("AvanceOB", "AVANCEOB");
    LAvanceOB = tabla("LAvanceOB", "LAVANCOB");
    Factura = tabla("Factura", "FACTURA");
    Query1 = new TQVNQuery(this);
    Query1->SetName(QStringLiteral("Query1"));
}

TMDObra::~TMDObra()
{
    // Cleared only while it still points here, so destroying an older module leaves a newer one in
    // place.
    if (MDObra == this)
        MDObra = nullptr;
}

Decimal TMDObra::ImporteRetencionFactura(int NumeroFactura)
{
    if (!EsProgramaObras())
        return {};
    // This is the works invoice's own number in FACTROB, not the code of the works. If ordinary
    // invoice 500 is the NumeroFacturaReal of works invoice 12, the query answers 12 and the
    // amounts are calculated for 12. No match leaves 0.
    int obra = 0;
    try {
        obra = bd::Fila(QStringLiteral("SELECT NumeroFactura FROM FACTROB WHERE NumeroFacturaReal = ?"),
                        {NumeroFactura}, bd::SiHayTabla())
                   .value(QStringLiteral("NumeroFactura"))
                   .toInt();
    } catch (const sql::SqlError &) {
        // A failed read counts as no retention, so the caller cannot tell it from an invoice that
        // has none.
        return {};
    }
    TImportesFacturaObra importes;
    if (obra == 0 || !CalcularImportesFacturaObra(obra, false, importes))
        return {};
    return importes.ImporteRetencion;
}

Decimal TMDObra::CoeficienteImporteObra(const Decimal &Importe)
{
    try {
        // Both ends of the bracket are inclusive. The ventas:: qualifier is needed because the
        // parameter Importe hides the function of that name.
        return ventas::Importe(bd::Fila(QStringLiteral("SELECT Coeficiente FROM COEFICOB WHERE DesdeBase <= ? AND "
                                                       "HastaBase >= ?"),
                                        {Importe.ToVariant(), Importe.ToVariant()}, bd::SiHayTabla())
                                   .value(QStringLiteral("Coeficiente")));
    } catch (const sql::SqlError &) {
        return {};
    }
}

bool TMDObra::CalcularImportesFacturaObra(int NumeroFactura, bool ConDecimalesMonedaBase,
                                          TImportesFacturaObra &Importes)
{
    // ModuloDatos supplies the currency decimals and the general parameters, so nothing can be
    // calculated without it.
    if (NumeroFactura == 0 || !ModuloDatos)
        return false;
    using ventas::Importe;
    TDatosFacturaObra d;
    try {
        const QVariantMap factura =
            bd::Fila(QStringLiteral("SELECT * FROM FACTROB WHERE NumeroFactura = ?"), {NumeroFactura});
        if (factura.isEmpty())
            return false;
        const auto valor = [&factura](const char *Campo) { return Importe(factura.value(QLatin1String(Campo))); };
        d.DtoComercial = valor("DtoComercial");
        d.DtoEspecial = valor("DtoEspecial");
        d.DtoPPago = valor("DtoPPago");
        d.RgoFinanciacion = valor("RgoFinanciacion");
        d.CoeficienteRevision = valor("CoeficienteRevision");
        d.GastosGenerales = valor("GastosGenerales");
        d.SoloGastosGenerales = valor("SoloGastosGenerales");
        d.SoloBeneficioIndustrial = valor("SoloBeneficioIndustrial");
        d.Retencion = valor("Retencion");
        d.PorcentajeIRPF = valor("PorcentajeIRPF");
        // The line order decides the order of the tax groups, and so which rates land in the first
        // three numbered fields.
        for (const QVariantMap &linea :
             bd::Filas(QStringLiteral("SELECT Importe, PorcentajeIVA, PorcentajeRgo FROM LFACTROB WHERE "
                                      "NumeroFactura = ? ORDER BY Linea"),
                       {NumeroFactura}))
            d.Lineas << TDatosFacturaObra::TLinea{Importe(linea.value(QStringLiteral("Importe"))),
                                                  Importe(linea.value(QStringLiteral("PorcentajeIVA"))),
                                                  Importe(linea.value(QStringLiteral("PorcentajeRgo")))};
        const QVariantMap obra =
            bd::Fila(QStringLiteral("SELECT LlevaCoeficienteRevision, LlevaCoeficiente, LlevaGG FROM OBRA WHERE "
                                    "Codigo = ?"),
                     {factura.value(QStringLiteral("CodigoObra"))});
        // A missing works row is not an error: the options read as empty text and the calculation
        // skips the steps that depend on them.
        d.HayObra = !obra.isEmpty();
        d.LlevaCoeficienteRevision = obra.value(QStringLiteral("LlevaCoeficienteRevision")).toString().trimmed();
        d.LlevaCoeficiente = obra.value(QStringLiteral("LlevaCoeficiente")).toString().trimmed();
        d.LlevaGG = obra.value(QStringLiteral("LlevaGG")).toString().trimmed();
        d.DtoRetencionFactura = bd::Fila(QStringLiteral("SELECT DtoRetencionFactura FROM PARAOBRA"))
                                    .value(QStringLiteral("DtoRetencionFactura"))
                                    .toString()
                                    .trimmed();
        d.DecimalesMoneda = ModuloDatos->DecimalesMoneda(factura.value(QStringLiteral("CodigoMoneda")).toInt());
    } catch (const sql::SqlError &) {
        return false;
    }
    d.DecimalesResultado = ConDecimalesMonedaBase ? SesionAplicacion.DecimalesMonedaBase : d.DecimalesMoneda;
    d.DtosCascadaVenta = ModuloDatos->CampoParamGenerales(QStringLiteral("DtosCascadaVenta"));
    d.IVARgoFinanciacionVenta = ModuloDatos->CampoParamGenerales(QStringLiteral("IVARgoFinanciacionVenta"));
    // The query behind this runs outside the try block above, which is fine because
    // CoeficienteImporteObra handles its own SQL errors and answers 0.
    d.Coeficiente = [this](const Decimal &Importe) { return CoeficienteImporteObra(Importe); };
    // Importes is assigned only here, after the last return of false, which is what keeps it
    // untouched on failure.
    Importes = CalcularImportesObra(d);
    return true;
}

} // namespace qvn

// The VAT summary of received invoices of TMDContabilidad: by origin, kind
// of base and rates, and under cash accounting by the payments of the period.
#include <accounting/MDContabilidad.h>

#include "ResumenesIVA.h"
#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Redondeo.h>
#include <genew/db/QVNTable.h>
#include <platform/rtl/Formatting.h>

namespace qvn {

namespace {

// Ties together what one kind of base needs: the invoice column without its group number, the
// option that lists it and the text added to the row's label.
struct TTipoBaseCompras
{
    QString Campo, Indicador, Sufijo;
};

// The order matters. In SumarGrupoCompras the first listed kind with a base takes the
// non-deductible base, and the rounding difference also looks for its row in this order. The
// non-deductible base has no entry, because it has no row kind of its own.
const TTipoBaseCompras TiposBaseCompras[] = {
    {QStringLiteral("BaseInversiones"), QStringLiteral("ListarInversiones"), QStringLiteral(" - Inversiones")},
    {QStringLiteral("BaseCompras"), QStringLiteral("ListarCompras"), QStringLiteral(" - Compras")},
    {QStringLiteral("BaseDeducible"), QStringLiteral("ListarGastos"), QStringLiteral(" - Gastos")},
};

// A value that EsCero accepts as zero is returned as an exact zero, so the callers can rely on
// IsZero.
Decimal BaseGrupo(const TFilaRegistroIVA &Factura, const QString &Campo, int Grupo)
{
    const Decimal valor = ImporteDe(Factura.value(Campo + QString::number(Grupo)));
    return EsCero(valor) ? Decimal() : valor;
}

// The kinds listed: one of their bases of any group is not zero, or every
// kind base is zero and purchases are listed.
bool TiposListados(const TParametrosResumenIVA &Parametros, const TFilaRegistroIVA &Factura)
{
    bool todasCero = true;
    for (int n = 1; n <= 3; ++n)
        for (const QString &campo : {QStringLiteral("BaseInversiones"), QStringLiteral("BaseCompras"),
                                     QStringLiteral("BaseDeducible"), QStringLiteral("BaseNoDeducible")}) {
            if (BaseGrupo(Factura, campo, n).IsZero())
                continue;
            // This is set before the options are looked at. An invoice whose bases are all of
            // kinds not listed is therefore left out, and does not reach the last line as if it
            // had no bases.
            todasCero = false;
            if ((campo == u"BaseInversiones" && Parametros.Si(QStringLiteral("ListarInversiones"))) ||
                (campo == u"BaseCompras" && Parametros.Si(QStringLiteral("ListarCompras"))) ||
                ((campo == u"BaseDeducible" || campo == u"BaseNoDeducible") &&
                 Parametros.Si(QStringLiteral("ListarGastos"))))
                return true;
        }
    return todasCero && Parametros.Si(QStringLiteral("ListarCompras"));
}

// One VAT group of a received invoice added to the rows of its kinds, at
// the share Parte of the invoice (1 by accrual, a payment's under cash
// accounting). The non-deductible base counts once, with the first kind row
// of the group, and the rounding difference against the invoice's own VAT
// goes to one row, so the group adds up to its stored quota.
void SumarGrupoCompras(TFilasResumenIVA &Filas, const TParametrosResumenIVA &Parametros,
                       const TFilaRegistroIVA &Factura, int n, const QString &Regimen, const QString &Etiqueta,
                       const TCambioResumenIVA &Cambio, const Decimal &Parte)
{
    // P is the VAT rate of the group and R its surcharge rate. Both are part of the row key, so
    // groups with the same label but different rates go to different rows.
    const Decimal P = ImporteDe(Factura.value(QStringLiteral("PorcentajeIVA") + QString::number(n)));
    const Decimal R = ImporteDe(Factura.value(QStringLiteral("PorcentajeRgo") + QString::number(n)));
    const Decimal nd = BaseGrupo(Factura, QStringLiteral("BaseNoDeducible"), n);
    // VAT and surcharge together on one base, already scaled to the share being added.
    const auto cuota = [&](const Decimal &x) {
        return (Cambio.CuotaConvertida(x, P) + Cambio.CuotaConvertida(x, R)) * Parte;
    };
    const auto clave = [&](const QString &Sufijo) { return TClaveResumenIVA{Regimen, Etiqueta + Sufijo, P, R}; };
    Decimal sumaIVA, sumaRE, ndPendiente = nd;
    bool sinTipos = true, omitido = false;
    for (const TTipoBaseCompras &tipo : TiposBaseCompras) {
        const Decimal B = BaseGrupo(Factura, tipo.Campo, n);
        if (B.IsZero())
            continue;
        // The group has a kind even when that kind is not listed. Setting this before the option
        // test keeps its non-deductible base from being added below as if it stood alone.
        sinTipos = false;
        if (!Parametros.Si(tipo.Indicador)) {
            omitido = true;
            continue;
        }
        // With purchases of 100, expenses of 50, a non-deductible base of 20, VAT at 21% and no
        // surcharge or conversion, the purchases row gets a base of 120, VAT of 25.20, Cuota 21
        // and NoDeducible 4.20. The expenses row then gets a base of 50 and VAT of 10.50.
        const Decimal base = B + ndPendiente;
        const Decimal iva = Cambio.CuotaConvertida(base, P) * Parte, re = Cambio.CuotaConvertida(base, R) * Parte;
        TFilasResumenIVA::TImportes &fila = Filas.Fila(clave(tipo.Sufijo));
        fila[QStringLiteral("BaseImponible")] += Cambio.Convertir(base) * Parte;
        fila[QStringLiteral("ImporteIVA")] += iva;
        fila[QStringLiteral("ImporteRgo")] += re;
        fila[QStringLiteral("Cuota")] += cuota(B);
        if (!ndPendiente.IsZero())
            fila[QStringLiteral("NoDeducible")] += cuota(ndPendiente);
        // Cleared after the first row that takes it, so the next kinds of the group do not add it
        // again.
        ndPendiente = Decimal();
        sumaIVA += iva;
        sumaRE += re;
    }
    // A group with nothing but a non-deductible base goes to the expenses row. Its whole quota
    // counts as NoDeducible and none as Cuota.
    if (sinTipos && !nd.IsZero() && Parametros.Si(QStringLiteral("ListarGastos"))) {
        const Decimal iva = Cambio.CuotaConvertida(nd, P) * Parte, re = Cambio.CuotaConvertida(nd, R) * Parte;
        TFilasResumenIVA::TImportes &fila = Filas.Fila(clave(QStringLiteral(" - Gastos")));
        fila[QStringLiteral("BaseImponible")] += Cambio.Convertir(nd) * Parte;
        fila[QStringLiteral("ImporteIVA")] += iva;
        fila[QStringLiteral("ImporteRgo")] += re;
        fila[QStringLiteral("Cuota")] += Decimal();
        fila[QStringLiteral("NoDeducible")] += cuota(nd);
        sumaIVA += iva;
        sumaRE += re;
    }
    // With a kind left out, the stored VAT of the invoice also covers quota that was not added,
    // and the difference would be that quota and not rounding. In the example above, leaving out
    // expenses would pass off 10.50 as a rounding difference.
    if (omitido || (sinTipos && nd.IsZero()))
        return;
    const Decimal ivaFactura = ImporteDe(Factura.value(QStringLiteral("ImporteIVA") + QString::number(n)));
    const Decimal reFactura = ImporteDe(Factura.value(QStringLiteral("ImporteRgo") + QString::number(n)));
    // The stored quotas get the same conversion and share as the rows before they are compared. If
    // the invoice stores 35.71 and the rows added 25.20 + 10.50 = 35.70, then 0.01 is left to
    // place.
    const Decimal diferencia =
        (Cambio.Convertir(Cambio.Redondear(ivaFactura)) + Cambio.Convertir(Cambio.Redondear(reFactura))) * Parte -
        sumaIVA - sumaRE;
    if (EsCero(diferencia))
        return;
    for (const TTipoBaseCompras &tipo : TiposBaseCompras) {
        TFilasResumenIVA::TImportes *fila = Filas.Buscar(clave(tipo.Sufijo));
        const bool gastos = tipo.Campo == u"BaseDeducible";
        // Filas accumulates over many invoices, so a row under this key may come from another one.
        // The group's own base is checked for that reason. Expenses are exempt from the check
        // because a group with a non-deductible base alone also uses that row.
        if (!fila || (!gastos && BaseGrupo(Factura, tipo.Campo, n).IsZero()))
            continue;
        // Without an expenses base the row was used for the non-deductible base, so the difference
        // belongs to NoDeducible.
        if (gastos && BaseGrupo(Factura, tipo.Campo, n).IsZero()) {
            (*fila)[QStringLiteral("NoDeducible")] += diferencia;
        } else {
            (*fila)[QStringLiteral("Cuota")] += diferencia;
            (*fila)[QStringLiteral("ImporteIVA")] += diferencia;
        }
        // The first suitable row takes the whole difference. Going on would add it more than once.
        return;
    }
}

// Nine columns for each of the three VAT groups, from R.BaseImponible1 to R.BaseNoDeducible3. Both
// queries name RECIBIDA as R and use this list, so TiposListados and SumarGrupoCompras read the
// same field names from an invoice row and from a payment row.
const QString ColumnasGruposCompras = [] {
    QStringList columnas;
    for (int n = 1; n <= 3; ++n)
        for (const char *campo : {"BaseImponible", "PorcentajeIVA", "ImporteIVA", "PorcentajeRgo", "ImporteRgo",
                                  "BaseInversiones", "BaseCompras", "BaseDeducible", "BaseNoDeducible"})
            columnas << QStringLiteral("R.") + QLatin1String(campo) + QString::number(n);
    return columnas.join(QStringLiteral(", "));
}();

// The accrual section: the received invoices selected, tested and summed by
// their own date and rate.
void SumarFacturasRecibidas(TMDContabilidad &Contabilidad, TFilasResumenIVA &Filas,
                            const TParametrosResumenIVA &Parametros)
{
    const QString procedencia = Parametros.Opcion(QStringLiteral("Procedencia"));
    QVariantList valores;
    // The outer join keeps invoices that have no accounting entry. Whether they are listed is
    // decided later, row by row. The value ranges are written into the text, and valores goes with
    // the statement to carry the bound ones.
    QString sentencia =
        QStringLiteral("SELECT R.Ejercicio, R.NumeroDocumento, R.NumeroAsiento, R.Origen, R.Anticipo, R.CodigoMoneda, "
                       "R.Cambio, R.NumeroFacturaRectificada, ") +
        ColumnasGruposCompras +
        QStringLiteral(", ASIENTO.Fecha AS FechaAsiento FROM RECIBIDA R LEFT OUTER JOIN ASIENTO ON ASIENTO.Numero = "
                       "R.NumeroAsiento AND ASIENTO.Ejercicio = R.Ejercicio WHERE ") +
        QStringList{
            CondicionRangoSQL(QStringLiteral("NumeroDocumento"), Parametros.Valor(QStringLiteral("DesdeDocumento")),
                              Parametros.Valor(QStringLiteral("HastaDocumento")), QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("CodigoCuenta"), Parametros.Valor(QStringLiteral("DesdeCuenta")),
                              Parametros.Valor(QStringLiteral("HastaCuenta")), QStringLiteral("ftString")),
            CondicionRangoSQL(QStringLiteral("PeriodoImpositivo"),
                              Parametros.Valor(QStringLiteral("DesdePeriodoImpositivo")),
                              Parametros.Valor(QStringLiteral("HastaPeriodoImpositivo")), QStringLiteral("ftString")),
            CondicionRangoSQL(QStringLiteral("R.Fecha"), Parametros.Valor(QStringLiteral("DesdeFechaDocumento")),
                              Parametros.Valor(QStringLiteral("HastaFechaDocumento")), QStringLiteral("ftDateTime"))}
            .join(QStringLiteral(" AND ")) +
        QStringLiteral(" AND ") + CondicionEnLista(QStringLiteral("Origen"), Parametros.Origenes(), valores);
    const QString situacion = Parametros.CondicionSituacion();
    if (!situacion.isEmpty())
        sentencia += QStringLiteral(" AND ") + situacion;
    // For these origins of the request, invoices under cash accounting are kept out of the accrual
    // section. With "IVACaja" they come in through SumarPagosIvaCaja instead, and would be counted
    // twice if they stayed here.
    if (QStringList{QStringLiteral("IVACaja"), QStringLiteral("300G"), QStringLiteral("390M"), QStringLiteral("M303"),
                    QStringLiteral("330G")}
            .contains(procedencia))
        sentencia += QStringLiteral(" AND IvaCaja <> 'SI'");
    // An invoice that rectifies nothing can have '0', an empty text or NULL in this column, so the
    // three are accepted.
    if (Parametros.Opcion(QStringLiteral("Rectificativas")) == u"NO")
        sentencia += QStringLiteral(" AND (NumeroFacturaRectificada IN ('0', '') OR NumeroFacturaRectificada IS NULL)");
    // Invoices are identified as "year/number" text, such as "2024/15", because the document
    // number alone does not tell the year.
    if (Parametros.Si(QStringLiteral("ExcluirNoComputables")))
        sentencia += QStringLiteral(" AND CAST(R.Ejercicio AS VARCHAR) + '/' + CAST(R.NumeroDocumento AS VARCHAR) "
                                    "NOT IN (") +
                     Contabilidad.GetClausulaINRecibidasNoComputables(
                         TextoAFechaHora(Parametros.Valor(QStringLiteral("DesdeFechaDocumento"))).ToQDate(),
                         TextoAFechaHora(Parametros.Valor(QStringLiteral("HastaFechaDocumento"))).ToQDate()) +
                     QStringLiteral(") ");
    sentencia += QStringLiteral(" ORDER BY R.NumeroDocumento");

    const bool conAutofactura =
        QStringList{QStringLiteral("390M"), QStringLiteral("M303"), QStringLiteral("303M"), QStringLiteral("330G"),
                    QStringLiteral("303N"), QStringLiteral("303A"), QStringLiteral("300G")}
            .contains(procedencia);
    const QString regimen = Parametros.Opcion(QStringLiteral("Regimen"));
    TDecimalesMonedas decimales;
    // A return inside the callback skips that invoice and the reading goes on with the next.
    RecorrerRegistroIVA(sentencia, valores, [&](const TFilaRegistroIVA &factura) {
        if (!TiposListados(Parametros, factura))
            return;
        const QString origen = factura.value(QStringLiteral("Origen")).toString().trimmed();
        const bool anticipo = factura.value(QStringLiteral("Anticipo")).toString() == u"SI";
        // These advances are tested by booking date alone. The ListarAnticipos option and the
        // general accounting test apply to the other invoices, in the else branch.
        if (Parametros.Si(QStringLiteral("EsModelo")) && origen == u"Nacional" && anticipo) {
            // A national advance of a tax return counts on the date its first bill was booked.
            const QVariant fecha =
                bd::Valor(QStringLiteral("SELECT TOP 1 Fecha FROM APUNTE WHERE NumeroDocumento = ?"),
                          {factura.value(QStringLiteral("Ejercicio")).toString() + u'/' +
                           factura.value(QStringLiteral("NumeroDocumento")).toString() + QStringLiteral("/1")});
            // The entry is sought under "year/number/1", for example "2024/15/1". An advance with
            // no such entry has no date to count on and is left out.
            if (!fecha.isValid() || fecha.isNull() || !Parametros.EnFechasContables(fecha.toDateTime()))
                return;
        } else {
            if (anticipo && !Parametros.Si(QStringLiteral("ListarAnticipos")))
                return;
            if (!Parametros.ListadaPorContabilidad(factura, false))
                return;
        }
        QString etiqueta = origen;
        // The label is part of the row key, so adding the origin of the self-invoice splits these
        // invoices into separate rows and does more than change a text.
        if (conAutofactura && origen == u"Autofactura")
            etiqueta = QStringLiteral("Autofactura (") +
                       Contabilidad.GetOrigenAutofactura(factura.value(QStringLiteral("Ejercicio")).toInt(),
                                                         factura.value(QStringLiteral("NumeroDocumento")).toInt(),
                                                         QStringLiteral("RECIBIDA")) +
                       u')';
        // Rectifying invoices get rows of their own when the breakdown is asked for. Otherwise
        // they add to the rows of their origin.
        if (Parametros.Opcion(QStringLiteral("DesglosarRectificativas")) == u"SI" &&
            !factura.value(QStringLiteral("NumeroFacturaRectificada")).toString().trimmed().isEmpty())
            etiqueta += QStringLiteral(" - Rectificativas");
        const TCambioResumenIVA cambio(decimales(factura.value(QStringLiteral("CodigoMoneda")).toInt()),
                                       ImporteDe(factura.value(QStringLiteral("Cambio"))));
        // The three groups are tried without checking that they are in use, since
        // SumarGrupoCompras adds nothing for a group with no bases. By accrual the whole invoice
        // counts, hence a share of 1.
        for (int n = 1; n <= 3; ++n)
            SumarGrupoCompras(Filas, Parametros, factura, n, regimen, etiqueta, cambio, Decimal(1));
    });
}

// The cash-accounting section: each paid bill of an invoice under that
// regime whose VAT falls due in the range adds its share of the invoice.
void SumarPagosIvaCaja(TFilasResumenIVA &Filas, const TParametrosResumenIVA &Parametros)
{
    QVariantList valores;
    // The invoice comes through an outer join, but the condition on R.IvaCaja also drops payments
    // that have no received invoice, where that column is NULL.
    QString sentencia =
        QStringLiteral("SELECT P.Ejercicio, P.NumeroEfecto, P.NumeroOrden, P.Importe, P.CodigoMoneda, P.Cambio, "
                       "R.Origen, ") +
        ColumnasGruposCompras +
        QStringLiteral(" FROM PAGO P LEFT OUTER JOIN CUENTA C ON C.Codigo = P.CodigoCuenta LEFT OUTER JOIN FPAGO F "
                       "ON P.CodigoFPago = F.Codigo LEFT OUTER JOIN RECIBIDA R ON R.Ejercicio = P.Ejercicio AND "
                       "P.NumeroEfecto = R.NumeroDocumento WHERE ") +
        QStringList{
            CondicionRangoSQL(QStringLiteral("P.NumeroEfecto"), Parametros.Valor(QStringLiteral("DesdeDocumento")),
                              Parametros.Valor(QStringLiteral("HastaDocumento")), QStringLiteral("ftInteger")),
            QStringLiteral(" P.Situacion IN ('Contabilizado','Fuera Riesgo')"), QStringLiteral(" (R.IvaCaja = 'SI')"),
            CondicionRangoSQL(
                QStringLiteral("P.FechaLiquidacionIVA"), Parametros.Opcion(QStringLiteral("DesdeFechaLiquidacionIVA")),
                Parametros.Opcion(QStringLiteral("HastaFechaLiquidacionIVA")), QStringLiteral("ftDateTime")),
            CondicionRangoSQL(QStringLiteral("P.CodigoCuenta"), Parametros.Valor(QStringLiteral("DesdeCuenta")),
                              Parametros.Valor(QStringLiteral("HastaCuenta")), QStringLiteral("ftString"))}
            .join(QStringLiteral(" AND "));
    // Pairs each option with the origin it controls. Here the origins switched off are excluded,
    // while the accrual section asks for a list of origins to include.
    const std::pair<const char *, const char *> excluibles[] = {
        {"ListarDocumentosNacionales", "Nacional"},
        {"ListarDocumentosIntracomunitarios", "Intracomunitario"},
        {"ListarDocumentosExtracomunitarios", "Extracomunitario"},
        {"ListarDocumentosExtracomunitariosSP", "Extracomunitario SP"},
        {"ListarDocumentosDUA", "DUA"},
        {"ListarDocumentosInversionSP", "Inversion SP"},
        {"ListarDocumentosIntracomunitariosSP", "Intracomunitario SP"},
        {"ListarDocumentosPlazaExenta", "Plaza-Exenta"},
        {"ListarDocumentosAutofactura", "Autofactura"},
        {"ListarDocumentosREGE", "REGE"}};
    for (const auto &[indicador, origen] : excluibles)
        if (!Parametros.Si(QLatin1String(indicador))) {
            // The condition and its value are added in the same step because the placeholders are
            // matched by position. Changing one without the other would shift the values that
            // follow.
            sentencia += QStringLiteral(" AND R.Origen <> ?");
            valores << QString::fromLatin1(origen);
        }
    sentencia += QStringLiteral(" ORDER BY P.Ejercicio, P.NumeroEfecto, P.NumeroOrden");
    TDecimalesMonedas decimales;
    RecorrerRegistroIVA(sentencia, valores, [&](const TFilaRegistroIVA &pago) {
        if (!TiposListados(Parametros, pago))
            return;
        const Decimal total = TotalBandas(pago);
        if (total.IsZero())
            return; // an invoice without a total has no share to pay
        // The share is the part of the invoice that this bill pays: 605 of an invoice of 1210
        // gives 0.5, and half of each base and quota is added. It is calculated with a precision
        // of 15, because it multiplies every amount of the group and a coarse share would show in
        // the totals.
        const Decimal parte = ImporteDe(pago.value(QStringLiteral("Importe"))).Divided(total, 15);
        // Currency and exchange rate are those of the payment, where the accrual section uses the
        // invoice's.
        const TCambioResumenIVA cambio(decimales(pago.value(QStringLiteral("CodigoMoneda")).toInt()),
                                       ImporteDe(pago.value(QStringLiteral("Cambio"))));
        const QString origen = pago.value(QStringLiteral("Origen")).toString().trimmed();
        // The fixed regime "RECC" enters the row key in place of the Regimen option, and the label
        // is the plain origin, without the suffixes that the accrual section can add for
        // self-invoices and rectifying invoices.
        for (int n = 1; n <= 3; ++n)
            SumarGrupoCompras(Filas, Parametros, pago, n, QStringLiteral("RECC"), origen, cambio, parte);
    });
}

// A section's rows count only when all of it was read: a failed statement is
// warned and leaves the rows as they were before the section.
template <typename F> void SeccionResumenIVA(TFilasResumenIVA &Filas, F &&Sumar)
{
    // The section adds to a copy that starts with the rows collected so far. The copy replaces
    // them after the section has ended without an error, so half-read invoices never reach the
    // summary.
    TFilasResumenIVA seccion = Filas;
    try {
        Sumar(seccion);
        Filas = std::move(seccion);
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
    }
}

} // namespace

void TMDContabilidad::CalculaResumenIVACompras(TQVNTable &Temporal, const QString &Parametros)
{
    const TParametrosResumenIVA parametros(Parametros, true);
    // The table is emptied before reading, so after a failed query it holds no rows of an earlier
    // calculation.
    Temporal.EmptyTable();
    TFilasResumenIVA filas;
    // The sections run one after the other over the same rows. If the payments fail, the accrual
    // rows already accepted are still written.
    SeccionResumenIVA(filas, [&](TFilasResumenIVA &Filas) { SumarFacturasRecibidas(*this, Filas, parametros); });
    if (parametros.Opcion(QStringLiteral("Procedencia")) == u"IVACaja")
        SeccionResumenIVA(filas, [&](TFilasResumenIVA &Filas) { SumarPagosIvaCaja(Filas, parametros); });
    filas.Escribir(Temporal, false);
}

// Turns the typed selection into the "name=value" text that the other overload reads, and runs
// that one on the global MDContabilidad if it exists, or on this object otherwise. Line breaks
// inside Opciones become "·", because the text holds one parameter per line and a break would cut
// the options short. ExcluirNoComputables is fixed at NO, so that exclusion is available through
// the text overload alone.
void TMDContabilidad::CalculaResumenIVACompras(TQVNTable &Temporal, const TSeleccionResumenIVA &Seleccion)
{
    // In the text below, each arg call belongs to the literal just before it, which is why the
    // numbering starts again at %1. The values of one call are replaced in a single pass, so a
    // "%1" inside Opciones stays as it is. A new parameter needs its marker and its value in the
    // same block.
    const TSeleccionResumenIVA &s = Seleccion;
    // Every document date: the range the caller gives is not the one a return asks for.
    const QString texto =
        TextoRangosResumen(s) +
        QStringLiteral("DesdeFechaContable=%1\r\nHastaFechaContable=%2\r\nDesdeFechaDocumento=%3\r\n"
                       "HastaFechaDocumento=%4\r\n")
            .arg(TextoFechaResumen(s.DesdeFechaContable), TextoFechaResumen(s.HastaFechaContable),
                 TextoFechaResumen(QDate(1900, 1, 1)), TextoFechaResumen(QDate(9940, 1, 31))) +
        QStringLiteral("OrigenDocumentos=%1\r\nDesdePeriodoImpositivo=%2\r\nHastaPeriodoImpositivo=%3\r\n")
            .arg(OrigenesListados(s, true), s.DesdePeriodoImpositivo, s.HastaPeriodoImpositivo) +
        QStringLiteral("ListarSinContabilizar=%1\r\nListarContabilizadas=%2\r\nListarInversiones=%3\r\n"
                       "ListarCompras=%4\r\nListarGastos=%5\r\n")
            .arg(SiNo(s.ListarSinContabilizar), SiNo(s.ListarContabilizadas), SiNo(s.ListarInversiones),
                 SiNo(s.ListarCompras), SiNo(s.ListarGastos)) +
        SituacionesResumenIVA +
        QStringLiteral("ListarAnticipos=%1\r\nExcluirNoComputables=NO\r\nEsModelo=%2\r\nOpciones=%3\r\n")
            .arg(SiNo(s.ListarAnticipos), SiNo(s.EsModelo),
                 QString(s.Opciones).replace(QStringLiteral("\r\n"), QStringLiteral("·")));
    (MDContabilidad ? MDContabilidad : this)->CalculaResumenIVACompras(Temporal, texto);
}

} // namespace qvn

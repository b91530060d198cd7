// The VAT summary of issued invoices by regime of TMDContabilidad: accrual
// by invoice, cash accounting by the collections of the period.
#include <accounting/MDContabilidad.h>

#include "ResumenesIVA.h"
#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNTable.h>

namespace qvn {

namespace {

// The E. prefix is needed in the collections query, where COBRO has columns of the same name, such
// as Cambio, beside the invoice's. The result names come back without it, so SumarGruposPorRegimen
// reads these rows just as it reads those of the accrual query.
const QString ColumnasGruposVentas = [] {
    QStringList columnas;
    for (int n = 1; n <= 3; ++n)
        for (const char *campo : {"BaseImponible", "PorcentajeIVA", "ImporteIVA", "PorcentajeRgo", "ImporteRgo"})
            columnas << QStringLiteral("E.") + QLatin1String(campo) + QString::number(n);
    return columnas.join(QStringLiteral(", "));
}();

// Each VAT group of an invoice that has an amount adds them, converted, at Parte to its row of the regime.
void SumarGruposPorRegimen(TFilasResumenIVA &Filas, const QVariantMap &Factura, const QString &Regimen,
                           const QString &Etiqueta, const Decimal &Cambio, const Decimal &Parte)
{
    const TCambioResumenIVA cambio(0, Cambio);
    for (int n = 1; n <= 3; ++n) {
        const QString g = QString::number(n);
        const Decimal base = ImporteDe(Factura.value(QStringLiteral("BaseImponible") + g));
        const Decimal iva = ImporteDe(Factura.value(QStringLiteral("ImporteIVA") + g));
        const Decimal rgo = ImporteDe(Factura.value(QStringLiteral("ImporteRgo") + g));
        // A group without amounts is left before its row is requested, so it adds no empty line to
        // the summary.
        if (base.IsZero() && iva.IsZero() && rgo.IsZero())
            continue;
        // The regime is part of the key, so the same origin and rates under "Devengado" and "RECC"
        // stay in separate rows.
        TFilasResumenIVA::TImportes &fila =
            Filas.Fila({Regimen, Etiqueta, ImporteDe(Factura.value(QStringLiteral("PorcentajeIVA") + g)),
                        ImporteDe(Factura.value(QStringLiteral("PorcentajeRgo") + g))});
        // Parte multiplies base, VAT and surcharge alike, which keeps their proportion within the
        // group. It is 1 for an accrual invoice and the collected fraction for a collection.
        fila[QStringLiteral("BaseImponible")] += cambio.Convertir(base) * Parte;
        fila[QStringLiteral("ImporteIVA")] += cambio.Convertir(iva) * Parte;
        fila[QStringLiteral("ImporteRgo")] += cambio.Convertir(rgo) * Parte;
    }
}

} // namespace

// Both regimes gather in the same set of rows, written at the end. With RelacionFacturas the
// result is a plain list of invoices: the first query then includes those under cash accounting
// and the collections are not read. Without it, the first query leaves them out and the second
// brings them in through their collections, so each amount enters by one way only.
void TMDContabilidad::CalculaResumenIVAVentas2(TQVNTable &Temporal, bool RelacionFacturas,
                                               const TSeleccionResumenIVA &Seleccion)
{
    const TSeleccionResumenIVA &s = Seleccion;
    Temporal.EmptyTable();
    QStringList excluidos;
    // Collects the origins that were not chosen, and the queries exclude them, so an origin
    // unknown to OrigenesSeleccion stays in the summary. "Extracomunitario PL" is never put on the
    // list, whatever its choice.
    for (const auto &[listar, origen] : OrigenesSeleccion(s, false))
        if (!listar && origen != u"Extracomunitario PL")
            excluidos << origen;
    const auto fecha = [](const QDate &Fecha) { return TextoFechaResumen(Fecha); };
    TFilasResumenIVA filas;

    // Accrual: every invoice selected by its date, and under cash accounting only in a plain list of invoices.
    QVariantList valores;
    // The outer join keeps invoices without an accounting entry, whose FechaAsiento is null; the
    // loop below relies on that null to tell them apart.
    QString sentencia =
        QStringLiteral("SELECT E.*, ASIENTO.Fecha AS FechaAsiento FROM EMITIDA E LEFT OUTER JOIN ASIENTO ON "
                       "ASIENTO.Ejercicio = E.Ejercicio AND ASIENTO.Numero = E.NumeroAsiento WHERE ") +
        QStringList{CondicionRangoSQL(QStringLiteral("E.NumeroDocumento"), QString::number(s.DesdeDocumento),
                                      QString::number(s.HastaDocumento), QStringLiteral("ftInteger")),
                    CondicionRangoSQL(QStringLiteral("E.CodigoCuenta"), s.DesdeCuenta, s.HastaCuenta,
                                      QStringLiteral("ftString")),
                    CondicionRangoSQL(QStringLiteral("E.Fecha"), fecha(s.DesdeFechaDocumento),
                                      fecha(s.HastaFechaDocumento), QStringLiteral("ftDateTime"))}
            .join(QStringLiteral(" AND "));
    if (s.EsModelo || !s.ListarAnticipos)
        sentencia += QStringLiteral(" AND E.Anticipo <> 'SI'");
    if (!s.ListarAnuladas)
        sentencia += QStringLiteral(" AND E.Situacion <> 'Anulada'");
    if (!excluidos.isEmpty())
        sentencia += QStringLiteral(" AND ") + CondicionEnLista(QStringLiteral("E.Origen"), excluidos, valores, true);
    // Without this condition an invoice under cash accounting would count twice, in full here and
    // again through its collections.
    if (!RelacionFacturas)
        sentencia += QStringLiteral(" AND E.IvaCaja <> 'SI'");
    if (s.ExcluirNoComputables) {
        // The %1 stands for the key column, so both comparisons below share one subquery and one
        // date range. The leading space is needed because the text before it ends in "NOT IN".
        const QString vista = QStringLiteral(" (SELECT %1 FROM dbo.vwZembro_EmitidasNoComputables WHERE ") +
                              CondicionRangoSQL(QStringLiteral("Fecha"), fecha(s.DesdeFechaDocumento),
                                                fecha(s.HastaFechaDocumento), QStringLiteral("ftDateTime")) +
                              u')';
        // Invoices from "Facturación" are matched by number alone, the rest by "year/number". Both
        // sides of the comparison build that text with the same casts, and must keep doing so to
        // match.
        sentencia +=
            GetProcedenciaFactura(fecha(s.DesdeFechaDocumento), fecha(s.HastaFechaDocumento)) == u"Facturación"
                ? QStringLiteral(" AND E.NumeroDocumento NOT IN") + vista.arg(QStringLiteral("NumeroDocumento"))
                : QStringLiteral(" AND CAST(E.Ejercicio AS VARCHAR) + '/' + CAST(E.NumeroDocumento AS "
                                 "VARCHAR) NOT IN") +
                      vista.arg(QStringLiteral("CAST(Ejercicio AS VARCHAR) + '/' + CAST(NumeroDocumento "
                                               "AS VARCHAR)"));
    }
    // The flag says whether the label is listed, so an invoice is skipped when its label is here
    // and the flag is false. A label missing from the table passes this test.
    const std::pair<bool, const char *> autofacturasExcluidas[] = {
        {s.ListarDocumentosAutofacturaIntracomunitario, "Autofactura (Intracomunitario)"},
        {s.ListarDocumentosAutofacturaSP, "Autofactura (Inversion SP)"},
        {s.ListarDocumentosAutofacturaIntracomunitarioSP, "Autofactura (Intracomunitario SP)"}};
    try {
        for (const QVariantMap &factura : bd::Filas(sentencia, valores)) {
            QString etiqueta = factura.value(QStringLiteral("Origen")).toString().trimmed();
            if (etiqueta == u"Autofactura")
                etiqueta = QStringLiteral("Autofactura (") +
                           GetOrigenAutofactura(factura.value(QStringLiteral("Ejercicio")).toInt(),
                                                factura.value(QStringLiteral("NumeroDocumento")).toInt(),
                                                QStringLiteral("EMITIDA")) +
                           u')';
            if (std::any_of(std::begin(autofacturasExcluidas), std::end(autofacturasExcluidas),
                            [&](const auto &Excluida) { return !Excluida.first && etiqueta == Excluida.second; }))
                continue;
            const QVariant fechaAsiento = factura.value(QStringLiteral("FechaAsiento"));
            // Without an entry date only ListarSinContabilizar decides. With one, the invoice
            // needs ListarContabilizadas and a date within the range, both ends included; toDate
            // drops the time, so an entry made during the last day still counts.
            if (fechaAsiento.isNull() ? !s.ListarSinContabilizar
                                      : (!s.ListarContabilizadas || fechaAsiento.toDate() < s.DesdeFechaContable ||
                                         fechaAsiento.toDate() > s.HastaFechaContable))
                continue;
            SumarGruposPorRegimen(filas, factura, QStringLiteral("Devengado"), etiqueta,
                                  ImporteDe(factura.value(QStringLiteral("Cambio"))), Decimal(1));
        }
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        // Discards the invoices already added, so an error halfway does not leave a partial
        // accrual section. The method goes on, and the collections can still be summarised.
        filas = TFilasResumenIVA();
    }

    if (!RelacionFacturas) {
        // Cash accounting: each collection whose VAT falls due in the range, at its share of the invoice.
        QVariantList valoresCobros;
        // The period is set by C.FechaLiquidacionIVA, so an invoice from an earlier period appears
        // when its collection falls due. Requiring E.IvaCaja = 'SI' also removes collections
        // without an invoice, despite the outer join. Of the invoice limits, only document number,
        // account and excluded origins are applied again here.
        QString cobros =
            QStringLiteral("SELECT C.Ejercicio, C.NumeroEfecto, C.NumeroOrden, C.Importe, C.Cambio, E.Origen, ") +
            ColumnasGruposVentas +
            QStringLiteral(" FROM COBRO C LEFT OUTER JOIN CUENTA ON CUENTA.Codigo = C.CodigoCuenta LEFT OUTER JOIN "
                           "FPAGO F ON C.CodigoFPago = F.Codigo LEFT OUTER JOIN EMITIDA E ON E.Ejercicio = "
                           "C.Ejercicio AND C.NumeroEfecto = E.NumeroDocumento WHERE ") +
            QStringList{CondicionRangoSQL(QStringLiteral("C.NumeroEfecto"), QString::number(s.DesdeDocumento),
                                          QString::number(s.HastaDocumento), QStringLiteral("ftInteger")),
                        QStringLiteral(" C.Situacion IN ('Contabilizado','Fuera Riesgo')"),
                        QStringLiteral(" (E.IvaCaja = 'SI')"),
                        CondicionRangoSQL(QStringLiteral("C.FechaLiquidacionIVA"), fecha(s.DesdeFechaLiquidacionIVA),
                                          fecha(s.HastaFechaLiquidacionIVA), QStringLiteral("ftDateTime")),
                        CondicionRangoSQL(QStringLiteral("C.CodigoCuenta"), s.DesdeCuenta, s.HastaCuenta,
                                          QStringLiteral("ftString"))}
                .join(QStringLiteral(" AND "));
        if (!excluidos.isEmpty())
            cobros +=
                QStringLiteral(" AND ") + CondicionEnLista(QStringLiteral("E.Origen"), excluidos, valoresCobros, true);
        cobros += QStringLiteral(" ORDER BY C.Ejercicio, C.NumeroEfecto, C.NumeroOrden");
        // Collections of these origins are skipped even if their invoice is marked IvaCaja.
        const QStringList sinCaja{QStringLiteral("Autofactura"),      QStringLiteral("Intracomunitario"),
                                  QStringLiteral("Inversion SP"),     QStringLiteral("Intracomunitario SP"),
                                  QStringLiteral("Extracomunitario"), QStringLiteral("Extracomunitario SP"),
                                  QStringLiteral("Plaza-Exenta")};
        // The collections are added to a copy that replaces filas only after the last one. If the
        // reading fails, the accrual rows stay as they were, without part of the collections.
        TFilasResumenIVA seccion = filas;
        try {
            for (const QVariantMap &cobro : bd::Filas(cobros, valoresCobros)) {
                const QString origen = cobro.value(QStringLiteral("Origen")).toString().trimmed();
                if (sinCaja.contains(origen))
                    continue;
                const Decimal total = TotalBandas(cobro);
                if (total.IsZero())
                    continue; // an invoice without a total has no share to collect
                // Takes the exchange rate of the collection, not the invoice's. Collecting 605 of
                // an invoice totalling 1210 gives a share of 0.5, so a group of 1000 plus 210 VAT
                // adds 500 and 105 before conversion. Further collections of the same invoice add
                // their own shares to the same rows.
                SumarGruposPorRegimen(seccion, cobro, QStringLiteral("RECC"), origen,
                                      ImporteDe(cobro.value(QStringLiteral("Cambio"))),
                                      ImporteDe(cobro.value(QStringLiteral("Importe"))).Divided(total, 15));
            }
            filas = std::move(seccion);
        } catch (const sql::SqlError &Error) {
            MensajeAviso(Error.text());
        }
    }
    // Reached even after an SQL error, so the table receives the section that could be completed.
    filas.Escribir(Temporal, true);
}

} // namespace qvn

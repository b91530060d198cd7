// The VAT summary of issued invoices of TMDContabilidad: by origin and
// rates, with the modification amounts of national rectifying invoices.
#include <accounting/MDContabilidad.h>

#include "ResumenesIVA.h"
#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNTable.h>

#include <array>

namespace qvn {

namespace {

// The order matters because the query can join EMITIDA and RECIBIDA with UNION, which pairs
// columns by position. These 31 names, with FechaAsiento after them, must therefore come out alike
// for both tables. A column added here has to exist in both, or get a substitute as NBaseNoSujeta
// does.
const QStringList ColumnasResumenVentas = [] {
    QStringList columnas{QStringLiteral("Ejercicio"),     QStringLiteral("NumeroDocumento"), QStringLiteral("Fecha"),
                         QStringLiteral("CodigoCuenta"),  QStringLiteral("Nombre"),          QStringLiteral("CIF"),
                         QStringLiteral("NumeroAsiento"), QStringLiteral("NumeroApunte"),    QStringLiteral("Origen")};
    // Writes BaseImponible1 to ImporteRgo1, then the same five for groups 2 and 3. The row loop
    // below rebuilds these names from the group number, so the suffix has to stay a plain 1, 2 or
    // 3.
    for (int n = 1; n <= 3; ++n)
        for (const char *campo : {"BaseImponible", "PorcentajeIVA", "ImporteIVA", "PorcentajeRgo", "ImporteRgo"})
            columnas << QLatin1String(campo) + QString::number(n);
    columnas << QStringLiteral("CodigoMoneda") << QStringLiteral("Cambio") << QStringLiteral("NBaseNoSujeta")
             << QStringLiteral("ClaveTipoFactura") << QStringLiteral("NumeroFacturaRectificada")
             << QStringLiteral("TipoFacturaRectificativa") << QStringLiteral("CausaExencion");
    return columnas;
}();

// The select of a register's rows with the summary's ranges; the received
// invoices take 0 as their non-subject group.
QString SelectResumenVentas(const QString &Tabla, const TParametrosResumenIVA &Parametros)
{
    QStringList columnas;
    // Each name carries its table because ASIENTO, joined below, also has Ejercicio and Fecha. The
    // constant 0 keeps the column's place in the UNION, and since groups run from 1 to 3 it never
    // marks one of them as non-subject.
    for (const QString &columna : ColumnasResumenVentas)
        columnas << (columna == u"NBaseNoSujeta" && Tabla == u"RECIBIDA" ? QStringLiteral("0 AS NBaseNoSujeta")
                                                                         : Tabla + u'.' + columna);
    const auto rango = [&](const QString &Campo, const QString &Desde, const QString &Hasta, const QString &Tipo) {
        return CondicionRangoSQL(Campo, Parametros.Valor(Desde), Parametros.Valor(Hasta), Tipo);
    };
    // The outer join keeps invoices that have no accounting entry; they come back with a null
    // FechaAsiento. The text ends inside the WHERE clause, after the last range, so a caller can
    // add further filters just by appending " AND ...".
    return QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
           QStringLiteral(", ASIENTO.Fecha AS FechaAsiento FROM ") + Tabla +
           QStringLiteral(" LEFT OUTER JOIN ASIENTO ON ASIENTO.Numero = ") + Tabla +
           QStringLiteral(".NumeroAsiento AND ASIENTO.Ejercicio = ") + Tabla + QStringLiteral(".Ejercicio WHERE ") +
           QStringList{rango(QStringLiteral("NumeroDocumento"), QStringLiteral("DesdeDocumento"),
                             QStringLiteral("HastaDocumento"), QStringLiteral("ftInteger")),
                       rango(QStringLiteral("CodigoCuenta"), QStringLiteral("DesdeCuenta"),
                             QStringLiteral("HastaCuenta"), QStringLiteral("ftString")),
                       rango(QStringLiteral("PeriodoImpositivo"), QStringLiteral("DesdePeriodoImpositivo"),
                             QStringLiteral("HastaPeriodoImpositivo"), QStringLiteral("ftString")),
                       rango(Tabla + QStringLiteral(".Fecha"), QStringLiteral("DesdeFechaDocumento"),
                             QStringLiteral("HastaFechaDocumento"), QStringLiteral("ftDateTime")),
                       rango(Tabla + QStringLiteral(".FechaOperacion"), QStringLiteral("DesdeFechaOperacion"),
                             QStringLiteral("HastaFechaOperacion"), QStringLiteral("ftDateTime"))}
               .join(QStringLiteral(" AND "));
}

// The invoices a national rectifying invoice names, as (year, number):
// "year/number", or a bare number taken in its latest year; a reference
// without a year or a number is skipped.
QList<std::pair<int, int>> ReferenciasRectificadas(const QString &Referencias)
{
    QList<std::pair<int, int>> referencias;
    // With "2023/15, 40" the first reference gives (2023, 15) directly, while 40 has to be looked
    // up in EMITIDA for its year. Each bare number costs one query. Order and repetitions are
    // kept, so an invoice named twice is returned twice.
    for (const QString &referencia : Referencias.split(u',')) {
        QString ejercicio, numero = referencia.trimmed();
        // Only the first two parts around the slash count; anything after a second slash is
        // ignored. "2023/" leaves the number empty and "/15" the year, and the test at the end of
        // the loop drops both.
        if (numero.contains(u'/')) {
            ejercicio = numero.section(u'/', 0, 0).trimmed();
            numero = numero.section(u'/', 1, 1).trimmed();
        } else if (!numero.isEmpty()) {
            // The same number can exist in several years, so the descending order with TOP 1
            // settles on the most recent one.
            ejercicio = bd::Valor(QStringLiteral("SELECT TOP 1 Ejercicio FROM EMITIDA WHERE NumeroDocumento = ? "
                                                 "ORDER BY Ejercicio DESC"),
                                  {TextoAEntero(numero)})
                            .toString();
        }
        if (!ejercicio.isEmpty() && !numero.isEmpty())
            referencias.append({TextoAEntero(ejercicio), TextoAEntero(numero)});
    }
    return referencias;
}

// The register totals of an issued invoice: bases, VAT and surcharge.
std::array<Decimal, 3> TotalesEmitida(int Ejercicio, int Numero)
{
    // ISNULL is applied to each group because in SQL a single null operand would turn the whole
    // sum into null, and an invoice often fills fewer than three groups. The result keeps the
    // order base, VAT, surcharge, which the caller unpacks by position.
    const QVariantMap fila = bd::Fila(
        QStringLiteral("SELECT ISNULL(BaseImponible1, 0) + ISNULL(BaseImponible2, 0) + ISNULL(BaseImponible3, 0) "
                       "AS Base, ISNULL(ImporteIVA1, 0) + ISNULL(ImporteIVA2, 0) + ISNULL(ImporteIVA3, 0) AS Iva, "
                       "ISNULL(ImporteRgo1, 0) + ISNULL(ImporteRgo2, 0) + ISNULL(ImporteRgo3, 0) AS Rgo FROM "
                       "EMITIDA WHERE Ejercicio = ? AND NumeroDocumento = ?"),
        {Ejercicio, Numero});
    return {ImporteDe(fila.value(QStringLiteral("Base"))), ImporteDe(fila.value(QStringLiteral("Iva"))),
            ImporteDe(fila.value(QStringLiteral("Rgo")))};
}

// The base goes into two columns because VAT and surcharge are both charged on it, while each tax
// amount has a column of its own. Final is the suffix that selects the set of columns: empty,
// "R2R3" or "DifR2R3", as in ModificacionBasesIVAR2R3. Signs are left as given, so a caller that
// wants to subtract passes negative amounts.
void SumarModificacion(TFilasResumenIVA::TImportes &Fila, const QString &Final, const Decimal &Base, const Decimal &Iva,
                       const Decimal &Rgo)
{
    Fila[QStringLiteral("ModificacionBasesIVA") + Final] += Base;
    Fila[QStringLiteral("ModificacionBasesRE") + Final] += Base;
    Fila[QStringLiteral("ModificacionCuotasIVA") + Final] += Iva;
    Fila[QStringLiteral("ModificacionCuotasRE") + Final] += Rgo;
}

// Works in two stages. The SQL text applies the filters that can be expressed on the register, and
// the callback then applies those that need a call per invoice, such as the origin of a
// self-invoice, before adding up to three VAT groups to the rows of Filas. SQL errors are not
// caught here; they reach the calling method, which decides what happens to the rows gathered so
// far.
void SumarFacturasEmitidas(TMDContabilidad &Contabilidad, TFilasResumenIVA &Filas,
                           const TParametrosResumenIVA &Parametros)
{
    const QStringList origenes = Parametros.Origenes();
    QVariantList valores;
    QString sentencia = SelectResumenVentas(QStringLiteral("EMITIDA"), Parametros);
    // For the official form (EsModelo) advances are left out even if ListarAnticipos asks for
    // them.
    if (Parametros.Si(QStringLiteral("EsModelo")) || !Parametros.Si(QStringLiteral("ListarAnticipos")))
        sentencia += QStringLiteral(" AND Anticipo <> 'SI'");
    // The IS NULL part is needed because in SQL a null Situacion compared with <> is not true, and
    // those invoices would drop out together with the cancelled ones.
    if (!Parametros.Si(QStringLiteral("ListarAnuladas")))
        sentencia += QStringLiteral(" AND (Situacion <> 'Anulada' OR Situacion IS NULL) ");
    sentencia += QStringLiteral(" AND ") + CondicionEnLista(QStringLiteral("Origen"), origenes, valores);
    // An invoice counts as non-rectifying when the reference is '0', empty or null, so all three
    // forms must be accepted.
    if (Parametros.Opcion(QStringLiteral("Rectificativas")) == u"NO")
        sentencia += QStringLiteral(" AND (NumeroFacturaRectificada IN ('0', '') OR NumeroFacturaRectificada IS NULL)");
    if (Parametros.Si(QStringLiteral("ExcluirNoComputables"))) {
        const QString desde = Parametros.Valor(QStringLiteral("DesdeFechaDocumento"));
        const QString hasta = Parametros.Valor(QStringLiteral("HastaFechaDocumento"));
        const QDate desdeFecha = TextoAFechaHora(desde).ToQDate(), hastaFecha = TextoAFechaHora(hasta).ToQDate();
        // When the invoices come from "Facturación" the excluded ones are matched by number alone.
        // Otherwise the key is the text "year/number", for example '2024/15', since a number can
        // occur in more than one year; the subquery has to deliver its keys in that same form.
        sentencia += Contabilidad.GetProcedenciaFactura(desde, hasta) == u"Facturación"
                         ? QStringLiteral(" AND EMITIDA.NumeroDocumento NOT IN (") +
                               Contabilidad.GetClausulaINFacturasNoComputables(desdeFecha, hastaFecha) + u')'
                         : QStringLiteral(" AND CAST(EMITIDA.Ejercicio AS VARCHAR) + '/' + "
                                          "CAST(EMITIDA.NumeroDocumento AS VARCHAR) NOT IN (") +
                               Contabilidad.GetClausulaINEmitidasNoComputables(desdeFecha, hastaFecha) + u')';
    }
    // Kept in a variable because it has to be added to both halves of the UNION; a condition
    // appended to the first select does not reach the second.
    const QString situacion = Parametros.CondicionSituacion();
    if (!situacion.isEmpty())
        sentencia += QStringLiteral(" AND ") + situacion;
    // This has to come after every condition meant for EMITIDA, because text appended from here on
    // belongs to the RECIBIDA select. That select takes only the ranges, its single origin and the
    // situation; the filters on advances, cancelled, rectifying and non-computable invoices do not
    // apply to it.
    if (origenes.contains(QStringLiteral("Extracomunitario PL"))) {
        sentencia += QStringLiteral(" UNION ") + SelectResumenVentas(QStringLiteral("RECIBIDA"), Parametros) +
                     QStringLiteral(" AND (Origen IN ('Extracomunitario PL')) ");
        if (!situacion.isEmpty())
            sentencia += QStringLiteral(" AND ") + situacion;
    }

    const QString autofacturas = Parametros.Valor(QStringLiteral("OrigenAutofactura"));
    const bool esModelo = Parametros.Si(QStringLiteral("EsModelo"));
    const bool agruparR2R3 = Parametros.Opcion(QStringLiteral("AgruparR2R3")) == u"SI";
    // A return inside the callback skips just the current invoice, not the rest of the reading.
    RecorrerRegistroIVA(sentencia, valores, [&](const TFilaRegistroIVA &factura) {
        const QString origen = factura.value(QStringLiteral("Origen")).toString().trimmed();
        QString etiqueta = origen;
        // The register stores only "Autofactura", so the SQL filter lets every self-invoice
        // through and the choice is made here, once the underlying origin is known. The label,
        // such as "Autofactura (Inversion SP)", must match an entry of the comma-separated
        // OrigenAutofactura list, ignoring case; it also becomes the text of the row.
        if (origen == u"Autofactura") {
            etiqueta = QStringLiteral("Autofactura (") +
                       Contabilidad.GetOrigenAutofactura(factura.value(QStringLiteral("Ejercicio")).toInt(),
                                                         factura.value(QStringLiteral("NumeroDocumento")).toInt(),
                                                         QStringLiteral("EMITIDA")) +
                       u')';
            if (!autofacturas.split(u',').contains(etiqueta, Qt::CaseInsensitive))
                return;
        } else if (!origenes.contains(origen, Qt::CaseInsensitive)) {
            return;
        }
        if (!Parametros.ListadaPorContabilidad(factura, esModelo))
            return;

        const QString tipoRectificativa =
            factura.value(QStringLiteral("TipoFacturaRectificativa")).toString().trimmed();
        const QString rectificadas = factura.value(QStringLiteral("NumeroFacturaRectificada")).toString().trimmed();
        const QString clave = factura.value(QStringLiteral("ClaveTipoFactura")).toString().trimmed();
        const bool r2r3 = clave == u"R2" || clave == u"R3";
        // A grouped invoice adds zero to the ordinary base, VAT and surcharge columns. If it is
        // also national and names valid invoices, its amounts appear only in the modification
        // columns.
        const bool agrupada = agruparR2R3 && tipoRectificativa == u"Diferencias" && origen != u"Inversion SP" &&
                              origen != u"Intracomunitario";
        // The suffix changes the key of the row, so rectifying invoices get rows apart from the
        // ordinary ones of the same origin and rates.
        if (Parametros.Opcion(QStringLiteral("DesglosarRectificativas")) == u"SI" && !rectificadas.isEmpty())
            etiqueta += QStringLiteral(" - Rectificativas");
        const QString causa = factura.value(QStringLiteral("CausaExencion")).toString().trimmed();
        const TCambioResumenIVA cambio(0, ImporteDe(factura.value(QStringLiteral("Cambio"))));
        const bool modifica = !rectificadas.isEmpty() && origen == u"Nacional";
        Decimal baseFactura;
        for (int n = 1; n <= 3; ++n)
            baseFactura += ImporteDe(factura.value(QStringLiteral("BaseImponible") + QString::number(n)));
        // A substitution takes the rectified invoices out once, whatever the
        // number of its own VAT groups; a difference adds each of its groups.
        const bool sustitucion = tipoRectificativa == u"Sustitucion" && baseFactura.Sign() > 0;
        // Resolved once per invoice, outside the group loop, since it may query the database. An
        // empty list, whether the invoice is not national or none of its references could be read,
        // switches off the modification columns.
        const QList<std::pair<int, int>> referencias =
            modifica ? ReferenciasRectificadas(rectificadas) : QList<std::pair<int, int>>{};
        bool sustituidas = false;
        for (int n = 1; n <= 3; ++n) {
            const QString g = QString::number(n);
            const Decimal base = ImporteDe(factura.value(QStringLiteral("BaseImponible") + g));
            const Decimal iva = ImporteDe(factura.value(QStringLiteral("ImporteIVA") + g));
            const Decimal rgo = ImporteDe(factura.value(QStringLiteral("ImporteRgo") + g));
            // Skipping before the row is requested keeps unused groups from producing rows at 0 %.
            // A group with any one amount other than zero is still counted.
            if (base.IsZero() && iva.IsZero() && rgo.IsZero())
                continue;
            QString fila = etiqueta;
            // The exemption causes E1 and E4 win over the non-subject mark and affect every group
            // of the invoice, while NBaseNoSujeta names one group by its number. With
            // NBaseNoSujeta 2, only the second group goes to "Nacional - No Sujeta".
            if (causa == u"E4" || causa == u"E1")
                fila += QStringLiteral(" - ") + causa;
            else if (factura.value(QStringLiteral("NBaseNoSujeta")).toInt() == n)
                fila += QStringLiteral(" - No Sujeta");
            // Amounts accumulate by label and both rates, so invoices that agree in all three
            // share a row. The first field, the regime, stays empty in this summary.
            TFilasResumenIVA::TImportes &importes =
                Filas.Fila({QString(), fila, ImporteDe(factura.value(QStringLiteral("PorcentajeIVA") + g)),
                            ImporteDe(factura.value(QStringLiteral("PorcentajeRgo") + g))});
            const Decimal baseConvertida = cambio.Convertir(base), ivaConvertido = cambio.Convertir(iva),
                          rgoConvertido = cambio.Convertir(rgo);
            importes[QStringLiteral("BaseImponible")] += agrupada ? Decimal() : baseConvertida;
            importes[QStringLiteral("ImporteIVA")] += agrupada ? Decimal() : ivaConvertido;
            importes[QStringLiteral("ImporteRgo")] += agrupada ? Decimal() : rgoConvertido;
            if (referencias.isEmpty())
                continue;
            // The first group with an amount takes the whole deduction, at its own rates. If the
            // rectified invoice totals 1000 and 210, and this one has groups at 21 % and 10 %, the
            // 21 % row receives -1000 and -210 and the 10 % row no modification. Without the flag
            // the deduction would be made twice.
            if (sustitucion) {
                if (sustituidas)
                    continue;
                sustituidas = true;
                for (const auto &[ejercicio, numero] : referencias) {
                    const auto [rBase, rIva, rRgo] = TotalesEmitida(ejercicio, numero);
                    SumarModificacion(importes, r2r3 ? QStringLiteral("R2R3") : QString(), -rBase, -rIva, -rRgo);
                }
            } else if (!referencias.isEmpty()) {
                // Here the invoice's own converted amounts are the modification, with their sign.
                // A difference of -100 with VAT of -21 adds exactly those figures, under "DifR2R3"
                // if its key is R2 or R3 and without a suffix otherwise.
                SumarModificacion(importes,
                                  tipoRectificativa == u"Diferencias" && r2r3 ? QStringLiteral("DifR2R3") : QString(),
                                  baseConvertida, ivaConvertido, rgoConvertido);
            }
        }
    });
}

} // namespace

// Rows are gathered in memory and written only after the whole register has been read. As Temporal
// is emptied first, an SQL error shows its message and leaves the table empty, not with old or
// partial figures.
void TMDContabilidad::CalculaResumenIVAVentas(TQVNTable &Temporal, const QString &Parametros)
{
    const TParametrosResumenIVA parametros(Parametros, false);
    Temporal.EmptyTable();
    TFilasResumenIVA filas;
    try {
        SumarFacturasEmitidas(*this, filas, parametros);
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return;
    }
    filas.Escribir(Temporal, true);
}

// Turns the selection into the "Name=value" text that the other overload reads, one parameter per
// line, and calls it on MDContabilidad when that is set, otherwise on this object. A filter added
// to the summary needs its line here to be reachable from a selection.
void TMDContabilidad::CalculaResumenIVAVentas(TQVNTable &Temporal, const TSeleccionResumenIVA &Seleccion)
{
    const TSeleccionResumenIVA &s = Seleccion;
    QString origenes = OrigenesListados(s, false), autofacturas;
    for (const auto &[listar, etiqueta] : std::initializer_list<std::pair<bool, const char *>>{
             {s.ListarDocumentosAutofacturaIntracomunitario, "Autofactura (Intracomunitario),"},
             {s.ListarDocumentosAutofacturaSP, "Autofactura (Inversion SP),"},
             {s.ListarDocumentosAutofacturaIntracomunitarioSP, "Autofactura (Intracomunitario SP),"},
             {s.ListarDocumentosAutofacturaExtracomunitarioSP, "Autofactura (Extracomunitario SP),"}})
        if (listar)
            autofacturas += QString::fromUtf8(etiqueta);
    // Added once however many kinds are chosen, because the register knows only the origin
    // "Autofactura"; the kinds travel separately in OrigenAutofactura. No comma is put in front,
    // so the list built before must be empty or end in one.
    if (!autofacturas.isEmpty())
        origenes += QStringLiteral("Autofactura,");
    const QString desdeDocumento = TextoFechaResumen(s.DesdeFechaDocumento);
    const QString hastaDocumento = TextoFechaResumen(s.HastaFechaDocumento);
    // The operation date range reuses %3 and %4, so it always equals the document date range.
    // Passing several texts in one arg call replaces them together, so a % inside a value is not
    // taken for a placeholder. Only the first line of Opciones is sent, since a line break would
    // start another parameter.
    const QString texto =
        TextoRangosResumen(s) +
        QStringLiteral("DesdeFechaContable=%1\r\nHastaFechaContable=%2\r\nDesdeFechaDocumento=%3\r\n"
                       "HastaFechaDocumento=%4\r\nDesdeFechaOperacion=%3\r\nHastaFechaOperacion=%4\r\n")
            .arg(TextoFechaResumen(s.DesdeFechaContable), TextoFechaResumen(s.HastaFechaContable), desdeDocumento,
                 hastaDocumento) +
        QStringLiteral("OrigenDocumentos=%1\r\nDesdePeriodoImpositivo=%2\r\nHastaPeriodoImpositivo=%3\r\n"
                       "OrigenAutofactura=%4\r\n")
            .arg(origenes, s.DesdePeriodoImpositivo, s.HastaPeriodoImpositivo, autofacturas) +
        QStringLiteral("ListarSinContabilizar=%1\r\nListarContabilizadas=%2\r\n")
            .arg(SiNo(s.ListarSinContabilizar), SiNo(s.ListarContabilizadas)) +
        SituacionesResumenIVA +
        QStringLiteral("ListarAnticipos=%1\r\nListarAnuladas=%2\r\nExcluirNoComputables=NO\r\nEsModelo=%3\r\n"
                       "Opciones=%4\r\n")
            .arg(SiNo(s.ListarAnticipos), SiNo(s.ListarAnuladas), SiNo(s.EsModelo), LineasDeTexto(s.Opciones).value(0));
    (MDContabilidad ? MDContabilidad : this)->CalculaResumenIVAVentas(Temporal, texto);
}

} // namespace qvn

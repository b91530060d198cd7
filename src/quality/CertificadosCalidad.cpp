/*
 * Fills the two print tables of the quality certificates, one row per certificate and one per
 * checked line, from stored inspection reports. RellenarCertificadosCalidad first gathers
 * everything in memory: it reads the reports of each selected document range, finds the goods each
 * one inspected, drops unselected batches and merges reports that share a certificate key. Only
 * then does it write header rows and their lines, inside one transaction. The two Estructura
 * functions describe those tables, whose field names must equal the keys of the gathered maps,
 * because values are copied by name. NumeroDocumento and CampoClasificacion join a line to its
 * header.
 */
#include <quality/CertificadosCalidad.h>

#include <quality/ConsultasCalidad.h>
#include <quality/FilasListadoCalidad.h>

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNConexiones.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>

#include <QMap>
#include <optional>

namespace qvn {

namespace {

// The batch, article, version and account of what a report inspected.
QVariantMap BienesInspeccionados(const QString &Documento)
{
    const auto parte = [&Documento](const char *Parte) {
        return ParteReferenciaDocumento(QString::fromLatin1(Parte), Documento);
    };
    // The kind of reference decides the source. An "OF:" document takes its goods from the
    // lowest-numbered "EOF" movement stored under that order number; the map is then expected to
    // hold all four values at once.
    if (Documento.contains(QStringLiteral("OF:")))
        return FilaCalidad(QStringLiteral("SELECT TOP 1 NumeroLote, CodigoArticulo, CodigoCuenta, Version FROM MOVIMTO "
                                          "WHERE NumeroDocumento = ? AND TipoMovimiento = ? ORDER BY Numero"),
                           {parte("OF").toLongLong(), QStringLiteral("EOF")});
    // With no goods, the batch reads as empty text, so in RellenarCertificadosCalidad a report on
    // such a document passes when all batches are chosen or the selection itself holds an empty
    // entry.
    if (Documento.contains(QStringLiteral("PP:")))
        return {};
    const qint64 registro = parte("Doc").toLongLong();
    const QString linea = parte("Lin");
    QVariantMap bienes = FilaCalidad(
        QStringLiteral(
            "SELECT NumeroLote, CodigoArticulo, Version FROM LENTRADA WHERE NumeroRegistro = ? AND Linea = ?"),
        {registro, linea.isEmpty() ? QStringLiteral("1") : linea});
    // The receipt line does not give the account, so it comes from the receipt's header. It is set
    // even when the line was not found, which leaves the other keys absent.
    bienes[QStringLiteral("CodigoCuenta")] =
        ValorCalidad(QStringLiteral("SELECT CodigoProveedor FROM ENTRADA WHERE NumeroRegistro = ?"), {registro});
    return bienes;
}

// A measured value read as a number, with a decimal comma or point.
std::optional<double> NumeroMedido(const QString &Texto)
{
    // Both "12,5" and "12.5" give 12.5. Text with a thousands separator such as "1.234,5" turns
    // into "1.234.5" and gives no number, as blank text does; callers must treat that as not
    // comparable, not as zero.
    bool ok = false;
    const double valor = QString(Texto).replace(u',', u'.').trimmed().toDouble(&ok);
    return ok ? std::optional<double>(valor) : std::nullopt;
}

// One certificate while it is being gathered. Valores starts as the whole row of its first report
// and is then keyed by the header table's field names; Lineas holds the rows that will be numbered
// when written.
struct TCertificado
{
    QVariantMap Valores;
    QList<QVariantMap> Lineas; // in their order, each keyed by LineaGamaControl when grouping
};

// A missing or null value counts as 0, and the result is stored back as a double, so an integer
// total must not go through here.
void Sumar(QVariantMap &Fila, const QVariantMap &Informe, const char *Campo)
{
    Fila[QLatin1String(Campo)] =
        Fila.value(QLatin1String(Campo)).toDouble() + Informe.value(QLatin1String(Campo)).toDouble();
}

} // namespace

// Built once, on the first call, and returned by reference to the static text. A field added here
// is filled without further code if the gathered header values hold a key of the same name.
const QString &EstructuraCabeceraCertificados()
{
    static const QString texto = EstructuraListadoCalidad(QStringLiteral("Tabla Temporal"),
                                                          {{"NumeroDocumento", "ftString", 20},
                                                           {"CampoClasificacion", "ftString", 20},
                                                           {"Fecha", "ftDateTime", 0},
                                                           {"NumeroInforme", "ftString", 100},
                                                           {"NivelModificacion", "ftString", 6},
                                                           {"Cantidad", "ftFloat", 0},
                                                           {"CantidadDefectuosas", "ftFloat", 0},
                                                           {"CodigoOperario", "ftSmallint", 0},
                                                           {"GradoAvance", "ftString", 1},
                                                           {"CodigoGama", "ftString", 20},
                                                           {"PiezasContables", "ftString", 2},
                                                           {"CantidadRecuperable", "ftFloat", 0},
                                                           {"CantidadRetenida", "ftFloat", 0},
                                                           {"Importe", "ftFloat", 0},
                                                           {"Tiempo", "ftFloat", 0},
                                                           {"CodigoDemerito", "ftSmallint", 0},
                                                           {"PuntosDemerito", "ftSmallint", 0},
                                                           {"Observaciones", "ftMemo", 1},
                                                           {"RealizadoPor", "ftInteger", 0},
                                                           {"NombreRealizadoPor", "ftString", 40},
                                                           {"FechaRealizacion", "ftDateTime", 0},
                                                           {"AprobadoPor", "ftInteger", 0},
                                                           {"NombreAprobadoPor", "ftString", 40},
                                                           {"FechaAprobacion", "ftDateTime", 0},
                                                           {"CodigoCuenta", "ftInteger", 0},
                                                           {"CodigoArticulo", "ftString", 30},
                                                           {"NumeroLote", "ftString", 20},
                                                           {"Version", "ftString", 20},
                                                           {"NumerosDocumentoOrigen", "ftString", 100},
                                                           {"CodigoMaterial", "ftMemo", 10},
                                                           {"DescripcionMaterial", "ftMemo", 10},
                                                           {"NumeroAlbaran", "ftInteger", 0},
                                                           {"LineaAlbaran", "ftSmallint", 0},
                                                           {"CantidadAlbaran", "ftFloat", 0}},
                                                          2, QStringLiteral("NumeroDocumento;CampoClasificacion"));
    return texto;
}

// Unlike the header, the line table is filled from an explicit list of names in
// RellenarCertificadosCalidad: a field added here must be added there too. Its key extends the
// header's key with the line numbers.
const QString &EstructuraLineasCertificados()
{
    static const QString texto =
        EstructuraListadoCalidad(QStringLiteral("Tabla Temporal 1"),
                                 {{"NumeroDocumento", "ftString", 20},
                                  {"CampoClasificacion", "ftString", 20},
                                  {"Linea", "ftSmallint", 0},
                                  {"LineaMemo", "ftSmallint", 0},
                                  {"Descripcion", "ftMemo", 10},
                                  {"ValorMinimo", "ftString", 20},
                                  {"ValorMaximo", "ftString", 20},
                                  {"ValorMedio", "ftString", 20},
                                  {"Estado", "ftString", 15},
                                  {"Especificacion", "ftString", 25},
                                  {"NCA", "ftString", 25},
                                  {"Frecuencia", "ftString", 25},
                                  {"MetodoAnalisis", "ftString", 25},
                                  {"Condiciones", "ftString", 25},
                                  {"LineaInforme", "ftSmallint", 0},
                                  {"LineaGamaControl", "ftSmallint", 0},
                                  {"CodigoGama", "ftString", 20}},
                                 4, QStringLiteral("NumeroDocumento;CampoClasificacion;Linea;LineaMemo"));
    return texto;
}

// Returns the number of certificates written, not of reports read: three reports on one document
// give 1 when grouped and 3 when not. Cancelling ends the reading, but the certificates gathered
// so far are still written and counted. An empty Documentos or Lotes list leaves both tables
// emptied and returns 0.
int RellenarCertificadosCalidad(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionCertificados &Seleccion,
                                const std::function<bool()> &Cancelado)
{
    // The print tables (temporary tables of the general database) are written
    // as one unit of work, not a commit per row.
    TTransaccion transaccion(ConexionServicio(ConexionDatabaseGeneral));
    VaciarTemporalCalidad(LTemporal);
    VaciarTemporalCalidad(Temporal);
    const bool todosDocumentos = Seleccion.Documentos.join(u'\n').contains(QStringLiteral("Todos"));
    const bool todosLotes = Seleccion.Lotes.join(u'\n').contains(QStringLiteral("Todos"));
    QList<QPair<QString, QString>> certificadosEnOrden; // (document, classification)
    QMap<QPair<QString, QString>, TCertificado> certificados;
    for (const QString &clave : Seleccion.Documentos) {
        if (Cancelado && Cancelado())
            break;
        if (clave.trimmed().isEmpty())
            continue;
        // A key is either one document or a range "first,last". "OF:10,OF:20" reads from OF:10 to
        // OF:20, while "OF:10" alone becomes both bounds. The bounds are strings, so the range
        // follows text order, not numeric order.
        const QString desde = todosDocumentos ? QString() : clave.section(u',', 0, 0);
        const QString hasta =
            todosDocumentos ? QString(20, u'z') : (clave.contains(u',') ? clave.section(u',', 1) : clave);
        const QList<QVariantMap> informes = FilasCalidad(
            QStringLiteral("SELECT * FROM INSPECC WHERE NumeroDocumento >= ? AND NumeroDocumento <= ? ORDER BY "
                           "NumeroDocumento, NumeroInforme"),
            {desde, hasta});
        for (const QVariantMap &informe : informes) {
            // Tested before a report is touched, so no report is ever gathered halfway; a grouped
            // certificate may still lack its later reports.
            if (Cancelado && Cancelado())
                break;
            const QString documento = informe.value(QStringLiteral("NumeroDocumento")).toString();
            const QVariantMap bienes = BienesInspeccionados(documento);
            const QString lote = bienes.value(QStringLiteral("NumeroLote")).toString();
            if (!todosLotes && !Seleccion.Lotes.contains(lote))
                continue;
            const QString numero = informe.value(QStringLiteral("NumeroInforme")).toString();
            // Grouped, every report of OF:12 shares the key (OF:12, empty); ungrouped, report 7
            // has its own key (OF:12, 7).
            const QPair<QString, QString> clave{documento, Seleccion.Agrupar ? QString() : numero};
            // Must be asked before the next line, because the map's operator[] inserts the missing
            // key.
            const bool nuevo = !certificados.contains(clave);
            TCertificado &c = certificados[clave];
            if (nuevo) {
                // The map sorts by key, where classification "10" comes before "9"; this list
                // keeps the order in which the reports were read.
                certificadosEnOrden << clave;
                c.Valores = informe;
                c.Valores[QStringLiteral("CampoClasificacion")] = clave.second;
                // The goods replace any same-named columns of the report row. One that was not
                // found is stored as an invalid value, which the writing loop skips.
                for (const char *g : {"CodigoCuenta", "CodigoArticulo", "NumeroLote", "Version"})
                    c.Valores[QLatin1String(g)] = bienes.value(QLatin1String(g));
                c.Valores[QStringLiteral("NumerosDocumentoOrigen")] = Seleccion.LineasAlbaran;
                if (documento.contains(QStringLiteral("OF:"))) {
                    QString codigos, descripciones;
                    for (const QVariantMap &m : FilasCalidad(
                             QStringLiteral("SELECT CodigoMaterial, Descripcion FROM PARTMAT WHERE NumeroOrden = ? AND "
                                            "CodigoComponente = ?"),
                             {ParteReferenciaDocumento(QStringLiteral("OF"), documento).toLongLong(),
                              bienes.value(QStringLiteral("CodigoArticulo"))})) {
                        // Each material adds one entry to both texts, in the same pass, so the
                        // codes and the descriptions stay in step.
                        codigos += m.value(QStringLiteral("CodigoMaterial")).toString() + QStringLiteral("\r\n");
                        descripciones += m.value(QStringLiteral("Descripcion")).toString() + QStringLiteral("\r\n");
                    }
                    c.Valores[QStringLiteral("CodigoMaterial")] = codigos;
                    c.Valores[QStringLiteral("DescripcionMaterial")] = descripciones;
                }
                // The delivery-note lines that carried this article and batch.
                double cantidad = 0;
                // The items have the form note/line, as in "1001/2,1001/3". An empty item ends the
                // loop, which also covers an empty list, since split then returns a single empty
                // item.
                for (const QString &item : Seleccion.LineasAlbaran.split(u',')) {
                    if (item.isEmpty())
                        break;
                    const QVariantMap linea = FilaCalidad(
                        QStringLiteral(
                            "SELECT NumeroAlbaran, Linea, CodigoArticulo, NumeroLote, Cantidad FROM LALBARAN "
                            "WHERE NumeroAlbaran = ? AND Linea = ?"),
                        {item.section(u'/', 0, 0).toLongLong(), item.section(u'/', 1, 1).toLongLong()});
                    if (linea.isEmpty() ||
                        linea.value(QStringLiteral("CodigoArticulo")) !=
                            bienes.value(QStringLiteral("CodigoArticulo")) ||
                        linea.value(QStringLiteral("NumeroLote")).toString() != lote)
                        continue;
                    // The certificate names the first matching line and adds up all of them: 30 on
                    // 1001/2 and 20 on 1001/3 show 1001/2 with a quantity of 50.
                    if (cantidad == 0 && !c.Valores.contains(QStringLiteral("NumeroAlbaran"))) {
                        c.Valores[QStringLiteral("NumeroAlbaran")] = linea.value(QStringLiteral("NumeroAlbaran"));
                        c.Valores[QStringLiteral("LineaAlbaran")] = linea.value(QStringLiteral("Linea"));
                    }
                    cantidad += linea.value(QStringLiteral("Cantidad")).toDouble();
                }
                // Worked out for the certificate's first report alone. Later reports of the same
                // document inspected the same goods, so adding again would count the delivery
                // twice.
                c.Valores[QStringLiteral("CantidadAlbaran")] = cantidad;
            } else {
                // Reports 7 and 9 become "7,9". The writing loop relies on the first number
                // staying in front.
                c.Valores[QStringLiteral("NumeroInforme")] =
                    c.Valores.value(QStringLiteral("NumeroInforme")).toString() + u',' + numero;
                for (const char *s : {"Cantidad", "CantidadDefectuosas", "CantidadRecuperable", "CantidadRetenida",
                                      "Importe", "Tiempo"})
                    Sumar(c.Valores, informe, s);
                c.Valores[QStringLiteral("PuntosDemerito")] =
                    c.Valores.value(QStringLiteral("PuntosDemerito")).toInt() +
                    informe.value(QStringLiteral("PuntosDemerito")).toInt();
                // The highest grade wins, compared as text: "A" followed by "C" gives "C".
                const QString grado = informe.value(QStringLiteral("GradoAvance")).toString();
                if (c.Valores.value(QStringLiteral("GradoAvance")).toString() < grado)
                    c.Valores[QStringLiteral("GradoAvance")] = grado;
            }
            // The report's lines: a grouped document merges the lines of the same range line.
            const QString gama = informe.value(QStringLiteral("CodigoGama")).toString();
            // The left join keeps lines that have no matching range line; their specification
            // columns are then null and stay unset in the print table.
            for (const QVariantMap &l :
                 FilasCalidad(QStringLiteral(
                                  "SELECT L.*, G.Especificacion, G.NCA, G.Frecuencia, G.MetodoAnalisis, G.Condiciones "
                                  "FROM LINSPECC L LEFT JOIN LGCNTROL G ON G.Codigo = ? AND G.Linea = "
                                  "L.LineaGamaControl WHERE L.NumeroInforme = ? ORDER BY L.Linea"),
                              {gama, informe.value(QStringLiteral("NumeroInforme"))})) {
                // At most one line can match, because a merged line is never appended. The pointer
                // holds since the list does not change before the continue.
                QVariantMap *fusionada = nullptr;
                if (Seleccion.Agrupar)
                    for (QVariantMap &existente : c.Lineas)
                        if (existente.value(QStringLiteral("LineaGamaControl")) ==
                            l.value(QStringLiteral("LineaGamaControl")))
                            fusionada = &existente;
                if (fusionada) {
                    // Widens the range while keeping the measured text: a minimum of "9,8" meeting
                    // "9.5" becomes "9.5", and a maximum of "10,2" meeting "10,1" stays. If either
                    // text is not a number, the stored one remains.
                    const auto ajustar = [&](const char *Campo, bool Menor) {
                        const auto actual = NumeroMedido(fusionada->value(QLatin1String(Campo)).toString());
                        const auto nuevo = NumeroMedido(l.value(QLatin1String(Campo)).toString());
                        if (actual && nuevo && (Menor ? *actual >= *nuevo : *actual <= *nuevo))
                            (*fusionada)[QLatin1String(Campo)] = l.value(QLatin1String(Campo));
                    };
                    ajustar("ValorMinimo", true);
                    ajustar("ValorMaximo", false);
                    // Apart from the two limits, a merged line keeps what its first occurrence
                    // had, including ValorMedio and Estado.
                    continue;
                }
                QVariantMap fila = l;
                // Keeps the line number within the report, since Linea is numbered afresh when
                // written.
                fila[QStringLiteral("LineaInforme")] = l.value(QStringLiteral("Linea"));
                fila[QStringLiteral("Descripcion")] = l.value(QStringLiteral("Descripcion")).toString() +
                                                      QStringLiteral("\r\n") +
                                                      l.value(QStringLiteral("DescripcionAmpliada")).toString();
                fila[QStringLiteral("CodigoGama")] = gama;
                c.Lineas << fila;
            }
        }
    }
    for (const QPair<QString, QString> &clave : std::as_const(certificadosEnOrden)) {
        const TCertificado &c = certificados[clave];
        Temporal.Append();
        // Driven by the table's fields, so report columns without a field are ignored and fields
        // without a value are left untouched.
        for (int i = 0; i < Temporal.FieldCount(); ++i) {
            TField *campo = Temporal.Fields(i);
            if (const QVariant valor = c.Valores.value(campo->FieldName()); valor.isValid() && !valor.isNull())
                campo->SetValue(valor);
        }
        // A grouped certificate holds a list of numbers, so the first report's number stands for
        // it: "7,9" passes "7".
        ResponsabilidadListadoCalidad(Temporal, QStringLiteral("INSPECC"),
                                      c.Valores.value(QStringLiteral("NumeroInforme")).toString().section(u',', 0, 0),
                                      QString());
        Temporal.Post();
        int numero = 0;
        for (const QVariantMap &l : c.Lineas) {
            LTemporal.Append();
            for (const char *campo :
                 {"ValorMinimo", "ValorMaximo", "ValorMedio", "Estado", "Especificacion", "NCA", "Frecuencia",
                  "MetodoAnalisis", "Condiciones", "LineaInforme", "LineaGamaControl", "CodigoGama", "Descripcion"})
                if (const QVariant valor = l.value(QLatin1String(campo)); valor.isValid() && !valor.isNull())
                    LTemporal.FieldByName(QLatin1String(campo))->SetValue(valor);
            // These two values must equal the header's, or the lines would not be found under
            // their certificate.
            LTemporal.FieldByName(QStringLiteral("NumeroDocumento"))->SetAsString(clave.first);
            LTemporal.FieldByName(QStringLiteral("CampoClasificacion"))->SetAsString(clave.second);
            // Numbering restarts at 1 for each certificate, which keeps the four-field key
            // distinct even when merged reports repeat their own line numbers.
            LTemporal.FieldByName(QStringLiteral("Linea"))->SetAsInteger(++numero);
            LTemporal.FieldByName(QStringLiteral("LineaMemo"))->SetAsInteger(0);
            LTemporal.Post();
        }
    }
    // Reached after a cancellation too, once every gathered header has its lines.
    transaccion.Finalizar();
    return int(certificadosEnOrden.size());
}

} // namespace qvn

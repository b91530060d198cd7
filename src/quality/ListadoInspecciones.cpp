/*
 * Fills the print tables of the inspection listing and of the inspection labels, and defines the
 * helpers that the control-range listing uses too. RellenarListadoInspecciones writes a header per
 * report from its own columns, its responsibility, that of its control range and the origin
 * OrigenInspeccion works out from the document reference, then the report's lines.
 * RellenarEtiquetasInspeccion writes one row per report with the quantity and the number of
 * copies. Columns are found by name, so a column added to a filler has to be added to its
 * structure text as well.
 */
#include <quality/ListadoInspecciones.h>

#include <quality/ConsultasCalidad.h>
#include <quality/FilasListadoCalidad.h>
#include <quality/ParametrosListadosCalidad.h>

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>

#include <QStringList>

#include <cmath>

namespace qvn {

namespace {

// The report's own columns, copied as they are.
const char *const ColumnasInforme[] = {"NumeroInforme",
                                       "Fecha",
                                       "NumeroDocumento",
                                       "NivelModificacion",
                                       "Cantidad",
                                       "CantidadDefectuosas",
                                       "CodigoOperario",
                                       "GradoAvance",
                                       "CodigoGama",
                                       "PiezasContables",
                                       "CantidadRecuperable",
                                       "CantidadRetenida",
                                       "Importe",
                                       "Tiempo",
                                       "CodigoDemerito",
                                       "PuntosDemerito",
                                       "Observaciones"};

// The origin columns of one report, by what its document names.
QVariantMap OrigenInspeccion(const QString &Documento)
{
    // Takes a named part out of the document reference as text. The uses below turn it into a
    // number, and text that is not a number becomes 0, which goes into the query like any other
    // value.
    const auto parte = [&Documento](const char *Parte) {
        return ParteReferenciaDocumento(QString::fromLatin1(Parte), Documento);
    };
    QVariantMap origen;
    // Sets the client code even when CLIENTE has no such row; in that case just the name is left
    // out.
    const auto cliente = [&origen](const QVariant &Codigo) {
        origen[QStringLiteral("CodigoCliente")] = Codigo;
        const QVariantMap fila = FilaCalidad(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"), {Codigo});
        if (!fila.isEmpty())
            origen[QStringLiteral("NombreCliente")] = fila.value(QStringLiteral("Nombre"));
    };
    // Finds an order operation from the OF and SEC parts of a reference. The reference is an
    // argument because this serves article codes that hold an "OF:" reference as well as the
    // document itself. An empty map means there is no such operation.
    const auto operacion = [](const QString &Referencia) {
        return FilaCalidad(
            QStringLiteral("SELECT NumeroOrden, NumeroSecuencia, CodigoComponente FROM OORDEN WHERE NumeroOrden = ? "
                           "AND NumeroSecuencia = ?"),
            {ParteReferenciaDocumento(QStringLiteral("OF"), Referencia).toLongLong(),
             ParteReferenciaDocumento(QStringLiteral("SEC"), Referencia).toLongLong()});
    };
    // The first three characters, colon included, choose the tables to read: ORDEN and OORDEN for
    // "OF:", ORDENF and the unit tables for the next four, PEDIDOC and LPEDIDOC for "PP:", and
    // ENTRADA and LENTRADA for the rest.
    const QString prefijo = Documento.left(3);
    if (prefijo == u"OF:") {
        const QVariantMap orden = FilaCalidad(
            QStringLiteral(
                "SELECT Numero, CodigoCliente, FechaEntrega, Version, NumeroLote FROM ORDEN WHERE Numero = ?"),
            {parte("OF").toLongLong()});
        if (!orden.isEmpty()) {
            // For an order the account and the client are the same code; other branches put a
            // supplier in the account.
            origen[QStringLiteral("CodigoCuenta")] = orden.value(QStringLiteral("CodigoCliente"));
            cliente(orden.value(QStringLiteral("CodigoCliente")));
            for (const char *c : {"FechaEntrega", "Version", "NumeroLote"})
                origen[QLatin1String(c)] = orden.value(QLatin1String(c));
            origen[QStringLiteral("NumeroDocumentoOrigen")] = orden.value(QStringLiteral("Numero"));
        }
        // Read apart from the order, so that one can be missing without the other. A reference
        // whose operation is not found keeps the order's columns but gets no article and no origin
        // line.
        const QVariantMap oorden = operacion(Documento);
        if (!oorden.isEmpty()) {
            origen[QStringLiteral("CodigoArticulo")] = oorden.value(QStringLiteral("CodigoComponente"));
            origen[QStringLiteral("NumeroDocumentoOrigen")] = oorden.value(QStringLiteral("NumeroOrden"));
            origen[QStringLiteral("LineaDocumentoOrigen")] = oorden.value(QStringLiteral("NumeroSecuencia"));
        }
    } else if (prefijo == u"OT:" || prefijo == u"UI:" || prefijo == u"UE:" || prefijo == u"UC:") {
        // The four prefixes of this branch all take the order number from the part named "OT",
        // whatever the reference begins with.
        const qint64 orden = parte("OT").toLongLong();
        const QString ordenF = QStringLiteral("SELECT NumeroOrden, CodigoCliente, CodigoArticulo FROM ORDENF WHERE "
                                              "NumeroOrden = ?");
        // The order itself is the origin here, so there is no unit to look up and no origin line
        // to set.
        if (prefijo == u"OT:") {
            const QVariantMap fila = FilaCalidad(ordenF, {orden});
            if (!fila.isEmpty()) {
                origen[QStringLiteral("CodigoCuenta")] = fila.value(QStringLiteral("CodigoCliente"));
                cliente(fila.value(QStringLiteral("CodigoCliente")));
                origen[QStringLiteral("NumeroDocumentoOrigen")] = fila.value(QStringLiteral("NumeroOrden"));
                origen[QStringLiteral("CodigoArticulo")] = fila.value(QStringLiteral("CodigoArticulo"));
            }
            return origen;
        }
        // The name is joined into the statement because a ? can stand for a value but not for a
        // table. It is one of these three literals and never text taken from the document.
        const QString tabla = prefijo == u"UI:"   ? QStringLiteral("UDADINT")
                              : prefijo == u"UE:" ? QStringLiteral("UDADEXT")
                                                  : QStringLiteral("UDADCOM");
        // The section is everything after the first slash: a reference ending in "1500/3" gives
        // unit "3", passed as text while the order goes as a number.
        const QVariantMap unidad = FilaCalidad(QStringLiteral("SELECT * FROM ") + tabla +
                                                   QStringLiteral(" WHERE NumeroOrden = ? AND Unidad = ?"),
                                               {orden, Documento.section(u'/', 1)});
        // Without the unit the origin stays empty, even if the order exists, because the order is
        // read after this point.
        if (unidad.isEmpty())
            return origen;
        const QVariantMap fila = FilaCalidad(ordenF, {orden});
        if (!fila.isEmpty()) {
            // The account of a "UI:" unit is the order's client; that of a "UE:" or "UC:" unit is
            // the supplier stored in the unit. The client columns name the order's client in all
            // three cases.
            const bool proveedor = prefijo != u"UI:";
            origen[QStringLiteral("CodigoCuenta")] = proveedor ? unidad.value(QStringLiteral("CodigoProveedor"))
                                                               : fila.value(QStringLiteral("CodigoCliente"));
            cliente(fila.value(QStringLiteral("CodigoCliente")));
            // A "UC:" unit has an article of its own; the other two take the one of the order.
            origen[QStringLiteral("CodigoArticulo")] = prefijo == u"UC:"
                                                           ? unidad.value(QStringLiteral("CodigoArticulo"))
                                                           : fila.value(QStringLiteral("CodigoArticulo"));
        }
        // Taken from the unit and outside the test on the order, so number and unit are filled
        // even when the ORDENF row is missing.
        origen[QStringLiteral("NumeroDocumentoOrigen")] = unidad.value(QStringLiteral("NumeroOrden"));
        origen[QStringLiteral("LineaDocumentoOrigen")] = unidad.value(QStringLiteral("Unidad"));
    } else if (prefijo == u"PP:") {
        const QVariantMap pedido =
            FilaCalidad(QStringLiteral("SELECT NumeroPedido, CodigoProveedor FROM PEDIDOC WHERE NumeroPedido = ?"),
                        {parte("PP").toLongLong()});
        // The order is used before its line is looked up, so a reference whose line is missing
        // still answers the supplier and the order number.
        if (!pedido.isEmpty()) {
            origen[QStringLiteral("CodigoCuenta")] = pedido.value(QStringLiteral("CodigoProveedor"));
            origen[QStringLiteral("NumeroDocumentoOrigen")] = pedido.value(QStringLiteral("NumeroPedido"));
        }
        const QVariantMap linea = FilaCalidad(
            QStringLiteral("SELECT NumeroPedido, Linea, Fecha, CodigoArticulo FROM LPEDIDOC WHERE NumeroPedido = ? AND "
                           "Linea = ?"),
            {parte("PP").toLongLong(), parte("Lin").toLongLong()});
        if (linea.isEmpty())
            return origen;
        origen[QStringLiteral("FechaEntrega")] = linea.value(QStringLiteral("Fecha"));
        origen[QStringLiteral("CodigoArticulo")] = linea.value(QStringLiteral("CodigoArticulo"));
        origen[QStringLiteral("NumeroDocumentoOrigen")] = linea.value(QStringLiteral("NumeroPedido"));
        origen[QStringLiteral("LineaDocumentoOrigen")] = linea.value(QStringLiteral("Linea"));
        const QString articulo = linea.value(QStringLiteral("CodigoArticulo")).toString();
        // The article of the line can itself be a reference to an order operation. CodigoArticulo
        // then keeps the reference as it is, while CodigoComponente gets the component of that
        // operation and CodigoCliente the client of its order.
        if (articulo.contains(QStringLiteral("OF:"))) {
            const QVariantMap oorden = operacion(articulo);
            if (!oorden.isEmpty()) {
                origen[QStringLiteral("CodigoComponente")] = oorden.value(QStringLiteral("CodigoComponente"));
                const QVariantMap orden =
                    FilaCalidad(QStringLiteral("SELECT CodigoCliente FROM ORDEN WHERE Numero = ?"),
                                {ParteReferenciaDocumento(QStringLiteral("OF"), articulo).toLongLong()});
                if (!orden.isEmpty())
                    origen[QStringLiteral("CodigoCliente")] = orden.value(QStringLiteral("CodigoCliente"));
            }
        }
    } else {
        // Documents with none of the prefixes above are read as registrations. Header and line are
        // looked up separately, so a registration without the line still gives its supplier, date
        // and number.
        const qint64 registro = parte("Doc").toLongLong();
        const QVariantMap entrada = FilaCalidad(
            QStringLiteral("SELECT NumeroRegistro, CodigoProveedor, Fecha FROM ENTRADA WHERE NumeroRegistro = ?"),
            {registro});
        if (!entrada.isEmpty()) {
            origen[QStringLiteral("CodigoCuenta")] = entrada.value(QStringLiteral("CodigoProveedor"));
            origen[QStringLiteral("FechaEntrega")] = entrada.value(QStringLiteral("Fecha"));
            origen[QStringLiteral("NumeroDocumentoOrigen")] = entrada.value(QStringLiteral("NumeroRegistro"));
        }
        // A bare registration number, or line 0, stands for the first line.
        const qint64 numeroLinea = std::max<qint64>(parte("Lin").toLongLong(), 1);
        const QVariantMap linea = FilaCalidad(
            QStringLiteral("SELECT NumeroRegistro, Linea, CodigoArticulo, Version, NumeroLote FROM LENTRADA WHERE "
                           "NumeroRegistro = ? AND Linea = ?"),
            {registro, numeroLinea});
        if (linea.isEmpty())
            return origen;
        const QString articulo = linea.value(QStringLiteral("CodigoArticulo")).toString();
        // Unlike in the "PP:" branch, the component takes the place of the reference here. If the
        // operation is not found, value() on the empty map gives an invalid QVariant, which the
        // filler skips, so the column stays unset.
        origen[QStringLiteral("CodigoArticulo")] = articulo.contains(QStringLiteral("OF:"))
                                                       ? operacion(articulo).value(QStringLiteral("CodigoComponente"))
                                                       : QVariant(articulo);
        for (const char *c : {"Version", "NumeroLote"})
            origen[QLatin1String(c)] = linea.value(QLatin1String(c));
        origen[QStringLiteral("NumeroDocumentoOrigen")] = linea.value(QStringLiteral("NumeroRegistro"));
        origen[QStringLiteral("LineaDocumentoOrigen")] = linea.value(QStringLiteral("Linea"));
    }
    return origen;
}

} // namespace

QString EstructuraListadoCalidad(const QString &Encabezado, std::initializer_list<TColumnaListadoCalidad> Columnas,
                                 int Claves, const QString &Indice)
{
    QStringList lineas{Encabezado};
    int n = 0;
    for (const TColumnaListadoCalidad &c : Columnas) {
        // n counts from 0 while columns are numbered from 1, so n < Claves marks exactly the first
        // Claves columns: with 3, those numbered 1, 2 and 3.
        lineas << QStringLiteral("/C/%1/%2/%3/%4/%5")
                      .arg(n + 1)
                      .arg(QLatin1String(c.Nombre), QLatin1String(c.Tipo))
                      .arg(c.Longitud)
                      .arg(n < Claves ? QStringLiteral("*/") : QString());
        ++n;
    }
    lineas << QStringLiteral("/I/1/<Primary>/") + Indice;
    return lineas.join(QStringLiteral("\r\n"));
}

// Asks the data module for six values of one record and writes them into the row Temporal has in
// progress, so it has to be called between Append and Post. The table needs the columns under the
// given prefix, and Clave comes without its closing bar, which is added here.
void ResponsabilidadListadoCalidad(TDataSet &Temporal, const QString &Tabla, const QString &Clave,
                                   const QString &Prefijo)
{
    if (!ModuloDatos)
        return;
    // The order of the names matters: they are sent in it, and the answers are matched to them by
    // position.
    static const QStringList campos{QStringLiteral("RealizadoPor"),       QStringLiteral("FechaRealizacion"),
                                    QStringLiteral("AprobadoPor"),        QStringLiteral("FechaAprobacion"),
                                    QStringLiteral("NombreRealizadoPor"), QStringLiteral("NombreAprobadoPor")};
    const QVariantList valores =
        ModuloDatos->MirarRegistroResponsabilidad(Tabla, Clave + u'|', campos.join(u';')).toList();
    // Stops at the shorter of the two lists. An answer that is not a list turns into an empty one,
    // and then nothing is written.
    for (int i = 0; i < campos.size() && i < valores.size(); ++i) {
        const QString texto = valores[i].toString();
        if (texto.isEmpty())
            continue;
        // The prefix chooses the set of columns: "Gama" with "FechaAprobacion" gives
        // GamaFechaAprobacion, and an empty prefix gives the record's own.
        TField *campo = Temporal.FieldByName(Prefijo + campos[i]);
        // RealizadoPor and AprobadoPor hold numbers. The two name fields also end in "Por", hence
        // the second test. Dates follow the type of the column: a date value where it is
        // ftDateTime, as in the labels and the range headers, and the text as it came where it is
        // a string, as in the inspection listing.
        if (campos[i].endsWith(QStringLiteral("Por")) && !campos[i].startsWith(QStringLiteral("Nombre")))
            campo->SetAsInteger(texto.toInt());
        else if (campo->DataType() == TFieldType::ftDateTime)
            campo->SetValue(QVariant::fromValue(TextoAFechaHora(texto)));
        else
            campo->SetAsString(texto);
    }
}

// Leaves the table without rows. The fillers call it before they append, since rows left from an
// earlier run would stay in the print and could share a key with the new ones.
void VaciarTemporalCalidad(TDataSet &Tabla)
{
    // A table of the database is emptied by one statement, not row by row.
    if (auto *tabla = dynamic_cast<TQVNTable *>(&Tabla)) {
        tabla->EmptyTable();
        return;
    }
    // There is no Next in the loop: it relies on Delete leaving another row current for as long as
    // one remains.
    Tabla.First();
    while (!Tabla.IsEmpty())
        Tabla.Delete();
}

const QString &EstructuraCabeceraInspecciones()
{
    // Built on the first call and kept for the later ones. Beside the report's own columns it has
    // to hold the names OrigenInspeccion uses as map keys and two sets of responsibility columns,
    // the second with the prefix "Gama". The responsibility dates are strings of 10 here, so
    // ResponsabilidadListadoCalidad writes them as text.
    static const QString texto = EstructuraListadoCalidad(QStringLiteral("Tabla Temporal"),
                                                          {{"NumeroInforme", "ftInteger", 0},
                                                           {"Fecha", "ftDateTime", 0},
                                                           {"NumeroDocumento", "ftString", 20},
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
                                                           {"FechaRealizacion", "ftString", 10},
                                                           {"AprobadoPor", "ftInteger", 0},
                                                           {"NombreAprobadoPor", "ftString", 40},
                                                           {"FechaAprobacion", "ftString", 10},
                                                           {"GamaRealizadoPor", "ftInteger", 0},
                                                           {"GamaNombreRealizadoPor", "ftString", 40},
                                                           {"GamaFechaRealizacion", "ftString", 10},
                                                           {"GamaAprobadoPor", "ftInteger", 0},
                                                           {"GamaNombreAprobadoPor", "ftString", 40},
                                                           {"GamaFechaAprobacion", "ftString", 10},
                                                           {"CodigoCuenta", "ftInteger", 0},
                                                           {"FechaEntrega", "ftDateTime", 0},
                                                           {"CodigoArticulo", "ftString", 30},
                                                           {"CodigoComponente", "ftString", 30},
                                                           {"CodigoCliente", "ftInteger", 0},
                                                           {"Version", "ftString", 20},
                                                           {"NumeroLote", "ftString", 20},
                                                           {"NumeroDocumentoOrigen", "ftInteger", 0},
                                                           {"LineaDocumentoOrigen", "ftSmallint", 0},
                                                           {"StockArticulo", "ftFloat", 0},
                                                           {"NombreCliente", "ftString", 40}},
                                                          1, QStringLiteral("NumeroInforme"));
    return texto;
}

const QString &EstructuraLineasInspecciones()
{
    // The key is the report, the printed line number and LineaMemo. Linea is the number the filler
    // gives, LineaInforme the one stored with the report. Descripcion is a memo because two texts
    // are joined in it.
    static const QString texto = EstructuraListadoCalidad(QStringLiteral("Tabla Temporal 1"),
                                                          {{"NumeroInforme", "ftInteger", 0},
                                                           {"Linea", "ftSmallint", 0},
                                                           {"LineaMemo", "ftSmallint", 0},
                                                           {"LineaInforme", "ftSmallint", 0},
                                                           {"LineaGamaControl", "ftSmallint", 0},
                                                           {"Descripcion", "ftMemo", 10},
                                                           {"ValorMinimo", "ftString", 20},
                                                           {"ValorMaximo", "ftString", 20},
                                                           {"ValorMedio", "ftString", 20},
                                                           {"Estado", "ftString", 15},
                                                           {"Especificacion", "ftString", 25},
                                                           {"NCA", "ftString", 25},
                                                           {"Frecuencia", "ftString", 25},
                                                           {"Instrumento", "ftString", 25},
                                                           {"MetodoAnalisis", "ftString", 25},
                                                           {"Condiciones", "ftString", 25},
                                                           {"Observaciones", "ftString", 40},
                                                           {"CodigoGama", "ftString", 20}},
                                                          3, QStringLiteral("NumeroInforme;Linea;LineaMemo"));
    return texto;
}

// Reads the reports of the number range in one query, then writes those whose document lies within
// its bounds, each header before its lines. Stock and Cancelado may be empty functions: without
// the first the stock column is not written, without the second the run goes on to its end. The
// result counts the reports written, not their lines.
int RellenarListadoInspecciones(TDataSet &Temporal, TDataSet &LTemporal, const TRangosInspeccion &Rangos,
                                const std::function<double(const QString &CodigoArticulo)> &Stock,
                                const std::function<bool()> &Cancelado)
{
    // The print tables (temporary tables of the general database) are written
    // as one unit of work, not a commit per row.
    TTransaccion transaccion(ConexionServicio(ConexionDatabaseGeneral));
    VaciarTemporalCalidad(LTemporal);
    VaciarTemporalCalidad(Temporal);
    // By number, unless a document range narrows the reports; both bounds apply.
    QStringList columnas;
    // The same list makes the SELECT and later drives the copy into the row, so a column added to
    // ColumnasInforme is both read and written, provided that the header structure has it.
    for (const char *c : ColumnasInforme)
        columnas << QLatin1String(c);
    // This decides just the order of the reports. The document bounds are tested in the loop in
    // either case, and the default upper bound counts as no range.
    const bool porDocumento = !Rangos.DesdeDocumento.isEmpty() || Rangos.HastaDocumento != DocumentoHastaTodos();
    const QList<QVariantMap> informes = FilasCalidad(
        QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM INSPECC WHERE NumeroInforme >= ? AND NumeroInforme <= ? ORDER BY ") +
            (porDocumento ? QStringLiteral("NumeroDocumento, NumeroInforme") : QStringLiteral("NumeroInforme")),
        {Rangos.DesdeInforme, Rangos.HastaInforme});
    // The first ? is the range code of the report and the second its number, the order in which
    // the values are given below. With the LEFT JOIN a report line that matches no line of the
    // range still comes out, with the G columns null. The range code stands in the join condition
    // for that reason: in the WHERE it would drop such lines.
    const QString sentenciaLineas = QStringLiteral(
        "SELECT L.Linea, L.LineaGamaControl, L.Descripcion, L.DescripcionAmpliada, L.ValorMinimo, L.ValorMaximo, "
        "L.ValorMedio, L.Estado, G.Codigo, G.Especificacion, G.NCA, G.Frecuencia, G.Instrumento, G.MetodoAnalisis, "
        "G.Condiciones, G.Observaciones FROM LINSPECC L LEFT JOIN LGCNTROL G ON G.Codigo = ? AND G.Linea = "
        "L.LineaGamaControl WHERE L.NumeroInforme = ? ORDER BY L.Linea");
    int escritos = 0;
    for (const QVariantMap &informe : informes) {
        // Asked between reports, so a report is written with all its lines or not at all. The rows
        // written before stay, since the break still leads to Finalizar.
        if (Cancelado && Cancelado())
            break;
        // The document bounds compare code unit by code unit, as the references are typed.
        const QString documento = informe.value(QStringLiteral("NumeroDocumento")).toString();
        // Both bounds are inclusive and digits compare as characters: from "OF:1" to "OF:2",
        // "OF:10" is in, because "1" comes before "2", and "OF:25" is out, because it is longer
        // than "OF:2" and otherwise the same. The test comes before Append, so a report left out
        // leaves no row begun.
        if (QString::compare(documento, Rangos.DesdeDocumento, Qt::CaseSensitive) < 0 ||
            QString::compare(documento, Rangos.HastaDocumento, Qt::CaseSensitive) > 0)
            continue;
        Temporal.Append();
        for (const QString &c : std::as_const(columnas))
            Temporal.FieldByName(c)->SetValue(informe.value(c));
        const QString numero = informe.value(QStringLiteral("NumeroInforme")).toString();
        const QString gama = informe.value(QStringLiteral("CodigoGama")).toString();
        // Two records fill two sets of columns of the same row: the report by its number and its
        // control range by its code, the latter under the prefix "Gama".
        ResponsabilidadListadoCalidad(Temporal, QStringLiteral("INSPECC"), numero, QString());
        ResponsabilidadListadoCalidad(Temporal, QStringLiteral("GCNTROL"), gama, QStringLiteral("Gama"));
        const QVariantMap origen = OrigenInspeccion(documento);
        // The keys of the map are the column names. Invalid and null values are passed over, so a
        // lookup that found nothing leaves its column as Append made it.
        for (auto c = origen.cbegin(); c != origen.cend(); ++c)
            if (c.value().isValid() && !c.value().isNull())
                Temporal.FieldByName(c.key())->SetValue(c.value());
        // Has to follow the copy of the origin, because the article is read back from the row just
        // filled. If the origin gave no article, the function is still called with whatever text
        // the unset column returns.
        if (Stock)
            Temporal.FieldByName(QStringLiteral("StockArticulo"))
                ->SetAsFloat(Stock(Temporal.FieldByName(QStringLiteral("CodigoArticulo"))->AsString()));
        Temporal.Post();
        int linea = 0;
        for (const QVariantMap &l :
             FilasCalidad(sentenciaLineas, {gama, informe.value(QStringLiteral("NumeroInforme"))})) {
            LTemporal.Append();
            LTemporal.FieldByName(QStringLiteral("NumeroInforme"))
                ->SetValue(informe.value(QStringLiteral("NumeroInforme")));
            LTemporal.FieldByName(QStringLiteral("Linea"))->SetAsInteger(++linea);
            LTemporal.FieldByName(QStringLiteral("LineaMemo"))->SetAsInteger(0);
            LTemporal.FieldByName(QStringLiteral("LineaInforme"))->SetValue(l.value(QStringLiteral("Linea")));
            // The long text always goes below the short one, and the line break is there even when
            // the long text is empty; this listing has no option for it.
            LTemporal.FieldByName(QStringLiteral("Descripcion"))
                ->SetAsString(l.value(QStringLiteral("Descripcion")).toString() + QStringLiteral("\r\n") +
                              l.value(QStringLiteral("DescripcionAmpliada")).toString());
            // Nulls are copied as they are here, so a line with no match in the control range gets
            // null in the columns that come from it.
            for (const char *c :
                 {"LineaGamaControl", "ValorMinimo", "ValorMaximo", "ValorMedio", "Estado", "Especificacion", "NCA",
                  "Frecuencia", "Instrumento", "MetodoAnalisis", "Condiciones", "Observaciones"})
                LTemporal.FieldByName(QLatin1String(c))->SetValue(l.value(QLatin1String(c)));
            // G.Codigo comes from the joined range line and not from the report, so it is null for
            // a line without a match, even when the report names a range.
            LTemporal.FieldByName(QStringLiteral("CodigoGama"))->SetValue(l.value(QStringLiteral("Codigo")));
            LTemporal.Post();
        }
        ++escritos;
    }
    // Reached after a cancelled run as well as a full one, so the reports counted in the result
    // are the ones left in the tables.
    transaccion.Finalizar();
    return escritos;
}

const QString &EstructuraEtiquetasInspeccion()
{
    // One row per report with the copies as a number, not one row per label. The responsibility
    // dates are ftDateTime here, so they are stored as dates. There are no "Gama" columns, which
    // is why the filler asks for the responsibility of the report alone.
    static const QString texto =
        EstructuraListadoCalidad(QStringLiteral("Tabla Temporal"), {{"NumeroInforme", "ftInteger", 0},
                                                                    {"NumeroCopias", "ftSmallint", 0},
                                                                    {"Fecha", "ftDateTime", 0},
                                                                    {"NumeroDocumento", "ftString", 20},
                                                                    {"NivelModificacion", "ftString", 6},
                                                                    {"Cantidad", "ftFloat", 0},
                                                                    {"CodigoOperario", "ftSmallint", 0},
                                                                    {"GradoAvance", "ftString", 1},
                                                                    {"CodigoGama", "ftString", 20},
                                                                    {"PiezasContables", "ftString", 2},
                                                                    {"CodigoDemerito", "ftSmallint", 0},
                                                                    {"PuntosDemerito", "ftSmallint", 0},
                                                                    {"Observaciones", "ftMemo", 0},
                                                                    {"RealizadoPor", "ftInteger", 0},
                                                                    {"NombreRealizadoPor", "ftString", 40},
                                                                    {"FechaRealizacion", "ftDateTime", 0},
                                                                    {"AprobadoPor", "ftInteger", 0},
                                                                    {"NombreAprobadoPor", "ftString", 40},
                                                                    {"FechaAprobacion", "ftDateTime", 0},
                                                                    {"CodigoCuenta", "ftInteger", 0},
                                                                    {"FechaEntrega", "ftDateTime", 0},
                                                                    {"CodigoArticulo", "ftString", 20},
                                                                    {"Version", "ftString", 5},
                                                                    {"NumeroLote", "ftString", 20},
                                                                    {"DescripcionAmpliada", "ftMemo", 10},
                                                                    {"NumeroEntrada", "ftInteger", 0}},
                                 1, QStringLiteral("NumeroInforme"));
    return texto;
}

// Writes one label row for each report within the number and document bounds. The goods and the
// delivery date come from tables chosen by the document's prefix and are gathered before Append;
// the quantity and the copies follow from Opciones. The result counts rows, not copies.
int RellenarEtiquetasInspeccion(TDataSet &Temporal, const TRangosInspeccion &Rangos, const TOpcionesEtiquetas &Opciones,
                                const std::function<bool()> &Cancelado)
{
    // The print tables (temporary tables of the general database) are written
    // as one unit of work, not a commit per row.
    TTransaccion transaccion(ConexionServicio(ConexionDatabaseGeneral));
    VaciarTemporalCalidad(Temporal);
    // The document bounds are part of the query here, so they compare by the rules of the
    // database, whereas the listing compares them in the program.
    const QList<QVariantMap> informes = FilasCalidad(
        QStringLiteral("SELECT * FROM INSPECC WHERE NumeroInforme >= ? AND NumeroInforme <= ? AND NumeroDocumento >= "
                       "? AND NumeroDocumento <= ? ORDER BY NumeroInforme"),
        {Rangos.DesdeInforme, Rangos.HastaInforme, Rangos.DesdeDocumento, Rangos.HastaDocumento});
    // NumeroCopias is a text that holds either this choice or a number; the number is read further
    // down.
    const bool porCantidad = Opciones.NumeroCopias == u"Por Cantidad";
    int escritas = 0;
    for (const QVariantMap &informe : informes) {
        // Asked before the row is begun, so stopping leaves whole rows, and Finalizar still runs
        // for them.
        if (Cancelado && Cancelado())
            break;
        const QString documento = informe.value(QStringLiteral("NumeroDocumento")).toString();
        // Answers the part as a number at once, 0 when its text is not one.
        const auto parte = [&documento](const char *Parte) {
            return ParteReferenciaDocumento(QString::fromLatin1(Parte), documento).toLongLong();
        };
        // The inspected goods: the order's production or purchase entry, or the receipt line.
        QVariantMap bienes;
        QVariant entrega;
        // Stays 0 for "OF:" and "PP:" documents, and NumeroEntrada is then written as 0.
        qint64 entrada = 0;
        if (documento.startsWith(u"OF:")) {
            // Takes one movement of the operation, of type "EOF" or "EC". If there is none, the
            // map is empty and the goods columns stay unset, but the delivery date of the order is
            // still looked up.
            bienes = FilaCalidad(QStringLiteral("SELECT TOP 1 NumeroLote, CodigoArticulo, CodigoCuenta, Version FROM "
                                                "MOVIMTO WHERE NumeroDocumento = ? AND LineaDocumento = ? AND "
                                                "(TipoMovimiento = ? OR TipoMovimiento = ?)"),
                                 {parte("OF"), parte("SEC"), QStringLiteral("EOF"), QStringLiteral("EC")});
            entrega = ValorCalidad(QStringLiteral("SELECT FechaEntrega FROM ORDEN WHERE Numero = ?"), {parte("OF")});
        } else if (documento.startsWith(u"PP:")) {
            entrega =
                ValorCalidad(QStringLiteral("SELECT FechaEntrega FROM LPEDIDOC WHERE NumeroPedido = ? AND Linea = ?"),
                             {parte("PP"), parte("Lin")});
        } else {
            entrada = parte("Doc");
            bienes = FilaCalidad(QStringLiteral("SELECT NumeroLote, CodigoArticulo, Version FROM LENTRADA WHERE "
                                                "NumeroRegistro = ? AND Linea = ?"),
                                 {entrada, std::max<qint64>(parte("Lin"), 1)});
            const QVariantMap recepcion = FilaCalidad(
                QStringLiteral("SELECT CodigoProveedor, Fecha FROM ENTRADA WHERE NumeroRegistro = ?"), {entrada});
            // The account is not in LENTRADA, so it is added from the registration. The default 0
            // applies when ENTRADA has no such row; the map then holds this key even if the line
            // was not found either.
            bienes[QStringLiteral("CodigoCuenta")] = recepcion.value(QStringLiteral("CodigoProveedor"), 0);
            entrega = recepcion.value(QStringLiteral("Fecha"));
        }
        Temporal.Append();
        for (const char *c :
             {"NumeroInforme", "Fecha", "NumeroDocumento", "NivelModificacion", "CodigoOperario", "GradoAvance",
              "CodigoGama", "PiezasContables", "CodigoDemerito", "PuntosDemerito", "Observaciones"})
            Temporal.FieldByName(QLatin1String(c))->SetValue(informe.value(QLatin1String(c)));
        // Adds up the quantities chosen in Opciones: with 90 good, 5 faulty and 3 retained,
        // choosing good and retained prints 93. With none chosen the label shows 0. The column
        // name Cantidad thus means the sum in the label table but the good quantity in the report.
        double cantidad = 0;
        for (const auto &[elegida, columna] :
             {std::pair{Opciones.Buenas, "Cantidad"}, std::pair{Opciones.Defectuosas, "CantidadDefectuosas"},
              std::pair{Opciones.Recuperables, "CantidadRecuperable"},
              std::pair{Opciones.Retenidas, "CantidadRetenida"}})
            if (elegida)
                cantidad += informe.value(QLatin1String(columna)).toDouble();
        Temporal.FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(cantidad);
        bool numero = false;
        // By quantity, the copies follow the report's own Cantidad, whatever was chosen for the
        // sum above: 12.4 gives 12 copies. A value that does not convert to a number gives 1 copy,
        // while a true 0 gives 0. In the other case the option's text is the number, and text that
        // is not one gives 0.
        const double buenas = informe.value(QStringLiteral("Cantidad")).toDouble(&numero);
        Temporal.FieldByName(QStringLiteral("NumeroCopias"))
            ->SetAsInteger(porCantidad ? (numero ? int(std::nearbyint(buenas)) : 1) : Opciones.NumeroCopias.toInt());
        ResponsabilidadListadoCalidad(Temporal, QStringLiteral("INSPECC"),
                                      informe.value(QStringLiteral("NumeroInforme")).toString(), QString());
        // Tested because the lookups above can come back with nothing; the column is then left as
        // Append made it.
        if (entrega.isValid() && !entrega.isNull())
            Temporal.FieldByName(QStringLiteral("FechaEntrega"))->SetValue(entrega);
        Temporal.FieldByName(QStringLiteral("NumeroEntrada"))->SetValue(entrada);
        // The test is for the key, not for the value: a "PP:" document leaves the map empty and
        // its four columns unset, while a null that was read is copied as null.
        for (const char *c : {"CodigoCuenta", "CodigoArticulo", "NumeroLote", "Version"})
            if (bienes.contains(QLatin1String(c)))
                Temporal.FieldByName(QLatin1String(c))->SetValue(bienes.value(QLatin1String(c)));
        const QString articulo = bienes.value(QStringLiteral("CodigoArticulo")).toString();
        // Without an article there is nothing to look up, so the memo stays unset and a query is
        // saved.
        if (!articulo.isEmpty())
            Temporal.FieldByName(QStringLiteral("DescripcionAmpliada"))
                ->SetValue(ValorCalidad(QStringLiteral("SELECT DescripcionAmpliada FROM ARTICULO WHERE Codigo = ?"),
                                        {articulo}));
        Temporal.Post();
        ++escritas;
    }
    // Runs after a cancelled loop too, so the labels already counted are kept.
    transaccion.Finalizar();
    return escritas;
}

} // namespace qvn

/*
 * Splits a print format's text into sections and columns, and fills five print tables with the
 * auxiliary routes of a range. The two halves share no state. For the layout, the lists made by
 * SeccionesInstrucciones suit CamposSeccion, whose field names in turn suit DisponerColumnas. For
 * the data, CargarHojaRutaAuxiliar empties the tables, walks the routes and hands each row to
 * CopiarFila, which matches values to columns by name, so the tables need the columns that
 * EstructurasHojaRutaAuxiliar describes. The loading runs inside one transaction, ended after the
 * last route.
 */
#include "HojaRutaAuxiliar.h"

#include "RutasAuxiliares.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <quality/FilasListadoCalidad.h>

#include <genew/data/Funciones.h>

#include <QRegularExpression>

namespace qvn {

// Walks the lines once, with actual remembering the section being filled. A header that turns up
// again adds to its earlier list, and a section absent from the text has no key in the map.
QMap<QString, QStringList> SeccionesInstrucciones(const QString &Instrucciones)
{
    QMap<QString, QStringList> secciones;
    QString actual;
    for (const QString &linea : Instrucciones.split(QRegularExpression(QStringLiteral("\r\n|\n")))) {
        // Just the text before the first '=' is compared, so "[LINEAS]=1" opens [LINEAS] as a bare
        // "[LINEAS]" does. The whole header has to match, which keeps [LINEAS2] apart from
        // [LINEAS].
        if (const QString cabecera = linea.section(u'=', 0, 0).trimmed(); SeccionesHojaRutaAuxiliar.contains(cabecera))
            actual = cabecera;
        // Lines ahead of the first known header belong to no section and are dropped.
        if (!actual.isEmpty())
            secciones[actual] << linea;
    }
    return secciones;
}

// Takes the text between a line's first and second '=' and picks the fourth of its parts between
// semicolons: "Camp=a;b;c;Precio;d" gives "Precio". A line with fewer parts still adds an empty
// name, so the list has one entry for each line holding "Camp=".
QStringList CamposSeccion(const QStringList &Seccion)
{
    QStringList campos;
    for (const QString &linea : Seccion)
        if (linea.contains(QLatin1String("Camp=")))
            campos << linea.section(u'=', 1, 1).split(u';').value(3);
    return campos;
}

// Needs two passes, since a share can be computed only once the sum is known. Widths 10, 20 and 40
// over 1046 add up to 70 and give columns of 149, 298 and 597, starting at 0, 149 and 447. Each
// division rounds down, so with no negative widths the columns can end a few pixels short of Ancho
// (1044 here) but not beyond it.
QList<TColumnaHoja> DisponerColumnas(const QStringList &Campos, const std::function<int(const QString &)> &AnchoCampo,
                                     int Ancho)
{
    qint64 suma = 0;
    for (const QString &campo : Campos)
        suma += AnchoCampo(campo);
    QList<TColumnaHoja> columnas;
    int izquierda = 0;
    for (const QString &campo : Campos) {
        // The product is taken in 64 bits because a width times Ancho could overflow an int.
        // Testing suma avoids a division by zero when none of the fields has a width.
        const int ancho = suma == 0 ? 0 : int(qint64(AnchoCampo(campo)) * Ancho / suma);
        // A name with a space in it becomes the title unchanged; any other goes through
        // AbreviarTexto.
        columnas << TColumnaHoja{campo, campo.contains(u' ') ? campo : AbreviarTexto(campo, 1), izquierda, ancho};
        izquierda += ancho;
    }
    return columnas;
}

// CopiarFila fills by column name, so a column renamed here but not in the SELECT lists or extra
// maps of CargarHojaRutaAuxiliar would stay unset without an error. The number before each key
// list equals the count of fields in that list. The text sizes are what the cuts to 40 and 10
// characters during loading follow.
const QStringList &EstructurasHojaRutaAuxiliar()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const QStringList textos = {
        EstructuraListadoCalidad(QStringLiteral("Tabla Temporal 1"),
                                 {{"NumeroDocumento", "ftString", 20},
                                  {"CodigoArticulo", "ftString", 30},
                                  {"CodigoRuta", "ftString", 10},
                                  {"Descripcion", "ftString", 40},
                                  {"Version", "ftString", 20},
                                  {"FechaAprobacion", "ftDateTime", 0},
                                  {"DescripcionArticulo", "ftString", 40}},
                                 3, QStringLiteral("NumeroDocumento;CodigoArticulo;CodigoRuta")),
        EstructuraListadoCalidad(
            QStringLiteral("Tabla Temporal 2"),
            {{"NumeroDocumento", "ftString", 20},
             {"CodigoArticulo", "ftString", 30},
             {"CodigoRuta", "ftString", 10},
             {"TipoOperacion", "ftString", 10},
             {"NumeroOperacion", "ftSmallint", 0},
             {"CodigoOperacion", "ftString", 8},
             {"CodigoProceso", "ftString", 8},
             {"Descripcion", "ftString", 40},
             {"DescripcionAmpliada", "ftMemo", 10},
             {"TiempoPreparacionPrev", "ftFloat", 0},
             {"TiempoEjecucionPrev", "ftFloat", 0},
             {"UnidadTiempo", "ftString", 10},
             {"Precio", "ftFloat", 0},
             {"DescripcionProceso", "ftString", 40},
             {"TarifaProceso", "ftFloat", 0}},
            5, QStringLiteral("NumeroDocumento;CodigoArticulo;CodigoRuta;TipoOperacion;NumeroOperacion")),
        EstructuraListadoCalidad(QStringLiteral("Tabla Temporal 3"),
                                 {{"NumeroDocumento", "ftString", 20},
                                  {"CodigoArticulo", "ftString", 30},
                                  {"CodigoRuta", "ftString", 10},
                                  {"NumeroSecuencia", "ftSmallint", 0},
                                  {"CodigoComponente", "ftString", 30},
                                  {"Cantidad", "ftFloat", 0},
                                  {"Precio", "ftFloat", 0},
                                  {"Importe", "ftFloat", 0},
                                  {"Tipo", "ftString", 15},
                                  {"NumeroOperacion", "ftSmallint", 0},
                                  {"DescuentoManual", "ftString", 2},
                                  {"DescripcionComponente", "ftString", 40}},
                                 4, QStringLiteral("NumeroDocumento;CodigoArticulo;CodigoRuta;NumeroSecuencia")),
        EstructuraListadoCalidad(QStringLiteral("Tabla Temporal 4"),
                                 {{"NumeroDocumento", "ftString", 20},
                                  {"Linea", "ftSmallint", 0},
                                  {"Descripcion", "ftString", 40},
                                  {"Variable", "ftFloat", 0},
                                  {"Expresion", "ftString", 255},
                                  {"Resultado", "ftFloat", 0}},
                                 2, QStringLiteral("NumeroDocumento;Linea")),
        EstructuraListadoCalidad(QStringLiteral("Tabla Temporal 5"),
                                 {{"NumeroDocumento", "ftString", 20},
                                  {"CodigoArticulo", "ftString", 30},
                                  {"CodigoRuta", "ftString", 10},
                                  {"Cantidad", "ftFloat", 0},
                                  {"PrecioCosto", "ftFloat", 0},
                                  {"Precio", "ftFloat", 0},
                                  {"PorcentajeBeneficio", "ftFloat", 0},
                                  {"Importe", "ftFloat", 0},
                                  {"FechaEntrega", "ftDateTime", 0},
                                  {"CodigoCliente", "ftInteger", 0},
                                  {"CodigoMargen", "ftString", 10},
                                  {"NombreCliente", "ftString", 10},
                                  {"DescripcionMargen", "ftString", 10},
                                  {"PrecioComponentes", "ftFloat", 0},
                                  {"PrecioOperacionesInt", "ftFloat", 0},
                                  {"PrecioOperacionesExt", "ftFloat", 0},
                                  {"PrecioOperaciones", "ftFloat", 0},
                                  {"PrecioMargenes", "ftFloat", 0}},
                                 3, QStringLiteral("NumeroDocumento;CodigoArticulo;CodigoRuta"))};
    return textos;
}

namespace {

// The row of Fila's columns that the table has, written into a new row of Tabla and posted; a row that
// cannot be posted is let go.
void CopiarFila(TDataSet &Tabla, const QVariantMap &Fila, const QVariantMap &Extra = {})
{
    // Append stands outside the try, so its failure reaches the caller, while a failure to set or
    // post a field is caught below.
    Tabla.Append();
    try {
        // Extra is written second, so its value wins where both maps hold the same column; the
        // footer's cost relies on this order. Null values are skipped and leave the field as
        // Append set it.
        for (const QVariantMap &valores : {Fila, Extra})
            for (auto v = valores.cbegin(); v != valores.cend(); ++v)
                if (TField *campo = Tabla.FindField(v.key()); campo && !v.value().isNull())
                    campo->SetValue(v.value());
        Tabla.Post();
    } catch (const std::exception &) {
        // Discards the pending row, so the table is not left in the middle of an insert when the
        // next row arrives.
        Tabla.Cancel();
    }
}

} // namespace

// Of the parts that can be left out, only the two kinds of operation are filtered here;
// components, margins and footers are loaded whatever P says about them.
int CargarHojaRutaAuxiliar(const THojaRutaTablas &Tablas, const THojaRutaParametros &P,
                           const TAvisoRutaAuxiliar &AlCargarRuta)
{
    TTransaccion transaccion(ConexionServicio(ConexionDatabaseGeneral));
    for (TDataSet *tabla : {Tablas.Rutas, Tablas.Operaciones, Tablas.Componentes, Tablas.Margenes, Tablas.Pies})
        VaciarTemporalCalidad(*tabla);
    const QList<QVariantMap> rutas = bd::Filas(
        QStringLiteral("SELECT NumeroDocumento, CodigoArticulo, CodigoRuta, Descripcion, Version, FechaAprobacion FROM "
                       "RUTAAUX WHERE NumeroDocumento >= ? AND NumeroDocumento <= ? AND CodigoArticulo >= ? AND "
                       "CodigoArticulo <= ? AND CodigoRuta >= ? AND CodigoRuta <= ?"),
        {P.DocumentoDesde, P.DocumentoHasta, P.ArticuloDesde, P.ArticuloHasta, P.RutaDesde, P.RutaHasta});
    // Each route is a copy because its description is shortened below before being written.
    for (QVariantMap ruta : rutas) {
        const QString documento = ruta.value(QStringLiteral("NumeroDocumento")).toString();
        const QVariantList clave{documento, ruta.value(QStringLiteral("CodigoArticulo")),
                                 ruta.value(QStringLiteral("CodigoRuta"))};
        // Calling an empty std::function would throw, and the callback is optional.
        if (AlCargarRuta)
            AlCargarRuta(documento, clave[1].toString(), clave[2].toString());
        // The queries for operations and components do not select the route's keys, so these are
        // added to each of their rows, and to the footer, from here.
        const QVariantMap claves{{QStringLiteral("NumeroDocumento"), clave[0]},
                                 {QStringLiteral("CodigoArticulo"), clave[1]},
                                 {QStringLiteral("CodigoRuta"), clave[2]}};
        // Cut to the 40 characters of the print table's column.
        ruta[QStringLiteral("Descripcion")] = ruta.value(QStringLiteral("Descripcion")).toString().left(40);
        CopiarFila(*Tablas.Rutas, ruta,
                   {{QStringLiteral("DescripcionArticulo"),
                     bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {clave[1]})}});
        for (const QVariantMap &operacion :
             bd::Filas(QStringLiteral("SELECT NumeroOperacion, CodigoOperacion, CodigoProceso, Descripcion, "
                                      "DescripcionAmpliada, TiempoPreparacionPrev, TiempoEjecucionPrev, TipoOperacion, "
                                      "UnidadTiempo, Precio FROM OPERAUX WHERE NumeroDocumento = ? AND CodigoArticulo "
                                      "= ? AND CodigoRuta = ?"),
                       clave)) {
            const QString tipo = operacion.value(QStringLiteral("TipoOperacion")).toString();
            // The kinds are compared by exact text, so an operation of any other kind is loaded
            // whatever the two flags are.
            if ((tipo == u"Interna" && !P.OperacionesInternas) || (tipo == u"Externa" && !P.OperacionesExternas))
                continue;
            const QString proceso = operacion.value(QStringLiteral("CodigoProceso")).toString();
            QVariantMap extra = claves;
            // Without a text for the centre the column gets an empty one, and the operation is
            // still loaded.
            extra[QStringLiteral("DescripcionProceso")] = TextoCentroOperacion(tipo, proceso).value_or(QString());
            // Only internal operations get a rate; for the rest the column stays unset.
            if (EsOperacionInterna(tipo))
                extra[QStringLiteral("TarifaProceso")] =
                    bd::Valor(QStringLiteral("SELECT TarifaCTS FROM PROCESO WHERE Codigo = ?"), {proceso.trimmed()});
            CopiarFila(*Tablas.Operaciones, operacion, extra);
        }
        for (const QVariantMap &componente :
             bd::Filas(QStringLiteral("SELECT NumeroSecuencia, CodigoComponente, Cantidad, Precio, Importe, Tipo, "
                                      "NumeroOperacion, DescuentoManual FROM COMPOAUX WHERE NumeroDocumento = ? AND "
                                      "CodigoArticulo = ? AND CodigoRuta = ?"),
                       clave)) {
            QVariantMap extra = claves;
            extra[QStringLiteral("DescripcionComponente")] =
                bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"),
                          {componente.value(QStringLiteral("CodigoComponente"))});
            CopiarFila(*Tablas.Componentes, componente, extra);
        }
        // Margins are stored by document, not by article and route, and the query brings its own
        // key columns, so no extra map is needed.
        for (const QVariantMap &margen :
             bd::Filas(QStringLiteral("SELECT NumeroDocumento, Linea, Descripcion, Variable, Expresion, Resultado FROM "
                                      "MARGNAUX WHERE NumeroDocumento = ?"),
                       {documento}))
            CopiarFila(*Tablas.Margenes, margen);
        // The footer: the quotation line's figures, the route's cost parts.
        const TReferenciaOferta referencia = PartesReferenciaOferta(documento);
        // The document splits into a quotation number and a line number. A part that is not
        // numeric converts to 0.
        QVariantMap linea = bd::Fila(QStringLiteral("SELECT Cantidad, PrecioCosto, Precio, PorcentajeBeneficio, "
                                                    "Importe, FechaEntrega, CodigoCliente, CodigoMargen FROM LOFERTA "
                                                    "WHERE NumeroOferta = ? AND Linea = ?"),
                                     {referencia.Oferta.toLongLong(), referencia.Linea.toInt()});
        // Asked by document alone, without the article or the route.
        const TCosteRutaAuxiliar coste = CosteRutaAuxiliar(documento);
        QVariantMap pie = claves;
        // Without a quotation line there are no customer or margin codes to look up; the footer is
        // still written, with its keys and cost parts.
        if (!linea.isEmpty()) {
            pie[QStringLiteral("NombreCliente")] =
                bd::Valor(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"),
                          {linea.value(QStringLiteral("CodigoCliente"))})
                    .toString()
                    .left(10);
            pie[QStringLiteral("DescripcionMargen")] =
                bd::Valor(QStringLiteral("SELECT Descripcion FROM MARGEN WHERE CodigoMargen = ?"),
                          {linea.value(QStringLiteral("CodigoMargen"))})
                    .toString()
                    .left(10);
            linea[QStringLiteral("CodigoMargen")] = linea.value(QStringLiteral("CodigoMargen")).toString().left(10);
        }
        // A missing, null or unreadable cost counts as zero too. With a line cost of 0 and a
        // computed one of 12.5 the footer shows 12.5; a line cost of 8 stays 8.
        if (Decimal::FromVariant(linea.value(QStringLiteral("PrecioCosto"))).value_or(Decimal()).IsZero())
            pie[QStringLiteral("PrecioCosto")] = coste.Costo.ToVariant();
        pie[QStringLiteral("PrecioComponentes")] = coste.Componentes.ToVariant();
        pie[QStringLiteral("PrecioOperacionesInt")] = coste.OperacionesInternas.ToVariant();
        pie[QStringLiteral("PrecioOperacionesExt")] = coste.OperacionesExternas.ToVariant();
        pie[QStringLiteral("PrecioOperaciones")] = (coste.OperacionesInternas + coste.OperacionesExternas).ToVariant();
        pie[QStringLiteral("PrecioMargenes")] = coste.Margenes.ToVariant();
        // The order of the arguments matters: pie goes last so that its PrecioCosto replaces the
        // zero in linea.
        CopiarFila(*Tablas.Pies, linea, pie);
    }
    transaccion.Finalizar();
    // Counts the routes read, which need not equal the rows posted, since CopiarFila can drop one.
    return int(rutas.size());
}

} // namespace qvn

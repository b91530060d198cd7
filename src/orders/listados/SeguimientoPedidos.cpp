/*
 * Writes the SQL that follows a customer order line through its offer, production and work orders,
 * purchases and delivery notes, and works out and paints the progress bar of an order. The
 * statement builders only return text, in several cases with the tables it reads, and leave
 * running it to the caller. The bar functions do query the database: they list the steps of an
 * order, take the highest reported grade of each and look up a short label. PintarBarraAvance then
 * draws that list without reading any data.
 */
#include "SeguimientoPedidos.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Canvas.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/EstructurasAlmacen.h>
#include <warehouse/VisoresAlmacen.h>

#include <QHash>

namespace qvn {

namespace {

// Plain digits with no group separators, as needed for SQL and for keys such as 1234/2.
QString Numero(int Valor)
{
    return QString::number(Valor);
}

// An order's NumeroPedido between commas; an order that serves no line has
// none, and must still count as not serving this one.
const QString PedidosDeOrden = QStringLiteral("',' + ISNULL(O.NumeroPedido, '') + ','");
// The same list for work orders. It reads the alias OT, so a statement that uses it must name
// ORDENF that way.
const QString PedidosDeOrdenTrabajo = QStringLiteral("',' + ISNULL(OT.NumeroPedido, '') + ','");

// A purchase line with what was received of it and is still pending, and the
// article it shows: for an operation bought from a supplier ("OF:" order "/"
// sequence) the component that operation works.
const QString ColumnasCompra = QStringLiteral(
    "SELECT LP.*, PROV.Nombre AS NombreProveedor, dbo.fnZembro_CantidadRecibidaPedido(LP.NumeroPedido, LP.Linea) AS "
    "CantidadRecibida, dbo.fnZembro_CantidadPteRecibirPedido(LP.NumeroPedido, LP.Linea) AS CantidadPendiente, "
    "dbo.fnZembro_ImportePteRecibirPedido(LP.NumeroPedido, LP.Linea) AS ImportePendiente, ISNULL((SELECT "
    "MAX(OC.CodigoComponente) FROM OORDEN OC WHERE 'OF:'+CAST(OC.NumeroOrden AS Varchar(10))+'/'+"
    "CAST(OC.NumeroSecuencia as Varchar(10)) = LP.CodigoArticulo), LP.CodigoArticulo) AS CodigoArticulo2 ");

// Patron arrives already quoted, while Destino arrives bare and is quoted here. The first SELECT
// finds purchases tied to an order serving the line, either because the article bought is one of
// its operations or because the purchase is destined to it; the second finds purchases destined to
// the order line itself.
QString SentenciaCompras(const QString &Patron, const QString &Destino)
{
    // Gives the text OF:order/sequence for each operation of the serving orders; order 50 with
    // sequence 3 gives OF:50/3. It is compared with both the article and the destination of the
    // purchase.
    const QString operaciones =
        QStringLiteral("(SELECT 'OF:'+CAST(OO.NumeroOrden AS Varchar(10))+'/'+CAST(OO.NumeroSecuencia as Varchar(10)) "
                       "FROM OORDEN OO JOIN ORDEN O ON O.Numero = OO.NumeroOrden WHERE ") +
        PedidosDeOrden + QStringLiteral(" LIKE ") + Patron + QStringLiteral(")");
    // Seleccion must build the text exactly as Destino stores it, and Desde must include ORDENF as
    // OT for the condition on its orders to resolve.
    const auto deTrabajo = [&](const QString &Seleccion, const QString &Desde) {
        return QStringLiteral("       OR LP.Destino IN (SELECT ") + Seleccion + QStringLiteral(" FROM ") + Desde +
               QStringLiteral(" WHERE ") + PedidosDeOrdenTrabajo + QStringLiteral(" LIKE ") + Patron +
               QStringLiteral(")");
    };
    return ColumnasCompra +
           QStringLiteral("  FROM LPEDIDOC LP   JOIN PROVEEDR PROV ON PROV.Codigo = LP.CodigoProveedor  WHERE "
                          "LP.CodigoArticulo IN ") +
           operaciones + QStringLiteral("       OR LP.Destino IN ") + operaciones +
           deTrabajo(QStringLiteral("'OT:'+CAST(OT.NumeroOrden AS Varchar(10))"), QStringLiteral("ORDENF OT")) +
           deTrabajo(QStringLiteral("'UC:'+CAST(OT.NumeroOrden AS Varchar(10))+'/'+CAST(UC.Unidad as Varchar(10))"),
                     QStringLiteral("UDADCOM UC JOIN ORDENF OT ON OT.NumeroOrden = UC.NumeroOrden")) +
           deTrabajo(QStringLiteral("'UE:'+CAST(OT.NumeroOrden AS Varchar(10))+'/'+CAST(UE.Unidad as Varchar(10))"),
                     QStringLiteral("UDADEXT UE JOIN ORDENF OT ON OT.NumeroOrden = UE.NumeroOrden")) +
           QStringLiteral(" UNION ALL ") + ColumnasCompra +
           QStringLiteral("FROM LPEDIDOC LP      JOIN PROVEEDR PROV ON PROV.Codigo = LP.CodigoProveedor WHERE "
                          "LP.Destino =") +
           Entrecomillar(Destino);
}

// A null value converts to an empty string, and a shorter text comes back whole.
QString Tres(const QVariant &Texto)
{
    return Texto.toString().left(3);
}

// The label of an internal step: the process's abbreviation, else the start of its description.
QString EtiquetaProceso(const QVariantMap &Fila)
{
    // Null when the outer join found no process, and also when the row itself is empty because the
    // step was not found. Pasos replaces the resulting empty label with a question mark.
    if (Fila.value(QStringLiteral("CodigoDelProceso")).isNull())
        return {};
    const QString abreviatura = Fila.value(QStringLiteral("Abreviatura")).toString();
    return abreviatura.trimmed().isEmpty() ? Tres(Fila.value(QStringLiteral("Descripcion"))) : abreviatura;
}

// The grades by step and each step's label, read once for the whole bar.
QList<TPasoAvance> Pasos(const QStringList &Items, const QString &SentenciaGrados,
                         const std::function<QString(const QString &Item)> &Paso,
                         const std::function<QString(const QString &Paso)> &Etiqueta)
{
    // Keyed by the step as text, so the key taken from an item must be written the same way as the
    // Paso column converts to a string.
    QHash<QString, QString> grados;
    for (const QVariantMap &fila : bd::Filas(SentenciaGrados, {}, bd::SiHayTabla())) {
        grados.insert(fila.value(QStringLiteral("Paso")).toString(), fila.value(QStringLiteral("Grado")).toString());
    }
    QList<TPasoAvance> pasos;
    // Cutting the list first also saves work, since the label functions passed in run a query for
    // each step.
    for (const QString &item : Items.mid(0, MaximoPasosAvance)) {
        TPasoAvance paso;
        const QString clave = Paso(item);
        // A step that no work part has reported is missing from the table and counts as grade 0.
        paso.Grado = grados.value(clave, QStringLiteral("0"));
        // The step can also be present with a null or blank grade, when its parts carry none.
        if (paso.Grado.trimmed().isEmpty())
            paso.Grado = QStringLiteral("0");
        paso.Etiqueta = Etiqueta(clave);
        // Keeps the box readable when the process or supplier has no usable name.
        if (paso.Etiqueta.trimmed().isEmpty())
            paso.Etiqueta = QStringLiteral(" ? ");
        // The list functions add this mark to the last step of a component or of a work order, and
        // the painter shows it in another colour.
        paso.Cierre = item.endsWith(u"|FIN");
        pasos << paso;
    }
    return pasos;
}

} // namespace

QString SentenciaSeguimientoPedidos(const TRangosDetallePedidos &Rangos, const TSituaciones &S, TOrdenSeguimiento Orden)
{
    // The marked states are joined with OR: with Pendientes and Terminados marked the condition is
    // (L.Estado = 'Pendiente' OR L.Estado = 'Terminado'). The parentheses keep the OR from mixing
    // with conditions around it. With none marked an empty condition is passed.
    QStringList estados;
    const std::pair<bool, const char *> situaciones[] = {
        {S.Previstos, "Previsto"}, {S.Pendientes, "Pendiente"}, {S.Terminados, "Terminado"}, {S.Anulados, "Anulado"}};
    for (const auto &[marcada, estado] : situaciones)
        if (marcada)
            estados << QStringLiteral("L.Estado = ") + Entrecomillar(QString::fromLatin1(estado));
    const QString sentencia = SentenciaDetallePedidos(
        Rangos, estados.isEmpty() ? QString() : u'(' + estados.join(QStringLiteral(" OR ")) + u')');
    // The orderings rely on the base statement naming the order lines L and having no ORDER BY of
    // its own. Each ends in register and line, so lines with the same leading value keep a stable
    // order.
    switch (Orden) {
    case TOrdenSeguimiento::PorCliente:
        return sentencia + QStringLiteral(" ORDER BY L.CodigoCliente,L.Fecha,L.NumeroRegistro,L.Linea");
    case TOrdenSeguimiento::PorFechaEntrega:
        return sentencia + QStringLiteral(" ORDER BY L.FechaEntrega,L.NumeroRegistro,L.Linea");
    case TOrdenSeguimiento::PorOF:
        return sentencia + QStringLiteral(" ORDER BY L.NumeroOrden,L.NumeroRegistro,L.Linea");
    case TOrdenSeguimiento::PorArticulo:
        // Leaves the switch for the article ordering below, which also serves as the result for a
        // value outside the enumeration.
        break;
    }
    return sentencia + QStringLiteral(" ORDER BY L.CodigoArticulo,L.NumeroRegistro,L.Linea");
}

TSentenciasLinea SentenciasLineaSeguida(const TLineaSeguida &L)
{
    const QString r = Numero(L.NumeroRegistro);
    const QString l = Numero(L.Linea);
    // The commas on both sides make the match exact. An order with NumeroPedido 12/1,34/2 is
    // compared as ,12/1,34/2, so the pattern %,12/1,% finds it while %,2/1,% does not.
    const QString patron = Entrecomillar(QStringLiteral("%,") + r + QLatin1Char('/') + l + QStringLiteral(",%"));
    const QString articulo = Entrecomillar(L.CodigoArticulo);
    TSentenciasLinea s;
    // The link to the offer is stored in the order line, so the EXISTS goes through LPEDIDO to
    // reach the one offer line it names. The outer join keeps that line even without its offer
    // header.
    s.LOferta = {QStringLiteral("SELECT LO.*, O.Nombre as NombreCliente   FROM LOFERTA LO   LEFT OUTER JOIN OFERTA O "
                                "ON O.NumeroOferta=LO.NumeroOferta   WHERE EXISTS(SELECT NumeroRegistro FROM LPEDIDO "
                                "LP WHERE LP.NumeroRegistro = ") +
                     r + QStringLiteral(" AND LP.Linea = ") + l +
                     QStringLiteral(" AND LP.NumeroOferta = LO.NumeroOferta AND LP.LineaOferta = LO.Linea)"),
                 {QStringLiteral("LOFERTA"), QStringLiteral("OFERTA")}};
    // The orders that serve the line, and the other open ones of its article.
    const auto ordenes = [&](const char *Tabla, const char *UnionArticulo, const char *UnionCliente, bool Abiertas) {
        // Abiertas turns the pattern into NOT LIKE, so an order that serves the line does not show
        // up again among the other open ones. The join words come from the caller: JOIN drops an
        // order whose article or customer is not found, LEFT OUTER JOIN keeps it with null names.
        return TSentenciaSeguimiento{
            QStringLiteral("SELECT O.*, A.Descripcion AS DescripcionArticulo, C.Nombre AS NombreCliente   FROM ") +
                QLatin1String(Tabla) + QStringLiteral(" O   ") + QLatin1String(UnionArticulo) +
                QStringLiteral(" ARTICULO A ON A.Codigo = O.CodigoArticulo   ") + QLatin1String(UnionCliente) +
                QStringLiteral(" CLIENTE C ON C.Codigo = O.CodigoCliente   WHERE ") + PedidosDeOrden +
                (Abiertas
                     ? QStringLiteral(" NOT LIKE ") + patron + QStringLiteral("    AND O.CodigoArticulo = ") +
                           articulo + QStringLiteral("    AND Situacion = ") + Entrecomillar(QStringLiteral("Abierta"))
                     : QStringLiteral(" LIKE ") + patron),
            {QLatin1String(Tabla)}};
    };
    // Only this list needs a matching customer; the other three keep orders without one.
    s.Orden = ordenes("ORDEN", "JOIN", "JOIN", false);
    s.OrdenA = ordenes("ORDEN", "JOIN", "LEFT OUTER JOIN", true);
    s.OrdenF = ordenes("ORDENF", "LEFT OUTER JOIN", "LEFT OUTER JOIN", false);
    s.OrdenFA = ordenes("ORDENF", "JOIN", "LEFT OUTER JOIN", true);
    // The destination of a purchase made directly for the line has the form PC:register/line, for
    // example PC:1234/2.
    s.LPedidoC = {SentenciaCompras(patron, QStringLiteral("PC:") + r + QLatin1Char('/') + l),
                  {QStringLiteral("LPEDIDOC"), QStringLiteral("PROVEEDR"), QStringLiteral("OORDEN"),
                   QStringLiteral("ORDEN"), QStringLiteral("ORDENF"), QStringLiteral("UDADCOM"),
                   QStringLiteral("UDADEXT")}};
    // One row per delivery note line, so an order line sent in several deliveries gives several
    // rows.
    s.LAlbaran = {QStringLiteral("SELECT LA.*, A.Fecha, A.Nombre, A.SuPedido   FROM LALBARAN LA   JOIN ALBARAN A ON "
                                 "A.NumeroAlbaran = LA.NumeroAlbaran  WHERE LA.NumeroRegistro = ") +
                      r + QStringLiteral(" AND LA.LineaRegistro = ") + l,
                  {QStringLiteral("LALBARAN"), QStringLiteral("ALBARAN")}};
    return s;
}

TSentenciasRuta SentenciasRutaAuxiliar(int NumeroOferta, int Linea)
{
    const QString documento = Entrecomillar(Numero(NumeroOferta) + QLatin1Char('/') + Numero(Linea));
    return {
        {QStringLiteral("SELECT *   FROM OPERAUX  WHERE NumeroDocumento = ") + documento, {QStringLiteral("OPERAUX")}},
        {QStringLiteral("SELECT COMPOAUX.*, ARTICULO.Descripcion AS Descripcion   FROM COMPOAUX   JOIN ARTICULO ON "
                        "COMPOAUX.CodigoArticulo = ARTICULO.Codigo  WHERE COMPOAUX.NumeroDocumento = ") +
             documento,
         {QStringLiteral("COMPOAUX")}},
        {QStringLiteral("SELECT *   FROM OPALTAUX  WHERE NumeroDocumento = ") + documento,
         {QStringLiteral("OPALTAUX")}}};
}

namespace {

// The steps of an order (production operations or work-order units) with
// what their work parts report: the steps' table and alias, the column that
// numbers a step in both tables, the planned time, and the parts' table with
// its quantity and time columns.
struct TPasosConPartes
{
    // The initialisers of this structure are positional and all of one type, so swapping two names
    // compiles and only shows up in the SQL.
    const char *Tabla, *Alias, *Paso, *TiempoPrevisto, *Partes, *Cantidad, *Tiempo;
};

// The parts are summed in subqueries, not joined, so a step keeps a single row however many parts
// it has, and one without parts still appears with null totals. The joins to CODIGOOP and PROCESO
// are inner ones: a step whose operation or process code is not in them is left out.
TSentenciaSeguimiento SentenciaPasosConPartes(const TPasosConPartes &T, int NumeroOrden)
{
    const QString a = QString::fromLatin1(T.Alias), paso = QString::fromLatin1(T.Paso);
    // Inside the subquery the bare column names belong to the parts table and the prefixed ones to
    // the outer step. For operations the quantity reads SELECT SUM(CantidadTerminada) FROM PARTE
    // WHERE NumeroOrden = OO.NumeroOrden AND NumeroSecuencia = OO.NumeroSecuencia.
    const auto parte = [&](const QString &Expresion) {
        return QStringLiteral("(SELECT ") + Expresion + QStringLiteral(" FROM ") + QString::fromLatin1(T.Partes) +
               QStringLiteral(" WHERE NumeroOrden = ") + a + QStringLiteral(".NumeroOrden AND ") + paso +
               QStringLiteral(" = ") + a + u'.' + paso + u')';
    };
    const auto columna = [&](const char *Campo) { return a + u'.' + QString::fromLatin1(Campo); };
    // Both kinds of step come out under the same column names, so one reader can handle either.
    return {QStringLiteral("SELECT ") + columna("NumeroOrden") + QStringLiteral(", ") + columna(T.Paso) +
                QStringLiteral(", ") + columna("CodigoOperacion") +
                QStringLiteral(", OPE.Descripcion AS DescripcionOperacion, ") + columna("CodigoProceso") +
                QStringLiteral(", PR.Descripcion AS DescripcionProceso, ") + columna("Cantidad") +
                QStringLiteral(", ") + columna(T.TiempoPrevisto) + QStringLiteral(" AS TiempoEjecucionPrev, ") +
                parte(QStringLiteral("SUM(") + QString::fromLatin1(T.Cantidad) + u')') +
                QStringLiteral(" AS CantidadRealizada, ") +
                parte(QStringLiteral("SUM(") + QString::fromLatin1(T.Tiempo) + u')') +
                QStringLiteral(" AS TiempoEjecucionReal, ") + parte(QStringLiteral("MAX(GradoAvance)")) +
                QStringLiteral(" AS GradoAvance FROM ") + QString::fromLatin1(T.Tabla) + u' ' + a +
                QStringLiteral(" JOIN CODIGOOP OPE ON OPE.Codigo = ") + columna("CodigoOperacion") +
                QStringLiteral(" JOIN PROCESO PR ON PR.Codigo = ") + columna("CodigoProceso") +
                QStringLiteral(" WHERE ") + columna("NumeroOrden") + QStringLiteral(" = ") +
                Entrecomillar(Numero(NumeroOrden)),
            {QString::fromLatin1(T.Tabla), QStringLiteral("CODIGOOP"), QStringLiteral("PROCESO"),
             QString::fromLatin1(T.Partes)}};
}

} // namespace

TSentenciaSeguimiento SentenciaOperacionesOrden(int NumeroOrden)
{
    // The names follow the member order of TPasosConPartes: table, alias, step, planned time,
    // parts table, quantity and time.
    return SentenciaPasosConPartes(
        {"OORDEN", "OO", "NumeroSecuencia", "TiempoEjecucionPrev", "PARTE", "CantidadTerminada", "TiempoEjecucion"},
        NumeroOrden);
}

TSentenciaSeguimiento SentenciaUnidadesInternas(int NumeroOrden)
{
    // Tiempo appears twice because both tables have a column of that name: the first is the
    // planned time in UDADINT, the last the reported time in PARTEF.
    return SentenciaPasosConPartes({"UDADINT", "UD", "Unidad", "Tiempo", "PARTEF", "CantidadRealizada", "Tiempo"},
                                   NumeroOrden);
}

// Lists the operations from the innermost sub-assemblies up to the finished article, as
// component|sequence|operation, with |FIN after the last one of each component. If A contains B
// and B contains only raw material, the first pass leaves A waiting and emits B, the second emits
// A, and a third finds nothing to do and ends the loop.
QStringList ListaOperacionesOF(int NumeroOrden)
{
    QStringList lista;
    TOutline arbol;
    CreaOutlineArticuloOF(NumeroOrden, arbol);
    // Each pass walks the whole tree, so a very large one is refused with a warning. The empty
    // list then gives a bar with no steps.
    if (arbol.Count() > 10000) {
        MensajeAviso(QStringLiteral("¡ El árbol de ésta referencia tiene un desarrollo excesivo !"));
        return lista;
    }
    QList<bool> hecho(arbol.Count(), false);
    // A lone node has no children and would be skipped as a leaf, although its operations are the
    // whole order.
    const bool unico = arbol.Count() == 1;
    // Pass after pass, a node whose sub-assemblies are all done gives its operations.
    for (bool procesado = true; procesado;) {
        // A pass that completes no node ends the loop, so it cannot run forever.
        procesado = false;
        for (int i = 0; i < arbol.Count(); ++i) {
            // Leaves are never marked as done. That is why the check below only waits for children
            // that have children themselves.
            if (hecho[i] || (!arbol.TieneHijos(i) && !unico))
                continue;
            bool pendiente = false;
            for (int hijo : arbol.Hijos(i))
                pendiente = pendiente || (arbol.TieneHijos(hijo) && !hecho[hijo]);
            if (pendiente)
                continue;
            // The text of the node must be the component code as OORDEN stores it. Sorting by
            // operation number makes the last row the closing step.
            const QList<QVariantMap> filas =
                bd::Filas(QStringLiteral("SELECT * FROM OORDEN WHERE NumeroOrden = ? AND CodigoComponente = ? ORDER BY "
                                         "NumeroOrden, CodigoComponente, NumeroOperacion"),
                          {NumeroOrden, arbol.Nodo(i).Texto}, bd::SiHayTabla());
            for (const QVariantMap &fila : filas)
                lista << fila.value(QStringLiteral("CodigoComponente")).toString() + QLatin1Char('|') +
                             fila.value(QStringLiteral("NumeroSecuencia")).toString() + QLatin1Char('|') +
                             fila.value(QStringLiteral("NumeroOperacion")).toString();
            // Without rows the last entry of the list belongs to another component and must not be
            // marked again.
            if (!filas.isEmpty())
                lista.last() += QStringLiteral("|FIN");
            // Set even when the node has no operations; otherwise its parent would wait for it in
            // every pass and never be listed.
            hecho[i] = true;
            procesado = true;
        }
    }
    return lista;
}

// The items have the form unit|operation and follow the unit order. Unlike production orders there
// is one closing mark for the whole list: two units may give 1|10 and 2|20|FIN.
QStringList ListaUnidadesOT(int NumeroOrden)
{
    QStringList lista;
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT * FROM UDADINT WHERE NumeroOrden = ? ORDER BY NumeroOrden,Unidad,"
                                  "CodigoOperacion"),
                   {NumeroOrden}, bd::SiHayTabla()))
        lista << fila.value(QStringLiteral("Unidad")).toString() + QLatin1Char('|') +
                     fila.value(QStringLiteral("CodigoOperacion")).toString();
    if (!lista.isEmpty())
        lista.last() += QStringLiteral("|FIN");
    return lista;
}

QList<TPasoAvance> PasosAvanceFabricacion(int NumeroOrden)
{
    const QString n = Numero(NumeroOrden);
    // The key is the second part of the item, so B|3|10|FIN gives 3. Going through a number writes
    // it as the sequence in the grades query is written.
    return Pasos(
        ListaOperacionesOF(NumeroOrden),
        QStringLiteral("SELECT P.NumeroSecuencia AS Paso, MAX(P.GradoAvance) AS Grado FROM PARTE P WHERE "
                       "P.NumeroOrden = ") +
            n + QStringLiteral(" GROUP BY P.NumeroSecuencia"),
        [](const QString &Item) { return Numero(Item.section(u'|', 1, 1).toInt()); },
        [&](const QString &Paso) {
            // CodigoProceso holds a process code for an internal operation and a supplier code for
            // the others, so both tables are joined and the one that applies is chosen afterwards.
            // The supplier code is cast to text to be compared.
            const QList<QVariantMap> filas = bd::Filas(
                QStringLiteral("SELECT OO.TipoOperacion, OO.CodigoProceso, P.Codigo AS CodigoDelProceso, "
                               "P.Abreviatura, P.Descripcion, PROV.Codigo AS CodigoDelProveedor, PROV.Nombre FROM "
                               "OORDEN OO LEFT OUTER JOIN PROCESO P ON P.Codigo = OO.CodigoProceso LEFT OUTER JOIN "
                               "PROVEEDR PROV ON CAST(PROV.Codigo AS VARCHAR) = OO.CodigoProceso WHERE "
                               "OO.NumeroOrden = ? AND OO.NumeroSecuencia = ?"),
                {NumeroOrden, Paso.toInt()}, bd::SiHayTabla());
            if (filas.isEmpty())
                return QString();
            const QVariantMap &fila = filas.first();
            // An internal step shows its process; another one shows the first three letters of the
            // supplier's name, or nothing if the supplier is not found.
            if (fila.value(QStringLiteral("TipoOperacion")).toString() == u"Interna")
                return EtiquetaProceso(fila);
            return fila.value(QStringLiteral("CodigoDelProveedor")).isNull()
                       ? QString()
                       : Tres(fila.value(QStringLiteral("Nombre")));
        });
}

QList<TPasoAvance> PasosAvanceTrabajo(int NumeroOrden)
{
    const QString n = Numero(NumeroOrden);
    // Here the first part of the item is already the step, so 2|20|FIN gives 2 and is used as it
    // stands.
    return Pasos(
        ListaUnidadesOT(NumeroOrden),
        QStringLiteral("SELECT P.Unidad AS Paso, MAX(P.GradoAvance) AS Grado FROM PARTEF P WHERE P.NumeroOrden = ") +
            n + QStringLiteral(" GROUP BY P.Unidad"),
        [](const QString &Item) { return Item.section(u'|', 0, 0); },
        [&](const QString &Paso) {
            // With no row, value(0) returns an empty map, which EtiquetaProceso turns into an
            // empty label.
            const QVariantMap fila = bd::Filas(QStringLiteral("SELECT UD.TipoOperacion, UD.CodigoProceso, P.Codigo "
                                                              "AS CodigoDelProceso, P.Abreviatura, P.Descripcion FROM "
                                                              "UDADINT UD LEFT OUTER JOIN PROCESO P ON "
                                                              "P.Codigo=UD.CodigoProceso WHERE UD.NumeroOrden = ? AND "
                                                              "UD.Unidad = ?"),
                                               {NumeroOrden, Paso}, bd::SiHayTabla())
                                         .value(0);
            return EtiquetaProceso(fila);
        });
}

// Draws one box per step from the left edge of the cell, coloured by grade. Ancho is the distance
// between the starts of two boxes, including a one pixel gap.
void PintarBarraAvance(QPainter &Pintor, const QRect &Celda, const QList<TPasoAvance> &Pasos, int Ancho,
                       const QColor &Fondo)
{
    // The font, pen and clipping change below, and the caller goes on painting other cells with
    // the same painter.
    Pintor.save();
    Pintor.fillRect(Celda, Fondo);
    QFont letra = Pintor.font();
    // The letter is about half the cell height but never below 7 pixels: a height of 20 gives 9,
    // and a height of 12 would give 5 and is raised to 7.
    letra.setPixelSize(std::max(7, Celda.height() / 2 - 1));
    Pintor.setFont(letra);
    for (int i = 0; i < std::min<int>(Pasos.size(), MaximoPasosAvance); ++i) {
        // With the cell starting at 100 and Ancho 20, the third box starts at 141 and is 19 wide.
        const QRect caja(Celda.left() + Ancho * i + 1, Celda.top() + 2, Ancho - 1, Celda.height() - 4);
        const QColor color = QColorDeTColor(ColorGradoAvance(Pasos[i].Grado));
        // The clip of the previous box is still active here and would hide the fill of this one.
        Pintor.setClipping(false);
        Pintor.fillRect(caja, color);
        // Yellow text marks the step that closes a component or a work order.
        Pintor.setPen(Pasos[i].Cierre ? Qt::yellow : Qt::white);
        // Keeps a long abbreviation from running over the next box.
        Pintor.setClipRect(caja);
        Pintor.drawText(caja.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Pasos[i].Etiqueta);
    }
    Pintor.setClipping(false);
    Pintor.restore();
}

} // namespace qvn

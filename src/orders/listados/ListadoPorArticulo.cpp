/*
 * Prepares the follow-up of customer orders by article: the title, the statement and the lines
 * with their delay, last delivery note and group heading. The choices are global variables to be
 * set before the statement is built. LineasListadoPorArticulo runs that statement and completes
 * each row with further queries and calls to the order and warehouse modules, so the time it takes
 * grows with the number of lines. It reads the forecast choice again to decide what is added up,
 * so that choice must stay the same until the lines are ready.
 */
#include "ListadoPorArticulo.h"

#include "CantidadesPedido.h"
#include "ListadoPedidos.h"

#include <genew/data/Funciones.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>
#include <sales/DocumentoVentas.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

QString ListadoPorArticuloArticuloDesde,
    ListadoPorArticuloArticuloHasta = QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz");
int ListadoPorArticuloClienteDesde = 0, ListadoPorArticuloClienteHasta = 999999999;
QDate ListadoPorArticuloEntregaDesde, ListadoPorArticuloEntregaHasta;
// There is no variable for pending lines because the statement always includes them.
bool ListadoPorArticuloPrevistos = false, ListadoPorArticuloTerminados = false, ListadoPorArticuloAnulados = false;
QString ListadoPorArticuloGruposAnalisis;

namespace {

QString FechaTexto(const QVariant &Valor)
{
    // A null or unreadable date gives an empty text.
    const QDateTime fecha = Valor.toDateTime();
    return fecha.isValid() ? DateToStr(TDateTime::FromQDateTime(fecha)) : QString();
}

} // namespace

QString TituloListadoPorArticulo()
{
    // An emptied box is no date: the title leaves it empty, never 30/12/1899.
    const QString hasta = documento::FechaCorta(ListadoPorArticuloEntregaHasta);
    // Without a "from" date the parentheses open with a dash, so the range reads as everything up
    // to the "to" date.
    return QStringLiteral("Seguimiento de Pedidos de Cliente por Artículo") +
           (ListadoPorArticuloEntregaDesde.isValid()
                ? QStringLiteral(" (") + documento::FechaCorta(ListadoPorArticuloEntregaDesde) + QStringLiteral(" - ") +
                      hasta + QLatin1Char(')')
                : QStringLiteral(" (- ") + hasta + QLatin1Char(')'));
}

QString SentenciaListadoPorArticulo(const QString &JoinGruposAnalisis, const QString &WhereGruposAnalisis)
{
    // Starting with the pending state keeps the IN list from ever being empty, which would not be
    // valid SQL.
    QStringList estados{Entrecomillar(QStringLiteral("Pendiente"))};
    const std::pair<bool, const char *> situaciones[] = {{ListadoPorArticuloPrevistos, "Previsto"},
                                                         {ListadoPorArticuloTerminados, "Terminado"},
                                                         {ListadoPorArticuloAnulados, "Anulado"}};
    for (const auto &[marcada, estado] : situaciones)
        if (marcada)
            estados << Entrecomillar(QString::fromLatin1(estado));
    // With forecasts ticked as well this reads L.Estado IN ('Pendiente', 'Previsto').
    QString condicion = QStringLiteral("L.Estado IN (") + estados.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The groups' condition carries no AND of its own, so it is added only when it holds
    // something. It and the JOIN have to refer to the order line by the alias L.
    if (!WhereGruposAnalisis.trimmed().isEmpty())
        condicion = WhereGruposAnalisis + QStringLiteral(" AND ") + condicion;
    // The sent and pending figures come in the same statement.
    return QStringLiteral("SELECT L.*, dbo.fnZembro_CantidadEnviadaPedido(L.NumeroRegistro, L.Linea) AS "
                          "CantidadEnviada, ") +
           ExpresionCantidadPendiente(QStringLiteral("L")) + QStringLiteral(" AS CantidadPendiente FROM LPEDIDO L ") +
           JoinGruposAnalisis + QStringLiteral("  WHERE L.CodigoArticulo >= ") +
           Entrecomillar(ListadoPorArticuloArticuloDesde) + QStringLiteral("  AND L.CodigoArticulo <= ") +
           Entrecomillar(ListadoPorArticuloArticuloHasta) + QStringLiteral("  AND L.CodigoArticulo <> ''") +
           QStringLiteral("  AND L.CodigoCliente >= ") + QString::number(ListadoPorArticuloClienteDesde) +
           QStringLiteral("  AND L.CodigoCliente <= ") + QString::number(ListadoPorArticuloClienteHasta) +
           QStringLiteral("  AND ") + condicion +
           CondicionEntregaListado(QStringLiteral("L.FechaEntrega"), ListadoPorArticuloEntregaDesde,
                                   ListadoPorArticuloEntregaHasta) +
           QStringLiteral("  ORDER BY L.CodigoArticulo, L.FechaEntrega, L.NumeroRegistro, L.Linea");
}

QString UltimoAlbaranLinea(int CodigoCliente, const QString &CodigoArticulo, int NumeroRegistro, int Linea)
{
    // MAX over no rows returns NULL, which becomes 0 here just like a missing row. That is why the
    // tests below take anything up to 0 as no delivery note.
    const auto numero = [](const QVariantMap &Fila) { return Fila.value(QStringLiteral("Numero")).toInt(); };
    // First choice: the highest delivery note number that served this very order line.
    int albaran = numero(bd::Fila(
        QStringLiteral("SELECT MAX(A.NumeroAlbaran) AS Numero FROM LALBARAN L JOIN ALBARAN A ON A.NumeroAlbaran = "
                       "L.NumeroAlbaran WHERE A.CodigoCliente = ? AND L.CodigoArticulo = ? AND L.NumeroRegistro = ? "
                       "AND L.LineaRegistro = ?"),
        {CodigoCliente, CodigoArticulo, NumeroRegistro, Linea}, bd::SiHayTabla()));
    // Otherwise the note is looked for on the latest date the customer received the article,
    // whatever order it belonged to. Customer and article are passed twice because the inner query
    // repeats both conditions; the highest number decides between several notes of that day.
    if (albaran <= 0)
        albaran = numero(bd::Fila(
            QStringLiteral("SELECT MAX(A.NumeroAlbaran) AS Numero FROM ALBARAN A JOIN LALBARAN L ON A.NumeroAlbaran = "
                           "L.NumeroAlbaran WHERE A.CodigoCliente = ? AND L.CodigoArticulo = ? AND A.Fecha = (SELECT "
                           "MAX(Fecha) FROM ALBARAN JOIN LALBARAN ON ALBARAN.NumeroAlbaran = LALBARAN.NumeroAlbaran "
                           "WHERE ALBARAN.CodigoCliente = ? AND LALBARAN.CodigoArticulo = ?)"),
            {CodigoCliente, CodigoArticulo, CodigoCliente, CodigoArticulo}, bd::SiHayTabla()));
    // The customer has never received the article, so the column stays empty.
    if (albaran <= 0)
        return {};
    const QString fecha = FechaTexto(
        bd::Fila(QStringLiteral("SELECT Fecha FROM ALBARAN WHERE NumeroAlbaran = ?"), {albaran}, bd::SiHayTabla())
            .value(QStringLiteral("Fecha")));
    // Adds up every line of the article on that note, including lines that served other orders.
    // Two lines of 10 and 5 on note 512 therefore show as 512 with a quantity of 15.
    const Decimal cantidad = ventas::Importe(
        bd::Fila(QStringLiteral("SELECT SUM(Cantidad) AS Cantidad FROM LALBARAN WHERE NumeroAlbaran = ? AND "
                                "CodigoArticulo = ?"),
                 {albaran, CodigoArticulo}, bd::SiHayTabla())
            .value(QStringLiteral("Cantidad")));
    return QString::number(albaran) + QStringLiteral(" de ") + fecha + QStringLiteral(" Can: ") +
           FormatFloat(SesionAplicacion.PlantillasNumericas[1], cantidad);
}

QList<QVariantMap> LineasListadoPorArticulo(const QString &Sentencia, bool ControlVersion)
{
    // The whole result is read before the loop, so the queries below do not run while this one is
    // still being fetched.
    QList<QVariantMap> lineas = bd::Filas(Sentencia);
    for (QVariantMap &l : lineas) {
        const int numero = l.value(QStringLiteral("NumeroRegistro")).toInt();
        const int linea = l.value(QStringLiteral("Linea")).toInt();
        const int cliente = l.value(QStringLiteral("CodigoCliente")).toInt();
        const QString articulo = l.value(QStringLiteral("CodigoArticulo")).toString();
        // Without the orders module the delay shows as 0.
        l.insert(QStringLiteral("CantidadAtraso"), MDPedidos ? MDPedidos->CantidadAtrasoPedidos(numero, linea) : 0.0);
        // A forecast line adds up only while its whole order is still a forecast.
        const bool suma =
            l.value(QStringLiteral("Estado")).toString() != EstadoPrevisto ||
            (ListadoPorArticuloPrevistos && MDPedidos && MDPedidos->EsPedidoPrevistoComputable(numero, linea));
        // Each figure gets a copy named after it, such as CantidadSum, which is null when the line
        // must not count. The line is still printed in full. Without the orders module forecast
        // lines are never added up, because nothing can tell whether their order qualifies.
        for (const char *campo : {"Cantidad", "CantidadEnviada", "CantidadPendiente"})
            l.insert(QLatin1String(campo) + QStringLiteral("Sum"), suma ? l.value(QLatin1String(campo)) : QVariant());
        // The code is printed even when the customer is not found; only the name is then missing.
        l.insert(QStringLiteral("Cliente"), QString::number(cliente) + QLatin1Char(' ') +
                                                bd::Fila(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"),
                                                         {cliente}, bd::SiHayTabla())
                                                    .value(QStringLiteral("Nombre"))
                                                    .toString());
        const QVariantMap pedido = bd::Fila(QStringLiteral("SELECT SuPedido FROM PEDIDO WHERE NumeroRegistro = ?"),
                                            {numero}, bd::SiHayTabla());
        l.insert(QStringLiteral("SuPedidoLinea"),
                 pedido.isEmpty() ? QString()
                                  : pedido.value(QStringLiteral("SuPedido")).toString() + QLatin1Char('/') +
                                        l.value(QStringLiteral("SuLineaPedido")).toString());
        l.insert(QStringLiteral("UltimoAlbaran"), UltimoAlbaranLinea(cliente, articulo, numero, linea));
        // The answer is read as a list whose first value is the code wanted; an empty list gives
        // an empty text.
        l.insert(QStringLiteral("CodigoAlternativo"),
                 MDAlmacen
                     ? MDAlmacen->MirarEspecificacionCliente(cliente, articulo, QStringLiteral("CodigoAlternativo"))
                           .toList()
                           .value(0)
                           .toString()
                     : QString());
        // Starts with the article code, the first key of the statement's order, so lines of one
        // article come together. A missing article leaves the code and the dash.
        QString grupo =
            articulo + QStringLiteral(" - ") +
            bd::Fila(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {articulo}, bd::SiHayTabla())
                .value(QStringLiteral("Descripcion"))
                .toString();
        // With version control the version becomes part of the heading, so two versions of one
        // article have different group texts.
        if (ControlVersion)
            grupo += QStringLiteral("      Version : ") + l.value(QStringLiteral("Version")).toString();
        l.insert(QStringLiteral("Grupo"), grupo);
    }
    return lineas;
}

} // namespace qvn

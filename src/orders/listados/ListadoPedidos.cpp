/*
 * Turns the choices of the customer orders listing into a title, one SQL statement and the
 * finished lines. The choices live in global variables that have to be set before any of the
 * functions is called. SentenciaListadoPedidos writes the ranges, states and order into the
 * statement, and LineasListadoPedidos runs it and works out the valued and summed columns. The
 * second step reads the valuation and the forecast choice again, so these must not change between
 * building the statement and running it.
 */
#include "ListadoPedidos.h"

#include "CantidadesPedido.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/modulo/ValorAlCambio.h>
#include <orders/MDCommonComercial.h>
#include <platform/rtl/Formatting.h>
#include <sales/DocumentoVentas.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

int ListadoPedidosRegistroDesde = 0, ListadoPedidosRegistroHasta = 999999999;
QDate ListadoPedidosFechaDesde, ListadoPedidosFechaHasta;
QDate ListadoPedidosEntregaDesde, ListadoPedidosEntregaHasta;
int ListadoPedidosClienteDesde = 0, ListadoPedidosClienteHasta = 999999999;
int ListadoPedidosAgenteDesde = 0, ListadoPedidosAgenteHasta = 9999;
int ListadoPedidosResponsableDesde = 0, ListadoPedidosResponsableHasta = 9999;
QString ListadoPedidosArticuloDesde, ListadoPedidosArticuloHasta;
bool ListadoPedidosPrevistos = true, ListadoPedidosPendientes = true, ListadoPedidosTerminados = false,
     ListadoPedidosAnulados = false;
bool ListadoPedidosSepararPaginas = false;
QString ListadoPedidosClasificacion = QStringLiteral("PorRegistro");
QString ListadoPedidosValoracion = QStringLiteral("SinValorar");
QString ListadoPedidosGruposAnalisis;

namespace {

QString FechaTexto(const QDate &Fecha)
{
    return DateToStr(TDateTime::FromQDate(Fecha));
}

// Midnight of the day as an SQL value, so both ends of a delivery range stand at the start of
// their day.
QString FechaLiteral(const QDate &Fecha)
{
    return ValorSQL(QDateTime(Fecha, QTime(0, 0)));
}

} // namespace

QString CondicionEntregaListado(const QString &Columna, const QDate &Desde, const QDate &Hasta)
{
    // NULL fails every comparison in SQL, so lines without a date need their own branch here, and
    // they drop out as soon as a "from" date is given. The parentheses keep the OR from escaping
    // the conditions joined before it. With both dates empty the limit is 1/1/1900, which in
    // practice leaves the undated lines.
    if (!Desde.isValid())
        return QStringLiteral("  AND (") + Columna + QStringLiteral(" IS NULL OR ") + Columna + QStringLiteral(" <= ") +
               FechaLiteral(Hasta.isValid() ? Hasta : QDate(1900, 1, 1)) + QStringLiteral(") ");
    QString condicion = QStringLiteral("  AND ") + Columna + QStringLiteral(" >= ") + FechaLiteral(Desde);
    // With no "to" date the range stays open upwards.
    if (Hasta.isValid())
        condicion += QStringLiteral("  AND ") + Columna + QStringLiteral(" <= ") + FechaLiteral(Hasta);
    return condicion;
}

QString TituloListadoPedidos()
{
    static const QList<QPair<QString, QString>> titulos{
        {QStringLiteral("PorRegistro"), QStringLiteral("Listado de Pedidos de Cliente por Registro")},
        {QStringLiteral("PorArticulo"), QStringLiteral("Listado de Pedidos de Cliente por Artículo")},
        {QStringLiteral("PorFechaEntrega"), QStringLiteral("Listado de Pedidos de Cliente por F.Entrega")},
        {QStringLiteral("PorAgente"), QStringLiteral("Listado de Pedidos de Cliente por Agente")},
        {QStringLiteral("PorResponsableCuenta"),
         QStringLiteral("Listado de Pedidos de Cliente por Responsable de Cuenta")},
        {QStringLiteral("PorCliente"), QStringLiteral("Listado de Pedidos por Cliente")},
    };
    // Stays empty when the classification is not in the table; the result is then just the dates
    // in parentheses.
    QString titulo;
    for (const auto &[clasificacion, texto] : titulos)
        if (clasificacion == ListadoPedidosClasificacion)
            titulo = texto;
    // An emptied box is no date: the title leaves it empty, never 30/12/1899.
    return titulo + QStringLiteral(" (") +
           (ListadoPedidosEntregaDesde.isValid() ? documento::FechaCorta(ListadoPedidosEntregaDesde)
                                                 : QStringLiteral("Inicio")) +
           QStringLiteral(" - ") + documento::FechaCorta(ListadoPedidosEntregaHasta) + QLatin1Char(')');
}

QString SentenciaListadoPedidos(const QString &JoinGruposAnalisis, const QString &WhereGruposAnalisis)
{
    // Gives one condition without a leading AND, since the list below is joined with it. P is the
    // order line and A the order header; the groups' JOIN is inserted straight after the FROM
    // clause, so it must start with a space and use these aliases.
    const auto entero = [](const char *Campo, int Desde, int Hasta) {
        return CondicionRangoSQL(QLatin1String(Campo), QString::number(Desde), QString::number(Hasta),
                                 QStringLiteral("ftInteger"));
    };
    // The figures of each line come in the same statement: sent, still to
    // ship, the pending amount in both currencies, the order's rate, and
    // whether an earlier line of its order for the article is a forecast.
    QString sentencia =
        QStringLiteral("SELECT P.*, A.CodigoAgente, A.CodigoResponsableCuenta, A.Cambio AS CambioPedido, "
                       "dbo.fnZembro_CantidadEnviadaPedido(P.NumeroRegistro, P.Linea) AS CantidadEnviada, ") +
        ExpresionCantidadPendiente(QStringLiteral("P")) +
        QStringLiteral(" AS CantidadPendiente, dbo.fnZembro_ImportePteEnviarPedido(P.NumeroRegistro, P.Linea, '') AS "
                       "ImportePendienteBase, dbo.fnZembro_ImportePteEnviarPedido(P.NumeroRegistro, P.Linea, "
                       "'MonedaOriginal') AS ImportePendienteOriginal, CASE WHEN EXISTS (SELECT 1 FROM LPEDIDO X "
                       "WHERE X.NumeroRegistro = P.NumeroRegistro AND X.CodigoArticulo = P.CodigoArticulo AND "
                       "X.Linea < P.Linea AND X.Estado = 'Previsto') THEN 1 ELSE 0 END AS TrasPrevisto   FROM "
                       "LPEDIDO P JOIN PEDIDO A ON P.NumeroRegistro = A.NumeroRegistro") +
        JoinGruposAnalisis + QStringLiteral("  WHERE ") +
        QStringList{entero("P.NumeroRegistro", ListadoPedidosRegistroDesde, ListadoPedidosRegistroHasta),
                    CondicionRangoSQL(QStringLiteral("P.Fecha"), FechaTexto(ListadoPedidosFechaDesde),
                                      FechaTexto(ListadoPedidosFechaHasta), QStringLiteral("ftDateTime")),
                    entero("P.CodigoCliente", ListadoPedidosClienteDesde, ListadoPedidosClienteHasta),
                    entero("A.CodigoAgente", ListadoPedidosAgenteDesde, ListadoPedidosAgenteHasta),
                    entero("A.CodigoResponsableCuenta", ListadoPedidosResponsableDesde, ListadoPedidosResponsableHasta),
                    CondicionRangoSQL(QStringLiteral("P.CodigoARTICULO"), ListadoPedidosArticuloDesde,
                                      ListadoPedidosArticuloHasta, QStringLiteral("ftString"))}
            .join(QStringLiteral(" AND "));
    // Added after the joined list because this condition brings its own AND.
    sentencia += CondicionEntregaListado(QStringLiteral("P.FechaEntrega"), ListadoPedidosEntregaDesde,
                                         ListadoPedidosEntregaHasta);
    QStringList estados;
    if (ListadoPedidosPrevistos)
        estados << QStringLiteral("'Previsto'");
    if (ListadoPedidosPendientes)
        estados << QStringLiteral("'Pendiente'");
    if (ListadoPedidosTerminados)
        estados << QStringLiteral("'Terminado'");
    if (ListadoPedidosAnulados)
        estados << QStringLiteral("'Anulado'");
    // With no state ticked there is no filter at all and lines of every state are listed. With
    // forecasts and pending ticked the text is AND P.Estado IN ('Previsto', 'Pendiente').
    if (!estados.isEmpty())
        sentencia += QStringLiteral(" AND P.Estado IN (") + estados.join(QStringLiteral(", ")) + QLatin1Char(')');
    // An empty condition would leave a dangling AND and break the statement.
    if (!WhereGruposAnalisis.trimmed().isEmpty())
        sentencia += QStringLiteral(" AND ") + WhereGruposAnalisis;
    // Every order ends in order number and line, so lines with the same customer, agent, article
    // or date still come out in a fixed sequence.
    static const QList<QPair<QString, QString>> ordenes{
        {QStringLiteral("PorRegistro"), QStringLiteral(" ORDER BY P.NumeroRegistro, P.Linea")},
        {QStringLiteral("PorCliente"), QStringLiteral(" ORDER BY P.CodigoCliente, P.NumeroRegistro, P.Linea")},
        {QStringLiteral("PorAgente"), QStringLiteral(" ORDER BY A.CodigoAgente, P.NumeroRegistro, P.Linea")},
        {QStringLiteral("PorResponsableCuenta"),
         QStringLiteral(" ORDER BY A.CodigoResponsableCuenta, P.NumeroRegistro, P.Linea")},
        {QStringLiteral("PorArticulo"), QStringLiteral(" ORDER BY P.CodigoArticulo, P.FechaEntrega, P.NumeroRegistro, "
                                                       "P.Linea")},
        {QStringLiteral("PorFechaEntrega"), QStringLiteral(" ORDER BY P.FechaEntrega, P.NumeroRegistro, P.Linea")},
    };
    // A classification that matches none of these adds no ORDER BY, and the lines come in whatever
    // order the server returns them.
    for (const auto &[clasificacion, orden] : ordenes)
        if (clasificacion == ListadoPedidosClasificacion)
            sentencia += orden;
    return sentencia;
}

std::optional<TValorBase> ValorEnMonedaBase(const Decimal &Precio, const Decimal &Importe, const Decimal &Cambio,
                                            bool CambioInvertido, int Decimales)
{
    // A rate of zero cannot convert anything; the caller then leaves price and amount empty
    // instead of printing a wrong figure.
    if (Cambio.IsZero())
        return std::nullopt;
    // The amount is converted from the order's own amount and rounded to Decimales, not
    // recalculated from the converted price, so rounding of the price cannot carry into it.
    return TValorBase{ValorAlCambio(Precio, Cambio, CambioInvertido, TModuloDatos::DecimalesCambioSinRedondeo),
                      ValorAlCambio(Importe, Cambio, CambioInvertido, Decimales)};
}

QList<QVariantMap> LineasListadoPedidos(const QString &Sentencia)
{
    QList<QVariantMap> lineas = bd::Filas(Sentencia);
    // Read once for the whole listing, since the way rates are stored is a general setting.
    // Without the module rates are taken as not inverted.
    const bool invertido =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("TipoCambioInvertido")) == u"SI";
    for (QVariantMap &l : lineas) {
        const auto cifra = [&](const char *Campo) { return ventas::Importe(l.value(QLatin1String(Campo))); };
        // All four start as null and stay so in a listing without valuation, which prints the
        // columns empty rather than as zero.
        QVariant precio, dto, importe, pendiente;
        if (ListadoPedidosValoracion == u"EnMonedaOriginal") {
            precio = cifra("Precio").ToVariant();
            dto = cifra("Dto1").ToVariant();
            importe = cifra("Importe").ToVariant();
            pendiente = cifra("ImportePendienteOriginal").ToVariant();
        } else if (ListadoPedidosValoracion == u"EnMonedaBase") {
            // Without a rate only price and amount remain empty. The discount needs no conversion,
            // and the pending amount already comes from the statement in base currency.
            if (const auto base = ValorEnMonedaBase(cifra("Precio"), cifra("Importe"), cifra("CambioPedido"), invertido,
                                                    SesionAplicacion.DecimalesMonedaBase)) {
                precio = base->Precio.ToVariant();
                importe = base->Importe.ToVariant();
            }
            dto = cifra("Dto1").ToVariant();
            pendiente = cifra("ImportePendienteBase").ToVariant();
        }
        // Inserted even when null, so every line has the same columns.
        l.insert(QStringLiteral("PrecioLinea"), precio);
        l.insert(QStringLiteral("DtoLinea"), dto);
        l.insert(QStringLiteral("ImporteLinea"), importe);
        l.insert(QStringLiteral("ImportePendiente"), pendiente);
        // A firm line behind a forecast of its article is printed but not added up while forecasts are listed.
        const bool suma = !(ListadoPedidosPrevistos && l.value(QStringLiteral("Estado")).toString() != EstadoPrevisto &&
                            l.value(QStringLiteral("TrasPrevisto")).toInt() == 1);
        l.insert(QStringLiteral("CantidadSum"), suma ? l.value(QStringLiteral("Cantidad")) : QVariant());
        l.insert(QStringLiteral("CantidadEnviadaSum"), suma ? l.value(QStringLiteral("CantidadEnviada")) : QVariant());
        // Keys of a QVariantMap are case sensitive, so whoever reads this column needs exactly
        // this spelling.
        l.insert(QStringLiteral("CantidadPendienteSUm"),
                 suma ? l.value(QStringLiteral("CantidadPendiente")) : QVariant());
        l.insert(QStringLiteral("ImporteLineaSum"), suma ? importe : QVariant());
        l.insert(QStringLiteral("ImportePendienteSum"), suma ? pendiente : QVariant());
    }
    return lineas;
}

} // namespace qvn

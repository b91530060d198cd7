// Pending quantities and amounts of customer and purchase order lines: one
// line through the warehouse's database functions; an article's open lines
// with one statement each, in delivery-date order, with the detail list the
// viewers read ("order/line;quantity" lines).
#include "MDAlmacen.h"

#include "FuncionesAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <algorithm>

namespace qvn {

namespace {

// A null or unreadable value counts as zero. The sums below depend on it: SUM over no rows is
// null, and a line with nothing received must still show its full quantity as pending.
Decimal Cifra(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// The parentheses keep an OR inside the filter: "A = 1 OR B = 2" becomes " AND (A = 1 OR B = 2)",
// where without them the second half would let in lines of other articles. The text enters the
// statement as it is, so it has to be a valid SQL condition on the query's columns. A blank filter
// adds nothing.
QString Condicion(const QString &Filtro)
{
    return Filtro.trimmed().isEmpty() ? QString() : QStringLiteral(" AND (") + Filtro + u')';
}

} // namespace

// Runs the statement and leaves the arithmetic to Pendiente, which gets each row. The statement
// has to take the article and the state as its two parameters, in that order, and return document
// number and line as its first two columns, since the list is built from them.
Decimal TMDAlmacen::LineasPendientes(const QString &Sentencia, const QString &CodigoArticulo, const QString &Estado,
                                     QString &Lista, const std::function<Decimal(const sql::Statement &)> &Pendiente)
{
    // Cleared before any return, so a caller that reuses its string does not read the previous
    // article's lines.
    Lista.clear();
    if (CodigoArticulo.isEmpty())
        return {};
    Decimal total;
    try {
        auto consulta = Enlace()->Prepare(Sentencia, {.oneStatement = true});
        consulta->Bind(0, CodigoArticulo);
        consulta->Bind(1, Estado);
        consulta->Execute();
        while (consulta->Next()) {
            const Decimal pendiente = Pendiente(*consulta);
            // Each line stands alone: one with 10 pending and another served 3 too many give 10,
            // not 7. The list leaves out the same lines, so its quantities add up to the total.
            if (pendiente.Sign() <= 0)
                continue;
            total += pendiente;
            Lista += consulta->Value(0).toString() + u'/' + consulta->Value(1).toString() + u';' +
                     FloatToStr(pendiente) + CRLF;
        }
    } catch (const sql::SqlError &) {
        // What was summed so far stands.
    }
    return total;
}

Decimal TMDAlmacen::CantidadPteEnviar(const QString &CodigoArticulo, const QString &Filtro)
{
    QString lista;
    // The list is built and dropped; sharing the calculation keeps this total equal to the one
    // shown with its detail.
    return CantidadPteEnviarYLista(CodigoArticulo, Filtro, lista);
}

Decimal TMDAlmacen::CantidadPteEnviarYLista(const QString &CodigoArticulo, const QString &Filtro, QString &Lista)
{
    return EnviosPendientes(CodigoArticulo, QStringLiteral("Pendiente"), Filtro, Lista);
}

Decimal TMDAlmacen::CantidadPreEnviarYLista(const QString &CodigoArticulo, const QString &Filtro, QString &Lista)
{
    // Same calculation as for pending shipments, on lines whose state is "Previsto".
    return EnviosPendientes(CodigoArticulo, QStringLiteral("Previsto"), Filtro, Lista);
}

Decimal TMDAlmacen::EnviosPendientes(const QString &CodigoArticulo, const QString &Estado, const QString &Filtro,
                                     QString &Lista)
{
    // The quantity sent comes from a database function called for each line inside the same
    // statement, so the article needs no further query per line. The state is bound as a
    // parameter, while the filter is added as text.
    return LineasPendientes(
        QStringLiteral("SELECT NumeroRegistro, Linea, Cantidad, (SELECT E.CantidadEnviada FROM "
                       "dbo.fnZembro_CantidadEnviadaLinea(LPEDIDO.NumeroRegistro, LPEDIDO.Linea) E) FROM LPEDIDO "
                       "WHERE CodigoArticulo = ? AND Estado = ?") +
            Condicion(Filtro) + QStringLiteral(" ORDER BY FechaEntrega, NumeroRegistro, Linea"),
        CodigoArticulo, Estado, Lista,
        [](const sql::Statement &Fila) { return Cifra(Fila.Value(2)) - Cifra(Fila.Value(3)); });
}

Decimal TMDAlmacen::CantidadEnviadaPedido(int NumeroRegistro, int Linea)
{
    // Number 0 stands for no order and gives zero without going to the database; the next two
    // methods do the same.
    if (NumeroRegistro == 0)
        return {};
    return FuncionStock(QStringLiteral("fnZembro_CantidadEnviadaPedido"), {NumeroRegistro, Linea});
}

Decimal TMDAlmacen::CantidadPteEnviarPedido(int NumeroRegistro, int Linea)
{
    if (NumeroRegistro == 0)
        return {};
    return FuncionStock(QStringLiteral("fnZembro_CantidadPteEnviarPedido"), {NumeroRegistro, Linea});
}

Decimal TMDAlmacen::ImportePteEnviarPedido(int NumeroRegistro, int Linea, const QString &TipoCalculo)
{
    if (NumeroRegistro == 0)
        return {};
    return FuncionStock(QStringLiteral("fnZembro_ImportePteEnviarPedido"), {NumeroRegistro, Linea, TipoCalculo});
}

Decimal TMDAlmacen::ImportePteEnviarMOriginalPedido(int NumeroRegistro, int Linea)
{
    // Only the calculation type changes: the database function works out the amount and is told
    // here to leave it in the order's own currency.
    return ImportePteEnviarPedido(NumeroRegistro, Linea, QStringLiteral("MonedaOriginal"));
}

// What is left to plan depends on the line's state. A pending line needs what has not been sent; a
// "Previsto" line needs its full quantity if the option puts it on a par with pending ones, and
// otherwise what the order's other lines do not cover. Any other state gives zero.
Decimal TMDAlmacen::CantidadAPlanificarPedido(int NumeroRegistro, int Linea, const QString &Opciones)
{
    if (NumeroRegistro == 0)
        return {};
    try {
        const QVariantMap linea =
            bd::Fila(QStringLiteral("SELECT Estado, Cantidad FROM LPEDIDO WHERE NumeroRegistro = ? AND "
                                    "Linea = ?"),
                     {NumeroRegistro, Linea}, bd::SiHayTabla());
        // A line that does not exist gives an empty state, which matches no case below, so the
        // result stays at zero.
        const QString estado = linea.value(QStringLiteral("Estado")).toString().trimmed();
        const Decimal cantidad = Cifra(linea.value(QStringLiteral("Cantidad")));
        Decimal resto;
        if (estado == u"Pendiente")
            resto = cantidad - CantidadEnviadaPedido(NumeroRegistro, Linea);
        else if (estado == u"Previsto" && Opciones.contains(QLatin1String("EquipararPrevistosAPendientes")))
            resto = cantidad;
        else if (estado == u"Previsto")
            resto =
                cantidad - Cifra(bd::Valor(QStringLiteral("SELECT SUM(Cantidad) FROM LPEDIDO WHERE NumeroRegistro = "
                                                          "? AND Linea <> ?"),
                                           {NumeroRegistro, Linea}, *Enlace()));
        // When the other lines, or the shipments, exceed the quantity, the negative difference
        // becomes zero.
        return resto.Sign() > 0 ? resto : Decimal();
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDAlmacen::CantidadPteRecibir(const QString &CodigoArticulo, const QString &Filtro, const QString &Opciones)
{
    QString lista;
    return CantidadPteRecibirYLista(CodigoArticulo, Filtro, lista, Opciones);
}

Decimal TMDAlmacen::CantidadPteRecibirYLista(const QString &CodigoArticulo, const QString &Filtro, QString &Lista,
                                             const QString &Opciones)
{
    // In the stock unit: lines entered in the alternative purchase unit convert
    // what they still miss (ordered and received are in that one unit).
    const bool convertir = Opciones.contains(QLatin1String("UnidadMedida")) &&
                           TieneUnidadAlternativa(CodigoArticulo, QStringLiteral("Compra"));
    // Received is the sum of all entry lines that point to this order line, so partial deliveries
    // add up. The filter can use the alias L for the order line's columns.
    return LineasPendientes(
        QStringLiteral("SELECT L.NumeroPedido, L.Linea, L.Cantidad, (SELECT SUM(E.Cantidad) FROM LENTRADA E WHERE "
                       "E.NumeroPedido = L.NumeroPedido AND E.LineaPedido = L.Linea) FROM LPEDIDOC L WHERE "
                       "L.CodigoArticulo = ? AND L.Estado = ?") +
            Condicion(Filtro) + QStringLiteral(" ORDER BY L.FechaEntrega, L.NumeroPedido, L.Linea"),
        CodigoArticulo, QStringLiteral("Pendiente"), Lista, [&](const sql::Statement &Fila) {
            // Checked before the conversion, so a line already complete does not ask for one.
            const Decimal pendiente = Cifra(Fila.Value(2)) - Cifra(Fila.Value(3));
            if (pendiente.Sign() <= 0)
                return Decimal();
            // The difference is converted, not its two parts: with 10 ordered and 4 received in
            // the purchase unit, the 6 missing are converted once.
            return convertir ? ConvertirCantidad(pendiente, CodigoArticulo, QStringLiteral("CompraAMedida"))
                             : pendiente;
        });
}

Decimal TMDAlmacen::CantidadRecibidaPedido(int NumeroPedido, int Linea)
{
    // An extension that implements the method answers instead of the database function. This
    // affects only callers of this method: the article list above adds up the entry lines itself.
    if (MetodoExtImplementado(QStringLiteral("CantidadRecibidaPedido")) && MDAlmacenExt)
        return MDAlmacenExt->CantidadRecibidaPedido(NumeroPedido, Linea);
    return FuncionStock(QStringLiteral("fnZembro_CantidadRecibidaPedido"), {NumeroPedido, Linea});
}

Decimal TMDAlmacen::CantidadPteRecibirPedido(int NumeroPedido, int Linea)
{
    return FuncionStock(QStringLiteral("fnZembro_CantidadPteRecibirPedido"), {NumeroPedido, Linea});
}

Decimal TMDAlmacen::ImportePteRecibirPedido(int NumeroPedido, int Linea)
{
    return FuncionStock(QStringLiteral("fnZembro_ImportePteRecibirPedido"), {NumeroPedido, Linea});
}

// Works out the amount here, from the order line's price and discounts, and leaves it in the
// order's currency; its counterpart above takes the figure from a database function.
Decimal TMDAlmacen::ImportePteRecibirMOriginalPedido(int NumeroPedido, int Linea)
{
    if (NumeroPedido == 0)
        return {};
    try {
        const QVariantMap linea =
            bd::Fila(QStringLiteral("SELECT L.Estado, L.Cantidad, L.Precio, L.Dto1, L.Dto2, L.Dto3, "
                                    "P.CodigoMoneda FROM LPEDIDOC L JOIN PEDIDOC P ON "
                                    "L.NumeroPedido = P.NumeroPedido WHERE L.NumeroPedido = ? AND "
                                    "L.Linea = ?"),
                     {NumeroPedido, Linea}, bd::SiHayTabla());
        const QString estado = linea.value(QStringLiteral("Estado")).toString().trimmed();
        // The missing line is tested on its own because its empty state would otherwise take the
        // branch for lines not yet firm.
        if (linea.isEmpty() || estado == u"Terminado")
            return {};
        // A line not yet firm counts everything received on its order.
        const Decimal recibida =
            Cifra(estado == u"Pendiente"
                      ? bd::Valor(QStringLiteral("SELECT SUM(Cantidad) FROM LENTRADA WHERE NumeroPedido = ? AND "
                                                 "LineaPedido = ?"),
                                  {NumeroPedido, Linea}, *Enlace())
                      : bd::Valor(QStringLiteral("SELECT SUM(Cantidad) FROM LENTRADA WHERE NumeroPedido = ?"),
                                  {NumeroPedido}, *Enlace()));
        // 50 ordered and 20 received leave 30 to value. Nothing missing, or more received than
        // ordered, gives zero.
        const Decimal pendiente = Cifra(linea.value(QStringLiteral("Cantidad"))) - recibida;
        if (pendiente.Sign() <= 0)
            return {};
        const auto valor = [&](const char *Columna) { return Cifra(linea.value(QString::fromLatin1(Columna))); };
        // The amount is worked out with the decimals of the order's currency, or with 2 when
        // ModuloDatos is not there to ask.
        return ImporteDescontado(
            pendiente, valor("Precio"), valor("Dto1"), valor("Dto2"), valor("Dto3"),
            ModuloDatos ? ModuloDatos->DecimalesMoneda(linea.value(QStringLiteral("CodigoMoneda")).toInt()) : 2);
    } catch (const sql::SqlError &) {
        return {};
    }
}

// One order line can arrive in several deliveries, and the last argument chooses which date speaks
// for them: "Ultima", "Primera" or "Media". Any other text gives an invalid date, as does a line
// with nothing received, so callers have to check the result.
QDateTime TMDAlmacen::FechaRecepcionPedido(int NumeroPedido, int Linea, const QString &UltimaPrimeraMedia)
{
    if (NumeroPedido == 0)
        return {};
    QList<QDate> fechas;
    try {
        auto consulta =
            Enlace()->Prepare(QStringLiteral("SELECT E.Fecha FROM LENTRADA L JOIN ENTRADA E ON E.NumeroRegistro = "
                                             "L.NumeroRegistro WHERE L.NumeroPedido = ? AND L.LineaPedido = ?"),
                              {.oneStatement = true});
        consulta->Bind(0, NumeroPedido);
        consulta->Bind(1, Linea);
        consulta->Execute();
        // Entries without a valid date are left out; otherwise they would sort first or distort
        // the average.
        while (consulta->Next())
            if (const QDate fecha = consulta->Value(0).toDateTime().date(); fecha.isValid())
                fechas << fecha;
    } catch (const sql::SqlError &) {
    }
    if (fechas.isEmpty())
        return {};
    // The query sets no order, so first and last mean earliest and latest only after this sort.
    std::sort(fechas.begin(), fechas.end());
    QDate fecha;
    if (UltimaPrimeraMedia == u"Ultima")
        fecha = fechas.last();
    else if (UltimaPrimeraMedia == u"Primera")
        fecha = fechas.first();
    else if (UltimaPrimeraMedia == u"Media") {
        // The average is taken over day numbers, one for each entry line and without weighing
        // quantities. Deliveries on 1, 2 and 6 March give 3 March; the division drops fractions,
        // so 1 and 4 March give 2 March. The list is not empty at this point, so the divisor is at
        // least 1.
        qint64 dias = 0;
        for (const QDate &f : fechas)
            dias += f.toJulianDay();
        fecha = QDate::fromJulianDay(dias / fechas.size());
    }
    return fecha.isValid() ? QDateTime(fecha, QTime(0, 0)) : QDateTime();
}

} // namespace qvn

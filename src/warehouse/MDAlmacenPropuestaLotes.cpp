// Batch proposals for an exit (the defaults first, then the batches with
// stock by earliest expiry, each up to what is still missing, in the
// document's unit), the batches a production order produced, the statement
// of an article's batches with stock, and the stock alert after an exit.
#include "MDAlmacen.h"

#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace qvn {

using namespace Qt::StringLiterals;

namespace {

// Works out which batches can serve an exit and returns them as text, one line per batch with
// number, quantity, expiry and warehouse separated by semicolons. ListaNumerosLote makes two
// passes, over the caller's default batches and then over candidates from the ledger, and both
// share one running total and one set of batches already listed. The ledger only nominates
// candidates; StockArticulo decides how much each one has. The remaining methods do not depend on
// that proposal: a list of an order's batches, the SQL text of a batch statement, and a warning
// when an exit leaves too little stock.
const QString SaltoLinea = u"\r\n"_s;

// In the running program's number format, as the batch editor reads it.
QString TextoCantidadLote(const Decimal &Cantidad)
{
    return FloatToStr(Cantidad.ToDouble());
}

} // namespace

QString TMDAlmacen::ListaNumerosLote(const QString &CodigoAlmacen, const QString &CodigoArticulo,
                                     const QString &NumerosLotePorDefecto, const Decimal &Cantidad,
                                     const QString &TipoUnidad, const QString &Version)
{
    // An extension that implements the method replaces the whole proposal, including the check
    // that the article exists.
    if (MetodoExtImplementado(u"ListaNumerosLote"_s) && MDAlmacenExt)
        return MDAlmacenExt->ListaNumerosLote(CodigoAlmacen, CodigoArticulo, NumerosLotePorDefecto, Cantidad,
                                              TipoUnidad, Version);
    QString resultado;
    try {
        const QVariantMap articulo =
            bd::Fila(u"SELECT UnidadAlternativaCompra, UnidadAlternativaVenta FROM ARTICULO WHERE Codigo = ?"_s,
                     {CodigoArticulo}, bd::SiHayTabla());
        if (articulo.isEmpty())
            return {};
        const TCursorGuard espera;
        // Left empty, stock is offered in the article's own unit; a conversion is chosen only when
        // the article has an alternative unit for that kind of document.
        QString modo;
        if (TipoUnidad == u"Compra" && !articulo.value(u"UnidadAlternativaCompra"_s).toString().trimmed().isEmpty())
            modo = u"MedidaACompra"_s;
        else if (TipoUnidad == u"Venta" && !articulo.value(u"UnidadAlternativaVenta"_s).toString().trimmed().isEmpty())
            modo = u"MedidaAVenta"_s;
        // A quantity of zero means no limit: each batch is offered with its full stock, asignado
        // stays at zero and no remainder line is written.
        const bool conCantidad = !Cantidad.IsZero();
        Decimal asignado;
        // The batch's stock in the document's unit, up to what is still missing.
        const auto aOfrecer = [&](const Decimal &Stock) {
            // The conversion must come before the comparison, since Cantidad is in the document's
            // unit. With 10 asked and batches of 6 and 7, the first gives 6 and the second min(7,
            // 10 - 6) = 4, which brings asignado to 10.
            Decimal cantidad = modo.isEmpty() ? Stock : ConvertirCantidad(Stock, CodigoArticulo, modo);
            if (conCantidad) {
                cantidad = std::min(cantidad, Cantidad - asignado);
                asignado += cantidad;
            }
            return cantidad;
        };
        // Batches are compared by their numbers, so "10" still comes after a
        // quantity of 10 and "L1" after "XL1".
        QSet<QString> listados;
        for (const QString &lote : NumerosLotePorDefecto.split(QRegularExpression(u"\r?\n"_s), Qt::SkipEmptyParts)) {
            if (conCantidad && asignado >= Cantidad)
                break;
            // A default batch that is reserved is passed over here whatever TipoUnidad is. It does
            // not enter listados, so for a sale the second pass may still offer it.
            const Decimal stock = StockArticulo(CodigoArticulo, CodigoAlmacen, {}, lote, {});
            if (stock <= Decimal() || EsLoteReservado(CodigoArticulo, lote))
                continue;
            if (const Decimal cantidad = aOfrecer(stock); cantidad > Decimal()) {
                // The expiry field stays empty for a default batch, but its semicolon is written
                // so that the warehouse remains the fourth field.
                resultado += lote + u';' + TextoCantidadLote(cantidad) + u";;"_s + CodigoAlmacen + u';' + SaltoLinea;
                listados.insert(lote);
            }
        }

        // A batch that may be offered; an empty Lote stands for the stock kept without a batch
        // number.
        struct TCandidato
        {
            QString Lote;
            QDateTime Caducidad;
        };
        QList<TCandidato> candidatos;
        // Rows that had batch stock at some moment are enough to nominate a batch. It may have run
        // out since, so its present stock is asked for again below.
        QString sentencia =
            u"SELECT NumeroLote, MAX(FechaCaducidad) AS Caducidad FROM MOVIMTO WHERE CodigoArticulo = ? "
            "AND StockLote > 0"_s;
        QVariantList valores{CodigoArticulo};
        if (!CodigoAlmacen.isEmpty()) {
            sentencia += u" AND CodigoAlmacen = ?"_s;
            valores << CodigoAlmacen;
        }
        // Movements before the last inventory are left out, so a batch not seen since then is not
        // nominated. With no inventory the whole ledger counts.
        if (const QDateTime inventario = FechaUltimoInventario(CodigoArticulo, QDateTime::currentDateTime());
            inventario.isValid()) {
            sentencia += u" AND Fecha >= ?"_s;
            valores << inventario;
        }
        try {
            bd::Recorrer(
                sentencia + u" GROUP BY NumeroLote ORDER BY MAX(FechaCaducidad), NumeroLote"_s, valores,
                [&](const sql::Statement &Fila) {
                    candidatos << TCandidato{Fila.Value(0).toString(), Fila.Value(1).toDateTime()};
                },
                bd::SiHayTabla());
        } catch (const std::exception &) {
            // Drops a partly read list, so that a failed read continues as if there were no
            // candidates.
            candidatos.clear();
        }
        // The blank candidate lets stock without a batch number be offered when the ledger names
        // no batch.
        if (candidatos.isEmpty())
            candidatos << TCandidato{};

        for (const TCandidato &c : candidatos) {
            // Stock without a batch is considered only while nothing has been proposed yet; a
            // named batch only if the defaults have not already listed it.
            if (c.Lote.isEmpty() ? !resultado.isEmpty() : listados.contains(c.Lote))
                continue;
            // The blank batch is requested with the text "En Blanco" instead of an empty string.
            // Unlike the call for the defaults, this one passes on the Version asked for.
            const Decimal stock = StockArticulo(CodigoArticulo, CodigoAlmacen, Version,
                                                c.Lote.isEmpty() ? u"En Blanco"_s : c.Lote, u"Todas"_s);
            if (stock <= Decimal())
                continue;
            // Only a sale may take a batch a production order reserves.
            if (TipoUnidad != u"Venta" && EsLoteReservado(CodigoArticulo, c.Lote))
                continue;
            if (const Decimal cantidad = aOfrecer(stock); cantidad > Decimal()) {
                // A batch without an expiry shows day zero, as the database gives it.
                const QDateTime caducidad = c.Caducidad.isValid() ? c.Caducidad : QDateTime(BaseDate(), QTime(0, 0));
                resultado += c.Lote + u';' + TextoCantidadLote(cantidad) + u';' +
                             DateToStr(TDateTime::FromQDateTime(caducidad)) + u';' + CodigoAlmacen + u';' + SaltoLinea;
                listados.insert(c.Lote);
            }
            if (conCantidad && asignado >= Cantidad)
                break;
        }
        // What no batch covers goes out as a line without a number: with 10 asked, 7 found and
        // warehouse A1 it is ";3;;A1". If there is no stock at all, this line carries the whole
        // quantity.
        if (conCantidad && asignado < Cantidad)
            resultado += u';' + TextoCantidadLote(Cantidad - asignado) + u";;"_s + CodigoAlmacen;
    } catch (const std::exception &) {
        // A stock figure that cannot be read ends the proposal with what it has.
    }
    return QuitarSaltoFinal(resultado);
}

// Gives one line for each 'EOF' movement of the order, so a batch produced in several movements
// appears several times. If reading fails, the batches read so far are returned.
QString TMDAlmacen::ListaNumerosLoteOF(int NumeroOrden)
{
    if (NumeroOrden == 0)
        return {};
    QStringList lotes;
    try {
        bd::Recorrer(
            u"SELECT NumeroLote FROM MOVIMTO WHERE NumeroDocumento = ? AND TipoMovimiento = 'EOF' "
            "ORDER BY NumeroDocumento, LineaDocumento, Numero"_s,
            {NumeroOrden}, [&](const sql::Statement &Fila) { lotes << Fila.Value(0).toString(); }, bd::SiHayTabla());
    } catch (const std::exception &) {
    }
    return lotes.join(SaltoLinea);
}

// Only builds the statement and does not run it, so both codes go into the text through
// Entrecomillar instead of as parameters.
QString TMDAlmacen::SentenciaSQLMovLote(const QString &CodigoArticulo, const QString &CodigoAlmacen)
{
    // The warehouse filter belongs inside the subquery: it makes "latest movement" mean the latest
    // one in that warehouse. Filtering only the outer rows would lose a batch whose newest
    // movement is in another warehouse.
    const QString almacen =
        CodigoAlmacen.isEmpty() ? QString() : u" AND U.CodigoAlmacen = "_s + Entrecomillar(CodigoAlmacen);
    // Stock is tested on the batch's latest movement, not on any of them: a batch that went from
    // 10 to 0 is left out although an older row shows 10. Without an inventory, ISNULL compares
    // M.Fecha with itself, so the date condition holds.
    return u"SELECT M.Numero, M.CodigoArticulo, M.NumeroLote, M.Fecha, M.Hora, M.StockLote, M.TipoMovimiento, "
           "M.CodigoAlmacen, M.FechaCaducidad, M.Ubicacion FROM MOVIMTO M WHERE M.CodigoArticulo = "_s +
           Entrecomillar(CodigoArticulo) +
           u" AND M.NumeroLote <> '' AND M.Numero = (SELECT TOP 1 U.Numero FROM MOVIMTO U WHERE U.CodigoArticulo = "
           "M.CodigoArticulo AND U.NumeroLote = M.NumeroLote"_s +
           almacen +
           u" ORDER BY U.Fecha DESC, U.Hora DESC, U.Numero DESC) AND M.StockLote > 0 AND M.Fecha >= "
           "ISNULL((SELECT CAST(MAX(I.Fecha) AS DATETIME) FROM MOVIMTO I WHERE I.CodigoArticulo = M.CodigoArticulo "
           "AND I.TipoMovimiento = 'I'), M.Fecha) ORDER BY M.NumeroLote, M.Fecha, M.Hora"_s;
}

void TMDAlmacen::ComprobacionAlertaStockArticulo(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                                 const QString &Version, const QString &NumeroLote,
                                                 const QString &Ubicacion, const Decimal &Cantidad)
{
    // The parameter selects a single kind of alert, so at most one warning is shown per call. An
    // empty value or "Ninguna" avoids the queries altogether.
    const QString alerta = Parametro(u"AlertaStockArticulo"_s);
    if (CodigoArticulo.isEmpty() || alerta.isEmpty() || alerta == u"Ninguna")
        return;
    try {
        const QVariantMap articulo =
            bd::Fila(u"SELECT Comportamiento, StockMinimo, PuntoPedido FROM ARTICULO WHERE Codigo = ?"_s,
                     {CodigoArticulo}, bd::SiHayTabla());
        const QString comportamiento = articulo.value(u"Comportamiento"_s).toString().trimmed();
        if (articulo.isEmpty() || comportamiento == u"Sin Stock" || comportamiento == u"Sin Movimientos")
            return;
        // With warehouse control on, an article that has no ALMACEN row for this warehouse raises
        // no alert there.
        if (ControlAlmacenes() && !CodigoAlmacen.isEmpty() &&
            bd::Fila(u"SELECT CodigoArticulo FROM ALMACEN WHERE CodigoArticulo = ? AND CodigoAlmacen = ?"_s,
                     {CodigoArticulo, CodigoAlmacen}, bd::SiHayTabla())
                .isEmpty())
            return;
        const bool sinStock = alerta == u"Sin Stock";
        // This is what the exit leaves: a stock of 5 less a quantity of 8 gives -3. Only "Sin
        // Stock" narrows the stock to the version, batch and location; the other alerts compare
        // the article's wider stock with limits that are kept per article.
        const Decimal resto = StockArticulo(CodigoArticulo, CodigoAlmacen, sinStock ? Version : QString(),
                                            sinStock ? NumeroLote : QString(), sinStock ? Ubicacion : QString()) -
                              Cantidad;
        const auto limite = [&](const QString &Columna) {
            return Decimal::FromVariant(articulo.value(Columna)).value_or(Decimal());
        };
        const QString texto = u"Alerta: Artículo "_s + CodigoArticulo;
        // The comparisons are strict, so an exit that leaves exactly zero, or exactly the minimum
        // or the order point, gives no warning.
        if (sinStock && resto < Decimal())
            MensajeAviso(texto + u" sin stock"_s);
        else if (alerta == u"Bajo Minimo" && resto < limite(u"StockMinimo"_s))
            MensajeAviso(texto + u" bajo stock mínimo"_s);
        else if (alerta == u"Punto Pedido" && resto < limite(u"PuntoPedido"_s))
            MensajeAviso(texto + u" bajo punto de pedido"_s);
    } catch (const std::exception &) {
        // The alert never stops the exit.
    }
}

} // namespace qvn

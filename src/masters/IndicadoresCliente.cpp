/*
 * Works out a customer's sales figures with one SQL statement each, and the margin left under its
 * risk limit by subtraction. Quotations, delivery notes and invoices go through Sumar, which
 * expects number, exchange rate and amount in that column order. Orders have a loop of their own,
 * because what is pending must be computed from quantities, price and discounts. The conversions
 * use ModuloDatos unchecked, so the module must be running whenever a statement returns rows.
 */
#include "IndicadoresCliente.h"

#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>

#include <QSet>

namespace qvn {

namespace {

// The documents of a statement's rows (document, exchange rate, amount in
// the document's currency) and their amounts in the base currency.
TIndicadorCliente Sumar(const QString &Sentencia, qint64 CodigoCliente)
{
    TIndicadorCliente indicador;
    // The join repeats a document once per line, so its number is counted through a set while
    // every row adds its amount: note 7 with lines of 40 and 60 counts as one document worth 100
    // before conversion.
    QSet<qint64> documentos;
    bd::Recorrer(Sentencia, {CodigoCliente}, [&](const sql::Statement &Fila) {
        documentos.insert(Fila.Value(0).toLongLong());
        indicador.Importe += ModuloDatos->ValorAlCambio(ventas::Importe(Fila.Value(2)), ventas::Importe(Fila.Value(1)));
    });
    indicador.Documentos = documentos.size();
    return indicador;
}

Decimal Neto(const Decimal &Descuento)
{
    // The factor left after a percentage discount: 12.5 gives 87.5 / 100 = 0.875. Dividing by 100
    // moves the point two places, so two decimals more than the discount has are enough for an
    // exact result.
    return (Decimal(100) - Descuento).Divided(Decimal(100), Descuento.Scale() + 2);
}

} // namespace

TIndicadorCliente OfertasPendientesAceptar(qint64 CodigoCliente)
{
    return Sumar(QStringLiteral("SELECT O.NumeroOferta, O.Cambio, L.Importe FROM OFERTA O JOIN LOFERTA L ON "
                                "O.NumeroOferta = L.NumeroOferta WHERE L.Estado IN ('Solicitada', 'Ofertada') AND "
                                "O.CodigoCliente = ?"),
                 CodigoCliente);
}

TIndicadorCliente PedidosPendientesEnviar(qint64 CodigoCliente)
{
    TIndicadorCliente indicador;
    QSet<qint64> pedidos;
    // The subquery adds up what the delivery note lines have served of this same order line.
    // ISNULL makes it 0 when there are none, so an order line not yet served counts in full.
    bd::Recorrer(
        QStringLiteral("SELECT LP.NumeroRegistro, P.Cambio, LP.Cantidad, ISNULL((SELECT SUM(Cantidad) FROM LALBARAN "
                       "WHERE NumeroRegistro = LP.NumeroRegistro AND LineaRegistro = LP.Linea), 0), LP.Precio, "
                       "LP.Dto1, LP.Dto2, LP.Dto3 FROM PEDIDO P JOIN LPEDIDO LP ON LP.NumeroRegistro = "
                       "P.NumeroRegistro WHERE P.CodigoCliente = ? AND LP.Estado IN ('Previsto', 'Pendiente')"),
        {CodigoCliente}, [&](const sql::Statement &Fila) {
            // Float columns read at the engine's scale: the product of five would pass 38 digits.
            const auto valor = [&Fila](int i) { return ventas::Importe(Fila.Value(i)).Normalized(); };
            pedidos.insert(Fila.Value(0).toLongLong());
            // Ten ordered, four delivered, price 5 and discounts of 10, 0 and 0 give 6 * 5 * 0.9 =
            // 27. The discounts apply one after another and are not added together.
            const Decimal pendiente =
                (valor(2) - valor(3)) * valor(4) * Neto(valor(5)) * Neto(valor(6)) * Neto(valor(7));
            indicador.Importe += ModuloDatos->ValorAlCambio(pendiente, valor(1), QStringLiteral("DecimalesMoneda=2"));
        });
    indicador.Documentos = pedidos.size();
    return indicador;
}

TIndicadorCliente AlbaranesPendientesFacturar(qint64 CodigoCliente)
{
    return Sumar(QStringLiteral("SELECT A.NumeroAlbaran, A.Cambio, L.Importe FROM ALBARAN A JOIN LALBARAN L ON "
                                "A.NumeroAlbaran = L.NumeroAlbaran WHERE (L.NumeroFactura IS NULL OR "
                                "L.NumeroFactura = 0) AND A.CodigoCliente = ?"),
                 CodigoCliente);
}

TIndicadorCliente FacturasRealizadas(qint64 CodigoCliente)
{
    return Sumar(QStringLiteral("SELECT F.NumeroFactura, F.Cambio, F.TotalFactura FROM FACTURA F WHERE "
                                "F.CodigoCliente = ?"),
                 CodigoCliente);
}

Decimal DiferenciaRiesgo(const Decimal &LimiteRiesgo, const Decimal &LimitePorDefecto, const Decimal &Riesgo)
{
    // With a limit of 0, a default of 3000 and a risk of 1200 the result is 1800. It is negative
    // once the risk passes the limit.
    return (LimiteRiesgo.IsZero() ? LimitePorDefecto : LimiteRiesgo) - Riesgo;
}

} // namespace qvn

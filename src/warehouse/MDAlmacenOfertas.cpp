// How much of a customer quotation line or a supplier offer line has been
// accepted by ordering it, how much is still pending and the accepted amount;
// what suppliers offered against a material request; whether a currency has
// no decimals. The amount in the company's currency is computed in the
// document's and converted last, as every base-currency figure.
#include "MDAlmacen.h"

#include "CifraAlmacenada.h"
#include "FuncionesAlmacen.h"

#include <genew/core/SentenciasBD.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// Where each kind of offer lives and which line states still wait for
// orders: a customer quotation line until it is "Aceptada", a supplier offer
// line only while it is "Ofertada" (an accepted or refused one has nothing
// pending, whatever was ordered).
struct TOfertas
{
    // The line table, its header table and the table of order lines that refer back to the offer.
    // Pendiente compares whole words, so the state has to be trimmed before the call.
    QString Lineas, Cabecera, Pedidos;
    bool (*Pendiente)(const QString &Estado);
};

const TOfertas OfertaCliente{QStringLiteral("LOFERTA"), QStringLiteral("OFERTA"), QStringLiteral("LPEDIDO"),
                             [](const QString &Estado) { return Estado != u"Aceptada"; }};
const TOfertas OfertaProveedor{QStringLiteral("LOFERTAP"), QStringLiteral("OFERTAP"), QStringLiteral("LPEDIDOC"),
                               [](const QString &Estado) { return Estado == u"Ofertada"; }};

} // namespace

// Table and column names are joined into the statement as text, so they have to come from
// constants in the code, as they do in this file; only the two numbers are bound. Number 0 means
// no document and costs no query. A database error also gives zero, so a caller cannot tell it
// from nothing ordered.
Decimal TMDAlmacen::SumaLineas(const QString &Tabla, const QString &ColumnaNumero, const QString &ColumnaLinea,
                               int Numero, int Linea)
{
    if (Numero == 0)
        return {};
    try {
        return Cifra(bd::Valor(QStringLiteral("SELECT SUM(Cantidad) FROM ") + Tabla + QStringLiteral(" WHERE ") +
                                   ColumnaNumero + QStringLiteral(" = ? AND ") + ColumnaLinea + QStringLiteral(" = ?"),
                               {Numero, Linea}, *Enlace()));
    } catch (const sql::SqlError &) {
        return {};
    }
}

// Adds up the order lines that point back to the quotation line. Their own state is not looked at,
// so an order line counts whatever stage it is in.
Decimal TMDAlmacen::CantidadAceptadaOferta(int NumeroOferta, int Linea)
{
    return SumaLineas(OfertaCliente.Pedidos, QStringLiteral("NumeroOferta"), QStringLiteral("LineaOferta"),
                      NumeroOferta, Linea);
}

Decimal TMDAlmacen::CantidadAceptadaOfertaProveedor(int NumeroOferta, int Linea)
{
    return SumaLineas(OfertaProveedor.Pedidos, QStringLiteral("NumeroOferta"), QStringLiteral("LineaOferta"),
                      NumeroOferta, Linea);
}

// Here the supplier offer lines are themselves what is added up, found by the request they answer.
// Offers are not told apart: two suppliers offering 50 each for the same request line give 100.
Decimal TMDAlmacen::CantidadOfertadaSolicitud(int NumeroSolicitud, int Linea)
{
    return SumaLineas(OfertaProveedor.Lineas, QStringLiteral("NumeroSolicitud"), QStringLiteral("LineaSolicitud"),
                      NumeroSolicitud, Linea);
}

Decimal TMDAlmacen::PendienteAceptar(bool Proveedor, int NumeroOferta, int Linea)
{
    if (NumeroOferta == 0)
        return {};
    // The flag picks tables and state rule together, so the calculation below is the same for both
    // kinds of offer.
    const TOfertas &T = Proveedor ? OfertaProveedor : OfertaCliente;
    try {
        const QVariantMap fila = bd::Fila(QStringLiteral("SELECT Estado, Cantidad FROM ") + T.Lineas +
                                              QStringLiteral(" WHERE NumeroOferta = ? AND Linea = ?"),
                                          {NumeroOferta, Linea}, bd::SiHayTabla());
        // The state is tested before the orders are summed: a line that no longer waits gives zero
        // without a second query, as does a line that does not exist.
        if (fila.isEmpty() || !T.Pendiente(fila.value(QStringLiteral("Estado")).toString().trimmed()))
            return {};
        const Decimal resto =
            Cifra(fila.value(QStringLiteral("Cantidad"))) -
            SumaLineas(T.Pedidos, QStringLiteral("NumeroOferta"), QStringLiteral("LineaOferta"), NumeroOferta, Linea);
        // 100 offered and 30 ordered leave 70; with 120 ordered the difference is -20 and the
        // result is zero, so ordering too much does not show as a negative quantity.
        return resto.Sign() > 0 ? resto : Decimal();
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDAlmacen::CantidadPteAceptarOferta(int NumeroOferta, int Linea)
{
    return PendienteAceptar(false, NumeroOferta, Linea);
}

Decimal TMDAlmacen::CantidadPteAceptarOfertaProveedor(int NumeroOferta, int Linea)
{
    return PendienteAceptar(true, NumeroOferta, Linea);
}

// Values the quantity ordered so far at the offer's own price and three discounts, not at those of
// the order lines. A price changed on the order therefore does not alter the accepted amount.
Decimal TMDAlmacen::ImporteAceptado(bool Proveedor, int NumeroOferta, int Linea, bool MonedaOriginal)
{
    if (NumeroOferta == 0)
        return {};
    const TOfertas &T = Proveedor ? OfertaProveedor : OfertaCliente;
    try {
        const QVariantMap fila = bd::Fila(QStringLiteral("SELECT LO.Precio, LO.Dto1, LO.Dto2, LO.Dto3, O.CodigoMoneda, "
                                                         "O.Cambio FROM ") +
                                              T.Lineas + QStringLiteral(" LO JOIN ") + T.Cabecera +
                                              QStringLiteral(" O ON LO.NumeroOferta = O.NumeroOferta WHERE "
                                                             "LO.NumeroOferta = ? AND LO.Linea = ?"),
                                          {NumeroOferta, Linea}, bd::SiHayTabla());
        // The currency's decimals and the exchange both come from ModuloDatos, so without it there
        // is no amount to give and the result is zero.
        if (fila.isEmpty() || !ModuloDatos)
            return {};
        const auto valor = [&](const char *Columna) { return Cifra(fila.value(QString::fromLatin1(Columna))); };
        const int moneda = fila.value(QStringLiteral("CodigoMoneda")).toInt();
        // A header without a currency has code 0, which is read as currency 1 to find the
        // decimals.
        const Decimal importe = ImporteDescontado(
            SumaLineas(T.Pedidos, QStringLiteral("NumeroOferta"), QStringLiteral("LineaOferta"), NumeroOferta, Linea),
            valor("Precio"), valor("Dto1"), valor("Dto2"), valor("Dto3"),
            ModuloDatos->DecimalesMoneda(moneda == 0 ? 1 : moneda));
        // The amount converted is the one already worked out with the document currency's
        // decimals, so both variants start from the same figure. The exchange rate is the one
        // stored on the offer's header.
        return MonedaOriginal ? importe : ModuloDatos->ValorAlCambio(importe, valor("Cambio"));
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDAlmacen::ImporteAceptadoOferta(int NumeroOferta, int Linea)
{
    // The first flag selects the customer or supplier tables, the last one the currency: false
    // converts to the company's, true leaves the document's. The other three wrappers differ only
    // in these two values.
    return ImporteAceptado(false, NumeroOferta, Linea, false);
}

Decimal TMDAlmacen::ImporteAceptadoMOriginalOferta(int NumeroOferta, int Linea)
{
    return ImporteAceptado(false, NumeroOferta, Linea, true);
}

Decimal TMDAlmacen::ImporteAceptadoOfertaProveedor(int NumeroOferta, int Linea)
{
    return ImporteAceptado(true, NumeroOferta, Linea, false);
}

Decimal TMDAlmacen::ImporteAceptadoMOriginalOfertaProveedor(int NumeroOferta, int Linea)
{
    return ImporteAceptado(true, NumeroOferta, Linea, true);
}

// True means no decimals. A currency with 2 decimals gives false; an unknown code or an empty
// Decimales reads as 0 and gives true, the same answer as a database error.
bool TMDAlmacen::TieneRedondeo(int CodigoMoneda)
{
    try {
        return bd::Valor(QStringLiteral("SELECT Decimales FROM MONEDA WHERE Codigo = ?"), {CodigoMoneda}, *Enlace())
                   .toInt() == 0;
    } catch (const sql::SqlError &) {
        return true;
    }
}

} // namespace qvn

/*
 * Works out the stock of articles and what is still pending on order lines, and offers both as SQL
 * functions and as C++ calls. Stock comes by two paths: SaldoUltimaFila reads the balance stored
 * on the last matching movement, while RecorrerStock adds the movements up; StockDimension and
 * StockCombinado choose between them. Pending figures go through Pendiente and
 * ImportePendienteValores whether the columns come from a query, a function's arguments or a
 * caller's reader, and TTablasPedido holds what differs between customer and supplier orders.
 * RegistrarFuncionesAlmacen has to run before a statement uses the functions it registers.
 */
#include "FuncionesAlmacen.h"

#include "CifraAlmacenada.h"
#include "TiposMovimiento.h"

#include <genew/core/SentenciasBD.h>
#include <genew/modulo/ValorAlCambio.h>
#include <platform/os/Clock.h>
#include <platform/rtl/DateTime.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

using sql::Connection;
using sql::Registry;

// Midnight of the day, the form in which dates are compared with the Fecha column; the time of a
// movement is kept apart, in Hora.
QDateTime DiaSQL(const QDate &Dia)
{
    return QDateTime(Dia, QTime(0, 0));
}

// An equality on a dimension column; the empty value also matches NULL.
QString Igual(const QString &Columna, const QString &Valor)
{
    // Both forms hold exactly one marker, so the caller adds one value in either case, the empty
    // one included. Columna goes into the text as it is and must be a column name.
    return Valor.isEmpty() ? QStringLiteral(" AND ISNULL(") + Columna + QStringLiteral(", '') = ?")
                           : QStringLiteral(" AND ") + Columna + QStringLiteral(" = ?");
}

struct TControles
{
    // The dimensions by which the company keeps stock. They stay false when PARAALMA has no row.
    bool Almacenes = false, Lotes = false, Versiones = false, Ubicaciones = false;
};

TControles Controles(Connection &C)
{
    TControles controles;
    bd::Recorrer(
        QStringLiteral("SELECT TOP 1 ControlAlmacenes, ControlNumeroLote, ControlVersion, ControlUbicaciones FROM "
                       "PARAALMA"),
        {},
        [&controles](const sql::Statement &Parametros) {
            // Just the text SI, once trimmed, turns a control on; a NULL or any other text leaves
            // it off. The four indexes follow the column order of the SELECT and the member order
            // of TControles, so the three must change together.
            const auto si = [&](int i) { return Parametros.Value(i).toString().trimmed() == u"SI"; };
            controles = {si(0), si(1), si(2), si(3)};
        },
        C);
    return controles;
}

// Articles whose stock is not kept.
bool SinStock(Connection &C, const QString &CodigoArticulo)
{
    const QString comportamiento =
        bd::Valor(QStringLiteral("SELECT TOP 1 Comportamiento FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo}, C)
            .toString()
            .trimmed();
    // Only these two exact texts mean no stock; any other, an empty one included, leaves the
    // article with stock.
    return comportamiento == u"Sin Stock" || comportamiento == u"Sin Movimientos";
}

// A function's body answering 0 while a table it reads does not exist yet.
template <class F> QVariant SinTablaCero(F Cuerpo)
{
    try {
        return Cuerpo();
    } catch (const sql::SqlError &error) {
        // Any other database error goes on to the caller. When a table is missing the whole answer
        // is 0, even if the body had already added up part of it.
        if (error.kind() != sql::SqlError::Kind::MissingObject)
            throw;
        return Decimal().ToVariant();
    }
}

// The order matters: the values index the column tables in StockDimension and StockCombinado, and
// the arrays of controls and filters in StockDimension.
enum class TDimension
{
    Almacen,
    Lote,
    Version,
    Ubicacion
};

// The current stock of one value of a dimension.
Decimal StockDimension(Connection &C, const QString &CodigoArticulo, TDimension Dimension, const QString &Valor,
                       const TControles &Controles)
{
    // An empty code answers 0 before any query is made.
    if (CodigoArticulo.isEmpty() || SinStock(C, CodigoArticulo))
        return {};
    static const char *const columnas[][2] = {{"CodigoAlmacen", "StockAlmacen"},
                                              {"NumeroLote", "StockLote"},
                                              {"Version", "StockVersion"},
                                              {"Ubicacion", "StockUbicacion"}};
    const bool controlada[] = {Controles.Almacenes, Controles.Lotes, Controles.Versiones, Controles.Ubicaciones};
    const int d = static_cast<int>(Dimension);
    Decimal stock;
    // Balances are carried for the values a row names: an empty value walks.
    if (controlada[d] && !Valor.isEmpty()) {
        int numero = 0;
        stock = SaldoUltimaFila(C, QString::fromLatin1(columnas[d][1]), CodigoArticulo,
                                QString::fromLatin1(columnas[d][0]), Valor, {}, numero);
    } else {
        // Setting the optional, even to an empty text, asks for the rows with that value or, if
        // empty, with a blank or NULL one; the three left unset do not filter. The pointers stand
        // in the order of TDimension.
        TDimensionesStock dimensiones;
        std::optional<QString> *valores[] = {&dimensiones.CodigoAlmacen, &dimensiones.NumeroLote, &dimensiones.Version,
                                             &dimensiones.Ubicacion};
        *valores[d] = Valor;
        stock = RecorrerStock(C, CodigoArticulo, dimensiones, {});
    }
    // Only lots have their tiny remainders taken as 0; the other dimensions return the figure as
    // it came.
    return Dimension == TDimension::Lote && LoteACero(stock) ? Decimal() : stock;
}

QVariant StockArticulo(Connection &C, const QVariantList &A)
{
    return SinTablaCero([&] {
        const QString articulo = A.value(0).toString();
        if (articulo.isEmpty() || SinStock(C, articulo))
            return Decimal().ToVariant();
        int numero = 0;
        // With no filter column and no date this is the balance on the article's very last
        // movement.
        return SaldoUltimaFila(C, QStringLiteral("StockArticulo"), articulo, {}, {}, {}, numero).ToVariant();
    });
}

Registry::ReadingScalar StockDe(TDimension Dimension)
{
    // The dimension is captured by value, so the function outlives this call. The controls are
    // read again on each call, so a change in PARAALMA counts from the next one.
    return [Dimension](Connection &C, const QVariantList &A) {
        return SinTablaCero([&] {
            return StockDimension(C, A.value(0).toString(), Dimension, A.value(1).toString(), Controles(C)).ToVariant();
        });
    };
}

QVariant StockConsignacion(Connection &C, const QVariantList &A)
{
    return SinTablaCero([&] {
        const QString articulo = A.value(0).toString();
        const QString version = A.value(1).toString();
        Decimal stock;
        if (articulo.isEmpty() || SinStock(C, articulo))
            return stock.ToVariant();
        const TControles controles = Controles(C);
        QStringList almacenes;
        // DISTINCT keeps a warehouse shared by several customers from being counted more than
        // once: two customers on a warehouse holding 5 give 5, not 10. The list is complete before
        // the stock queries below start.
        bd::Recorrer(
            QStringLiteral("SELECT DISTINCT CodigoAlmacenConsignacion FROM CLIENTE WHERE "
                           "ISNULL(CodigoAlmacenConsignacion, '') <> ''"),
            {}, [&almacenes](const sql::Statement &Cliente) { almacenes << Cliente.Value(0).toString(); }, C);
        for (const QString &almacen : almacenes) {
            // Without a particular version the warehouse alone decides, and its stored balance can
            // serve. With one, two dimensions are combined, so the movements are added up.
            if (version.isEmpty() || version == u"Todas")
                stock += StockDimension(C, articulo, TDimension::Almacen, almacen, controles);
            else
                stock += RecorrerStock(C, articulo, {.CodigoAlmacen = almacen, .Version = version}, {});
        }
        return stock.ToVariant();
    });
}

QVariant Stock(Connection &C, const QVariantList &A)
{
    return SinTablaCero([&] {
        // The arguments arrive as article, warehouse, version and lot. The location is fixed to
        // all and no date is given, so the answer is the current stock.
        return StockCombinado(C, A.value(0).toString(), A.value(1).toString(), A.value(2).toString(),
                              A.value(3).toString(), QStringLiteral("Todas"), {})
            .ToVariant();
    });
}

// The decimals of the currency of the order P, looked up for its row.
const QString &DecimalesMonedaPedido()
{
    static const QString columna = QStringLiteral("(SELECT M.Decimales FROM MONEDA M WHERE M.Codigo = P.CodigoMoneda)");
    return columna;
}

// The two columns of a line's amount that are the same for every line: whether rates are written inverted
// and the base currency's decimals.
constexpr QLatin1StringView TipoCambioInvertido("(SELECT TOP 1 G.TipoCambioInvertido FROM PARAGENE G)");
// It gives NULL when no currency matches the base code, and ImportePendienteValores then counts 2
// decimals.
constexpr QLatin1StringView DecimalesMonedaBase(
    "(SELECT B.Decimales FROM MONEDA B WHERE B.Codigo = (SELECT TOP 1 G.CodigoMonedaBase FROM PARAGENE G))");

// The columns from which ImportePendienteValores computes a line's pending amount, what was shipped or received
// of the line L being Servida and the decimals of its order P's currency DecimalesMoneda.
QString ColumnasImporteServida(const QString &Servida, const QString &DecimalesMoneda)
{
    // The positions are a contract with ImportePendienteValores: 0 state, 1 quantity, 2 shipped or
    // received, 3 price, 4 to 6 discounts, 7 rate, 8 order currency decimals, 9 inverted rate, 10
    // base currency decimals. The row function is registered with these same 11 arguments, so a
    // column added or moved here must be followed there.
    return QStringLiteral("L.Estado, L.Cantidad, ") + Servida +
           QStringLiteral(", L.Precio, L.Dto1, L.Dto2, L.Dto3, P.Cambio, ") + DecimalesMoneda + QStringLiteral(", ") +
           TipoCambioInvertido + QStringLiteral(", ") + DecimalesMonedaBase;
}

// Customer and purchase order lines, read alike.
struct TTablasPedido
{
    // Importe is built from the member ColumnasImporte, and members are initialised in the order
    // they are declared, so ColumnasImporte has to stay declared before it. Both statements take
    // the order's number first and the line second.
    TTablasPedido(const QString &Lineas, const QString &Cabecera, const QString &Clave, bool AnuladaSinPendiente,
                  const QString &Servida, const QString &ServidaLinea, const QString &PendienteFila,
                  const QString &ImporteFila)
        : AnuladaSinPendiente(AnuladaSinPendiente), Servida(Servida), ServidaLinea(ServidaLinea),
          PendienteFila(PendienteFila), ImporteFila(ImporteFila),
          // What was shipped or received of the line comes with it, in one statement per call.
          Cantidad(QStringLiteral("SELECT L.Estado, L.Cantidad, ") + ServidaLinea + QStringLiteral(" FROM ") + Lineas +
                   QStringLiteral(" L WHERE L.") + Clave + QStringLiteral(" = ? AND L.Linea = ?")),
          ColumnasImporte(ColumnasImporteServida(ServidaLinea, DecimalesMonedaPedido())),
          Importe(QStringLiteral("SELECT ") + ColumnasImporte + QStringLiteral(" FROM ") + Lineas +
                  QStringLiteral(" L JOIN ") + Cabecera + QStringLiteral(" P ON P.") + Clave + QStringLiteral(" = L.") +
                  Clave + QStringLiteral(" WHERE L.") + Clave + QStringLiteral(" = ? AND L.Linea = ?"))
    {}
    bool AnuladaSinPendiente; // a cancelled line has nothing pending
    QString Servida;          // the quantity shipped or received of (order, line)
    QString ServidaLinea;     // the same of the line L a statement reads, as one of its columns
    // The functions that compute the line's pending quantity and amount from the columns a statement reads.
    QString PendienteFila, ImporteFila;
    // A line's state, quantity and what was shipped or received of it (Servida of its line L); the same with
    // its price, discounts, rate and the decimals of its currency and of the base currency (of its header P),
    // and the statement that reads those of one line.
    QString Cantidad, ColumnasImporte, Importe;
};

const TTablasPedido &PedidoCliente()
{
    // Static because the registered functions keep a reference to this object: it has to live as
    // long as they can be called.
    static const TTablasPedido tablas(
        QStringLiteral("LPEDIDO"), QStringLiteral("PEDIDO"), QStringLiteral("NumeroRegistro"), true,
        QStringLiteral("SELECT dbo.fnZembro_CantidadEnviadaPedido(?, ?)"),
        QStringLiteral("(SELECT E.CantidadEnviada FROM "
                       "dbo.fnZembro_CantidadEnviadaLinea(L.NumeroRegistro, L.Linea) E)"),
        QStringLiteral("fnZembro_CantidadPteEnviarFila"), QStringLiteral("fnZembro_ImportePteEnviarFila"));
    return tablas;
}

const TTablasPedido &PedidoProveedor()
{
    // Here false is passed for AnuladaSinPendiente, so a line in state Anulado still counts what
    // has not been received, unlike one of a customer order. The sum over LENTRADA is NULL for a
    // line with no receipts.
    static const TTablasPedido tablas(
        QStringLiteral("LPEDIDOC"), QStringLiteral("PEDIDOC"), QStringLiteral("NumeroPedido"), false,
        QStringLiteral("SELECT SUM(Cantidad) FROM LENTRADA WHERE NumeroPedido = ? AND LineaPedido = ?"),
        QStringLiteral("(SELECT SUM(E.Cantidad) FROM LENTRADA E WHERE E.NumeroPedido = L.NumeroPedido AND "
                       "E.LineaPedido = L.Linea)"),
        QStringLiteral("fnZembro_CantidadPteRecibirFila"), QStringLiteral("fnZembro_ImportePteRecibirFila"));
    return tablas;
}

Decimal Servida(Connection &C, const TTablasPedido &T, int Numero, int Linea)
{
    // The values follow the markers of both Servida statements: order first, then line.
    return Cifra(bd::Valor(T.Servida, {Numero, Linea}, C));
}

// The quantity of a line still to ship or receive, given its state, quantity and what was shipped or received.
Decimal Pendiente(const TTablasPedido &T, const QString &Estado, const Decimal &Cantidad, const Decimal &Servida)
{
    // Compared without the spaces around it, so a padded state column still matches.
    const QStringView estado = QStringView(Estado).trimmed();
    if (estado == QStringLiteral("Terminado") || (T.AnuladaSinPendiente && estado == QStringLiteral("Anulado")))
        return {};
    // Most lines shipped nothing: the quantity stands as it is, unless the nothing has more decimals to give it.
    const Decimal pendiente = Servida.IsZero() && Servida.Scale() <= Cantidad.Scale() ? Cantidad : Cantidad - Servida;
    // A line served beyond its quantity has nothing pending rather than a negative figure: 10
    // ordered and 12 shipped give 0. A negative quantity with nothing served also gives 0.
    return pendiente.Sign() > 0 ? pendiente : Decimal();
}

Registry::ReadingScalar CantidadServida(const TTablasPedido &T)
{
    // T is captured by reference, so only the static tables of PedidoCliente and PedidoProveedor
    // should be passed in.
    return [&T](Connection &C, const QVariantList &A) {
        return SinTablaCero([&] { return Servida(C, T, A.value(0).toInt(), A.value(1).toInt()).ToVariant(); });
    };
}

Registry::ReadingScalar CantidadPendiente(const TTablasPedido &T)
{
    return [&T](Connection &C, const QVariantList &A) {
        return SinTablaCero([&] {
            // Stays 0 when the order has no such line, as the callback then does not run.
            Decimal pendiente;
            bd::Recorrer(
                T.Cantidad, {A.value(0).toInt(), A.value(1).toInt()},
                [&](const sql::Statement &Linea) {
                    pendiente = Pendiente(T, Linea.Value(0).toString(), Cifra(Linea.Value(1)), Cifra(Linea.Value(2)));
                },
                C);
            return pendiente.ToVariant();
        });
    };
}

// The amount still to ship or receive of the line whose ColumnasImporte values Valor(i) gives.
template <typename TValor>
Decimal ImportePendienteValores(const TTablasPedido &T, const TValor &valor, bool MonedaOriginal)
{
    // A currency without decimals on record counts as 2. The reader may be asked twice for the
    // same index, so it must give the same value each time.
    const auto decimales = [&](int i) { return valor(i).isNull() ? 2 : valor(i).toInt(); };
    // The discounts apply to the pending part alone: 10 ordered, 4 shipped, a price of 2.50 and a
    // first discount of 10 give 6 x 2.50 = 15.00, then 13.50.
    const Decimal importe =
        ImporteDescontado(Pendiente(T, valor(0).toString(), Cifra(valor(1)), Cifra(valor(2))), Cifra(valor(3)),
                          Cifra(valor(4)), Cifra(valor(5)), Cifra(valor(6)), decimales(8));
    if (MonedaOriginal)
        return importe;
    // The conversion comes last, on an amount already brought to the decimals of the order's
    // currency, and the result takes those of the base currency.
    return ValorAlCambio(importe, Cifra(valor(7)), valor(9).toString().trimmed() == u"SI", decimales(10));
}

// The same of the line whose ColumnasImporte a row holds from Primera on.
Decimal ImportePendienteFila(const TTablasPedido &T, const sql::Statement &Fila, int Primera, bool MonedaOriginal)
{
    // Primera lets a statement place columns of its own ahead of the eleven; they must still stand
    // together and in order.
    return ImportePendienteValores(
        T, [&](int i) { return Fila.Value(Primera + i); }, MonedaOriginal);
}

Registry::ReadingScalar ImportePendiente(const TTablasPedido &T)
{
    return [&T](Connection &C, const QVariantList &A) {
        return SinTablaCero([&] {
            Decimal importe;
            bd::Recorrer(
                T.Importe, {A.value(0).toInt(), A.value(1).toInt()},
                [&](const sql::Statement &Linea) {
                    // Only the exact text MonedaOriginal keeps the order's currency. Any other
                    // third argument, or none at all, gives the amount in the base currency.
                    importe = ImportePendienteFila(T, Linea, 0, A.value(2).toString() == u"MonedaOriginal");
                },
                C);
            return importe.ToVariant();
        });
    };
}

// What was shipped or received of the line L, Servida, as the line's function answers it, without a call per
// row: nothing is 0. The quantities shipped and received are floats, and what was shipped comes through a
// function that does not tell its sum's type: the 0 says which, else ISNULL would answer in the 0's type and
// cut 0.5 to 0.
QString ExpresionServida(const QString &Servida)
{
    return QStringLiteral("ISNULL(") + Servida + QStringLiteral(", CAST(0 AS FLOAT))");
}

// The line L's pending quantity and amount in a statement that reads Servida with it (and its order P, P's
// currency M), through the functions of the row's own columns.
QString ExpresionPendienteFila(const TTablasPedido &T, const QString &Servida)
{
    // The three arguments go in the order in which RegistrarFuncionesFila reads them back: state,
    // quantity, served.
    return QStringLiteral("dbo.") + T.PendienteFila + QStringLiteral("(L.Estado, L.Cantidad, ") + Servida + u')';
}

QString ExpresionImporteFila(const TTablasPedido &T, const QString &Servida)
{
    // The statement joins the order's currency: its decimals come with the row.
    return QStringLiteral("dbo.") + T.ImporteFila + u'(' +
           ColumnasImporteServida(Servida, QStringLiteral("M.Decimales")) + u')';
}

// The functions of one line's figures from the columns its statement reads with it, without reading again,
// each typed as the function of the line answers it.
void RegistrarFuncionesFila(const TTablasPedido &T)
{
    // These functions get values and no connection, so they work purely on what the row brings.
    // The count given must equal the number of columns that ExpresionPendienteFila writes.
    Registry::RegisterScalarFunction(T.PendienteFila, 3, [&T](const QVariantList &A) {
        return Pendiente(T, A.value(0).toString(), Cifra(A.value(1)), Cifra(A.value(2))).ToVariant();
    });
    // The eleven arguments are those of ColumnasImporteServida, and the false makes the result an
    // amount in the base currency.
    Registry::RegisterScalarFunction(T.ImporteFila, 11, [&T](const QVariantList &A) {
        return ImportePendienteValores(
                   T, [&](int i) { return A.value(i); }, false)
            .ToVariant();
    });
}

// Fails the explosion that would go past 100 levels: a structure that holds itself.
QVariant NivelEstructura(const QVariantList &A)
{
    const int nivel = A.value(0).toInt();
    // Level 100 still passes and 101 fails. If A holds B and B holds A, each turn of the explosion
    // adds a level until this stops it; otherwise the level itself is returned and fills the Nivel
    // column.
    if (nivel > 100)
        throw sql::SqlError(sql::SqlError::Kind::General,
                            QStringLiteral("La estructura del artículo %1 pasa de 100 niveles: se contiene a sí misma.")
                                .arg(A.value(1).toString()));
    return nivel;
}

} // namespace

bool LoteACero(const Decimal &Cantidad)
{
    // One unit in the fourth decimal, with both ends included: 0.0001 and -0.0001 count as zero,
    // 0.0002 does not.
    static const Decimal tolerancia = Decimal::FromUnits(1, 4);
    return Cantidad <= tolerancia && Cantidad >= -tolerancia;
}

const QString &ColumnasImportePteEnviarLinea()
{
    // For a caller's own SELECT over LPEDIDO as L joined to PEDIDO as P; the row then goes to
    // ImportePteEnviarLinea with the position of the first of these columns.
    return PedidoCliente().ColumnasImporte;
}

Decimal ImportePteEnviarLinea(const sql::Statement &Fila, int Primera)
{
    return ImportePendienteFila(PedidoCliente(), Fila, Primera, false);
}

Decimal ImportePteEnviarLinea(const std::function<QVariant(int)> &Valor)
{
    // Valor is asked by the positions of ColumnasImporte, 0 to 10, so a caller can supply figures
    // that do not come straight from one row.
    return ImportePendienteValores(PedidoCliente(), Valor, false);
}

const QString &SentenciaMonedaBase()
{
    // Columns 9 and 10 of the amount by themselves, for reading once instead of with each line.
    // With no FROM of its own the statement gives one row, holding NULL where a setting is not
    // found.
    static const QString sentencia = QStringLiteral("SELECT ") + TipoCambioInvertido +
                                     QStringLiteral(" AS TipoCambioInvertido, ") + DecimalesMonedaBase +
                                     QStringLiteral(" AS DecimalesMonedaBase");
    return sentencia;
}

const QString &ColumnaCantidadEnviadaLinea()
{
    // The expression names L.NumeroRegistro and L.Linea, so the statement that uses it must call
    // the line table L.
    return PedidoCliente().ServidaLinea;
}

QString ExpresionCantidadEnviadaLinea(const QString &Enviada)
{
    return ExpresionServida(Enviada);
}

QString ExpresionCantidadPteEnviarLinea(const QString &Enviada)
{
    // Enviada is SQL text, a column or an expression, and not a value; it is set as the third
    // argument of the row function.
    return ExpresionPendienteFila(PedidoCliente(), Enviada);
}

QString ExpresionImportePteEnviarLinea(const QString &Enviada)
{
    // The statement needs the line as L, its order as P and the order's currency joined as M.
    return ExpresionImporteFila(PedidoCliente(), Enviada);
}

const QString &ColumnaCantidadRecibidaLinea()
{
    // Adds up the receipts of the line L by a subselect on its NumeroPedido and Linea, so it
    // answers NULL when nothing was received.
    return PedidoProveedor().ServidaLinea;
}

QString ExpresionCantidadRecibidaLinea(const QString &Recibida)
{
    return ExpresionServida(Recibida);
}

QString ExpresionCantidadPteRecibirLinea(const QString &Recibida)
{
    return ExpresionPendienteFila(PedidoProveedor(), Recibida);
}

QString ExpresionImportePteRecibirLinea(const QString &Recibida)
{
    // It takes the same aliases L, P and M as the customer version, but over the supplier order
    // tables.
    return ExpresionImporteFila(PedidoProveedor(), Recibida);
}

Decimal CantidadPteEnviarLinea(const QVariant &Estado, const QVariant &Cantidad, const QVariant &Enviada)
{
    return CantidadPteEnviarLinea(Estado.toString(), Cifra(Cantidad), Cifra(Enviada));
}

Decimal CantidadPteEnviarLinea(const QString &Estado, const Decimal &Cantidad, const Decimal &Enviada)
{
    // Uses the customer order rule, by which a cancelled line has nothing pending, so it does not
    // suit supplier lines.
    return Pendiente(PedidoCliente(), Estado, Cantidad, Enviada);
}

Decimal ImporteDescontado(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1, const Decimal &Dto2,
                          const Decimal &Dto3, int Decimales)
{
    // The amount is brought to Decimales after the price and again after each discount, and the
    // discounts compound. With 2 decimals, 3 x 1.99 is 5.97; 10 off leaves 5.37 and a further 5
    // leaves 5.10, where a single 15 would leave 5.07. Changing the order or rescaling just once
    // would shift cents.
    Decimal importe = (Cantidad * Precio).Rescaled(Decimales);
    // A discount of 0 leaves the amount as it is: most lines have one or two.
    for (const Decimal *dto : {&Dto1, &Dto2, &Dto3})
        if (!dto->IsZero())
            importe = (importe * (Decimal(1) - dto->Divided(Decimal(100), 10))).Rescaled(Decimales);
    return importe;
}

Decimal SaldoUltimaFila(sql::Connection &Conexion, const QString &ColumnaSaldo, const QString &CodigoArticulo,
                        const QString &ColumnaFiltro, const QString &Valor, const QDateTime &Fecha, int &Numero)
{
    // Numero and the balance both stay 0 when no movement matches, so a Numero of 0 tells the
    // caller there was none.
    Numero = 0;
    QString sentencia = QStringLiteral("SELECT TOP 1 ") + ColumnaSaldo +
                        QStringLiteral(", Numero FROM MOVIMTO WHERE CodigoArticulo = ?");
    QVariantList valores{CodigoArticulo};
    // The text and the list of values grow together, since the markers are filled by position. An
    // empty ColumnaFiltro means the whole article.
    if (!ColumnaFiltro.isEmpty()) {
        sentencia += Igual(ColumnaFiltro, Valor);
        valores << Valor;
    }
    if (Fecha.isValid()) {
        sentencia += QStringLiteral(" AND Fecha <= ?");
        valores << DiaSQL(Fecha.date());
    }
    Decimal saldo;
    // Newest first, with Numero deciding between movements of the same date and hour. The figure
    // is as good as the balance stored on that row: nothing is added up here.
    bd::Recorrer(
        sentencia + QStringLiteral(" ORDER BY Fecha DESC, Hora DESC, Numero DESC"), valores,
        [&](const sql::Statement &Ultima) {
            Numero = Ultima.Value(1).toInt();
            saldo = Cifra(Ultima.Value(0));
        },
        Conexion);
    return saldo;
}

Decimal RecorrerStock(sql::Connection &Conexion, const QString &CodigoArticulo, const TDimensionesStock &Dimensiones,
                      const QDateTime &Fecha)
{
    QString sentencia = QStringLiteral("SELECT TipoMovimiento, Fecha, Cantidad FROM MOVIMTO WHERE CodigoArticulo = ?");
    QVariantList valores{CodigoArticulo};
    // An unset optional adds no filter, while one set to an empty text asks for the rows where the
    // column is blank or NULL.
    const auto filtro = [&](const char *Columna, const std::optional<QString> &Valor) {
        if (!Valor)
            return;
        sentencia += Igual(QString::fromLatin1(Columna), *Valor);
        valores << *Valor;
    };
    filtro("NumeroLote", Dimensiones.NumeroLote);
    filtro("Ubicacion", Dimensiones.Ubicacion);
    filtro("Version", Dimensiones.Version);
    filtro("CodigoAlmacen", Dimensiones.CodigoAlmacen);
    const QDate hasta = Fecha.isValid() ? Fecha.date() : QDate();
    if (hasta.isValid()) {
        sentencia += QStringLiteral(" AND Fecha <= ?");
        valores << DiaSQL(hasta);
    }
    // From the article's last count on: what came before it no longer counts.
    if (Controles(Conexion).Lotes) {
        // Finds where to start: the latest day with a count (type I) and, on that day, its
        // earliest hour, as Hora sorts upwards. If one lot was counted at 9:00 and another at
        // 9:30, starting at 9:00 keeps both. The search goes by article alone, whatever dimensions
        // were asked for, and without a date it looks no further than today.
        bd::Recorrer(
            QStringLiteral("SELECT TOP 1 Fecha, Hora FROM MOVIMTO WHERE CodigoArticulo = ? AND TipoMovimiento = 'I' "
                           "AND Fecha <= ? ORDER BY Fecha DESC, Hora"),
            {CodigoArticulo, DiaSQL(hasta.isValid() ? hasta : Clock::Today())},
            [&](const sql::Statement &Inventario) {
                // Keeps the rest of the counting day from that hour on and all later days. The
                // date is bound twice because it is compared twice.
                sentencia += QStringLiteral(" AND (Fecha > ? OR (Fecha = ? AND Hora >= ?))");
                valores << Inventario.Value(0) << Inventario.Value(0) << Inventario.Value(1);
            },
            Conexion);
    }
    Decimal total;
    bool reinicio = true;
    QDate fechaInventario;
    // The order is essential, because a count replaces whatever was added before it.
    bd::Recorrer(
        sentencia + QStringLiteral(" ORDER BY Fecha, Hora, Numero"), valores,
        [&](const sql::Statement &Movimiento) {
            const QString tipo = Movimiento.Value(0).toString().trimmed();
            const QDate fecha = Movimiento.Value(1).toDateTime().date();
            const Decimal cantidad = Cifra(Movimiento.Value(2));
            // A movement of another type, or a count on another date, ends a run of counts, so the
            // next count starts the total afresh.
            if (tipo != u"I" || fecha != fechaInventario)
                reinicio = true;
            if (tipo != u"I") {
                total += cantidad * Decimal(SentidoStock(tipo));
            } else if (reinicio) {
                // The first count of a run replaces the total and the following ones of the same
                // date add to it. After an entry of 5, counts of 3 and 4 on one day give 3, then
                // 7; a movement of 2 out leaves 5, and a later count of 6 makes it 6.
                total = cantidad;
                fechaInventario = fecha;
                reinicio = false;
            } else {
                total += cantidad;
            }
        },
        Conexion);
    return total;
}

Decimal StockCombinado(sql::Connection &Conexion, const QString &CodigoArticulo, QString CodigoAlmacen, QString Version,
                       QString NumeroLote, QString Ubicacion, const QDateTime &Fecha)
{
    if (CodigoArticulo.isEmpty() || SinStock(Conexion, CodigoArticulo))
        return {};
    const TControles controles = Controles(Conexion);
    // A value for a dimension the company does not control is ignored. The parameters are taken by
    // value so they can be cleared here.
    if (!controles.Almacenes)
        CodigoAlmacen.clear();
    if (!controles.Versiones)
        Version.clear();
    if (!controles.Lotes)
        NumeroLote.clear();
    if (!controles.Ubicaciones)
        Ubicacion.clear();
    // The special words are looked for after the clearing above, so they have an effect only when
    // lots are controlled. Both leave NumeroLote empty, and the two flags keep them apart from
    // then on.
    const bool todosLotes = NumeroLote == u"Todos";
    const bool enBlanco = NumeroLote == u"En Blanco";
    if (todosLotes || enBlanco)
        NumeroLote.clear();
    const bool todasUbicaciones = Ubicacion == u"Todas";
    if (todasUbicaciones)
        Ubicacion.clear();
    const bool conLote = !NumeroLote.isEmpty() || enBlanco;
    // Counts the dimensions actually asked for. A blank lot counts although its text is empty: a
    // warehouse together with En Blanco makes 2.
    const int dados = !CodigoAlmacen.isEmpty() + !Version.isEmpty() + conLote + !Ubicacion.isEmpty();
    // A date no later than BaseDate is treated as no date at all.
    const bool conFecha = Fecha.isValid() && Fecha.date() > BaseDate();
    const auto una = [&](TDimension Dimension, const QString &Valor) {
        static const char *const columnas[][2] = {{"CodigoAlmacen", "StockAlmacen"},
                                                  {"NumeroLote", "StockLote"},
                                                  {"Version", "StockVersion"},
                                                  {"Ubicacion", "StockUbicacion"}};
        // Without a date StockDimension picks the path; with one, the balance on the last movement
        // up to that day is read.
        if (!conFecha)
            return StockDimension(Conexion, CodigoArticulo, Dimension, Valor, controles);
        const int d = static_cast<int>(Dimension);
        int numero = 0;
        const Decimal stock = SaldoUltimaFila(Conexion, QString::fromLatin1(columnas[d][1]), CodigoArticulo,
                                              QString::fromLatin1(columnas[d][0]), Valor, Fecha, numero);
        return Dimension == TDimension::Lote && LoteACero(stock) ? Decimal() : stock;
    };
    if (dados == 0) {
        int numero = 0;
        // With nothing asked for, the answer is the balance of the whole article, at the date if
        // there is one.
        return SaldoUltimaFila(Conexion, QStringLiteral("StockArticulo"), CodigoArticulo, {}, {},
                               conFecha ? Fecha : QDateTime(), numero);
    }
    if (dados == 1) {
        if (!CodigoAlmacen.isEmpty())
            return una(TDimension::Almacen, CodigoAlmacen);
        if (!Version.isEmpty())
            return una(TDimension::Version, Version);
        if (conLote)
            return una(TDimension::Lote, NumeroLote);
        // Exactly one dimension is given and the other three have been ruled out, so it is the
        // location.
        return una(TDimension::Ubicacion, Ubicacion);
    }
    // For two or more dimensions the movements are added up, as each balance column used here
    // covers a single one.
    TDimensionesStock dimensiones;
    if (controles.Lotes && !todosLotes)
        dimensiones.NumeroLote = NumeroLote;
    if (controles.Ubicaciones && !todasUbicaciones)
        dimensiones.Ubicacion = Ubicacion;
    if (!Version.isEmpty())
        dimensiones.Version = Version;
    if (!CodigoAlmacen.isEmpty())
        dimensiones.CodigoAlmacen = CodigoAlmacen;
    const Decimal stock = RecorrerStock(Conexion, CodigoArticulo, dimensiones, conFecha ? Fecha : QDateTime());
    return conLote && LoteACero(stock) ? Decimal() : stock;
}

void RegistrarFuncionesAlmacen()
{
    // The static makes the registration run once, however many times the function is called.
    static const bool registradas = [] {
        // The number after each name is how many arguments the SQL function takes; the body reads
        // them by position from its list.
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_StockArticulo"), 1, StockArticulo);
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_StockAlmacen"), 2,
                                                StockDe(TDimension::Almacen));
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_StockLote"), 2, StockDe(TDimension::Lote));
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_StockVersion"), 2,
                                                StockDe(TDimension::Version));
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_StockConsignacion"), 2, StockConsignacion);
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_Stock"), 4, Stock);
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_CantidadPteEnviarPedido"), 2,
                                                CantidadPendiente(PedidoCliente()));
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_ImportePteEnviarPedido"), 3,
                                                ImportePendiente(PedidoCliente()));
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_CantidadRecibidaPedido"), 2,
                                                CantidadServida(PedidoProveedor()));
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_CantidadPteRecibirPedido"), 2,
                                                CantidadPendiente(PedidoProveedor()));
        // Takes two arguments where the customer version takes three, so its amount is always in
        // the base currency.
        Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_ImportePteRecibirPedido"), 2,
                                                ImportePendiente(PedidoProveedor()));
        Registry::RegisterScalarFunction(QStringLiteral("fnZembro_NivelEstructura"), 2, NivelEstructura);
        // One pair of row functions for each kind of order, under the names held in its table,
        // which the Expresion functions write into statements.
        RegistrarFuncionesFila(PedidoCliente());
        RegistrarFuncionesFila(PedidoProveedor());
        // Starts from the direct components of the article and route, then opens each one of type
        // Conjunto by its own route. Quantities multiply on the way down: 2 assemblies with 3
        // screws each give 6 screws. The assemblies come out as rows beside their parts, and a
        // component reached by two paths comes out twice, so a caller wanting totals has to group.
        // NivelEstructura, called in the recursive half, is what ends a structure that holds
        // itself.
        Registry::RegisterTableFunction(
            QStringLiteral("fnZembro_ExplosionComponentes"),
            {QStringLiteral("@CodigoArticulo"), QStringLiteral("@CodigoRuta")},
            QStringLiteral(
                "WITH X (CodigoArticulo, CodigoRuta, Cantidad, Tipo, Nivel) AS ("
                "SELECT CodigoComponente, CodigoRutaComponente, Cantidad, Tipo, 1 FROM COMPONEN "
                "WHERE CodigoArticulo = @CodigoArticulo AND CodigoRuta = @CodigoRuta "
                "UNION ALL "
                "SELECT C.CodigoComponente, C.CodigoRutaComponente, X.Cantidad * C.Cantidad, C.Tipo, "
                "dbo.fnZembro_NivelEstructura(X.Nivel + 1, @CodigoArticulo) FROM X JOIN COMPONEN C "
                "ON C.CodigoArticulo = X.CodigoArticulo AND C.CodigoRuta = X.CodigoRuta WHERE X.Tipo = 'Conjunto') "
                "SELECT CodigoArticulo, CodigoRuta, Cantidad, Tipo FROM X"));
        return true;
    }();
    Q_UNUSED(registradas);
}

} // namespace qvn

// A customer's DELFOR of 100 articles with 100 schedule lines each (10,000
// lines) imported into the message store (DELINS, LDELINS) and its customer
// orders generated (100 orders, 10,000 lines in PEDIDO and LPEDIDO), each in
// its transaction, against the same rows read and written by plain prepared
// statements through SQLite's C API in one transaction: the message header,
// its lines, the lines read back, the order headers and lines, the message
// lines linked to them (target at most 3). The engine side also resolves
// every article, address, price, tax rate and order state as the rules ask;
// the plain side only moves the rows. The counter importacion_s is the
// engine's import alone. One run; QVN_BENCH_ESCALA divides the
// lines per article.
#include <bench/support/EntornoPedidos.h>
#include <bench/support/LadosBench.h>
#include <edi/MDOdette.h>
#include <sales/MDFacturacion.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

using bench::Enlazar;
using bench::Paso;
using bench::Preparar;
using bench::Sql;

// Directo opens one order per article, so this is also its number of orders. CodigoArticulo pads
// to three digits, enough for codes of equal length up to 999.
constexpr int kArticulos = 100;

// A scale of 10 gives 10 lines per article, 1,000 in all. The division truncates, so a scale above
// 100 gives no lines at all.
int LineasArticulo()
{
    return 100 / bench::Escala();
}

// 7 gives "A-007"; the customer's own code for it is the same with "C-" in front, "C-A-007".
QString CodigoArticulo(int i)
{
    return QStringLiteral("A-%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Customer 1 with delivery point P1 and its codes C-A-001.. for the
// articles; the DELFOR configuration and its file.
class Entorno
{
public:
    // The body fills only the customer, address, article and configuration tables; DELINS,
    // LDELINS, PEDIDO and LPEDIDO are left to the timed sides.
    explicit Entorno(const QString &Carpeta)
        : pedidos_(Carpeta, {QStringLiteral("PARAODET"), QStringLiteral("CFGEDI"), QStringLiteral("CLIENTE"),
                             QStringLiteral("DIRCCION"), QStringLiteral("ARTICULO"), QStringLiteral("CLIEARTI"),
                             QStringLiteral("DELINS"), QStringLiteral("LDELINS"), QStringLiteral("PEDIDO"),
                             QStringLiteral("LPEDIDO"), QStringLiteral("SERIE"), QStringLiteral("ALBARAN"),
                             QStringLiteral("LALBARAN"), QStringLiteral("PARAFACT"), QStringLiteral("TARIFA")})
    {
        sqlite3 *base = pedidos_.Base();
        // The instructions are text lines joined by CR LF that say where each field sits in the
        // message, the segment's tag counting as element 1. BGM.3.1 is thus "B1" in BGM+241+B1+9,
        // and LIN.4.1 is "C-A-001" in LIN+++C-A-001:IN. Changing the layout of the DELFOR below
        // means changing these positions too.
        Sql(base, "INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago) VALUES (1, 'Cliente', 1, 1);"
                  "INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Nombre) VALUES (1, 'Envio', 'P1', 'P');"
                  "INSERT INTO CFGEDI (Codigo, TipoMensaje, FormatoMensaje, Instrucciones) VALUES ('ABI', 'DELFOR', "
                  "'EDIFACT', '[CABECERA]' || char(13, 10) || 'NumeroMensaje=BGM.3.1' || char(13, 10) || "
                  "'FechaMensaje=DTM+137.2.2' || char(13, 10) || '[LINEAS_CABECERA]' || char(13, 10) || "
                  "'CodigoAlternativo=LIN.4.1' || char(13, 10) || 'PuntoDescarga=NAD+CN.3.1' || char(13, 10) || "
                  "'[LINEAS_LINEAS]' || char(13, 10) || 'Cantidad=QTY+1.2.2' || char(13, 10) || "
                  "'FechaEntrega=DTM+2.2.2')");
        sqlite3_stmt *articulo = Preparar(base, "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, ?)");
        // The sale price of 8 is the one Directo writes as a literal in LPEDIDO.
        sqlite3_stmt *cliearti = Preparar(base, "INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, "
                                                "CodigoAlternativo, PrecioVenta) VALUES (1, ?, ?, 8)");
        // B1 is the message number that Motor expects back, and P1 the delivery point inserted
        // above.
        QByteArray delfor = "UNB+UNOA:3+S:14+R:14+250305:1200+1'UNH+1+DELFOR:D:96A:UN'BGM+241+B1+9'"
                            "DTM+137:20250305:102'NAD+CN+P1::92'\n";
        for (int i = 1; i <= kArticulos; ++i) {
            Enlazar(articulo, 1, CodigoArticulo(i));
            Enlazar(articulo, 2, CodigoArticulo(i));
            Paso(base, articulo);
            Enlazar(cliearti, 1, CodigoArticulo(i));
            Enlazar(cliearti, 2, QStringLiteral("C-") + CodigoArticulo(i));
            Paso(base, cliearti);
            // The message names the article only by the customer's code; the CLIEARTI row just
            // inserted ties it to the article.
            delfor += "LIN+++C-" + CodigoArticulo(i).toLatin1() + ":IN'\n";
            // Quantities run from 1 to 100, 5,050 per article. The day never passes 28, so the
            // date is valid in every month: j = 28 gives month 05 and day 01, 20250501.
            for (int j = 1; j <= LineasArticulo(); ++j)
                delfor += "QTY+1:" + QByteArray::number(j) + "'DTM+2:" +
                          QStringLiteral("2025%1%2")
                              .arg(1 + j % 12, 2, 10, QLatin1Char('0'))
                              .arg(1 + j % 28, 2, 10, QLatin1Char('0'))
                              .toLatin1() +
                          ":102'\n";
        }
        delfor += "UNT+1+1'UNZ+1+1'\n";
        sqlite3_finalize(articulo);
        sqlite3_finalize(cliearti);
        archivo_ = Carpeta + QStringLiteral("/delfor.edi");
        QFile f(archivo_);
        // A short write would leave a truncated message and a meaningless timing, so it stops the
        // run. The file is closed when the constructor ends, before Motor reads it.
        if (!f.open(QIODevice::WriteOnly) || f.write(delfor) != delfor.size())
            std::abort();
        new TMDFacturacion(&dueno_);
        odette_ = new TMDOdette(&dueno_);
    }

    sqlite3 *Base() const { return pedidos_.Base(); }
    // The import and the generation; Importacion gets the import's seconds.
    bool Motor(double &Importacion)
    {
        // The clock covers the import alone and is read before the result is used, so Importacion
        // is set even when the import fails. A number other than B1 skips the generation and
        // returns false.
        QElapsedTimer reloj;
        reloj.start();
        const bool importado = odette_->ImportarMensaje(QStringLiteral("ABI"), archivo_, QStringLiteral("1")) == u"B1";
        Importacion = reloj.nsecsElapsed() / 1e9;
        return importado && odette_->GenerarPedidosDeCliente(QStringLiteral("B1"));
    }
    // The same rows through plain statements in one transaction.
    void Directo()
    {
        sqlite3 *base = Base();
        // The transaction opened here stays open until the COMMIT at the end, so the 10,000 lines
        // aren't committed one by one.
        Sql(base, "BEGIN; INSERT INTO DELINS (NumeroMensaje, CodigoCliente, FechaMensaje, Tipo) VALUES ('B1', 1, "
                  "'2025-03-05 00:00:00.000', 'Pedido Abierto')");
        sqlite3_stmt *ldelins = Preparar(base, "INSERT INTO LDELINS (NumeroMensaje, Linea, CodigoDireccionEnvio, "
                                               "CodigoAlternativo, CodigoArticulo, Cantidad, FechaEntrega, "
                                               "Observaciones) VALUES ('B1', ?, 'P1', ?, ?, ?, ?, 'delfor.edi')");
        // Runs on across articles: the first line of A-002 is 101. Reading back by Linea therefore
        // keeps each article's lines together.
        int linea = 0;
        for (int i = 1; i <= kArticulos; ++i)
            for (int j = 1; j <= LineasArticulo(); ++j) {
                sqlite3_bind_int(ldelins, 1, ++linea);
                Enlazar(ldelins, 2, QStringLiteral("C-") + CodigoArticulo(i));
                Enlazar(ldelins, 3, CodigoArticulo(i));
                // The quantity matches the QTY of the message, but the delivery date is one fixed
                // value; Cifras doesn't compare dates.
                sqlite3_bind_int(ldelins, 4, j);
                Enlazar(ldelins, 5, QStringLiteral("2025-03-10 00:00:00.000"));
                Paso(base, ldelins);
            }
        sqlite3_finalize(ldelins);
        // The loop updates LDELINS while this query is still reading it. That works because the
        // update leaves alone NumeroMensaje and Linea, which the query filters and sorts by.
        sqlite3_stmt *leer = Preparar(base, "SELECT L.Linea, L.CodigoArticulo, L.Cantidad, L.FechaEntrega, "
                                            "D.FechaMensaje FROM LDELINS L JOIN DELINS D ON L.NumeroMensaje = "
                                            "D.NumeroMensaje WHERE L.NumeroMensaje = 'B1' ORDER BY L.Linea");
        sqlite3_stmt *pedido = Preparar(base, "INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, Fecha, "
                                              "CodigoDireccionEnvio, Estado, CodigoMoneda, Cambio) VALUES (?, 1, "
                                              "'2025-03-05 00:00:00.000', 'P1', 'Pendiente', 1, 1)");
        // The quantity is bound twice, as parameter 4 for Cantidad and 5 for Importe: 7 units give
        // 7 * 8 = 56.
        sqlite3_stmt *lpedido = Preparar(base, "INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, "
                                               "CodigoArticulo, Cantidad, Precio, Importe, FechaEntrega, Estado) "
                                               "VALUES (?, ?, 1, ?, ?, 8, ? * 8, ?, 'Pendiente')");
        sqlite3_stmt *enlace = Preparar(base, "UPDATE LDELINS SET NumeroRegistro = ?, LineaRegistro = ? WHERE "
                                              "NumeroMensaje = 'B1' AND Linea = ?");
        QString anterior;
        int registro = 0, lineaPedido = 0;
        while (sqlite3_step(leer) == SQLITE_ROW) {
            const QString articulo = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(leer, 1)));
            if (articulo != anterior) {
                sqlite3_bind_int(pedido, 1, ++registro);
                Paso(base, pedido);
                anterior = articulo;
                lineaPedido = 0;
            }
            sqlite3_bind_int(lpedido, 1, registro);
            sqlite3_bind_int(lpedido, 2, ++lineaPedido);
            Enlazar(lpedido, 3, articulo);
            // Passes the column's value on with its SQLite type, with no conversion through C++.
            sqlite3_bind_value(lpedido, 4, sqlite3_column_value(leer, 2));
            sqlite3_bind_value(lpedido, 5, sqlite3_column_value(leer, 2));
            sqlite3_bind_value(lpedido, 6, sqlite3_column_value(leer, 3));
            Paso(base, lpedido);
            // Writes the order and its line back to the message line they came from.
            sqlite3_bind_int(enlace, 1, registro);
            sqlite3_bind_int(enlace, 2, lineaPedido);
            sqlite3_bind_int(enlace, 3, sqlite3_column_int(leer, 0));
            Paso(base, enlace);
        }
        for (sqlite3_stmt *s : {leer, pedido, lpedido, enlace})
            sqlite3_finalize(s);
        Sql(base, "COMMIT");
    }
    // Both sides write message B1 to the same tables and Cifras counts all of LPEDIDO, so rows
    // left by one side would spoil the other's figures. Lines go before their headers.
    void Vaciar() { Sql(Base(), "DELETE FROM LDELINS; DELETE FROM DELINS; DELETE FROM LPEDIDO; DELETE FROM PEDIDO"); }
    // Lines, total quantity and distinct orders, at full scale 10000|505000.0|100. The cast sums
    // the quantities as numbers however each side stored them; with no lines the sum, and so the
    // whole text, is NULL.
    QString Cifras() const
    {
        return bench::Texto(Base(), "SELECT COUNT(*) || '|' || SUM(CAST(Cantidad AS REAL)) || '|' || "
                                    "COUNT(DISTINCT NumeroRegistro) FROM LPEDIDO");
    }

private:
    // Declared first, so the database is ready before the modules are created and outlives dueno_
    // on destruction.
    bench::EntornoPedidos pedidos_;
    TComponent dueno_;
    TMDOdette *odette_ = nullptr;
    QString archivo_;
};

void BM_DelforAPedidos(benchmark::State &state)
{
    // Declared before entorno, so the folder is removed only after the database in it has been let
    // go.
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    // Each side's figures, taken right after it runs. The last check passes while either is empty
    // and then requires both to be equal, so a ratio isn't reported for different work.
    QString motor, directo;
    double importacion = 0;
    bench::CompararLados(
        state, "motor/directo", 1, [&] { entorno.Vaciar(); },
        [&] {
            const bool hecho = entorno.Motor(importacion);
            motor = entorno.Cifras();
            return hecho;
        },
        [&] {
            entorno.Directo();
            directo = entorno.Cifras();
        },
        [&] { return motor.isEmpty() || directo.isEmpty() || motor == directo; });
    state.counters["importacion_s"] = importacion;
    state.SetLabel((QStringLiteral("lineas|cantidad|pedidos ") + motor).toStdString());
}
BENCHMARK(BM_DelforAPedidos)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

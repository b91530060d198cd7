// The purchase order line query ("Consulta de Detalle de Pedidos a
// Proveedor") against a plain pass of the same work through SQLite's C API,
// in one run on one company file: "consulta/directo" is 100,000 order lines
// (20,000 orders of 5, two lines of each half received) loaded as the query
// loads them, with what was received, is pending and the pending amount of
// each, against the same lines and three figures read by one plain
// statement with correlated subqueries (target at most 3). Both sides take
// turns; the medians and their ratio are reported, and a run whose two sides
// disagree on the figures or the rows fails. QVN_BENCH_ESCALA divides the
// number of orders, for a quick try. Measured: a median of 3.7 times over
// five runs (3.68, 3.70, 3.76, 2.22 and 5.50 on a loaded machine; about 1.05 s
// against 0.29 s), above the target. Each line's receipts are read once, in a
// derived table, and its pending quantity and amount come from the row
// functions of purchase order lines; with those three figures replaced by
// constants the query still takes 3.0 times the plain statement: the rest is
// the engine's reading, most of it (by a profile) each of the 100,000 rows'
// 29 columns loaded into a map by name, which the plain side never does. The
// figures' own share (about 0.25 s) is two function calls per row with their
// arguments handed over as variants; working them out from the loaded row
// instead, as the customer order line query's window does, is what is left
// to try.
#include <bench/support/EntornoPedidos.h>
#include <bench/support/LadosBench.h>
#include <purchasing/listados/ConsultasCompras.h>

#include <QTemporaryDir>
#include <cmath>
#include <string>

using namespace qvn;
using namespace qvn::bench;

namespace {

constexpr int kPedidos = 20000;
constexpr int kLineas = 5;
constexpr int kRondas = 3;

struct TFiguras
{
    double Recibida = 0, Pendiente = 0, Importe = 0;
    int Filas = 0;
    bool operator==(const TFiguras &O) const
    {
        return Filas == O.Filas && std::fabs(Recibida - O.Recibida) < 0.005 &&
               std::fabs(Pendiente - O.Pendiente) < 0.005 && std::fabs(Importe - O.Importe) < 0.005 * Filas;
    }
};

void CrearPedidos(sqlite3 *Base, int Pedidos)
{
    const std::string serie =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Pedidos) + ") ";
    Sql(Base, "CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea INTEGER, Cantidad DECIMAL(28,8), NumeroPedido "
              "INTEGER, LineaPedido INTEGER, PRIMARY KEY (NumeroRegistro, Linea));"
              "CREATE INDEX LENTRADA_Pedido ON LENTRADA (NumeroPedido, LineaPedido);"
              "INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (1, 'Proveedor Uno');");
    Sql(Base, "BEGIN");
    Sql(Base, serie + "INSERT INTO PEDIDOC (NumeroPedido, Fecha, CodigoProveedor, CodigoMoneda, Cambio, Estado) SELECT "
                      "i, '2026-03-01 00:00:00.000', 1, 1, 1, 'Pendiente' FROM n");
    for (int linea = 1; linea <= kLineas; ++linea) {
        const std::string l = std::to_string(linea);
        Sql(Base, serie +
                      "INSERT INTO LPEDIDOC (NumeroPedido, Linea, Fecha, CodigoProveedor, CodigoArticulo, "
                      "Descripcion, Cantidad, Precio, Dto1, Dto2, Dto3, Importe, PorcentajeIVA, PorcentajeRgo, "
                      "Estado, FechaEntrega) SELECT i, " +
                      l + ", '2026-03-01 00:00:00.000', 1, 'A-001', 'Tornillo', " + std::to_string(linea * 2) +
                      ", 10, 10, 0, 0, " + std::to_string(linea * 18) + ", 21, 0, 'Pendiente', NULL FROM n");
        if (linea <= 2)
            Sql(Base, serie +
                          "INSERT INTO LENTRADA (NumeroRegistro, Linea, Cantidad, NumeroPedido, LineaPedido) "
                          "SELECT i, " +
                          l + ", 1, i, " + l + " FROM n");
    }
    Sql(Base, "COMMIT");
}

TFiguras Consulta()
{
    TRangosPedidosCompra rangos;
    rangos.HastaFEntrega.clear();
    rangos.DesdeFecha = QStringLiteral("01/01/2026");
    rangos.HastaFecha = QStringLiteral("31/12/2026");
    TFiguras f;
    for (const QVariantMap &l : CargarPedidosCompra(rangos)) {
        ++f.Filas;
        f.Recibida += l.value(QStringLiteral("CantidadRecibida")).toDouble();
        f.Pendiente += l.value(QStringLiteral("CantidadPendiente")).toDouble();
        f.Importe += l.value(QStringLiteral("ImportePendiente")).toDouble();
    }
    return f;
}

TFiguras Directo(sqlite3 *Base)
{
    sqlite3_stmt *s = Preparar(
        Base, "SELECT L.*, L.CodigoArticulo AS CodigoArticulo2, P.Nombre AS NombreProveedor, L.Recibida, "
              "CASE WHEN L.Estado = 'Terminado' THEN 0 ELSE MAX(L.Cantidad - L.Recibida, 0) END AS Pendiente, "
              "ROUND(CASE WHEN L.Estado = 'Terminado' THEN 0 ELSE MAX(L.Cantidad - L.Recibida, 0) END * L.Precio * "
              "(1 - IFNULL(L.Dto1, 0) / 100.0) * (1 - IFNULL(L.Dto2, 0) / 100.0) * (1 - IFNULL(L.Dto3, 0) / 100.0), "
              "2) AS ImportePendiente FROM (SELECT L.*, (SELECT IFNULL(SUM(E.Cantidad), 0) FROM LENTRADA E WHERE "
              "E.NumeroPedido = L.NumeroPedido AND E.LineaPedido = L.Linea) AS Recibida FROM LPEDIDOC L) L LEFT JOIN "
              "PROVEEDR P ON P.Codigo = L.CodigoProveedor WHERE L.FechaEntrega IS NULL AND L.Estado IN ('Previsto', "
              "'Pendiente') AND L.Fecha >= '2026-01-01' AND L.Fecha < '2027-01-01'");
    const int columnas = sqlite3_column_count(s);
    TFiguras f;
    while (sqlite3_step(s) == SQLITE_ROW) {
        ++f.Filas;
        f.Recibida += sqlite3_column_double(s, columnas - 3);
        f.Pendiente += sqlite3_column_double(s, columnas - 2);
        f.Importe += sqlite3_column_double(s, columnas - 1);
    }
    sqlite3_finalize(s);
    return f;
}

void BM_ConsultaPedidosCompra(benchmark::State &state)
{
    QTemporaryDir carpeta;
    EntornoPedidos entorno(carpeta.path(), {QStringLiteral("PROVEEDR"), QStringLiteral("PEDIDOC"),
                                            QStringLiteral("LPEDIDOC"), QStringLiteral("OORDEN")});
    CrearPedidos(entorno.Base(), kPedidos / Escala());
    TFiguras motor, directo;
    CompararLados(
        state, "consulta/directo", kRondas, [] {},
        [&] {
            motor = Consulta();
            return motor.Filas > 0;
        },
        [&] { directo = Directo(entorno.Base()); },
        [&] { return motor.Filas == 0 || directo.Filas == 0 || motor == directo; });
    state.counters["filas"] = motor.Filas;
}
BENCHMARK(BM_ConsultaPedidosCompra)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

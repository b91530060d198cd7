// "Calcular Todos los Indicadores" of the customer master without its risk
// (which bench/sales times): the four document figures of customer 1
// (IndicadoresCliente.h) among 1,000,000 order lines and 1,000,000
// delivery-note lines of 1,000 customers, 2,000 of them open for customer 1
// (1,000 order lines to ship, 1,000 note lines to invoice), against the four
// figures by plain SQL through SQLite's C API on the same company file (the
// engine's collations and functions on both sides), the sides taking turns
// in one run. Counter "indicadores/directo": engine time / plain time (target
// at most 2). QVN_BENCH_ESCALA divides the sizes, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/SesionAplicacion.h>
#include <masters/IndicadoresCliente.h>
#include <platform/sql/Functions.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

using namespace qvn;

namespace {

using bench::Sql;

constexpr int kRondas = 5;
constexpr int kClientes = 1000;

int Escala()
{
    const int escala = qEnvironmentVariableIntValue("QVN_BENCH_ESCALA");
    return escala > 0 ? escala : 1;
}

std::string Numero(int Valor)
{
    return std::to_string(Valor);
}

// Document i belongs to customer 1 + i % 1,000; only customer 1's order lines
// are pending and only its note lines uninvoiced, each note's first line
// shipping one unit of the first line of the order of its number.
void Documentos(sqlite3 *Base, int Documentos)
{
    const std::string n = Numero(Documentos), clientes = Numero(kClientes);
    const std::string serie = "WITH RECURSIVE d(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM d WHERE i < " + n + ") ";
    const std::string diez = "WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < 10) ";
    Sql(Base, "BEGIN");
    Sql(Base, "INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, TipoCambioInvertido) VALUES (1, 1, 'NO')");
    Sql(Base, serie + "INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, Cambio) SELECT i, 1 + i % " + clientes +
                  ", 1 FROM d");
    Sql(Base, diez + "INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, Cantidad, Precio, Dto1, Dto2, Dto3, "
                     "Estado) SELECT P.NumeroRegistro, l.i, P.CodigoCliente, 10, 1 + (P.NumeroRegistro + l.i) % 13, "
                     "(l.i % 3) * 5, 0, 0, CASE WHEN P.CodigoCliente = 1 THEN 'Pendiente' ELSE 'Terminado' END FROM "
                     "PEDIDO P, l");
    Sql(Base, serie + "INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Cambio) SELECT i, 1 + i % " + clientes +
                  ", 1 FROM d");
    Sql(Base, diez + "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoCliente, Cantidad, Importe, NumeroRegistro, "
                     "LineaRegistro, NumeroFactura) SELECT A.NumeroAlbaran, l.i, A.CodigoCliente, 1, 5 + "
                     "(A.NumeroAlbaran * l.i) % 37, CASE WHEN l.i = 1 THEN A.NumeroAlbaran END, CASE WHEN l.i = 1 "
                     "THEN 1 END, CASE WHEN A.CodigoCliente = 1 THEN NULL ELSE A.NumeroAlbaran END FROM ALBARAN A, l");
    const std::string facturas = Numero(std::max(1, Documentos / 10));
    Sql(Base, "WITH RECURSIVE f(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM f WHERE i < " + facturas +
                  ") INSERT INTO FACTURA (NumeroFactura, CodigoCliente, Cambio, TotalFactura) SELECT i, 1 + i % " +
                  clientes + ", 1, 100 + i % 50 + 0.25 FROM f");
    Sql(Base, "WITH RECURSIVE o(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM o WHERE i < " + facturas +
                  ") INSERT INTO OFERTA (NumeroOferta, CodigoCliente, Cambio) SELECT i, 1 + i % " + clientes +
                  ", 1 FROM o");
    Sql(Base, "WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < 5) INSERT INTO LOFERTA "
              "(NumeroOferta, Linea, Estado, Importe) SELECT O.NumeroOferta, l.i, CASE l.i % 3 WHEN 0 THEN "
              "'Solicitada' WHEN 1 THEN 'Ofertada' ELSE 'Aceptada' END, 20 + l.i FROM OFERTA O, l");
    Sql(Base, "COMMIT");
    Sql(Base, "ANALYZE");
}

// The four figures of customer 1 by the statements of the figures' own
// texts, each summed in SQL.
const char *const SentenciasDirectas[] = {
    "SELECT COUNT(DISTINCT O.NumeroOferta), SUM(L.Importe * O.Cambio) FROM OFERTA O JOIN LOFERTA L ON "
    "O.NumeroOferta = L.NumeroOferta WHERE L.Estado IN ('Solicitada', 'Ofertada') AND O.CodigoCliente = 1",
    "SELECT COUNT(DISTINCT LP.NumeroRegistro), SUM(ROUND((LP.Cantidad - IFNULL((SELECT SUM(Cantidad) FROM LALBARAN "
    "WHERE NumeroRegistro = LP.NumeroRegistro AND LineaRegistro = LP.Linea), 0)) * LP.Precio * (1 - LP.Dto1 / 100.0) "
    "* (1 - LP.Dto2 / 100.0) * (1 - LP.Dto3 / 100.0) * P.Cambio, 2)) FROM PEDIDO P JOIN LPEDIDO LP ON "
    "LP.NumeroRegistro = P.NumeroRegistro WHERE P.CodigoCliente = 1 AND LP.Estado IN ('Previsto', 'Pendiente')",
    "SELECT COUNT(DISTINCT A.NumeroAlbaran), SUM(L.Importe * A.Cambio) FROM ALBARAN A JOIN LALBARAN L ON "
    "A.NumeroAlbaran = L.NumeroAlbaran WHERE (L.NumeroFactura IS NULL OR L.NumeroFactura = 0) AND A.CodigoCliente = 1",
    "SELECT COUNT(F.NumeroFactura), SUM(F.TotalFactura * F.Cambio) FROM FACTURA F WHERE F.CodigoCliente = 1",
};

void Indicadores(benchmark::State &state)
{
    QTemporaryDir carpeta;
    bench::EntornoModulo entorno(carpeta.path());
    ParametrosAplicacion.PathBaseDatos = carpeta.path();
    if (!ExistenciaTablasOK({QStringLiteral("PARAGENE"), QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"),
                             QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("FACTURA"),
                             QStringLiteral("OFERTA"), QStringLiteral("LOFERTA")}))
        std::abort();
    SesionAplicacion.CodigoEmpresa = 1;
    SesionAplicacion.DecimalesMonedaBase = 2;
    sql::FunctionHost anfitrion;
    sqlite3 *base = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
    Documentos(base, 100000 / Escala());
    entorno.ReiniciarModulo();
    SesionAplicacion.CodigoEmpresa = 1;
    SesionAplicacion.DecimalesMonedaBase = 2;

    TIndicadorCliente motor[4];
    struct
    {
        qint64 Documentos = 0;
        double Importe = 0;
    } directo[4];
    TIndicadorCliente (*const figuras[4])(qint64) = {OfertasPendientesAceptar, PedidosPendientesEnviar,
                                                     AlbaranesPendientesFacturar, FacturasRealizadas};
    sqlite3_stmt *sentencias[4];
    for (int i = 0; i < 4; ++i)
        sentencias[i] = bench::Preparar(base, SentenciasDirectas[i]);
    bench::CompararLados(
        state, "indicadores/directo", kRondas, [] {},
        [&] {
            for (int i = 0; i < 4; ++i)
                motor[i] = figuras[i](1);
            return true;
        },
        [&] {
            for (int i = 0; i < 4; ++i) {
                if (sqlite3_step(sentencias[i]) != SQLITE_ROW)
                    std::abort();
                directo[i] = {sqlite3_column_int64(sentencias[i], 0), sqlite3_column_double(sentencias[i], 1)};
                sqlite3_reset(sentencias[i]);
            }
        },
        [] { return true; });
    for (int i = 0; i < 4; ++i) {
        const Decimal importe = Decimal::FromDouble(directo[i].Importe, 2);
        if (motor[i].Documentos != directo[i].Documentos || motor[i].Importe != importe) {
            const std::string error =
                ("figure " + QString::number(i) + " differs: " + QString::number(motor[i].Documentos) + " " +
                 motor[i].Importe.ToString() + " / " + QString::number(directo[i].Documentos) + " " +
                 importe.ToString())
                    .toStdString();
            state.SkipWithError(error.c_str());
        }
    }
    state.counters["pedidos"] = motor[1].Importe.ToDouble();
    state.counters["albaranes"] = motor[2].Importe.ToDouble();
    for (sqlite3_stmt *s : sentencias)
        sqlite3_finalize(s);
    sqlite3_close_v2(base);
}

} // namespace

BENCHMARK(Indicadores)->Iterations(1)->Unit(benchmark::kSecond);

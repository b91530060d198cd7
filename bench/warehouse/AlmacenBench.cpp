// The stock ledger against one plain pass through SQLite's C API on the same
// company file (the engine's pragmas on both sides), the sides taking turns in
// one run:
//  - "regeneracion/directo": 1,000,000 movements of one article regenerated
//    from the first row (target at most 3);
//  - "lote/directo": 10,000 articles of 100 movements through the batch form
//    (target at most 3);
//  - "posteo/directo": 100,000 movements posted, each the article's latest,
//    regeneration on, in one caller transaction, against plain INSERTs of the
//    same rows with their balances (target at most 2);
//  - "posteo_misma_hora/directo": the same with each day's 1,000 movements at
//    one time of day, as a day's notes posted without a time are (the ledger
//    must not walk the rows already there at that time: same target);
//  - "stock_articulo/directo": "SELECT Codigo, dbo.fnZembro_StockArticulo(
//    Codigo) FROM ARTICULO" through the engine over 10,000 articles of 100
//    regenerated movements, against a correlated subquery on the ledger's
//    index (target at most 3);
//  - "rejilla_pedidos/directo": an order-line grid of 100,000 lines with two
//    deliveries each, its pending quantity and amount through
//    fnZembro_CantidadPteEnviarPedido and fnZembro_ImportePteEnviarPedido,
//    against correlated SUMs (target at most 3);
//  - "pte_enviar_lista/directo": CantidadPteEnviarYLista of an article with
//    10,000 open lines against one grouped statement (target at most 3).
// The plain pass reads an article's rows in ledger order, sums in C and writes
// every row by one prepared UPDATE by Numero, all in one transaction. Each
// case reports its sides' median times and the peak resident memory of its
// run ("pico_MB"). QVN_BENCH_ESCALA divides the sizes, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <bench/support/PedidoAnidado.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/MDCommonComercial.h>
#include <platform/sql/Functions.h>
#include <warehouse/MDAlmacen.h>

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

using namespace qvn;

namespace {

using bench::Paso;
using bench::Preparar;
using bench::Sql;

constexpr int kRondas = 2;

int Escala()
{
    const int escala = qEnvironmentVariableIntValue("QVN_BENCH_ESCALA");
    return escala > 0 ? escala : 1;
}

using bench::PicoMB;
using bench::ReiniciarPico;

// Binds a figure as the file's DECIMAL columns hold it: its exact text,
// without trailing zeros.
void Enlazar(sqlite3_stmt *Sentencia, int Posicion, double Valor, int Decimales = 6)
{
    char texto[48];
    int n = std::snprintf(texto, sizeof texto, "%.*f", Decimales, Valor);
    if (std::memchr(texto, '.', size_t(n))) {
        while (texto[n - 1] == '0')
            --n;
        if (texto[n - 1] == '.')
            --n;
    }
    if (n == 2 && texto[0] == '-' && texto[1] == '0')
        texto[0] = '0', n = 1;
    sqlite3_bind_text(Sentencia, Posicion, texto, n, SQLITE_TRANSIENT);
}

double Redondear(double Valor, int Decimales)
{
    const double factor = std::pow(10.0, Decimales);
    return std::round(Valor * factor) / factor;
}

// One row's figures after the running stock S and cost C (EC entries at their
// amount, SV exits at cost), as the ledger's rule gives them.
struct TCifras
{
    double Precio, Importe, PrecioMedio;
};

TCifras Siguiente(bool Entrada, double Cantidad, double Precio, double Importe, double &S, double &C)
{
    TCifras f{Precio, Importe, C};
    if (Entrada) {
        if (S + Cantidad <= 0)
            f.PrecioMedio = C;
        else if (S < 0)
            f.PrecioMedio = Precio;
        else
            f.PrecioMedio = Redondear((S * C + Importe) / (S + Cantidad), 6);
        S += Cantidad;
    } else {
        f.Precio = C;
        f.Importe = Redondear(Cantidad * C, 2);
        S -= Cantidad;
    }
    C = f.PrecioMedio;
    return f;
}

class Lado
{
public:
    explicit Lado(const QString &Carpeta) : entorno_(Carpeta)
    {
        SesionAplicacion.DecimalesMonedaBase = 2;
        almacen_ = std::make_unique<TMDAlmacen>();
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        Sql(base_, "PRAGMA synchronous=FULL; PRAGMA cache_size=-32000; PRAGMA journal_mode=WAL");
    }
    ~Lado()
    {
        sqlite3_close_v2(base_);
        almacen_.reset();
    }
    TMDAlmacen &Almacen() { return *almacen_; }
    sqlite3 *Base() { return base_; }

    // Articles Prefijo + 00001... of Filas movements each, from 01/01/2024,
    // Por Dia movements a day a minute apart: three entries of 3 at 4 to 8,
    // then a sale of 2; balances empty. The articles' codes.
    std::vector<std::string> Crear(const char *Prefijo, int Articulos, int Filas, int PorDia)
    {
        Sql(base_, "BEGIN");
        const std::string articulos = "WITH RECURSIVE a(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM a WHERE i < " +
                                      std::to_string(Articulos) +
                                      ") INSERT INTO ARTICULO (Codigo, Descripcion) SELECT '" + Prefijo +
                                      "' || printf('%05d', i), 'Artículo' FROM a";
        Sql(base_, articulos.c_str());
        const std::string filas =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(qint64(Articulos) * Filas - 1) + "), m(i, k) AS (SELECT i, i % " + std::to_string(Filas) +
            " FROM n) INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, "
            "CodigoAlmacen, Cantidad, Precio, Importe, NumeroDocumento, LineaDocumento, NumeroLote, Version, "
            "Ubicacion, StockArticulo, StockAlmacen, StockLote, StockVersion, StockUbicacion, PrecioMedio, Auto) "
            "SELECT (SELECT IFNULL(MAX(Numero), 0) FROM MOVIMTO) + i + 1, '" +
            Prefijo + "' || printf('%05d', i / " + std::to_string(Filas) +
            " + 1), strftime('%Y-%m-%d 00:00:00.000', '2024-01-01', '+' || (k / " + std::to_string(PorDia) +
            ") || ' days'), '1899-12-30 ' || time((k % " + std::to_string(PorDia) +
            ") * 60, 'unixepoch') || '.000', CASE WHEN k % 4 = 3 THEN 'SV' ELSE 'EC' END, 0, '', "
            "CASE WHEN k % 4 = 3 THEN 2 ELSE 3 END, CASE WHEN k % 4 = 3 THEN 0 ELSE 4 + k % 5 END, "
            "CASE WHEN k % 4 = 3 THEN 0 ELSE 3 * (4 + k % 5) END, 0, 0, '', '', '', 0, 0, 0, 0, 0, 0, 'SI' FROM m";
        Sql(base_, filas.c_str());
        Sql(base_, "COMMIT");
        Vaciar();
        std::vector<std::string> codigos;
        for (int i = 1; i <= Articulos; ++i)
            codigos.push_back(
                QStringLiteral("%1%2").arg(QLatin1String(Prefijo)).arg(i, 5, 10, QLatin1Char('0')).toStdString());
        return codigos;
    }
    // Every row's balances and cost-valued figures emptied, so each side writes every row.
    void Vaciar()
    {
        Sql(base_, "UPDATE MOVIMTO SET StockArticulo = 0, PrecioMedio = 0, "
                   "Precio = CASE WHEN TipoMovimiento = 'SV' THEN 0 ELSE Precio END, "
                   "Importe = CASE WHEN TipoMovimiento = 'SV' THEN 0 ELSE Importe END");
        Sql(base_, "PRAGMA wal_checkpoint(TRUNCATE)");
    }

    // The plain pass over the articles' ledgers, one transaction.
    void Directo(const std::vector<std::string> &Articulos)
    {
        Sql(base_, "BEGIN IMMEDIATE");
        sqlite3_stmt *leer = Preparar(base_, "SELECT Numero, TipoMovimiento, Cantidad, Precio, Importe FROM MOVIMTO "
                                             "WHERE CodigoArticulo = ? ORDER BY Fecha, Hora, Numero");
        sqlite3_stmt *escribir =
            Preparar(base_, "UPDATE MOVIMTO SET Cantidad = ?, Precio = ?, Importe = ?, PrecioMedio = ?, "
                            "StockArticulo = ?, StockAlmacen = ?, StockVersion = ?, StockUbicacion = ?, StockLote = ? "
                            "WHERE Numero = ?");
        for (const std::string &articulo : Articulos) {
            sqlite3_bind_text(leer, 1, articulo.c_str(), int(articulo.size()), SQLITE_STATIC);
            double S = 0, C = 0;
            while (sqlite3_step(leer) == SQLITE_ROW) {
                const bool entrada =
                    std::string_view(reinterpret_cast<const char *>(sqlite3_column_text(leer, 1))) == "EC";
                const double cantidad = sqlite3_column_double(leer, 2);
                const TCifras f =
                    Siguiente(entrada, cantidad, sqlite3_column_double(leer, 3), sqlite3_column_double(leer, 4), S, C);
                const double valores[] = {cantidad, f.Precio, f.Importe, f.PrecioMedio, S, 0, 0, 0, 0};
                for (int i = 0; i < 9; ++i)
                    Enlazar(escribir, i + 1, valores[i]);
                sqlite3_bind_int64(escribir, 10, sqlite3_column_int64(leer, 0));
                Paso(base_, escribir);
            }
            sqlite3_reset(leer);
        }
        sqlite3_finalize(leer);
        sqlite3_finalize(escribir);
        Sql(base_, "COMMIT");
    }

    QString Texto(const char *Consulta) { return bench::Texto(base_, Consulta); }
    // A statement through the engine on the company connection: the sum of
    // each numeric column after the first.
    std::vector<Decimal> SumasMotor(const QString &Consulta)
    {
        auto consulta = entorno_.Empresa()->Prepare(Consulta, {.oneStatement = true});
        consulta->Execute();
        std::vector<Decimal> sumas(size_t(std::max(consulta->ColumnCount() - 1, 0)));
        while (consulta->Next())
            for (size_t i = 0; i < sumas.size(); ++i)
                sumas[i] += Decimal::FromVariant(consulta->Value(int(i) + 1)).value_or(Decimal());
        return sumas;
    }

private:
    bench::EntornoModulo entorno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
};

// Both sides kRondas times, the first alternating; median times, their ratio and the peak memory. With
// Calentar, each side runs once untimed first: the plain handle wrote the data and holds its pages in its
// cache, the engine's reads them from the file the first time.
void Comparar(benchmark::State &state, const char *Nombre, const std::function<void()> &Preparar,
              const std::function<bool()> &Motor, const std::function<void()> &Directo,
              const std::function<bool()> &Iguales, bool Calentar = false)
{
    if (Calentar) {
        Preparar();
        Motor();
        Preparar();
        Directo();
    }
    bench::CompararLados(state, Nombre, kRondas, Preparar, Motor, Directo, Iguales);
    state.counters["pico_MB"] = PicoMB();
}

void Regeneracion(benchmark::State &state)
{
    ReiniciarPico();
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    const int filas = 1000000 / Escala();
    lado.Crear("A", 1, filas, 1000);
    const QString esperado = QString::number(filas / 4 * 7 + (filas % 4) * 3);
    const char *final = "SELECT CAST(StockArticulo AS INT) FROM MOVIMTO ORDER BY Numero DESC LIMIT 1";
    Comparar(
        state, "regeneracion/directo", [&] { lado.Vaciar(); },
        [&] {
            return lado.Almacen().RegeneraMovimientos(QStringLiteral("A00001"), {}, {}, {}, {},
                                                      QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                                                      QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0, {});
        },
        [&] { lado.Directo({"A00001"}); }, [&] { return lado.Texto(final) == esperado; });
}

void Lote(benchmark::State &state)
{
    ReiniciarPico();
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    const int articulos = 10000 / Escala();
    const std::vector<std::string> codigos = lado.Crear("B", articulos, 100, 10);
    QStringList lineas;
    for (const std::string &codigo : codigos)
        lineas << QString::fromStdString(codigo) + QStringLiteral("|01/01/2024");
    const QString datos = lineas.join(QStringLiteral("\r\n"));
    Comparar(
        state, "lote/directo", [&] { lado.Vaciar(); },
        [&] { return lado.Almacen().RegeneraMovimientos(datos, {}).isEmpty(); }, [&] { lado.Directo(codigos); },
        [&] {
            return lado.Texto("SELECT COUNT(*) FROM MOVIMTO WHERE PrecioMedio = 0") == u"0" &&
                   lado.Texto("SELECT CAST(SUM(StockArticulo) AS INT) FROM MOVIMTO WHERE Numero % 100 = 0") ==
                       QString::number(qint64(articulos) * 175);
        });
}

void Posteo(benchmark::State &state, bool MismaHora)
{
    ReiniciarPico();
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    const int filas = 100000 / Escala();
    Sql(lado.Base(), "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('P', 'Artículo')");
    auto movimiento = [MismaHora](int k) {
        TDatosMovimiento m;
        m.CodigoArticulo = QStringLiteral("P");
        m.Fecha = QDateTime(QDate(2024, 1, 1).addDays(k / 1000), QTime(0, 0));
        m.Hora = QDateTime(QDate(1899, 12, 30), QTime(0, 0).addSecs(MismaHora ? 0 : (k % 1000) * 60));
        const bool entrada = k % 4 != 3;
        m.TipoMovimiento = entrada ? QStringLiteral("EC") : QStringLiteral("SV");
        m.Cantidad = Decimal(entrada ? 3 : 2);
        m.Precio = Decimal(entrada ? 4 + k % 5 : 0);
        m.Importe = m.Cantidad * m.Precio;
        return m;
    };
    const std::vector<TDatosMovimiento> movimientos = [&] {
        std::vector<TDatosMovimiento> v;
        for (int k = 0; k < filas; ++k)
            v.push_back(movimiento(k));
        return v;
    }();
    const QString esperado = QString::number(filas / 4 * 7 + (filas % 4) * 3);
    Comparar(
        state, MismaHora ? "posteo_misma_hora/directo" : "posteo/directo",
        [&] { Sql(lado.Base(), "DELETE FROM MOVIMTO; PRAGMA wal_checkpoint(TRUNCATE)"); },
        [&] {
            TTransaccion transaccion(ConexionServicio(ConexionDatabase));
            for (const TDatosMovimiento &m : movimientos) {
                int numero = 0;
                if (!lado.Almacen().InsertarMovimiento(m, {}, numero) || numero == 0)
                    return false;
            }
            return transaccion.Finalizar();
        },
        [&] {
            sqlite3 *base = lado.Base();
            Sql(base, "BEGIN IMMEDIATE");
            sqlite3_stmt *insertar = Preparar(
                base,
                "INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, "
                "CodigoAlmacen, Cantidad, Precio, Importe, NumeroDocumento, LineaDocumento, NumeroLote, Version, "
                "Ubicacion, StockArticulo, StockAlmacen, StockLote, StockVersion, StockUbicacion, PrecioMedio, Auto) "
                "VALUES (?, ?, ?, ?, ?, 0, '', ?, ?, ?, 0, 0, '', '', '', ?, 0, 0, 0, 0, ?, 'SI')");
            double S = 0, C = 0;
            qint64 numero = 0;
            for (const TDatosMovimiento &m : movimientos) {
                const bool entrada = m.TipoMovimiento == u"EC";
                const double cantidad = m.Cantidad.ToDouble();
                const TCifras f = Siguiente(entrada, cantidad, m.Precio.ToDouble(), m.Importe.ToDouble(), S, C);
                const QByteArray fecha = m.Fecha.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
                const QByteArray hora = m.Hora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
                const QByteArray tipo = m.TipoMovimiento.toUtf8();
                sqlite3_bind_int64(insertar, 1, ++numero);
                sqlite3_bind_text(insertar, 2, "P", 1, SQLITE_STATIC);
                sqlite3_bind_text(insertar, 3, fecha.constData(), int(fecha.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insertar, 4, hora.constData(), int(hora.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insertar, 5, tipo.constData(), int(tipo.size()), SQLITE_TRANSIENT);
                Enlazar(insertar, 6, cantidad);
                Enlazar(insertar, 7, f.Precio);
                Enlazar(insertar, 8, f.Importe);
                Enlazar(insertar, 9, S);
                Enlazar(insertar, 10, f.PrecioMedio);
                Paso(base, insertar);
            }
            sqlite3_finalize(insertar);
            Sql(base, "COMMIT");
        },
        [&] {
            return lado.Texto("SELECT CAST(StockArticulo AS INT) FROM MOVIMTO ORDER BY Fecha DESC, Hora DESC, "
                              "Numero DESC LIMIT 1") == esperado;
        });
}

// Article stock through the database function per row, against a correlated
// subquery on the ledger's index; balances as regeneration leaves them.
void StockPorArticulo(benchmark::State &state)
{
    ReiniciarPico();
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    const int articulos = 10000 / Escala();
    lado.Directo(lado.Crear("S", articulos, 100, 10));
    const qint64 esperado = qint64(articulos) * 175;
    qint64 motor = -1, directo = -1;
    Comparar(
        state, "stock_articulo/directo", [&] { motor = directo = -1; },
        [&] {
            const std::vector<Decimal> sumas =
                lado.SumasMotor(QStringLiteral("SELECT Codigo, dbo.fnZembro_StockArticulo(Codigo) FROM ARTICULO"));
            motor = std::llround(sumas.at(0).ToDouble());
            return true;
        },
        [&] {
            sqlite3_stmt *s = Preparar(
                lado.Base(), "SELECT A.Codigo, CASE WHEN A.Comportamiento IN ('Sin Stock', 'Sin Movimientos') THEN 0 "
                             "ELSE IFNULL((SELECT M.StockArticulo FROM MOVIMTO M WHERE M.CodigoArticulo = A.Codigo "
                             "ORDER BY M.Fecha DESC, M.Hora DESC, M.Numero DESC LIMIT 1), 0) END FROM ARTICULO A");
            double suma = 0;
            while (sqlite3_step(s) == SQLITE_ROW)
                suma += sqlite3_column_double(s, 1);
            sqlite3_finalize(s);
            directo = std::llround(suma);
        },
        [&] { return (motor == -1 || motor == esperado) && (directo == -1 || directo == esperado); }, true);
}

// Lineas customer order lines of 10 at 2.50, ten to an order (rate 1), each
// with two deliveries of 3 and 4; the first Abiertas of article "Q", the
// rest spread over 90 others.
void CrearPedidos(Lado &lado, const QString &Carpeta, int Lineas, int Abiertas)
{
    ParametrosAplicacion.PathBaseDatos = Carpeta;
    if (!ExistenciaTablasOK({QStringLiteral("MONEDA"), QStringLiteral("PARAGENE"), QStringLiteral("PEDIDO"),
                             QStringLiteral("LPEDIDO"), QStringLiteral("LALBARAN")}))
        std::abort();
    SesionAplicacion.CodigoEmpresa = 1;
    RegistrarFuncionesEstadoPedido();
    const std::string lineas = std::to_string(Lineas);
    const std::string pedidos = std::to_string((Lineas + 9) / 10);
    const std::string abiertas = std::to_string(Abiertas);
    sqlite3 *base = lado.Base();
    Sql(base, "BEGIN");
    Sql(base, "INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2);"
              "INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, TipoCambioInvertido) VALUES (1, 1, 'NO')");
    Sql(base, ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + pedidos +
               ") INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, CodigoMoneda, Cambio) SELECT i, 1, 1, 1 FROM n")
                  .c_str());
    Sql(base, ("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + lineas +
               " - 1) INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Cantidad, Precio, "
               "Dto1, Dto2, Dto3, Estado, FechaEntrega) SELECT i / 10 + 1, i % 10 + 1, 1, CASE WHEN i < " +
               abiertas +
               " THEN 'Q' ELSE 'P' || (i % 90) END, 10, '2.5', 0, 0, 0, 'Pendiente', strftime('%Y-%m-%d "
               "00:00:00.000', '2024-01-01', '+' || (i % 365) || ' days') FROM n")
                  .c_str());
    Sql(base, ("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2 * " + lineas +
               " - 1) INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, CodigoArticulo, "
               "Cantidad, Cantidad2) SELECT i + 1, 1, i / 20 + 1, (i / 2) % 10 + 1, '', 3 + i % 2, 0 FROM n")
                  .c_str());
    Sql(base, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
}

// The floor of figures asked per row by a function: the bare engine on the
// plain handle asking each line's pending quantity and amount through
// functions that step a prepared statement per row. The sums of its pending
// quantities and amounts (in cents).
std::pair<qint64, qint64> RejillaAnidada(sqlite3 *Base)
{
    const bench::FuncionesPedidoAnidadas funciones(Base);
    sqlite3_stmt *s = Preparar(Base, "SELECT L.NumeroRegistro, pte_cantidad(L.NumeroRegistro, L.Linea), "
                                     "pte_importe(L.NumeroRegistro, L.Linea) FROM LPEDIDO L ORDER BY L.NumeroRegistro, "
                                     "L.Linea");
    double pendientes = 0, importes = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        pendientes += sqlite3_column_double(s, 1);
        importes += sqlite3_column_double(s, 2);
    }
    sqlite3_finalize(s);
    return {std::llround(pendientes), std::llround(importes * 100)};
}

// An order-line grid: each line's pending quantity and amount through the
// database functions, against correlated SUMs over the deliveries; and, in
// the same run, against the bare engine asking the same figures per row by
// two nested statements (RejillaAnidada): "rejilla_pedidos/anidado" is the
// engine's own cost over that floor, "anidado/directo" what the per-row
// statements cost whoever runs them.
void RejillaPedidos(benchmark::State &state)
{
    ReiniciarPico();
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    const int lineas = 100000 / Escala();
    CrearPedidos(lado, carpeta.path(), lineas, 0);
    // 3 pending at 2.50 on every line.
    const qint64 cantidad = qint64(lineas) * 3, centimos = qint64(lineas) * 750;
    qint64 motor[2] = {-1, -1}, directo[2] = {-1, -1};
    Comparar(
        state, "rejilla_pedidos/directo", [&] { motor[0] = motor[1] = directo[0] = directo[1] = -1; },
        [&] {
            const std::vector<Decimal> sumas = lado.SumasMotor(
                QStringLiteral("SELECT L.NumeroRegistro, dbo.fnZembro_CantidadPteEnviarPedido(L.NumeroRegistro, "
                               "L.Linea), dbo.fnZembro_ImportePteEnviarPedido(L.NumeroRegistro, L.Linea, '') FROM "
                               "LPEDIDO L ORDER BY L.NumeroRegistro, L.Linea"));
            motor[0] = std::llround(sumas.at(0).ToDouble());
            motor[1] = std::llround(sumas.at(1).ToDouble() * 100);
            return true;
        },
        [&] {
            sqlite3_stmt *s = Preparar(
                lado.Base(),
                "SELECT L.Estado, L.Cantidad, L.Precio, L.Dto1, L.Dto2, L.Dto3, P.Cambio, (SELECT SUM(A.Cantidad) "
                "FROM LALBARAN A WHERE A.NumeroRegistro = L.NumeroRegistro AND A.LineaRegistro = L.Linea) FROM "
                "LPEDIDO L JOIN PEDIDO P ON P.NumeroRegistro = L.NumeroRegistro ORDER BY L.NumeroRegistro, L.Linea");
            double pendientes = 0, importes = 0;
            while (sqlite3_step(s) == SQLITE_ROW) {
                const std::string_view estado(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
                double pendiente = sqlite3_column_double(s, 1) - sqlite3_column_double(s, 7);
                if (estado == "Terminado" || estado == "Anulado" || pendiente < 0)
                    pendiente = 0;
                double importe = Redondear(pendiente * sqlite3_column_double(s, 2), 2);
                for (int dto = 3; dto <= 5; ++dto)
                    importe = Redondear(importe * (1 - sqlite3_column_double(s, dto) / 100), 2);
                pendientes += pendiente;
                importes += Redondear(importe * sqlite3_column_double(s, 6), 2);
            }
            sqlite3_finalize(s);
            directo[0] = std::llround(pendientes);
            directo[1] = std::llround(importes * 100);
        },
        [&] {
            const auto bien = [&](const qint64 *Sumas) {
                return Sumas[0] == -1 || (Sumas[0] == cantidad && Sumas[1] == centimos);
            };
            return bien(motor) && bien(directo);
        },
        true);
    std::vector<double> anidado;
    for (int ronda = 0; ronda <= kRondas; ++ronda) {
        QElapsedTimer reloj;
        reloj.start();
        const std::pair<qint64, qint64> sumas = RejillaAnidada(lado.Base());
        // The first round warms the statements, as Comparar's does.
        if (ronda > 0)
            anidado.push_back(reloj.nsecsElapsed() / 1e9);
        if (sumas != std::pair<qint64, qint64>(cantidad, centimos))
            state.SkipWithError("the nested side's figures differ");
    }
    const double a = bench::Mediana(anidado);
    state.counters["anidado_s"] = a;
    state.counters["rejilla_pedidos/anidado"] = state.counters["motor_s"] / a;
    state.counters["anidado/directo"] = a / state.counters["directo_s"];
}

// An article's open lines and their list, against one grouped statement
// writing the same list.
void PendienteEnviarLista(benchmark::State &state)
{
    ReiniciarPico();
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    const int abiertas = 10000 / Escala();
    CrearPedidos(lado, carpeta.path(), 10 * abiertas, abiertas);
    QString listaMotor;
    std::string listaDirecta;
    qint64 motor = -1, directo = -1;
    Comparar(
        state, "pte_enviar_lista/directo", [&] { motor = directo = -1; },
        [&] {
            motor =
                std::llround(lado.Almacen().CantidadPteEnviarYLista(QStringLiteral("Q"), {}, listaMotor).ToDouble());
            return true;
        },
        [&] {
            sqlite3_stmt *s = Preparar(
                lado.Base(),
                "SELECT L.NumeroRegistro, L.Linea, L.Cantidad - IFNULL(SUM(A.Cantidad), 0) AS Pendiente FROM LPEDIDO "
                "L LEFT JOIN LALBARAN A ON A.NumeroRegistro = L.NumeroRegistro AND A.LineaRegistro = L.Linea WHERE "
                "L.CodigoArticulo = 'Q' AND L.Estado = 'Pendiente' GROUP BY L.NumeroRegistro, L.Linea HAVING "
                "Pendiente > 0 ORDER BY L.FechaEntrega, L.NumeroRegistro, L.Linea");
            double total = 0;
            listaDirecta.clear();
            char linea[64];
            while (sqlite3_step(s) == SQLITE_ROW) {
                const double pendiente = sqlite3_column_double(s, 2);
                total += pendiente;
                listaDirecta.append(
                    linea, size_t(std::snprintf(linea, sizeof linea, "%lld/%lld;%g\r\n", sqlite3_column_int64(s, 0),
                                                sqlite3_column_int64(s, 1), pendiente)));
            }
            sqlite3_finalize(s);
            directo = std::llround(total);
        },
        [&] {
            const qint64 esperado = qint64(abiertas) * 3;
            return (motor == -1 || (motor == esperado && listaMotor.count(u'\n') == abiertas)) &&
                   (directo == -1 || (directo == esperado && listaMotor.toStdString() == listaDirecta));
        },
        true);
}

} // namespace

BENCHMARK(Regeneracion)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Lote)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Posteo, repartido, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Posteo, misma_hora, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(StockPorArticulo)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(RejillaPedidos)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(PendienteEnviarLista)->Iterations(1)->Unit(benchmark::kSecond);

// Importing pending purchase order lines into one goods receipt against one
// plain pass through SQLite's C API on a company file of its own, the sides
// taking turns in one run:
//  - "importacion_pedidos/directo": 1,000 pending lines of one order (ten
//    articles in stock) imported into a new receipt in one pass (target at
//    most 3). The plain pass writes the same receipt header, each receipt
//    line, its "EC" movement at the end of its article's ledger with the
//    running balance and average price, the line's movement number, the
//    order line's state, and the order's state, in one transaction.
// Each side's thread CPU time is its median over the rounds; the peak
// resident memory of the run is "pico_MB". QVN_BENCH_ESCALA divides the size.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <purchasing/EfectosEntrada.h>
#include <purchasing/MDCompras.h>
#include <purchasing/RegistroCompras.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

using bench::Preparar;
using bench::Sql;

// Measures the CPU time the purchasing module takes to import pending order lines into a receipt,
// against hand-written SQLite statements doing the same. Each turn builds a new company in its own
// temporary folder through LadoMotor, which both sides use for the schema, the seed rows and the
// closing figures. The engine's turn then calls Importar, and the plain turn calls ImportarDirecto
// on a second connection. Only those calls are timed; the figures are read afterwards and end up
// in the label. With two rounds the turns run engine, plain, plain, engine, so neither side always
// goes first.
constexpr int kRondas = 2;
// Also the modulus that spreads the order lines over articles A0 to A9, so several lines hit the
// same ledger and each must build on the balance left by the one before.
constexpr int kArticulos = 10;

// Order 1 of supplier 1 with its pending lines, each of 5 units at 2 of one of ten articles with 100 in stock.
void PrepararEmpresa(sql::Connection &Empresa, int Lineas)
{
    Empresa.Execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, DtosCascadaCompra, TipoCambioInvertido, "
                                   "CodigoMonedaBase) VALUES (1, 'SI', 'NO', 1)"));
    Empresa.Execute(
        QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)"));
    Empresa.Execute(QStringLiteral("INSERT INTO PROVEEDR (Codigo, Nombre, CodigoMoneda, Origen) VALUES (1, 'Uno', 1, "
                                   "'Extranjero')"));
    Empresa.Execute(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, "
                                   "ControlNumeroLote, ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', "
                                   "'NO', 'NO', 'NO')"));
    Empresa.Execute(QStringLiteral("INSERT INTO PEDIDOC (NumeroPedido, CodigoProveedor, CodigoMoneda, Cambio, Estado) "
                                   "VALUES (1, 1, 1, 1, 'Pendiente')"));
    // The opening movements take numbers 1 to 10 and are dated four days before the receipt, so
    // the receipt's movements sort after them in each ledger. Each opens with a balance of 100 at
    // an average price of 2.
    for (int a = 0; a < kArticulos; ++a) {
        const QString codigo = QStringLiteral("A%1").arg(a);
        Empresa.Execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, ?)"), {codigo, codigo});
        Empresa.Execute(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, "
                                       "Cantidad, Precio, Importe, StockArticulo, PrecioMedio, NumeroDocumento, "
                                       "LineaDocumento, CodigoCuenta) VALUES (?, ?, '2025-03-01 00:00:00.000', "
                                       "'1899-12-30 07:00:00.000', 'EC', 100, 2, 200, 100, 2, 0, 0, 0)"),
                        {a + 1, codigo});
    }
    for (int l = 1; l <= Lineas; ++l)
        Empresa.Execute(QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoProveedor, CodigoArticulo, "
                                       "Descripcion, Cantidad, Precio, Importe, PorcentajeIVA, Estado) VALUES (1, ?, "
                                       "1, ?, 'x', 5, 2, 10, 21, 'Pendiente')"),
                        {l, QStringLiteral("A%1").arg(l % kArticulos)});
}

// One freshly seeded company with the engine's modules loaded. The plain side builds one too, so
// both start from the same tables and rows and differ only in who writes the receipt.
class LadoMotor
{
public:
    LadoMotor(const QString &Carpeta, int Lineas) : entorno_(Carpeta), lineas_(Lineas)
    {
        // Set on the shared session object, and equal to the two decimals of the currency that
        // PrepararEmpresa inserts.
        SesionAplicacion.DecimalesMonedaBase = 2;
        RegistrarModulosAlmacen();
        RegistrarModulosCompras();
        // The tables must exist before PrepararEmpresa inserts into them, and the two data modules
        // are created only once the parameter rows are in place.
        ExistenciaTablasOK({QStringLiteral("PARAGENE"), QStringLiteral("MONEDA"), QStringLiteral("PROVEEDR"),
                            QStringLiteral("PARAALMA"), QStringLiteral("PARACCOM"), QStringLiteral("ARTICULO"),
                            QStringLiteral("MOVIMTO"), QStringLiteral("PEDIDOC"), QStringLiteral("LPEDIDOC"),
                            QStringLiteral("ENTRADA"), QStringLiteral("LENTRADA"), QStringLiteral("LENTRADAEF")});
        PrepararEmpresa(*entorno_.Empresa(), Lineas);
        almacen_ = std::make_unique<TMDAlmacen>();
        compras_ = std::make_unique<TMDCompras>();
    }
    // Asks for every line's full 5 units and marks it 'Terminado', under the same delivery note,
    // date and time that ImportarDirecto writes. Building the list is part of the measured time.
    // Any result other than 1 counts as a failed import.
    bool Importar()
    {
        QList<TLineaPedidoImportada> lineas;
        for (int l = 1; l <= lineas_; ++l)
            lineas.append({1, l, Decimal(5), QStringLiteral("Terminado"), {}, {}});
        return efectos_entrada::ImportarPedidos(0, lineas,
                                                {QStringLiteral("ALB"), QDateTime(QDate(2025, 3, 5), QTime()),
                                                 QDateTime(QDate(1899, 12, 30), QTime(9, 0))},
                                                {}) == 1;
    }
    // Kept apart from the constructor so that the engine's turn can open this connection after its
    // timing ends. It has to be called before Cifras, which reads through it.
    void AbrirPlano() { plano_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_); }
    // Joins three figures with slashes: receipt lines, the sum of each article's last balance, and
    // the order's state. The last balance is the one on the article's highest movement number. For
    // 1,000 lines each article ends at 100 + 100 × 5 = 600, so the ten add up to 6,000.
    QString Cifras() const
    {
        return bench::Texto(plano_, "SELECT (SELECT COUNT(*) FROM LENTRADA) || '/' || (SELECT SUM(StockArticulo) FROM "
                                    "MOVIMTO M WHERE Numero = (SELECT MAX(Numero) FROM MOVIMTO N WHERE "
                                    "N.CodigoArticulo = M.CodigoArticulo)) || '/' || (SELECT Estado FROM PEDIDOC)");
    }
    ~LadoMotor()
    {
        // Closed in the destructor's body, while anfitrion_, which it was opened with, still
        // exists; members are destroyed only afterwards.
        if (plano_)
            sqlite3_close_v2(plano_);
    }

private:
    // Declared first so that it is destroyed last, after the data modules that work on its
    // company.
    bench::EntornoModulo entorno_;
    int lineas_;
    std::unique_ptr<TMDAlmacen> almacen_;
    std::unique_ptr<TMDCompras> compras_;
    sql::FunctionHost anfitrion_;
    sqlite3 *plano_ = nullptr;
};

// The same receipt written directly, in one transaction.
void ImportarDirecto(sqlite3 *Base, int Lineas)
{
    // Takes the write lock at once, and keeps all the writes in a single commit instead of one for
    // each statement.
    Sql(Base, "BEGIN IMMEDIATE");
    Sql(Base, "INSERT INTO ENTRADA (NumeroRegistro, Fecha, Hora, CodigoProveedor, CodigoMoneda, Cambio, NumeroAlbaran, "
              "NumeroAsiento) VALUES (1, '2025-03-05 00:00:00.000', '1899-12-30 09:00:00.000', 1, 1, 1, 'ALB', 0)");
    sqlite3_stmt *pedido = Preparar(Base, "SELECT CodigoArticulo, Descripcion, Precio, PorcentajeIVA FROM LPEDIDOC "
                                          "WHERE NumeroPedido = 1 AND Linea = ?1");
    // Parameter 1 serves as both the receipt line and the order line, since the two run in step.
    // The movement number starts at 0 and is filled in once the movement exists.
    sqlite3_stmt *linea = Preparar(
        Base, "INSERT INTO LENTRADA (NumeroRegistro, Linea, CodigoProveedor, CodigoArticulo, Descripcion, Cantidad, "
              "Precio, Importe, PorcentajeIVA, NumeroPedido, LineaPedido, NumeroMovimiento) VALUES (1, ?1, 1, ?2, ?3, "
              "5, ?4, ?5, ?6, 1, ?1, 0)");
    // All the receipt's movements share one date and time, so the number decides which is last.
    // Without it, a second line of the same article could start from an outdated balance.
    sqlite3_stmt *ultima = Preparar(Base, "SELECT StockArticulo, PrecioMedio FROM MOVIMTO WHERE CodigoArticulo = ?1 "
                                          "ORDER BY Fecha DESC, Hora DESC, Numero DESC LIMIT 1");
    // Numbers follow the highest in the whole table, not in the article's ledger: after the ten
    // opening movements the first one here is 11.
    sqlite3_stmt *movimiento = Preparar(
        Base, "INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, Cantidad, Precio, Importe, "
              "StockArticulo, PrecioMedio, NumeroDocumento, LineaDocumento, CodigoCuenta) SELECT MAX(Numero) + 1, ?1, "
              "'2025-03-05 00:00:00.000', '1899-12-30 09:00:00.000', 'EC', 5, ?2, ?3, ?4, ?5, 1, ?6, 1 FROM MOVIMTO");
    // last_insert_rowid() gives the connection's latest insert, so this must run after the
    // movement is inserted and before the next receipt line is.
    sqlite3_stmt *numero = Preparar(Base, "UPDATE LENTRADA SET NumeroMovimiento = last_insert_rowid() WHERE "
                                          "NumeroRegistro = 1 AND Linea = ?1");
    sqlite3_stmt *estado =
        Preparar(Base, "UPDATE LPEDIDOC SET Estado = 'Terminado' WHERE NumeroPedido = 1 AND Linea = ?1");
    for (int l = 1; l <= Lineas; ++l) {
        sqlite3_bind_int(pedido, 1, l);
        sqlite3_step(pedido);
        const QByteArray articulo = reinterpret_cast<const char *>(sqlite3_column_text(pedido, 0));
        const Decimal precio = bench::Exacto(pedido, 2);
        const Decimal importe = (Decimal(5) * precio).Rescaled(2);
        sqlite3_bind_int(linea, 1, l);
        sqlite3_bind_text(linea, 2, articulo.constData(), -1, SQLITE_TRANSIENT);
        // Values taken from the order row are valid only while its statement stays on that row,
        // which is why pedido is reset after the receipt line has been written.
        sqlite3_bind_value(linea, 3, sqlite3_column_value(pedido, 1));
        bench::Enlazar(linea, 4, precio);
        bench::Enlazar(linea, 5, importe);
        sqlite3_bind_value(linea, 6, sqlite3_column_value(pedido, 3));
        bench::Paso(Base, linea);
        sqlite3_reset(pedido);
        sqlite3_bind_text(ultima, 1, articulo.constData(), -1, SQLITE_TRANSIENT);
        Decimal stock, medio;
        if (sqlite3_step(ultima) == SQLITE_ROW)
            stock = bench::Exacto(ultima, 0), medio = bench::Exacto(ultima, 1);
        sqlite3_reset(ultima);
        // The first line of an article takes its balance from 100 to 105, the next one to 110.
        const Decimal nuevo = stock + Decimal(5);
        sqlite3_bind_text(movimiento, 1, articulo.constData(), -1, SQLITE_TRANSIENT);
        bench::Enlazar(movimiento, 2, precio);
        bench::Enlazar(movimiento, 3, importe);
        bench::Enlazar(movimiento, 4, nuevo);
        // Average price weighted by stock, to six decimals: (100 × 2 + 10) / 105 = 2. The
        // receipt's price equals the opening average, so it stays at 2 throughout.
        bench::Enlazar(movimiento, 5, (stock * medio + importe).Divided(nuevo, 6));
        sqlite3_bind_int(movimiento, 6, l);
        bench::Paso(Base, movimiento);
        sqlite3_bind_int(numero, 1, l);
        bench::Paso(Base, numero);
        sqlite3_bind_int(estado, 1, l);
        bench::Paso(Base, estado);
    }
    for (sqlite3_stmt *s : {pedido, linea, ultima, movimiento, numero, estado})
        sqlite3_finalize(s);
    Sql(Base, "UPDATE PEDIDOC SET Estado = 'Terminado' WHERE NumeroPedido = 1");
    Sql(Base, "COMMIT");
}

void ImportacionPedidos(benchmark::State &state)
{
    const int lineas = 1000 / bench::Escala();
    // Restarted before any company is built, so the reported peak covers the preparation and both
    // sides.
    bench::ReiniciarPico();
    std::vector<double> motor, directo;
    QString cifrasMotor, cifrasDirecto;
    for (auto _ : state)
        for (int ronda = 0; ronda < kRondas; ++ronda)
            for (int lado = 0; lado < 2; ++lado) {
                // Declared before the company so that it outlives it: the connections are closed
                // before the folder is removed.
                QTemporaryDir carpeta;
                LadoMotor empresa(carpeta.path(), lineas);
                // Round 0 gives the first turn to the engine and round 1 gives it to the plain
                // side.
                if ((lado + ronda) % 2 == 0) {
                    if (!bench::MedirCPU(motor, [&] { return empresa.Importar(); }))
                        state.SkipWithError("the import failed");
                    empresa.AbrirPlano();
                    cifrasMotor = empresa.Cifras();
                } else {
                    // This connection only reads the figures; the receipt is written through base,
                    // which is closed before they are read.
                    empresa.AbrirPlano();
                    sql::FunctionHost anfitrion;
                    sqlite3 *base = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
                    bench::MedirCPU(directo, [&] {
                        ImportarDirecto(base, lineas);
                        return true;
                    });
                    sqlite3_close_v2(base);
                    cifrasDirecto = empresa.Cifras();
                }
            }
    const double m = bench::Mediana(motor), d = bench::Mediana(directo);
    state.counters["motor_s"] = m;
    state.counters["directo_s"] = d;
    state.counters["importacion_pedidos/directo"] = m / d;
    state.counters["pico_MB"] = bench::PicoMB();
    // Puts both sides' figures next to each other; equal texts mean the same line count, final
    // stock and order state.
    state.SetLabel(("motor " + cifrasMotor + ", directo " + cifrasDirecto).toStdString());
}

} // namespace

// One iteration is enough because the rounds inside the function do the repeating; the library
// would otherwise choose its own count and rebuild the companies each time.
BENCHMARK(ImportacionPedidos)->Iterations(1)->Unit(benchmark::kSecond);

// Work-report posting against one plain pass through SQLite's C API on a
// company file of its own, the sides taking turns in one run:
//  - "posteo_partes/directo": 10,000 reports of the last operation of one
//    order, each consuming two components (a part and a waste), stored and
//    posted with re-pricing on, all in one caller transaction (target at
//    most 3). The plain pass stores each report and does the posting's reads
//    and writes by prepared statements: the operation and its order, the
//    report completed, its bonus line, two ledger rows at the end of their
//    article's ledger with their balances, two material-report lines, the
//    unit cost from the order's reports and material lines, the entry of the
//    good pieces and a read of the order's entries to re-price (none changes,
//    as each report costs the same).
// Each side's thread CPU time is its median over the rounds; the peak
// resident memory of the run is "pico_MB". QVN_BENCH_ESCALA divides the size.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/SesionAplicacion.h>
#include <production/MDProduccion.h>
#include <production/RegistroProduccion.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

using bench::Preparar;
using bench::Sql;

// Two rounds let each side go first once: engine, direct, then direct, engine.
constexpr int kRondas = 2;

using bench::PicoMB;
using bench::ReiniciarPico;

// The single date of all the reports. Postear passes the same day to ActualizarParte as a QDate,
// so the two must change together or the report just stored would not be the one asked for. It is
// later than the opening stock rows, which puts the new movements at the end of the ledger.
const char *const kFecha = "2025-03-05 00:00:00.000";

// The company of the benchmark: order 500 of A, one internal operation
// consuming M1 x 2 and giving off W1 x 0.1, both in stock.
void PrepararEmpresa(sql::Connection &Empresa)
{
    Empresa.Execute(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, "
                                   "ControlNumeroLote, ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', "
                                   "'NO', 'NO', 'NO')"));
    // RecalculoCosteAutomatico and IncluirDesperdicioEnCoste are both 'SI'. The direct pass
    // mirrors them by reading the order's entries again after each report and by taking the waste
    // off the material cost.
    Empresa.Execute(QStringLiteral("INSERT INTO PARAPROD (IdRegistro, TipoCalculoCostes, RecalculoCosteAutomatico, "
                                   "IncluirDesperdicioEnCoste, CalculoCosteUnGlobal, IntervaloSecuencia) VALUES (1, "
                                   "'Real', 'SI', 'SI', 'NO', 10)"));
    Empresa.Execute(QStringLiteral("INSERT INTO PARAPRIM (IdRegistro, ActANoControl) VALUES (1, 80)"));
    Empresa.Execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'A'), ('M1', 'M1'), "
                                   "('W1', 'W1')"));
    Empresa.Execute(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, Cantidad, Situacion, CodigoCliente) "
                                   "VALUES (500, 'A', 100000, 'Abierta', 0)"));
    // The operation sets the labour part of the cost: 0.2 hours at 30 gives 6 per piece. The
    // reports carry the same time and rate.
    Empresa.Execute(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, "
                                   "NumeroOperacion, TipoOperacion, CodigoProceso, TiempoPreparacionPrev, "
                                   "TiempoEjecucionPrev, UnidadTiempo, Tarifa, Cantidad, OperacionCronometrada) VALUES "
                                   "(500, 10, 'A', 1, 'Interna', 'P1', 0, 0.2, 'Horas', 30, 100000, 'SI')"));
    // Per piece, M1 costs 2 * 5 = 10 and W1 gives back 0.1 * 1 = 0.1. Together with the labour of
    // 6 the unit cost is 6 + 10 - 0.1 = 15.9, the same for all reports.
    Empresa.Execute(
        QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroSecuencia, CodigoComponente, "
                       "Cantidad, Tipo, NumeroOperacion, DescuentoManual) VALUES (500, 'A', 10, 'M1', 2, "
                       "'Pieza', 1, 'NO'), (500, 'A', 20, 'W1', 0.1, 'Desperdicio', 1, 'NO')"));
    // The opening stock also seeds the numbering: the direct pass takes MAX(Numero) + 1, which
    // would be NULL on an empty table. The million M1 is ample for 10,000 reports, which use
    // 20,000. A has no row, so its ledger starts from zero stock and zero average.
    Empresa.Execute(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, "
                                   "Cantidad, Precio, Importe, StockArticulo, PrecioMedio, NumeroDocumento, "
                                   "LineaDocumento, CodigoCuenta) VALUES (1, 'M1', '2025-03-01 00:00:00.000', "
                                   "'1899-12-30 07:00:00.000', 'EC', 1000000, 5, 5000000, 1000000, 5, 0, 0, 0), (2, "
                                   "'W1', '2025-03-01 00:00:00.000', '1899-12-30 07:00:00.000', 'EC', 10, 1, 10, 10, "
                                   "1, 0, 0, 0)"));
}

// One second per report makes the hour the part that tells reports apart, as operator, date and
// report number are the same for all. Index 3661 gives "1899-12-30 01:01:01.000" and the last of
// 10,000 gives 02:46:39. QTime wraps at midnight, so from 86,400 reports on the hours would
// repeat.
QString HoraParte(int Indice)
{
    return QTime(0, 0).addSecs(Indice).toString(QStringLiteral("1899-12-30 hh:mm:ss.000"));
}

// A company file with order 500 ready, plus the modules that post to it. Both sides build one; the
// direct side uses only its data and Cifras, never Postear.
class LadoMotor
{
public:
    explicit LadoMotor(const QString &Carpeta) : entorno_(Carpeta)
    {
        SesionAplicacion.DecimalesMonedaBase = 2;
        RegistrarModulosAlmacen();
        RegistrarModulosProduccion();
        // Comes before PrepararEmpresa, which inserts into these tables. PARTE, PARTMAT and BONO
        // start out empty and are filled by the posting.
        ExistenciaTablasOK({QStringLiteral("PARAALMA"), QStringLiteral("PARAPROD"), QStringLiteral("PARAPRIM"),
                            QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"), QStringLiteral("ORDEN"),
                            QStringLiteral("OORDEN"), QStringLiteral("CORDEN"), QStringLiteral("PARTE"),
                            QStringLiteral("PARTMAT"), QStringLiteral("BONO"), QStringLiteral("PROCESO")});
        PrepararEmpresa(*entorno_.Empresa());
        almacen_ = std::make_unique<TMDAlmacen>();
        produccion_ = std::make_unique<TMDProduccion>();
    }
    // Stores and posts the reports in one transaction.
    bool Postear(int Partes)
    {
        TTransaccion transaccion(ConexionServicio(ConexionDatabase));
        // Prepared once and rebound for each report. The values match the insert in
        // PostearDirecto: one good piece, 0.2 hours at rate 30, and the movement numbers still at
        // 0 or empty, as the report is not yet posted.
        auto insercion = entorno_.Empresa()->Prepare(
            QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, NumeroOrden, NumeroSecuencia, "
                           "CodigoProceso, CantidadTerminada, CantidadDefectuosas, CantidadRecuperable, "
                           "TiempoPreparacion, TiempoEjecucion, TiempoOperario, Tarifa, TarifaOperario, Importe, "
                           "GradoAvance, PiezasContables, CodigoIncidencia, NumeroInformeInspeccion, "
                           "NumeroMovimientoEntrada, NumeroMovimientoDefect, NumeroMovimientoSalida) VALUES (7, ?, ?, "
                           "0, 500, 10, 'P1', 1, 0, 0, 0, 0.2, 0, 30, 0, 0, '2', 'SI', 0, 0, 0, 0, '')"));
        for (int i = 0; i < Partes; ++i) {
            insercion->Bind(0, QString::fromLatin1(kFecha));
            insercion->Bind(1, HoraParte(i));
            insercion->Execute();
            // Identifies the report by operator, date, hour and number. The hour is built with the
            // same addSecs(i) as HoraParte, and has to equal the text stored just above.
            if (!produccion_->ActualizarParte(7, QDateTime(QDate(2025, 3, 5), QTime(0, 0)),
                                              QDateTime(QDate(1899, 12, 30), QTime(0, 0).addSecs(i)), 0))
                return false;
        }
        return transaccion.Finalizar();
    }
    // Number and total amount of the order entries, for comparing the sides in the label. With
    // 10,000 reports the direct pass makes 10,000 entries of 15.9, or 159,000. AbrirPlano has to
    // come first.
    QString Cifras() const
    {
        return bench::Texto(plano_, "SELECT COUNT(*) || '/' || SUM(Importe) FROM MOVIMTO WHERE TipoMovimiento = 'EOF'");
    }
    void AbrirPlano() { plano_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_); }
    // Closes the plain connection while anfitrion_ and entorno_ are still alive, since members are
    // destroyed after this body has run.
    ~LadoMotor()
    {
        if (plano_)
            sqlite3_close_v2(plano_);
    }

private:
    bench::EntornoModulo entorno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    std::unique_ptr<TMDProduccion> produccion_;
    sql::FunctionHost anfitrion_;
    sqlite3 *plano_ = nullptr;
};

// The posting's reads and writes done directly, in one transaction.
void PostearDirecto(sqlite3 *Base, int Partes)
{
    // Takes the write lock at once and keeps all the reports in one transaction, like the engine's
    // side. The statements below are prepared once, inside the measured time.
    Sql(Base, "BEGIN IMMEDIATE");
    sqlite3_stmt *parte = Preparar(
        Base, "INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, NumeroOrden, NumeroSecuencia, "
              "CodigoProceso, CantidadTerminada, CantidadDefectuosas, CantidadRecuperable, TiempoPreparacion, "
              "TiempoEjecucion, TiempoOperario, Tarifa, TarifaOperario, Importe, GradoAvance, PiezasContables, "
              "CodigoIncidencia, NumeroInformeInspeccion, NumeroMovimientoEntrada, NumeroMovimientoDefect, "
              "NumeroMovimientoSalida) VALUES (7, ?1, ?2, 0, 500, 10, 'P1', 1, 0, 0, 0, 0.2, 0, 30, 0, 0, '2', 'SI', "
              "0, 0, 0, 0, '')");
    sqlite3_stmt *operacion =
        Preparar(Base, "SELECT O.CodigoComponente, O.NumeroOperacion, O.TiempoEjecucionPrev, R.CodigoCliente FROM "
                       "OORDEN O JOIN ORDEN R ON R.Numero = O.NumeroOrden WHERE O.NumeroOrden = 500 AND "
                       "O.NumeroSecuencia = 10");
    // The report is inserted without its component and operation number, and this fills them in.
    // The cost query over PARTE filters on both columns, so a report that had not been completed
    // would be left out of the sum.
    sqlite3_stmt *completar = Preparar(Base, "UPDATE PARTE SET CodigoComponente = 'A', NumeroOperacion = 1 WHERE "
                                             "CodigoOperario = 7 AND Fecha = ?1 AND Hora = ?2 AND NumeroParte = 0");
    // An aggregate without GROUP BY returns a row even for an empty table, and IFNULL turns its
    // NULL into 0, so the first bonus gets number 1.
    sqlite3_stmt *bono = Preparar(Base, "INSERT INTO BONO (NumeroBono, CodigoOperario, Fecha, Hora, NumeroParte, "
                                        "TipoTrabajo, TiempoPrevisto, UnidadTiempo, Tiempo, Cantidad) SELECT "
                                        "IFNULL(MAX(NumeroBono), 0) + 1, 7, ?1, ?2, 0, 'A Prima', 0.2, 'Horas', 0.2, 1 "
                                        "FROM BONO");
    sqlite3_stmt *componentes = Preparar(Base, "SELECT CodigoComponente, Cantidad, Tipo FROM CORDEN WHERE NumeroOrden "
                                               "= 500 AND CodigoArticulo = 'A' AND NumeroOperacion = 1 ORDER BY "
                                               "NumeroSecuencia");
    // The newest row of an article holds its current stock and average price, so one row is enough
    // to continue the ledger. Numero settles ties within the same date and hour.
    sqlite3_stmt *ultima = Preparar(Base, "SELECT StockArticulo, PrecioMedio FROM MOVIMTO WHERE CodigoArticulo = ?1 "
                                          "ORDER BY Fecha DESC, Hora DESC, Numero DESC LIMIT 1");
    // Numbers run over the whole ledger, not per article. The opening rows hold 1 and 2, so the
    // first report writes 3 for M1, 4 for W1 and 5 for A.
    sqlite3_stmt *movimiento = Preparar(
        Base, "INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, Cantidad, Precio, Importe, "
              "StockArticulo, PrecioMedio, NumeroDocumento, LineaDocumento, CodigoCuenta) SELECT MAX(Numero) + 1, ?1, "
              "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 500, 10, 0 FROM MOVIMTO");
    // last_insert_rowid() is evaluated before this insert adds its own row, so it still refers to
    // the movement just written. No other insert may come between the two, and the later join on
    // Numero relies on that rowid being the movement's number.
    sqlite3_stmt *material = Preparar(
        Base, "INSERT INTO PARTMAT (NumeroOrden, CodigoComponente, Linea, NumeroOperacion, CodigoMaterial, Fecha, "
              "Hora, Cantidad, NumeroMovimiento) SELECT 500, 'A', IFNULL(MAX(Linea), 0) + 1, 1, ?1, ?2, ?3, ?4, "
              "last_insert_rowid() FROM PARTMAT WHERE NumeroOrden = 500 AND CodigoComponente = 'A'");
    // Appends to what the column holds. This works because the report is stored with an empty text
    // there; joining to NULL would give NULL.
    sqlite3_stmt *salida = Preparar(Base, "UPDATE PARTE SET NumeroMovimientoSalida = NumeroMovimientoSalida || ?3 "
                                          "WHERE CodigoOperario = 7 AND Fecha = ?1 AND Hora = ?2 AND NumeroParte = 0");
    // Sums over the reports posted so far, not just the current one, so the work grows with each
    // report. After n reports the result is 6 * n and n pieces.
    sqlite3_stmt *trabajo = Preparar(Base, "SELECT SUM(Tarifa * (TiempoPreparacion + TiempoEjecucion) + TiempoOperario "
                                           "* TarifaOperario + Importe), SUM(CantidadTerminada + CantidadDefectuosas) "
                                           "FROM PARTE WHERE NumeroOrden = 500 AND CodigoComponente = 'A' AND "
                                           "NumeroOperacion = 1");
    // Waste counts against the cost: after n reports this gives (10 - 0.1) * n = 9.9 * n. The
    // outer join keeps a material that has no line in CORDEN; its type is then NULL, falls to the
    // ELSE and is added.
    sqlite3_stmt *materiales =
        Preparar(Base, "SELECT SUM(CASE WHEN C.Tipo = 'Desperdicio' THEN -M.Importe ELSE "
                       "M.Importe END) FROM PARTMAT L JOIN MOVIMTO M ON M.Numero = "
                       "L.NumeroMovimiento LEFT JOIN CORDEN C ON C.NumeroOrden = 500 AND "
                       "C.CodigoArticulo = 'A' AND C.CodigoComponente = L.CodigoMaterial WHERE "
                       "L.NumeroOrden = 500 AND L.CodigoComponente = 'A' AND L.NumeroOperacion = "
                       "1");
    // Must run right after the entry of A is written, while that is still the highest number in
    // the ledger.
    sqlite3_stmt *entrada = Preparar(Base, "UPDATE PARTE SET NumeroMovimientoEntrada = (SELECT MAX(Numero) FROM "
                                           "MOVIMTO) WHERE CodigoOperario = 7 AND Fecha = ?1 AND Hora = ?2 AND "
                                           "NumeroParte = 0");
    sqlite3_stmt *entradas = Preparar(Base, "SELECT Numero, Cantidad, Precio, Importe FROM MOVIMTO WHERE "
                                            "TipoMovimiento IN ('EOF', 'EDF') AND NumeroDocumento = 500 AND "
                                            "CodigoArticulo = 'A' ORDER BY Fecha, Hora, Numero");
    // Binds the date and hour that the statements keyed on a report share as ?1 and ?2. The date
    // needs no copy because kFecha lives as long as the program.
    const auto fijar = [](sqlite3_stmt *S, const QString &Hora) {
        sqlite3_bind_text(S, 1, kFecha, -1, SQLITE_STATIC);
        bench::Enlazar(S, 2, Hora);
    };
    // Adds a movement at the end of an article's ledger, carrying its stock and average price
    // forward from the last row. With AlCoste the given price and amount are ignored and the
    // current average is used: the first M1 issue finds 1,000,000 in stock at 5, and writes an
    // amount of 10 and a stock of 999,998.
    const auto asentar = [&](const char *Articulo, const QString &Hora, const char *Tipo, double Cantidad,
                             double Precio, double Importe, bool Entrada, bool AlCoste) {
        sqlite3_bind_text(ultima, 1, Articulo, -1, SQLITE_STATIC);
        // An article without movements starts from zero stock and zero price, as happens with the
        // first entry of A.
        double S = 0, C = 0;
        if (sqlite3_step(ultima) == SQLITE_ROW)
            S = sqlite3_column_double(ultima, 0), C = sqlite3_column_double(ultima, 1);
        sqlite3_reset(ultima);
        if (AlCoste)
            Precio = C, Importe = Cantidad * C;
        // Only an entry at its own price can move the average, by weighting old stock and new
        // amount: with 1 piece at 15.9 and another at 15.9 it is 31.8 / 2 = 15.9. Issues and
        // entries at average cost leave it as it was. The test on S + Cantidad avoids dividing by
        // zero and keeps the old average if the stock is still negative.
        const double medio = Entrada && !AlCoste && S + Cantidad > 0 ? (S * C + Importe) / (S + Cantidad) : C;
        sqlite3_bind_text(movimiento, 1, Articulo, -1, SQLITE_STATIC);
        sqlite3_bind_text(movimiento, 2, kFecha, -1, SQLITE_STATIC);
        bench::Enlazar(movimiento, 3, Hora);
        sqlite3_bind_text(movimiento, 4, Tipo, -1, SQLITE_STATIC);
        bench::Enlazar(movimiento, 5, Decimal::FromDouble(Cantidad, 8));
        bench::Enlazar(movimiento, 6, Decimal::FromDouble(Precio, 8));
        bench::Enlazar(movimiento, 7, Decimal::FromDouble(Importe, 8));
        // Quantities are stored positive for issues too; the movement's direction shows in its
        // type and in the sign applied to the stock here.
        bench::Enlazar(movimiento, 8, Decimal::FromDouble(S + (Entrada ? Cantidad : -Cantidad), 8));
        bench::Enlazar(movimiento, 9, Decimal::FromDouble(medio, 8));
        bench::Paso(Base, movimiento);
    };
    for (int i = 0; i < Partes; ++i) {
        const QString hora = HoraParte(i);
        fijar(parte, hora);
        bench::Paso(Base, parte);
        // The row is fetched for the cost of the read, and its columns are not used: the
        // statements already hold order 500, article A and operation 1 as constants.
        sqlite3_step(operacion);
        sqlite3_reset(operacion);
        fijar(completar, hora);
        bench::Paso(Base, completar);
        fijar(bono, hora);
        bench::Paso(Base, bono);
        QString lista;
        // The cursor on CORDEN stays open while the body writes to MOVIMTO and PARTMAT. No row of
        // CORDEN changes meanwhile, so the loop meets M1 and then W1 undisturbed.
        while (sqlite3_step(componentes) == SQLITE_ROW) {
            // Copies the text, because the pointer SQLite returns for a column is valid only until
            // the statement is stepped or reset, or the value is converted.
            const QByteArray codigo = reinterpret_cast<const char *>(sqlite3_column_text(componentes, 0));
            const double cantidad = sqlite3_column_double(componentes, 1);
            const bool desperdicio =
                std::string_view(reinterpret_cast<const char *>(sqlite3_column_text(componentes, 2))) == "Desperdicio";
            // The part leaves stock as 'SOF' and the waste enters as 'EDE', both at average cost,
            // so the two zeros for price and amount are placeholders. It precedes the material
            // line, which picks up the number of this movement.
            asentar(codigo.constData(), hora, desperdicio ? "EDE" : "SOF", cantidad, 0, 0, desperdicio, true);
            // SQLite takes its own copy here, as codigo lives only for this turn of the loop while
            // the binding stays on the statement.
            sqlite3_bind_text(material, 1, codigo.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(material, 2, kFecha, -1, SQLITE_STATIC);
            bench::Enlazar(material, 3, hora);
            bench::Enlazar(material, 4, Decimal::FromDouble(cantidad, 8));
            bench::Paso(Base, material);
            lista += QString::number(sqlite3_last_insert_rowid(Base)) + QStringLiteral("\r\n");
        }
        sqlite3_reset(componentes);
        fijar(salida, hora);
        bench::Enlazar(salida, 3, lista);
        bench::Paso(Base, salida);
        // A sum without GROUP BY returns exactly one row, so the result of the step is not tested.
        // The values are read before the reset, after which they are no longer available.
        sqlite3_step(trabajo);
        const double internos = sqlite3_column_double(trabajo, 0), piezas = sqlite3_column_double(trabajo, 1);
        sqlite3_reset(trabajo);
        sqlite3_step(materiales);
        // Labour and materials over all the reports so far, divided by all their pieces. After two
        // reports: (12 + 19.8) / 2 = 15.9. The current report's material lines must already be
        // stored, or its labour would count without its materials. With no pieces the cost is 0.
        const double coste = piezas > 0 ? (internos + sqlite3_column_double(materiales, 0)) / piezas : 0;
        sqlite3_reset(materiales);
        // Enters the single good piece at its own cost, so the amount equals the price and the
        // average of A is worked out again.
        asentar("A", hora, "EOF", 1, coste, coste, true, false);
        fijar(entrada, hora);
        bench::Paso(Base, entrada);
        // Re-pricing reads the order's entries twice: their operations, then their prices.
        for (int vez = 0; vez < 2; ++vez) {
            // Walks through all the entries of the order so far, so report n reads 2 * n rows and
            // 10,000 reports read about 100 million. A differing price would only have its number
            // read, never rewritten; DoNotOptimize keeps the compiler from dropping that read.
            while (sqlite3_step(entradas) == SQLITE_ROW)
                if (sqlite3_column_double(entradas, 2) != coste)
                    benchmark::DoNotOptimize(sqlite3_column_int(entradas, 0));
            sqlite3_reset(entradas);
        }
    }
    // Finalizes all thirteen statements before the COMMIT. A statement added above has to be added
    // to this list too, or it would stay open when the caller closes the connection.
    for (sqlite3_stmt *s : {parte, operacion, completar, bono, componentes, ultima, movimiento, material, salida,
                            trabajo, materiales, entrada, entradas})
        sqlite3_finalize(s);
    Sql(Base, "COMMIT");
}

void PosteoPartes(benchmark::State &state)
{
    // Integer division, so a scale of 3 gives 3,333 reports. Both sides receive the same number.
    const int partes = 10000 / bench::Escala();
    ReiniciarPico();
    std::vector<double> motor, directo;
    QString cifrasMotor, cifrasDirecto;
    for (auto _ : state)
        for (int ronda = 0; ronda < kRondas; ++ronda)
            for (int lado = 0; lado < 2; ++lado) {
                QTemporaryDir carpeta;
                LadoMotor empresa(carpeta.path());
                // Engine first in round 0, direct pass first in round 1. Each turn has a new
                // company, since the cost of a posting depends on how many reports the order
                // already has.
                if ((lado + ronda) % 2 == 0) {
                    if (!bench::MedirCPU(motor, [&] { return empresa.Postear(partes); }))
                        state.SkipWithError("the posting failed");
                    // The plain connection is opened only after the engine's measured posting, so
                    // it is not there during it. It then reads the committed entries.
                    empresa.AbrirPlano();
                    cifrasMotor = empresa.Cifras();
                } else {
                    empresa.AbrirPlano();
                    sql::FunctionHost anfitrion;
                    sqlite3 *base = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
                    // PostearDirecto returns nothing, so the wrapper reports true and the result
                    // of MedirCPU is left unused.
                    bench::MedirCPU(directo, [&] {
                        PostearDirecto(base, partes);
                        return true;
                    });
                    // Closed before Cifras reads the result through the company's own connection,
                    // and while its anfitrion still exists.
                    sqlite3_close_v2(base);
                    cifrasDirecto = empresa.Cifras();
                }
            }
    const double m = bench::Mediana(motor), d = bench::Mediana(directo);
    state.counters["motor_s"] = m;
    state.counters["directo_s"] = d;
    // How many times the direct pass's CPU time the engine needs, taken from the medians and not
    // from single rounds.
    state.counters["posteo_partes/directo"] = m / d;
    state.counters["pico_MB"] = PicoMB();
    state.SetLabel(("motor " + cifrasMotor + ", directo " + cifrasDirecto).toStdString());
}

} // namespace

// A single iteration, as the rounds are inside the function. The time the library prints covers
// the set-up of the companies as well, so the counters carry the comparison.
BENCHMARK(PosteoPartes)->Iterations(1)->Unit(benchmark::kSecond);

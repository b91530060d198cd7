// The launch of a manufacturing order against one plain pass through
// SQLite's C API on a company file of its own, the sides taking turns in one
// run:
//  - "lanzamiento/directo": "Todos los Niveles" of article P, whose route
//    holds 99 sub-assemblies and a piece, each sub-assembly 19 pieces (the
//    first 38), so 2,000 component rows, and 5 internal operations on P and
//    on each sub-assembly, 500 operation rows (target at most 3). The plain
//    pass inserts the same header, component and operation rows by
//    prepared statements in one transaction, without reading the route.
// Each side's thread CPU time is its median over the rounds; the peak
// resident memory of the run is "pico_MB".
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <production/MDProduccion.h>
#include <production/RegistroProduccion.h>
#include <production/lanzamiento/Prodlanz.h>
#include <quality/MDCalidad.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

using bench::Preparar;
using bench::Sql;

// With two rounds and two sides, LanzamientoOrden builds four companies, and the sides run in the
// order engine, direct, direct, engine. An even count gives both sides the first turn equally
// often.
constexpr int kRondasLanzamiento = 2;
// LanzarDirecto writes its rows from these two constants and PiezasDe without reading the route,
// so both sides stay comparable only while PrepararRutas uses the same ones. The operation rows
// come to (1 + 99) * 5 = 500.
constexpr int kConjuntos = 99;
constexpr int kOperaciones = 5;

// The uneven first sub-assembly brings the component rows to a round figure: 38 + 98 * 19 = 1,900
// pieces, plus the 99 sub-assemblies and the one piece directly under P, make 2,000.
int PiezasDe(int Conjunto)
{
    return Conjunto == 1 ? 38 : 19;
}

// Pads the number to three digits, so 1 gives "S001" and 99 gives "S099". Both the route and the
// direct inserts take their codes from here, which keeps the names equal on the two sides.
QString Conjunto(int N)
{
    return QStringLiteral("S%1").arg(N, 3, 10, QLatin1Char('0'));
}

// The route of P: its sub-assemblies and piece, theirs, and the operations.
void PrepararRutas(sql::Connection &Empresa)
{
    Empresa.Execute(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, "
                                   "ControlNumeroLote, ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', "
                                   "'NO', 'NO', 'NO')"));
    Empresa.Execute(QStringLiteral("INSERT INTO PARAPROD (IdRegistro, IntervaloSecuencia) VALUES (1, 10)"));
    Empresa.Execute(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('CT', 'Centro', 30)"));
    // The 2,738 inserts that follow share one transaction: 200 for the articles with a route, 500
    // operations, 2,000 components and 38 pieces. Left to themselves they would each commit
    // separately and make the set-up far slower.
    Empresa.Execute(QStringLiteral("BEGIN TRANSACTION"));
    // Gives the article its route 'R' with version 'V' along with the article row. Pieces don't go
    // through here, as they have no route of their own.
    const auto articulo = [&](const QString &Codigo) {
        Empresa.Execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, ?)"),
                        {Codigo, QStringLiteral("Articulo ") + Codigo});
        Empresa.Execute(QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Version) VALUES (?, 'R', 'V')"),
                        {Codigo});
    };
    // A sub-assembly line names route 'R' of its component, which leads on to the next level,
    // while a piece gets an empty route and ends the branch. The quantity is 2 per unit of the
    // parent, so an order for 5 of P needs 10 of each sub-assembly. Operation 10 is the first one
    // that operaciones writes for the parent.
    const auto componente = [&](const QString &Padre, int Secuencia, const QString &Codigo, const QString &Tipo) {
        Empresa.Execute(QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, "
                                       "CodigoComponente, CodigoRutaComponente, Cantidad, Tipo, NumeroOperacion, "
                                       "DescuentoManual) VALUES (?, 'R', ?, ?, ?, 2, ?, 10, 'NO')"),
                        {Padre, Secuencia, Codigo, Tipo == u"Conjunto" ? QStringLiteral("R") : QString(), Tipo});
    };
    // Operations are numbered 10 to 50 in steps of 10, the same numbers LanzarDirecto binds.
    const auto operaciones = [&](const QString &Codigo) {
        for (int n = 1; n <= kOperaciones; ++n)
            Empresa.Execute(QStringLiteral("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, "
                                           "CodigoOperacion, TipoOperacion, CodigoProceso, Descripcion, "
                                           "TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, "
                                           "FactorConversionCompra) VALUES (?, 'R', ?, 'OP', 'Interna', 'CT', 'Op', "
                                           "0.5, 0.2, 'Horas', 1)"),
                            {Codigo, n * 10});
    };
    articulo(QStringLiteral("P"));
    operaciones(QStringLiteral("P"));
    // Builds one whole sub-assembly per turn: its article and route, its operations, its line
    // under P, then its pieces. The route's lines are numbered 1, 2, 3 and so on, whereas
    // LanzarDirecto writes order lines numbered 10, 20, 30.
    for (int s = 1; s <= kConjuntos; ++s) {
        articulo(Conjunto(s));
        operaciones(Conjunto(s));
        componente(QStringLiteral("P"), s, Conjunto(s), QStringLiteral("Conjunto"));
        for (int p = 1; p <= PiezasDe(s); ++p)
            componente(Conjunto(s), p, QStringLiteral("M%1").arg(p), QStringLiteral("Pieza"));
    }
    componente(QStringLiteral("P"), kConjuntos + 1, QStringLiteral("M1"), QStringLiteral("Pieza"));
    // The sub-assemblies share their pieces: S001 uses M1 to M38 and the others M1 to M19. One
    // article row per code is therefore enough, and the bound must stay at the largest value
    // PiezasDe returns.
    for (int p = 1; p <= 38; ++p)
        Empresa.Execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, ?)"),
                        {QStringLiteral("M%1").arg(p), QStringLiteral("Pieza %1").arg(p)});
    Empresa.Execute(QStringLiteral("COMMIT TRANSACTION"));
}

// A company file of its own with the route of P loaded, plus the objects needed to launch from it.
// The direct side builds one as well, for its tables and for Cifras, but never calls Lanzar; that
// way both sides start from the same data.
class LadoLanzamiento
{
public:
    explicit LadoLanzamiento(const QString &Carpeta) : entorno_(Carpeta)
    {
        SesionAplicacion.DecimalesMonedaBase = 2;
        RegistrarModulosAlmacen();
        RegistrarModulosProduccion();
        // This has to come before PrepararRutas, whose inserts need the tables. The list also
        // covers ORDEN, CORDEN and OORDEN, which LanzarDirecto writes and Cifras reads.
        ExistenciaTablasOK({QStringLiteral("PARAALMA"), QStringLiteral("PARAPROD"), QStringLiteral("PARACALI"),
                            QStringLiteral("ARTICULO"), QStringLiteral("RUTA"), QStringLiteral("COMPONEN"),
                            QStringLiteral("OPERCION"), QStringLiteral("OPERALT"), QStringLiteral("PROCESO"),
                            QStringLiteral("OPERARIO"), QStringLiteral("ORDEN"), QStringLiteral("CORDEN"),
                            QStringLiteral("OORDEN"), QStringLiteral("OORDALT"), QStringLiteral("LPEDIDO")});
        PrepararRutas(*entorno_.Empresa());
        almacen_ = std::make_unique<TMDAlmacen>();
        produccion_ = std::make_unique<TMDProduccion>();
        calidad_ = std::make_unique<TMDCalidad>();
        lanzamiento_ = std::make_unique<TfPRODLANZ>();
        lanzamiento_->LanzamientoOrdenSinMensajeProgreso = true;
    }
    // Launches 5 units of P. The company is new and holds no orders, so the launch counts as good
    // only if it also hands out number 1, the number LanzarDirecto writes. A second call on the
    // same object would fail that test.
    bool Lanzar()
    {
        TfPRODLANZ::TDatosLanzamiento datos;
        datos.TipoLanzamiento = QStringLiteral("Todos los Niveles");
        datos.CodigoArticulo = QStringLiteral("P");
        datos.CodigoRuta = QStringLiteral("R");
        datos.Cantidad = Decimal(5);
        datos.FechaOrden = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        int numero = 0;
        return lanzamiento_->LanzamientoOrden(datos, numero) && numero == 1;
    }
    // Opens a second, plain connection to the company, kept for Cifras. Call it once per object:
    // another call would overwrite the pointer and leave the first connection unclosed.
    void AbrirPlano() { plano_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_); }
    // Sums up the result as component rows, operation rows and total operation quantity, so that
    // the label shows whether both sides did the same work. For the direct side these are 2,000,
    // 500 and 5 * 5 + 99 * 5 * 10 = 4,975. AbrirPlano must have been called before. With no
    // operation rows SUM is NULL, and so is the whole concatenated text.
    QString Cifras() const
    {
        return bench::Texto(plano_, "SELECT (SELECT COUNT(*) FROM CORDEN) || '/' || (SELECT COUNT(*) FROM OORDEN) || "
                                    "'/' || (SELECT SUM(Cantidad) FROM OORDEN)");
    }
    // The body of a destructor runs before the members are destroyed, so the plain connection is
    // closed while anfitrion_, which it was opened with, and entorno_ still exist.
    ~LadoLanzamiento()
    {
        if (plano_)
            sqlite3_close_v2(plano_);
    }

private:
    // Declared first and so destroyed last: the modules and the launch object below go before the
    // environment they were created in.
    bench::EntornoModulo entorno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    std::unique_ptr<TMDProduccion> produccion_;
    std::unique_ptr<TMDCalidad> calidad_;
    std::unique_ptr<TfPRODLANZ> lanzamiento_;
    sql::FunctionHost anfitrion_;
    sqlite3 *plano_ = nullptr;
};

// The same rows inserted directly, in one transaction.
void LanzarDirecto(sqlite3 *Base)
{
    // IMMEDIATE takes the write lock at the start instead of at the first insert. Preparing the
    // statements falls inside the measured time too.
    Sql(Base, "BEGIN IMMEDIATE");
    Sql(Base, "INSERT INTO ORDEN (Numero, Descripcion, CodigoArticulo, CodigoCliente, Cantidad, Fecha, Situacion, "
              "CodigoRuta, OrdenPrincipal, Version) VALUES (1, 'Articulo P', 'P', 0, 5, '2026-03-01 00:00:00.000', "
              "'Abierta', 'R', 0, 'V')");
    sqlite3_stmt *componente = Preparar(
        Base, "INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroSecuencia, CodigoComponente, Descripcion, "
              "Version, NumeroOperacion, DescuentoManual, Cantidad, Tipo, SituacionOrden) VALUES (1, ?1, ?2, ?3, ?4, "
              "?5, 10, 'NO', 2, ?6, 'Abierta')");
    sqlite3_stmt *operacion = Preparar(
        Base, "INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, CodigoOperacion, NumeroOperacion, "
              "CodigoProceso, Descripcion, FactorConversionCompra, Cantidad, TipoOperacion, TiempoPreparacionPrev, "
              "TiempoEjecucionPrev, Tarifa, UnidadTiempo, SituacionOrden) VALUES (1, ?1, ?2, 'OP', ?3, 'CT', 'Op', 1, "
              "?4, 'Interna', 0.5, 0.2, 30, 'Horas', 'Abierta')");
    // Tipo is bound without a copy, which holds because the callers pass string literals. The
    // quantity 2 and operation 10 are fixed in the statement, matching the lines of the route.
    const auto escribirComponente = [&](const QString &Padre, int Secuencia, const QString &Codigo,
                                        const QString &Version, const char *Tipo) {
        bench::Enlazar(componente, 1, Padre);
        sqlite3_bind_int(componente, 2, Secuencia);
        bench::Enlazar(componente, 3, Codigo);
        bench::Enlazar(componente, 4, QStringLiteral("Articulo ") + Codigo);
        bench::Enlazar(componente, 5, Version);
        sqlite3_bind_text(componente, 6, Tipo, -1, SQLITE_STATIC);
        bench::Paso(Base, componente);
    };
    // Runs on across all the articles and is not restarted for each one: P takes 10 to 50, S001
    // takes 60 to 100, and the last operation of S099 gets 5,000. NumeroOperacion, in contrast,
    // starts again at 10 for each article.
    int secuencia = 0;
    const auto escribirOperaciones = [&](const QString &Articulo, int Cantidad) {
        for (int n = 1; n <= kOperaciones; ++n) {
            secuencia += 10;
            sqlite3_bind_int(operacion, 1, secuencia);
            bench::Enlazar(operacion, 2, Articulo);
            sqlite3_bind_int(operacion, 3, n * 10);
            sqlite3_bind_int(operacion, 4, Cantidad);
            bench::Paso(Base, operacion);
        }
    };
    for (int s = 1; s <= kConjuntos; ++s)
        escribirComponente(QStringLiteral("P"), s * 10, Conjunto(s), QStringLiteral("V"), "Conjunto");
    escribirComponente(QStringLiteral("P"), (kConjuntos + 1) * 10, QStringLiteral("M1"), QString(), "Pieza");
    // P is made in the order's quantity of 5; the sub-assemblies below get 10, being 5 units of P
    // times 2 in each.
    escribirOperaciones(QStringLiteral("P"), 5);
    for (int s = 1; s <= kConjuntos; ++s) {
        for (int p = 1; p <= PiezasDe(s); ++p)
            escribirComponente(Conjunto(s), p * 10, QStringLiteral("M%1").arg(p), QString(), "Pieza");
        escribirOperaciones(Conjunto(s), 10);
    }
    // Both statements are finalized before the COMMIT, so none is left open on the connection when
    // the caller closes it.
    sqlite3_finalize(componente);
    sqlite3_finalize(operacion);
    Sql(Base, "COMMIT");
}

void LanzamientoOrden(benchmark::State &state)
{
    bench::ReiniciarPico();
    std::vector<double> motor, directo;
    QString cifrasMotor, cifrasDirecto;
    for (auto _ : state)
        for (int ronda = 0; ronda < kRondasLanzamiento; ++ronda)
            for (int lado = 0; lado < 2; ++lado) {
                // A fresh folder and company for each turn, so no side meets rows left by the
                // other. The folder is declared before the company and therefore outlives it, and
                // is removed only once the company has been torn down.
                QTemporaryDir carpeta;
                LadoLanzamiento empresa(carpeta.path());
                empresa.AbrirPlano();
                // The sum of side and round swaps the order in alternate rounds: round 0 runs the
                // engine first, round 1 the direct pass. An effect of running first or second thus
                // falls on both sides. Building the company stays outside the function handed to
                // MedirCPU.
                if ((lado + ronda) % 2 == 0) {
                    if (!bench::MedirCPU(motor, [&] { return empresa.Lanzar(); }))
                        state.SkipWithError("the launch failed");
                    cifrasMotor = empresa.Cifras();
                } else {
                    sql::FunctionHost anfitrion;
                    sqlite3 *base = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
                    bench::MedirCPU(directo, [&] {
                        LanzarDirecto(base);
                        return true;
                    });
                    // The writing connection is closed before Cifras reads the committed rows
                    // through the company's own plain connection, and before its anfitrion goes
                    // out of scope.
                    sqlite3_close_v2(base);
                    cifrasDirecto = empresa.Cifras();
                }
            }
    const double m = bench::Mediana(motor), d = bench::Mediana(directo);
    state.counters["motor_s"] = m;
    state.counters["directo_s"] = d;
    // Above 1 the engine takes longer than the direct pass; 3 would mean three times its CPU time.
    state.counters["lanzamiento/directo"] = m / d;
    state.counters["pico_MB"] = bench::PicoMB();
    state.SetLabel(("motor " + cifrasMotor + ", directo " + cifrasDirecto).toStdString());
}

} // namespace

// One iteration is enough because the function repeats the work in its own rounds. The time the
// library reports also includes building the companies, so the counters are the figures to
// compare.
BENCHMARK(LanzamientoOrden)->Iterations(1)->Unit(benchmark::kSecond);

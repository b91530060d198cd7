// CopiarRegistrosAEmpresa of 10,000 five-line orders against 1,000, in one
// run: the time per order with many over the time with few (counter
// "muchos/pocos"; target at most 1.5). The orders go with their lines, as a
// document form hands them (the lines a detail table of the header), into a
// second company whose tables are emptied between rounds.
// QVN_BENCH_PEDIDOS="pocos,muchos" changes the two sizes for a quick reading.
#include <genew/copia/CopiaEmpresas.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

// Copiar also checks its result with this: 1,000 orders must leave 5,000 lines in company 2.
constexpr int kLineas = 5;
// With three rounds the median is a time really measured, the second of the sorted three.
constexpr int kRondas = 3;

// Discards messages and returns empty texts, so nothing the copy reports is shown or waits for an
// answer during a timed round.
class Silencio : public IServicioMensajes
{
public:
    void Mensaje(const QString &, const QString &, QString &, const QString &) override {}
    QString GradoSilencioProceso() const override { return {}; }
    QString MensajeProceso() const override { return {}; }
    void SetMensajeProceso(const QString &) override {}
};

// Company 1 holds Pedidos orders of kLineas lines; company 2 the same empty tables.
struct Entorno
{
    // Builds the environment in order: data folder and databases, named connections, services,
    // data module, then tables and rows, and last the open datasets that Copiar hands to the copy.
    Entorno(const QString &carpeta, int Pedidos) : pedidos(Pedidos)
    {
        // Found relative to the executable, so the benchmark depends on where its binary lies in
        // the build tree.
        ParametrosAplicacion.PathBaseDatosGeneral =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../share/qvnpedidos"));
        ParametrosAplicacion.DirectorioTrabajo = carpeta + QLatin1Char('/');
        ParametrosAplicacion.AliasBaseDatosModelo = QStringLiteral("QVNMODELO");
        sql::Engine &engine = sql::Engine::Instance();
        engine.SetDataFolder(carpeta);
        for (const QString &base :
             {QStringLiteral("QVNGENERAL"), QStringLiteral("QVNMODELO1"), QStringLiteral("QVNMODELO2")})
            if (!engine.DatabaseExists(base))
                engine.CreateDatabase(base);
        servicio.SetName(QStringLiteral("fGENEINIC"));
        for (const auto &[nombre, base] : {std::pair{QStringLiteral("Database"), QStringLiteral("QVNMODELO1")},
                                           {QStringLiteral("DatabaseGeneral"), QStringLiteral("QVNGENERAL")},
                                           {QStringLiteral("DatabaseAlt"), QStringLiteral("QVNMODELO1")}}) {
            // The connections belong to servicio and carry the names by which datasets refer to
            // them; "Database" and "DatabaseAlt" both lead to company 1.
            auto *conexion = new TQVNDatabase(&servicio);
            conexion->SetName(nombre);
            conexion->SetDatabaseName(base);
            conexion->Open();
        }
        RegistrarFormularioServicio(&servicio);
        RegistrarServicioMensajes(&silencio);
        ParametrosAplicacion.ParametroUsuario = QStringLiteral("ADMIN");
        ParametrosAplicacion.ParametroClaveAcceso = QStringLiteral("clave-admin");
        modulo = std::make_unique<TModuloDatos>();
        SesionAplicacion.CodigoEmpresa = 1;
        for (const QString &base : {QStringLiteral("QVNMODELO1"), QStringLiteral("QVNMODELO2")}) {
            const auto c = engine.Open(base);
            c->Execute(QStringLiteral("CREATE TABLE PEDIDO (NumeroPedido INT NOT NULL, Cliente VARCHAR(40) NULL, "
                                      "CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (NumeroPedido))"));
            c->Execute(QStringLiteral("CREATE TABLE LPEDIDO (NumeroPedido INT NOT NULL, Linea INT NOT NULL, "
                                      "Articulo VARCHAR(20) NULL, Unidades DECIMAL(12, 2) NULL, "
                                      "CONSTRAINT LPEDIDO_Clave1 PRIMARY KEY (NumeroPedido, Linea))"));
        }
        const auto origen = engine.Open(QStringLiteral("QVNMODELO1"));
        // Loads all the orders in one transaction; 10,000 orders mean 60,000 inserts.
        origen->BeginTransaction();
        for (int i = 1; i <= Pedidos; ++i) {
            origen->Execute(QStringLiteral("INSERT INTO PEDIDO VALUES (?, 'Cliente')"), {i});
            for (int l = 1; l <= kLineas; ++l)
                origen->Execute(QStringLiteral("INSERT INTO LPEDIDO VALUES (?, ?, 'ART', 1.5)"), {i, l});
        }
        origen->Commit();
        cabecera = new TQVNTable(&dueno);
        // This is the name of the connection component created above, not of the database file, so
        // the table reads QVNMODELO1.
        cabecera->SetDatabaseName(QStringLiteral("Database"));
        cabecera->SetTableName(QStringLiteral("PEDIDO"));
        cabecera->Open();
        auto *fuente = new TQVNDataSource(&dueno);
        fuente->SetDataSet(cabecera);
        lineas = new TQVNTable(&dueno);
        lineas->SetDatabaseName(QStringLiteral("Database"));
        lineas->SetTableName(QStringLiteral("LPEDIDO"));
        // Ties the lines to the header's current order: with the header on order 7, this table
        // shows only the five lines of order 7.
        lineas->SetMasterFields(QStringLiteral("NumeroPedido"));
        lineas->SetMasterSource(fuente);
        lineas->Open();
    }
    ~Entorno()
    {
        // The datasets go first, while the module and the connections they use still exist. The
        // services are then unregistered before the members behind them are destroyed, and the
        // engine closes its databases before the caller's folder disappears.
        dueno.DestroyComponents();
        modulo.reset();
        RegistrarServicioMensajes(nullptr);
        RegistrarFormularioServicio(nullptr);
        sql::Engine::Instance().CloseAll();
    }
    // Nanoseconds per order, or -1 when the copy failed or fell short.
    double Copiar()
    {
        const auto destino = sql::Engine::Instance().Open(QStringLiteral("QVNMODELO2"));
        // Emptied before the clock starts, so each round copies into empty tables and the deletion
        // is not timed.
        destino->Execute(QStringLiteral("DELETE FROM LPEDIDO"));
        destino->Execute(QStringLiteral("DELETE FROM PEDIDO"));
        QElapsedTimer reloj;
        reloj.start();
        try {
            CopiarRegistrosAEmpresa(2, cabecera, {lineas}, {QStringLiteral("Agregar/Sustituir"), false});
        } catch (const std::exception &) {
            // An exception becomes -1, which the caller reports as a benchmark error.
            return -1;
        }
        // Dividing by the orders makes the two sizes comparable: 2,000,000 ns for 1,000 orders
        // gives 2,000 ns per order. The check below comes after this reading and is not timed.
        const double tiempo = double(reloj.nsecsElapsed()) / pedidos;
        auto cuenta = destino->Prepare(QStringLiteral("SELECT COUNT(*) FROM LPEDIDO"));
        cuenta->Execute();
        return cuenta->Next() && cuenta->Value(0).toInt() == pedidos * kLineas ? tiempo : -1;
    }

    int pedidos;
    // Owns the three connections. Members are destroyed in reverse order, so it outlives the
    // module and the datasets' owner declared after it.
    TComponent servicio;
    TComponent dueno;
    Silencio silencio;
    std::unique_ptr<TModuloDatos> modulo;
    // Both tables are owned by dueno, which frees them; these pointers are only for handing them
    // to the copy.
    TQVNTable *cabecera = nullptr;
    TQVNTable *lineas = nullptr;
};

// Takes a copy, so sorting leaves the caller's list alone. The list must not be empty; for an even
// count it returns the upper of the two middle values.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Copia(benchmark::State &state)
{
    int pocos = 1000, muchos = 10000;
    // Only a value with exactly two parts replaces the defaults: "100,1000" gives 100 and 1,000.
    // An unset variable splits into one empty part and changes nothing.
    if (const QStringList tamanos = qEnvironmentVariable("QVN_BENCH_PEDIDOS").split(u','); tamanos.size() == 2) {
        pocos = tamanos[0].toInt();
        muchos = tamanos[1].toInt();
    }
    std::vector<double> pequena, grande;
    for (auto _ : state) {
        for (const auto &[pedidos, tiempos] : {std::pair{pocos, &pequena}, {muchos, &grande}}) {
            QTemporaryDir carpeta;
            // Declared after the folder, so it is destroyed first and the databases are closed
            // before their files are removed. Each size gets a fresh environment, shared by its
            // three rounds.
            Entorno e(carpeta.path(), pedidos);
            for (int ronda = 0; ronda < kRondas; ++ronda) {
                const double t = e.Copiar();
                if (t < 0)
                    state.SkipWithError("the copy failed or left orders behind");
                tiempos->push_back(t);
            }
        }
    }
    state.counters["pocos ns/pedido"] = Mediana(pequena);
    state.counters["muchos ns/pedido"] = Mediana(grande);
    // A ratio near 1 means the cost per order does not grow with the number of orders; 2,400 ns
    // against 2,000 ns gives 1.2.
    state.counters["muchos/pocos"] = Mediana(grande) / Mediana(pequena);
}

} // namespace

// One iteration is enough because the rounds repeat inside it. The time the library prints also
// includes building both environments, so the counters hold the result.
BENCHMARK(Copia)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must exist before the benchmarks run, since Entorno asks it for the executable's folder.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

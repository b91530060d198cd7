// The general search as a user runs it (pbBuscarClick: the SELECT built,
// run through EjecutarQuery with the time-out "Ilimitado", the rows copied
// into memory and shown) against the same SELECT run straight on the engine
// reading every row, on a customer table of 1,000,000 rows (integer key, ten
// columns, one memo) and on one of 100,000: (a) a word in 1% of the rows, TOP
// 100; (b) a word in no row, also against SQLite's own built-in LIKE over the
// same columns on a raw handle; (c) two words, restrictive; (d) direct by
// code. Timed alternately in one run; the counters are the ratios. IndicePalabras: the same word
// searches answered from a word index, on 1,000,000 and 10,000,000 customers.
#include <bench/support/EntornoBench.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/ConsultaBusqueda.h>
#include <genew/search/Genebusg.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/ClientDataSet.h>
#include <platform/sql/Collation.h>
#include <platform/sql/SqlEngine.h>
#include <platform/sql/Transaction.h>
#include <platform/sql/WordIndex.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <sqlite3.h>

using namespace qvn;

namespace {

constexpr int kGrande = 1000000;
constexpr int kPequena = 100000;

int CompareCollation(void *, int la, const void *a, int lb, const void *b)
{
    return sql::CompareCiAi(static_cast<const char *>(a), la, static_cast<const char *>(b), lb);
}

struct Datos
{
    QTemporaryDir dir;
    bench::EntornoModulo entorno{dir.path()};
    sqlite3 *crudo = nullptr;

    Datos()
    {
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        Crear(QStringLiteral("CLIENTE"), kGrande);
        Crear(QStringLiteral("CLIENTEP"), kPequena);
    }
    ~Datos() { sqlite3_close(crudo); }

    void Crear(const QString &tabla, int filas)
    {
        entorno.Empresa()->Execute(
            QStringLiteral("CREATE TABLE dbo.%1 (Codigo INT NOT NULL, Nombre VARCHAR(60), Direccion "
                           "VARCHAR(60), Poblacion VARCHAR(40), Provincia VARCHAR(40), CodigoPostal "
                           "VARCHAR(10), Telefono VARCHAR(20), Email VARCHAR(60), FechaAlta DATETIME, "
                           "Importe DECIMAL(12,2), Notas TEXT, CONSTRAINT %1_Clave1 PRIMARY KEY (Codigo))")
                .arg(tabla));
        if (!crudo) {
            // A raw handle for SQLite's own LIKE; the rows are written through the engine (its checks).
            sqlite3_open_v2((dir.path() + QStringLiteral("/qvnmodelo1.db")).toUtf8().constData(), &crudo,
                            SQLITE_OPEN_READONLY, nullptr);
            sqlite3_create_collation_v2(crudo, sql::kCollationName, SQLITE_UTF8, nullptr, CompareCollation, nullptr);
            sqlite3_busy_timeout(crudo, 5000);
            sqlite3_exec(crudo, "PRAGMA cache_size=-32000", nullptr, nullptr, nullptr);
        }
        const auto empresa = entorno.Empresa();
        sql::Transaction carga(*empresa);
        auto insert =
            empresa->Prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(tabla));
        static const char *const poblaciones[] = {"Madrid", "Sevilla", "Bilbao", "Valencia", "Zaragoza"};
        for (int n = 1; n <= filas; ++n) {
            // One row in a hundred holds the word "zafiro" in its name.
            const QVariantList valores{
                n,
                (n % 100 == 0 ? QStringLiteral("Comercial Zafiro %1 SL") : QStringLiteral("Cliente García %1 SA"))
                    .arg(n),
                QStringLiteral("Calle Mayor %1").arg(n % 500),
                QString::fromLatin1(poblaciones[n % 5]),
                QString::fromLatin1(poblaciones[(n / 5) % 5]),
                QStringLiteral("28001"),
                QStringLiteral("910000000"),
                QStringLiteral("cliente%1@correo.es").arg(n),
                QStringLiteral("2024-01-01 00:00:00.000"),
                QStringLiteral("125.50"),
                QStringLiteral("Observaciones del cliente %1: entrega por la mañana").arg(n)};
            for (int i = 0; i < valores.size(); ++i)
                insert->Bind(i, valores[i]);
            insert->Execute();
        }
        carga.Commit();
    }
};

Datos *datos = nullptr;
TfGENEBUSG *dialogo = nullptr;

double Segundos(std::chrono::steady_clock::time_point inicio)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void Preparar(const QString &tabla, const QString &espera = QStringLiteral("Ilimitado"))
{
    dialogo->NombreTabla = tabla;
    dialogo->FiltroRestrictivo.clear();
    dialogo->CamposVisibles.clear();
    dialogo->Opciones.clear();
    dialogo->ListaCampos =
        datos->entorno.Modulo().ListaCamposTabla(tabla, QStringLiteral("CfgExtendida")).split(QStringLiteral("\r\n"));
    dialogo->FiltroCamposInicial.clear();
    for (const QString &linea : dialogo->ListaCampos)
        dialogo->FiltroCamposInicial << linea.section(QLatin1Char(','), 0, 0) + QLatin1Char('=');
    dialogo->FiltroCampos = dialogo->FiltroCamposInicial;
    dialogo->Configuracion = QStringList{
        QStringLiteral("Número Máximo de Registros a Mostrar=100"), QStringLiteral("Tiempo de Espera Máximo=") + espera,
        QStringLiteral("Modalidad de Búsqueda por Defecto=Auto"), QStringLiteral("Mostrar Resultados Siempre=NO"),
        QStringLiteral("Formato de Rejilla=Auto")};
}

// The search as the user runs it: rows in memory, number of rows.
double Dialogo(const QString &tabla, const QString &texto, int &filas,
               const QString &espera = QStringLiteral("Ilimitado"))
{
    Preparar(tabla, espera);
    dialogo->TextoABuscar->SetText(texto);
    const auto inicio = std::chrono::steady_clock::now();
    dialogo->pbBuscarClick(nullptr);
    const double s = Segundos(inicio);
    filas = dialogo->ClientDataSet1->Active() ? dialogo->ClientDataSet1->RecordCount() : -1;
    return s;
}

// The same SELECT straight on the engine, every value of every row read.
double Motor(const QString &tabla, const QString &texto)
{
    Preparar(tabla);
    TConsultaBusqueda c;
    c.NombreTabla = tabla;
    c.ListaCampos = dialogo->ListaCampos;
    c.FiltroCampos = texto.startsWith(QLatin1Char('*')) ? AsignarValoresDirectos(texto, dialogo->FiltroCamposInicial)
                                                        : dialogo->FiltroCamposInicial;
    c.Texto = texto;
    c.NumeroMaximo = QStringLiteral("100");
    c.CamposIndice = QStringLiteral("Codigo");
    const QString sentencia = SentenciaBusquedaGeneral(c);
    const auto inicio = std::chrono::steady_clock::now();
    auto consulta = datos->entorno.Empresa()->Prepare(sentencia);
    consulta->Execute();
    QVariant v;
    while (consulta->Next())
        for (int i = 0; i < consulta->ColumnCount(); ++i)
            v = consulta->Value(i);
    benchmark::DoNotOptimize(v);
    return Segundos(inicio);
}

// A statement on the raw handle, every value of every row read.
double Crudo(const QString &sentencia)
{
    const QByteArray texto = sentencia.toUtf8();
    const auto inicio = std::chrono::steady_clock::now();
    sqlite3_stmt *consulta = nullptr;
    sqlite3_prepare_v2(datos->crudo, texto.constData(), -1, &consulta, nullptr);
    while (sqlite3_step(consulta) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(consulta); ++i)
            benchmark::DoNotOptimize(sqlite3_column_text(consulta, i));
    sqlite3_finalize(consulta);
    return Segundos(inicio);
}

// SQLite's own LIKE (ASCII case-insensitive) over the same columns, after a condition of its own.
double Propio(const QString &tabla, const char *palabra, const QString &antes = {})
{
    return Crudo(
        QStringLiteral("SELECT * FROM %1 WHERE %3(ifnull(Codigo,'')||' '||ifnull(Nombre,'')||' '||ifnull(Direccion,'')"
                       "||' '||ifnull(Poblacion,'')||' '||ifnull(Provincia,'')||' '||ifnull(CodigoPostal,'')||' '||"
                       "ifnull(Telefono,'')||' '||ifnull(Email,'')||' '||ifnull(FechaAlta,'')||' '||ifnull(Importe,'')"
                       "||' '||ifnull(Notas,'')) LIKE '%%%2%%' ORDER BY Codigo LIMIT 100")
            .arg(tabla, QLatin1String(palabra), antes));
}

struct Caso
{
    const char *nombre;
    const char *texto;
    int filas; // expected rows on the large table
};
const Caso kCasos[] = {{"a_palabra_1pc", "zafiro", 100},
                       {"b_palabra_ninguna", "quimera", 0},
                       {"c_restrictiva", "&zafiro,madrid", 100},
                       {"d_directa", "*500000", 1}};

void Busqueda(benchmark::State &state)
{
    const Caso &caso = kCasos[state.range(0)];
    const QString texto = QString::fromUtf8(caso.texto);
    double grandeDialogo = 0, grandeMotor = 0, pequenaDialogo = 0, pequenaMotor = 0, propio = 0;
    int filas = 0, filasPequena = 0;
    for (auto _ : state) {
        grandeDialogo += Dialogo(QStringLiteral("CLIENTE"), texto, filas);
        grandeMotor += Motor(QStringLiteral("CLIENTE"), texto);
        pequenaDialogo += Dialogo(QStringLiteral("CLIENTEP"), texto, filasPequena);
        pequenaMotor += Motor(QStringLiteral("CLIENTEP"), texto);
        if (state.range(0) == 1)
            propio += Propio(QStringLiteral("CLIENTE"), "quimera");
    }
    if (filas != caso.filas)
        state.SkipWithError("the search did not find the expected rows");
    const double n = double(state.iterations());
    state.counters["ratio_motor"] = grandeDialogo / grandeMotor;
    state.counters["ratio_1M_100k"] = grandeDialogo / pequenaDialogo;
    state.counters["ms_1M"] = 1000 * grandeDialogo / n;
    state.counters["ms_motor_1M"] = 1000 * grandeMotor / n;
    state.counters["ms_100k"] = 1000 * pequenaDialogo / n;
    if (propio > 0) {
        state.counters["ratio_like_sqlite"] = grandeDialogo / propio;
        state.counters["ms_like_sqlite_1M"] = 1000 * propio / n;
    }
}
// The scan of every row (case b) takes seconds: three rounds; the others take milliseconds, where
// a few rounds would measure the machine's noise.
BENCHMARK(Busqueda)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(Busqueda)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A word search answered from the table's word index against today's scan of every row, on
// 1,000,000 customers (the table above) and on 10,000,000 (made here, dropped after): a word in no
// row and a word in 1% of the rows, as the user runs them; the scan without a time-out, the index
// with the dialog's 5 seconds. Counters: the scan's and the index's milliseconds (medians) and
// their ratio, per word; the index's making in seconds; and for the 1 % word, the floors of its
// answer: the dialog showing the table's first 100 rows, SQLite's own statement of the index's plan,
// its MATCH of the word's trigrams and its read of the 100 rows, the first three also as ratios to
// the scan.
void IndicePalabras(benchmark::State &state)
{
    const bool diez = state.range(0) == 1;
    const QString tabla = diez ? QStringLiteral("CLIENTE10M") : QStringLiteral("CLIENTE");
    const auto empresa = datos->entorno.Empresa();
    if (diez)
        datos->Crear(tabla, 10 * kGrande);
    const int rondasScan = diez ? 1 : 3;
    const struct
    {
        const char *nombre;
        const char *texto;
        int filas;
    } palabras[] = {{"ninguna", "quimera", 0}, {"1pc", "zafiro", 100}};
    for (auto _ : state) {
        for (const auto &palabra : palabras) {
            std::vector<double> tiempos;
            int filas = -1;
            for (int i = 0; i < rondasScan; ++i)
                tiempos.push_back(Dialogo(tabla, QString::fromLatin1(palabra.texto), filas));
            if (filas != palabra.filas)
                state.SkipWithError("the scan did not find the expected rows");
            state.counters[std::string("ms_scan_") + palabra.nombre] = 1000 * bench::Mediana(tiempos);
        }
        // The dialog's own share of a 100-row answer: a word of every row, the scan stopping at the 100th.
        {
            std::vector<double> tiempos;
            int filas = -1;
            for (int i = 0; i < 5; ++i)
                tiempos.push_back(Dialogo(tabla, QStringLiteral("cliente"), filas));
            if (filas != 100)
                state.SkipWithError("the first 100 rows were not found");
            state.counters["ms_dialogo_100_primeras"] = 1000 * bench::Mediana(tiempos);
        }
        Preparar(tabla);
        QStringList columnas;
        for (const TCampoBusqueda &campo : CamposDeLista(dialogo->ListaCampos))
            columnas << campo.Nombre;
        const auto inicio = std::chrono::steady_clock::now();
        empresa->Execute(QStringLiteral("CREATE FULLTEXT INDEX ON %1 (%2)").arg(tabla, columnas.join(u',')));
        state.counters["s_indice"] = Segundos(inicio);
        for (const auto &palabra : palabras) {
            std::vector<double> tiempos;
            int filas = -1;
            for (int i = 0; i < 5; ++i)
                tiempos.push_back(Dialogo(tabla, QString::fromLatin1(palabra.texto), filas, QStringLiteral("5")));
            if (filas != palabra.filas)
                state.SkipWithError("the index did not find the rows the scan found");
            const double ms = 1000 * bench::Mediana(tiempos);
            state.counters[std::string("ms_indice_") + palabra.nombre] = ms;
            state.counters[std::string("ratio_") + palabra.nombre] =
                ms / state.counters[std::string("ms_scan_") + palabra.nombre];
        }
        // What SQLite itself takes, on a raw handle, for the 1 % word's answer and its parts: the index's
        // plan as one SQLite statement (the candidates, the table walked in key order to the 100th row, its
        // own LIKE), the index's rowids of the word's trigrams, all of them, as the candidates are taken;
        // and the 100 rows read by their keys.
        const QString indice = QStringLiteral("\"%1\"").arg(sql::WordIndexName(tabla));
        const QString coincidencias = QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH '%2'")
                                          .arg(indice, sql::WordIndexQuery(QStringLiteral("%zafiro%")));
        QStringList claves;
        for (int n = 100; n <= 10000; n += 100)
            claves << QString::number(n);
        const QString cien =
            QStringLiteral("SELECT * FROM %1 WHERE Codigo IN (%2) ORDER BY Codigo").arg(tabla, claves.join(u','));
        const std::pair<const char *, std::function<double()>> suelos[] = {
            {"ms_sqlite_plan_1pc",
             [&] { return Propio(tabla, "zafiro", QStringLiteral("+rowid IN (%1) AND ").arg(coincidencias)); }},
            {"ms_sqlite_match_1pc", [&] { return Crudo(coincidencias); }},
            {"ms_sqlite_100_filas", [&] { return Crudo(cien); }}};
        for (const auto &[nombre, medir] : suelos) {
            std::vector<double> tiempos;
            for (int i = 0; i < 5; ++i)
                tiempos.push_back(medir());
            state.counters[nombre] = 1000 * bench::Mediana(tiempos);
        }
        // A floor above 0.05 of the scan puts that aim out of reach: the dialog's, of any plan it runs;
        // the plan's, of the index's plan however the engine ran it; the MATCH's, of any plan that takes
        // all of the word's candidates from the index before it walks the table.
        state.counters["ratio_suelo_1pc"] = state.counters["ms_dialogo_100_primeras"] / state.counters["ms_scan_1pc"];
        state.counters["ratio_match_1pc"] = state.counters["ms_sqlite_match_1pc"] / state.counters["ms_scan_1pc"];
        state.counters["ratio_plan_1pc"] = state.counters["ms_sqlite_plan_1pc"] / state.counters["ms_scan_1pc"];
    }
    empresa->Execute(diez ? QStringLiteral("DROP TABLE %1").arg(tabla)
                          : QStringLiteral("DROP FULLTEXT INDEX ON %1").arg(tabla));
}
BENCHMARK(IndicePalabras)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TGuardedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Datos d;
    datos = &d;
    dialogo = TForm::Create<TfGENEBUSG>(&TApplicationRegistry::Instance());
    benchmark::RunSpecifiedBenchmarks();
    TApplicationRegistry::Instance().DestroyComponents();
    return 0;
}

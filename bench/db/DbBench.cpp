// The cost of the indexed table's moves must not grow with the table: First,
// Last, FindKey and one next-block read at rows 1,000, 500,000 and 999,000
// of a 1,000,000-row table with a two-field key, against the same moves at
// the same relative rows of a 10,000-row table, timed alternately in one run.
// Each counter is the ratio (large table time / small table time).
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/SqlEngine.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace qvn;

namespace {

constexpr int kPorSerie = 10000;

struct Datos
{
    QTemporaryDir dir;
    TComponent servicio;

    Datos()
    {
        sql::Engine::Instance().SetDataFolder(dir.path());
        Crear("Grande", 1000000);
        Crear("Pequena", 10000);
        servicio.SetName("fGENEINIC");
        auto *database = new TQVNDatabase(&servicio);
        database->SetName("Database");
        database->SetDatabaseName("Grande");
        auto *pequena = new TQVNDatabase(&servicio);
        pequena->SetName("DatabaseAlt");
        pequena->SetDatabaseName("Pequena");
        database->Open();
        pequena->Open();
        RegistrarFormularioServicio(&servicio);
    }
    ~Datos()
    {
        RegistrarFormularioServicio(nullptr);
        sql::Engine::Instance().CloseAll();
    }

    static void Crear(const QString &nombre, int filas)
    {
        sql::Engine::Instance().CreateDatabase(nombre);
        auto db = sql::Engine::Instance().Open(nombre);
        db->Execute("CREATE TABLE PARTE (Serie VARCHAR(6) NOT NULL, Numero INT NOT NULL, Texto VARCHAR(20) NULL, "
                    "CONSTRAINT PARTE_Clave1 PRIMARY KEY (Serie, Numero))");
        db->BeginTransaction();
        auto insertar = db->Prepare("INSERT INTO PARTE (Serie, Numero, Texto) VALUES (?, ?, ?)");
        for (int i = 0; i < filas; ++i) {
            insertar->Bind(0, Serie(i));
            insertar->Bind(1, i % kPorSerie);
            insertar->Bind(2, QString("Parte %1").arg(i));
            insertar->Execute();
        }
        db->Commit();
    }
    static QString Serie(int fila) { return QString("S%1").arg(fila / kPorSerie, 4, 10, QChar('0')); }
};

double Segundos(const std::function<void()> &trabajo)
{
    const auto inicio = std::chrono::steady_clock::now();
    trabajo();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

struct Medida
{
    double grande = 0, pequena = 0;
};

void MovimientosDeLaTabla(benchmark::State &state)
{
    Datos datos;
    TComponent forma;
    auto abrir = [&](const QString &base) {
        auto *t = new TQVNTable(&forma);
        t->SetDatabaseName(base);
        t->SetTableName("PARTE");
        t->Open();
        return t;
    };
    TQVNTable *grande = abrir("QVNPDX");
    TQVNTable *pequena = abrir("Pequena");
    // The same rows before and after each position in both tables (1,000 rows
    // before the first, 999 after the last), so both read blocks of the same size.
    const int filasGrande[] = {1000, 500000, 999000};
    const int filasPequena[] = {1000, 5000, 9000};
    const char *nombres[] = {"1000", "500000", "999000"};
    Medida first[3], last[3], findKey[3], next[3];
    auto clave = [](int fila) { return QVariantList{Datos::Serie(fila), fila % kPorSerie}; };
    auto medir = [&](TQVNTable *t, int fila, int p, bool esGrande) {
        auto anotar = [&](Medida &m, double s) { (esGrande ? m.grande : m.pequena) += s; };
        const QVariantList k = clave(fila);
        anotar(findKey[p], Segundos([&] {
                   if (!t->FindKey(k))
                       state.SkipWithError("FindKey missed its row");
               }));
        anotar(next[p], Segundos([&] {
                   t->TDataSet::Last();
                   t->Next(); // past the loaded block: a probe and the next block
               }));
        anotar(first[p], Segundos([&] { t->First(); }));
        anotar(last[p], Segundos([&] { t->Last(); }));
    };
    for (auto _ : state)
        for (int p = 0; p < 3; ++p) {
            medir(grande, filasGrande[p], p, true);
            medir(pequena, filasPequena[p], p, false);
        }
    for (int p = 0; p < 3; ++p) {
        const QString fila = nombres[p];
        state.counters[("First@" + fila).toStdString()] = first[p].grande / first[p].pequena;
        state.counters[("Last@" + fila).toStdString()] = last[p].grande / last[p].pequena;
        state.counters[("FindKey@" + fila).toStdString()] = findKey[p].grande / findKey[p].pequena;
        state.counters[("NextBlock@" + fila).toStdString()] = next[p].grande / next[p].pequena;
    }
}

} // namespace

BENCHMARK(MovimientosDeLaTabla)->Iterations(200)->Unit(benchmark::kMillisecond);

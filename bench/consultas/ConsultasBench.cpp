// 100,000 rows of a table with a hidden column opened by a query dataset as
// the SQL query tool opens it (read-only run, one statement, the user's
// column policy) and as a plain query on the same connection. The ratio is
// printed at the end.
#include <platform/data/ADOQuery.h>
#include <platform/sql/SqlEngine.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

using namespace qvn;

namespace {

constexpr int kRows = 100000;
// The asterisk brings in ClaveAcceso, so the tool's column policy has a column to hide, while both
// runs execute the same text.
const QString kText = QStringLiteral("SELECT * FROM USUARIOS ORDER BY Codigo");

QTemporaryDir *folder = nullptr;
std::shared_ptr<sql::Connection> connection;

void Setup()
{
    folder = new QTemporaryDir;
    sql::Engine &engine = sql::Engine::Instance();
    engine.SetDataFolder(folder->path());
    engine.CreateDatabase(QStringLiteral("Bench"));
    connection = engine.Open(QStringLiteral("Bench"));
    connection->Execute(QStringLiteral(
        "CREATE TABLE USUARIOS (Codigo INTEGER NOT NULL, Nombre VARCHAR(40) NULL, ClaveAcceso VARCHAR(60) NULL, "
        "Importe DECIMAL(18,4) NULL, Alta DATETIME NULL, CONSTRAINT USUARIOS_Clave1 PRIMARY KEY (Codigo))"));
    // One transaction spans all the inserts, so the engine does not commit 100,000 times.
    connection->BeginTransaction();
    auto insert = connection->Prepare(QStringLiteral(
        "INSERT INTO USUARIOS (Codigo, Nombre, ClaveAcceso, Importe, Alta) VALUES (?, ?, ?, ?, '2024-01-02')"));
    for (int i = 0; i < kRows; ++i) {
        // Parameters count from 0, and Alta is a literal in the statement. Row 4, for instance,
        // stores "Nombre 4", "clave-4" and 5.0.
        insert->Bind(0, i);
        insert->Bind(1, QStringLiteral("Nombre %1").arg(i));
        insert->Bind(2, QStringLiteral("clave-%1").arg(i));
        insert->Bind(3, i * 1.25);
        insert->Execute();
    }
    connection->Commit();
    // Both runs read a warm page cache.
    TADOQuery warm;
    warm.SetConnection(connection);
    warm.SetSQL(kText);
    warm.Open();
}

void Open(benchmark::State &state, bool asTheTool)
{
    // Built before the timed loop, so its cost stays out of the measurement.
    auto policy = std::make_shared<sql::ColumnPolicy>();
    // Matches any column whose name contains the text, in any case; of the five columns here only
    // ClaveAcceso does.
    policy->hidden = [](const QString &, const QString &column) {
        return column.contains(QLatin1String("ClaveAcceso"), Qt::CaseInsensitive);
    };
    // An exact, case-sensitive comparison: USUARIOS does not match, so this query is not refused.
    policy->refused = [](const QString &table) { return table.compare(QLatin1String("REGACCES")) == 0; };
    for (auto _ : state) {
        TADOQuery query;
        query.SetConnection(connection);
        query.SetSQL(kText);
        if (asTheTool) {
            // Both settings go in before Open, which is where the query runs under them.
            query.SetReadOnlyRun(true);
            query.SetColumnPolicy(policy);
        }
        query.Open();
        if (query.RecordCount() != kRows)
            state.SkipWithError("rows missing");
    }
}

void ToolRun(benchmark::State &state)
{
    Open(state, true);
}
void PlainRun(benchmark::State &state)
{
    Open(state, false);
}
BENCHMARK(ToolRun)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRun)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // With repetitions, runs of one name overwrite each other and the last stays, while
        // aggregates arrive under names of their own such as "ToolRun_median".
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedCPUTime(); // CPU time: the machine may be shared
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Setup();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prefers the median and falls back to the single run. A benchmark filtered out on the command
    // line gives end(), and no ratio is printed.
    auto find = [&](const std::string &name) {
        const auto median = reporter.times.find(name + "_median");
        return median != reporter.times.end() ? median : reporter.times.find(name);
    };
    const auto tool = find("ToolRun"), plain = find("PlainRun");
    if (tool != reporter.times.end() && plain != reporter.times.end() && plain->second > 0)
        printf("ToolRun / PlainRun = %.2f\n", tool->second / plain->second);
    // The shared connection goes first, then the engine's databases, and only then the folder that
    // holds their files.
    connection.reset();
    sql::Engine::Instance().CloseAll();
    delete folder;
    return 0;
}

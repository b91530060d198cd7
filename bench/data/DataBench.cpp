// The dataset layer against the raw engine doing the same work, in one run:
// opening a 50-row block and scrolling through it, and posting single-row
// edits. Each benchmark times both sides alternately and reports their ratio
// (dataset time / raw time).
#include <platform/data/ADOQuery.h>
#include <platform/sql/SqlEngine.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace qvn;

namespace {

// Codes run from A000000 to A009999. The zero padding makes text order equal numeric order, which
// the block query's range condition and ORDER BY depend on.
constexpr int kRows = 10000;

struct Database
{
    // Declared before db, so it is destroyed after it: the destructor closes the engine, the
    // connection pointer goes next, and only then is the folder deleted.
    QTemporaryDir dir;
    std::shared_ptr<sql::Connection> db;

    Database()
    {
        sql::Engine::Instance().SetDataFolder(dir.path());
        sql::Engine::Instance().CreateDatabase("Bench");
        db = sql::Engine::Instance().Open("Bench");
        db->Execute("CREATE TABLE ARTICULO (Codigo VARCHAR(10) NOT NULL, Descripcion VARCHAR(40) NULL, "
                    "Familia INT NULL, Precio DECIMAL(18,4) NULL, Alta DATETIME NULL, "
                    "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))");
        db->BeginTransaction();
        // PostSingleRowEdits recomputes the price i * 0.25 to predict each row's stored value, so
        // the two must change together. Quarters are exact both in a double and in four decimals,
        // so comparing them for equality works.
        for (int i = 0; i < kRows; ++i)
            db->Execute("INSERT INTO ARTICULO (Codigo, Descripcion, Familia, Precio, Alta) VALUES (:C, :D, :F, :P, :A)",
                        {QString("A%1").arg(i, 6, 10, QChar('0')), QString("Artículo %1").arg(i), i % 7, i * 0.25,
                         QDateTime(QDate(2024, 1, 1).addDays(i % 365), QTime(0, 0))});
        db->Commit();
    }
    ~Database() { sql::Engine::Instance().CloseAll(); }
};

double Seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bound is exclusive: starting from A000000 the block holds A000001 to A000050.
const QString kBlock = "SELECT TOP 50 Codigo, Descripcion, Familia, Precio, Alta FROM ARTICULO "
                       "WHERE Codigo > :Desde ORDER BY Codigo";

void BlockOpenAndScroll(benchmark::State &state)
{
    Database data;
    // Declared after data, so it is destroyed first, while the engine is still open.
    TComponent owner;
    auto *query = new TADOQuery(&owner);
    query->SetConnection(data.db);
    query->SetSQL(kBlock);
    double raw = 0, layer = 0;
    int block = 0;
    // Both sides add one per non-null value, 250 for a full block of 50 rows and 5 columns.
    // Handing the total to DoNotOptimize keeps the reads from being optimised away.
    qint64 checksum = 0;
    for (auto _ : state) {
        // Starts advance by 50 and wrap at 9,950, so the last one is 9,900 and every block is
        // full. The cycle has 199 starts, an odd number, so each start meets the other side going
        // first on the next lap.
        const QString from = QString("A%1").arg((block * 50) % (kRows - 50), 6, 10, QChar('0'));
        // Preparing the statement and copying the block into rows both count in the raw time,
        // since they happen on every call.
        const auto rawSide = [&] {
            auto statement = data.db->Prepare(kBlock);
            statement->Bind(0, from);
            statement->Execute();
            std::vector<QVariantList> rows;
            while (statement->Next()) {
                QVariantList row;
                for (int c = 0; c < statement->ColumnCount(); ++c)
                    row.append(statement->Value(c));
                rows.push_back(std::move(row));
            }
            for (const QVariantList &row : rows) // scrolling: read every column of every row
                for (const QVariant &value : row)
                    checksum += value.isNull() ? 0 : 1;
        };
        const auto layerSide = [&] {
            // The query object and its SQL are kept between iterations; closing it first makes
            // Open run again with the new start value.
            query->Close();
            query->Parameters().ParamByName("Desde")->SetValue(from);
            query->Open();
            const int count = query->FieldCount();
            for (query->First(); !query->Eof(); query->Next())
                for (int c = 0; c < count; ++c)
                    checksum += query->Fields(c)->IsNull() ? 0 : 1;
        };
        // the side that goes first takes turns: the second finds the pages the first brought in
        if (block++ % 2 == 0) {
            raw += Seconds(rawSide);
            layer += Seconds(layerSide);
        } else {
            layer += Seconds(layerSide);
            raw += Seconds(rawSide);
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["raw_ms"] = raw * 1000 / double(state.iterations());
    state.counters["dataset_ms"] = layer * 1000 / double(state.iterations());
    state.counters["ratio"] = layer / raw;
}

void PostSingleRowEdits(benchmark::State &state)
{
    Database data;
    TComponent owner;
    auto *query = new TADOQuery(&owner);
    query->SetConnection(data.db);
    query->SetSQL("SELECT Codigo, Descripcion, Familia, Precio, Alta FROM ARTICULO ORDER BY Codigo");
    query->Open();
    double raw = 0, rawPrepared = 0, layer = 0;
    // Passes begun so far, of whichever kind. Each pass adds 1 to every price, so after r passes
    // row i holds i * 0.25 + r.
    int round = 0;
    // The same optimistic statement the layer writes: key and changed column's original value.
    const QString update = "UPDATE [ARTICULO] SET [Precio] = :P1 WHERE [Codigo] = :P2 AND [Precio] = :P3";
    // Values go in the order P1, P2, P3. In round 5, row 3 must hold 0.75 + 4 = 4.75 and is set to
    // 5.75; if round missed a pass, the WHERE would match no row.
    auto rawPass = [&](const std::function<int(const QVariantList &)> &run) {
        ++round;
        data.db->BeginTransaction();
        for (int i = 0; i < kRows; ++i) {
            const QString code = QString("A%1").arg(i, 6, 10, QChar('0'));
            const double old = i * 0.25 + (round - 1);
            if (run({old + 1, code, old}) != 1)
                state.SkipWithError("raw update missed its row");
        }
        data.db->Commit();
    };
    // The three passes take turns at going first: whichever runs after a write-heavy
    // pass pays the database's own housekeeping (log checkpoints).
    const std::vector<std::function<void()>> passes = {
        [&] {
            query->Requery(); // the other passes changed every row
            // Counted here because this pass raises the prices too. Like the requery, it stays
            // outside the clock.
            ++round;
            layer += Seconds([&] {
                // One transaction for all the posts, as in rawPass, so that each kind of pass pays
                // for a single commit.
                data.db->BeginTransaction();
                TField *price = query->FieldByName("Precio");
                for (query->First(); !query->Eof(); query->Next()) {
                    query->Edit();
                    price->SetAsFloat(price->AsFloat() + 1);
                    query->Post();
                }
                data.db->Commit();
            });
        },
        [&] {
            raw +=
                Seconds([&] { rawPass([&](const QVariantList &params) { return data.db->Execute(update, params); }); });
        },
        [&] {
            rawPrepared += Seconds([&] {
                // Prepared once per pass and inside the clock, so its cost is spread over 10,000
                // updates, while the pass above hands the SQL text over for each row.
                auto statement = data.db->Prepare(update);
                rawPass([&](const QVariantList &params) {
                    for (int i = 0; i < params.size(); ++i)
                        statement->Bind(i, params[i]);
                    statement->Execute();
                    return statement->RowsAffected();
                });
            });
        }};
    // The starting pass rotates: 0 1 2, then 1 2 0, then 2 0 1.
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < passes.size(); ++k)
            passes[(turn + k) % passes.size()]();
        ++turn;
    }
    state.counters["raw_prepared_ms"] = rawPrepared * 1000 / double(state.iterations());
    state.counters["ratio_vs_prepared"] = layer / rawPrepared;
    state.counters["raw_ms"] = raw * 1000 / double(state.iterations());
    state.counters["dataset_ms"] = layer * 1000 / double(state.iterations());
    state.counters["ratio"] = layer / raw;
}

} // namespace

// An even count, so each side goes first 1,000 times.
BENCHMARK(BlockOpenAndScroll)->Iterations(2000)->Unit(benchmark::kMillisecond);
// A multiple of three, so each pass runs twice in each position.
BENCHMARK(PostSingleRowEdits)->Iterations(6)->Unit(benchmark::kMillisecond);

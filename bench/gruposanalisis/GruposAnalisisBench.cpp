// CopiarGAEnTabla of two groups (overwriting) over a table of 20,000 rows
// against one of 1,000, in one run: the time per row with the large table
// over the time with the small one (counter "grande/pequena"; target at most
// 1.5).
#include <bench/support/EntornoBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/Transaction.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

constexpr int kRondas = 3;

// A data folder with table ARTICULO of Filas rows and two groups.
struct Entorno : bench::EntornoModulo
{
    Entorno(const QString &carpeta, int Filas) : EntornoModulo(carpeta, QStringLiteral("SI")), filas(Filas)
    {
        ExistenciaTablasOK({QStringLiteral("GRANTAB"), QStringLiteral("GRANALIS")});
        const auto e = Empresa();
        e->Execute(QStringLiteral("CREATE TABLE ARTICULO (Codigo VARCHAR(20) NOT NULL, "
                                  "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))"));
        e->Execute(QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo) VALUES ('G1', 'FAMILIA'), "
                                  "('G2', 'ZONA')"));
        sql::Transaction carga(*e);
        for (int i = 1; i <= Filas; ++i)
            e->Execute(QStringLiteral("INSERT INTO ARTICULO (Codigo) VALUES (?)"),
                       {QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0'))});
        carga.Commit();
        tabla = std::make_unique<TQVNTable>(nullptr);
        tabla->SetDatabaseName(QStringLiteral("Database"));
        tabla->SetTableName(QStringLiteral("ARTICULO"));
        tabla->Open();
    }
    // Nanoseconds per row of one copy.
    double Copiar()
    {
        QElapsedTimer reloj;
        reloj.start();
        if (!Modulo().CopiarGAEnTabla(tabla.get(), {QStringLiteral("G1|FAMILIA"), QStringLiteral("G2|ZONA")}))
            return -1;
        return double(reloj.nsecsElapsed()) / filas;
    }

    int filas;
    std::unique_ptr<TQVNTable> tabla;
};

void CopiaGrupos(benchmark::State &state)
{
    std::vector<double> pequena, grande;
    for (auto _ : state) {
        for (const auto &[filas, tiempos] : {std::pair{1000, &pequena}, {20000, &grande}}) {
            QTemporaryDir carpeta;
            Entorno e(carpeta.path(), filas);
            for (int ronda = 0; ronda < kRondas; ++ronda) {
                const double t = e.Copiar();
                if (t < 0)
                    state.SkipWithError("the copy failed");
                tiempos->push_back(t);
            }
        }
    }
    state.counters["pequena ns/fila"] = bench::Mediana(pequena);
    state.counters["grande ns/fila"] = bench::Mediana(grande);
    state.counters["grande/pequena"] = bench::Mediana(grande) / bench::Mediana(pequena);
}

} // namespace

BENCHMARK(CopiaGrupos)->Iterations(1)->Unit(benchmark::kMillisecond);

// The orphan search of electronic documentation (DOCUTRON) over 100,000
// attachment rows, with an owner table of 1,000,000 rows against one of
// 10,000, in one run: the search's time with the big owner table over its
// time with the small one (counter "grande/pequena"; target at most 1.5).
// Both runs search the same attachments: nine in ten name an existing
// record, the rest none. Times are the process's CPU time (the machine is
// shared, so wall time mostly measures the neighbours); the wall-time ratio
// is reported beside it.
#include <bench/support/EntornoBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/irregularidades/IrregularidadesGlobales.h>
#include <platform/sql/Transaction.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace qvn;

namespace {

constexpr int kAdjuntos = 100000;
constexpr int kPropietariosPequena = 10000;
constexpr int kRondas = 9;
constexpr int kHuerfanos = kAdjuntos / 10;

struct Entorno : bench::EntornoModulo
{
    Entorno(const QString &carpeta, int Propietarios) : EntornoModulo(carpeta)
    {
        ExistenciaTablasOK({QStringLiteral("DOCUTRON")});
        const auto empresa = Empresa();
        empresa->Execute(QStringLiteral("CREATE TABLE PEDIDO (NumeroRegistro INTEGER NOT NULL, CodigoCliente INTEGER "
                                        "NULL, CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (NumeroRegistro))"));
        sql::Transaction transaccion(*empresa);
        auto propietario = empresa->Prepare(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente) "
                                                           "VALUES (?, 1)"));
        for (int i = 1; i <= Propietarios; ++i) {
            propietario->Bind(0, i);
            propietario->Execute();
        }
        auto adjunto = empresa->Prepare(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) "
                                                       "VALUES ('PEDIDO', ?, ?)"));
        for (int i = 0; i < kAdjuntos; ++i) {
            // Existing keys spread over the small table's range; orphans beyond the big one's.
            const qint64 clave = i < kHuerfanos ? 10000000LL + i : 1 + (i * 7919LL) % kPropietariosPequena;
            adjunto->Bind(0, QString::number(clave));
            adjunto->Bind(1, QStringLiteral("d%1").arg(i));
            adjunto->Execute();
        }
        transaccion.Commit();
    }
    static double CPUms()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    // CPU and wall milliseconds of one search; false when it missed an orphan.
    bool Buscar(double &CPU, double &Pared)
    {
        TIrregularidadesGlobales busqueda(Empresa());
        QElapsedTimer reloj;
        reloj.start();
        const double inicio = CPUms();
        const TResultadoHuerfanos r = busqueda.BuscarHuerfanos(AdjuntosDocumentacion(), {});
        CPU = CPUms() - inicio;
        Pared = double(reloj.nsecsElapsed()) / 1e6;
        return r.Huerfanos.size() == kHuerfanos && r.Error.isEmpty();
    }
};

void BusquedaHuerfanos(benchmark::State &state)
{
    struct Tiempos
    {
        std::vector<double> CPU, Pared;
    } pequena, grande;
    for (auto _ : state) {
        for (const auto &[propietarios, tiempos] :
             {std::pair{kPropietariosPequena, &pequena}, {100 * kPropietariosPequena, &grande}}) {
            QTemporaryDir carpeta;
            Entorno e(carpeta.path(), propietarios);
            for (int ronda = 0; ronda < kRondas; ++ronda) {
                double cpu = 0, pared = 0;
                if (!e.Buscar(cpu, pared))
                    state.SkipWithError("the search missed an orphan");
                tiempos->CPU.push_back(cpu);
                tiempos->Pared.push_back(pared);
            }
        }
    }
    state.counters["pequena ms"] = bench::Mediana(pequena.CPU);
    state.counters["grande ms"] = bench::Mediana(grande.CPU);
    state.counters["grande/pequena"] = bench::Mediana(grande.CPU) / bench::Mediana(pequena.CPU);
    state.counters["grande/pequena pared"] = bench::Mediana(grande.Pared) / bench::Mediana(pequena.Pared);
}

} // namespace

BENCHMARK(BusquedaHuerfanos)->Iterations(1)->Unit(benchmark::kMillisecond);

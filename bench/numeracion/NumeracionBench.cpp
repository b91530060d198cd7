// Numbering through the main data module, in one run with the paths
// alternated: (1) ContadorLinea + DoInsertarRegistro and (2) LockTableON +
// MAX + 1 + INSERT + LockTableOFF, each against a plain INSERT of numbers
// known in advance (counters "contador/directo" and "bloqueo/directo"; target
// at most 2.5); then two processes numbering one series together against one
// process alone, as throughput (counters "dos/uno ...": target at least 0.5).
// The second process is this binary again (QVN_BENCH_HIJO), on the same folder.
#include <bench/support/EntornoBench.h>
#include <genew/core/ServicioSQL.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qvn;

namespace {

// Each timed pass takes this many numbers. In the runs with two processes each of them takes this
// many, so 1000 rows end up in the table.
constexpr int kNumeros = 500;
constexpr int kRondas = 5;
// The parent sets both variables in the child's environment. The first holds the path to number
// by, and its mere presence makes this binary act as the child.
const char *kVariableHijo = "QVN_BENCH_HIJO";
const char *kVariableCarpeta = "QVN_BENCH_CARPETA";

// The number goes in unquoted, so it can be digits or the placeholder :N. For example, "7" and "P"
// give VALUES (7, 'P').
QString Insercion(const QString &numero, const QString &origen)
{
    return QStringLiteral("INSERT INTO NUMERO (Numero, Origen) VALUES (") + numero + QStringLiteral(", '") + origen +
           QStringLiteral("')");
}

// Takes `cuantos` numbers by one path; false when one failed.
bool Numerar(bench::EntornoModulo &e, const QString &via, int cuantos, const QString &origen, int desde = 1)
{
    for (int i = 0; i < cuantos; ++i) {
        if (via == u"directo") {
            // Writes desde, desde + 1 and so on, the same numbers on each pass, so the table has
            // to be emptied beforehand or the primary key refuses them.
            e.Empresa()->Execute(Insercion(QString::number(desde + i), origen));
        } else if (via == u"contador") {
            bool ok = false;
            // No table lock is taken here. The statement still carries :N, and the counter's value
            // goes in beside it. A result that does not read as a number counts as a failure.
            e.Modulo()
                .DoInsertarRegistro(Insercion(QStringLiteral(":N"), origen), QStringLiteral(":N"),
                                    e.Modulo().ContadorLinea(QStringLiteral("NUMERO"), 1))
                .toLongLong(&ok);
            if (!ok)
                return false;
        } else {
            // The lock spans both the reading of the number and its insert. Otherwise two
            // processes could read the same number and the primary key would refuse the second.
            e.Modulo().LockTableON(QStringLiteral("Numeración"));
            const int n = e.Modulo().ContadorLinea(QStringLiteral("NUMERO"), 1);
            // An empty result means the statement succeeded.
            const bool ok = EjecutarSentenciaSQL(Insercion(QString::number(n), origen), QStringLiteral("Database"),
                                                 QStringLiteral("Silenciosa"))
                                .isEmpty();
            // Released before the outcome is tested, so that the early return does not leave the
            // table locked.
            e.Modulo().LockTableOFF();
            if (!ok)
                return false;
        }
    }
    return true;
}

void Numeracion(benchmark::State &state)
{
    // Declared before the environment, so it is destroyed after it and the folder outlives the
    // databases open in it.
    QTemporaryDir carpeta;
    bench::EntornoModulo e(carpeta.path());
    e.Empresa()->Execute(QStringLiteral("CREATE TABLE NUMERO (Numero INTEGER NOT NULL, Origen VARCHAR(1) NULL, "
                                        "CONSTRAINT NUMERO_Clave1 PRIMARY KEY (Numero))"));
    const QStringList vias{QStringLiteral("directo"), QStringLiteral("contador"), QStringLiteral("bloqueo")};
    std::map<QString, std::vector<double>> tiempos;
    std::map<QString, std::vector<double>> dosUno;
    for (auto _ : state) {
        for (int ronda = 0; ronda < kRondas; ++ronda)
            for (int k = 0; k < vias.size(); ++k) {
                // Round 0 runs directo, contador, bloqueo; round 1 runs contador, bloqueo,
                // directo.
                const QString via = vias[(k + ronda) % vias.size()]; // each path goes first in turn
                e.Empresa()->Execute(QStringLiteral("DELETE FROM NUMERO"));
                QElapsedTimer reloj;
                reloj.start();
                if (!Numerar(e, via, kNumeros, QStringLiteral("P")))
                    state.SkipWithError("a number was not stored");
                tiempos[via].push_back(double(reloj.nsecsElapsed()));
            }
        // Two processes: the child waits, set up, for the word to start.
        for (const QString &via : {QStringLiteral("contador"), QStringLiteral("bloqueo")})
            for (int ronda = 0; ronda < 3; ++ronda) {
                e.Empresa()->Execute(QStringLiteral("DELETE FROM NUMERO"));
                QElapsedTimer uno;
                // The single process is timed anew in each round, next to the pair it is compared
                // with.
                uno.start();
                Numerar(e, via, kNumeros, QStringLiteral("P"));
                const double soloUno = double(uno.nsecsElapsed());
                e.Empresa()->Execute(QStringLiteral("DELETE FROM NUMERO"));
                QProcess hijo;
                QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
                entorno.insert(QString::fromLatin1(kVariableHijo), via);
                entorno.insert(QString::fromLatin1(kVariableCarpeta), carpeta.path());
                hijo.setProcessEnvironment(entorno);
                hijo.start(QCoreApplication::applicationFilePath(), {});
                QByteArray salida;
                // The output can arrive in pieces, so it is accumulated until the whole word is
                // there. The child's start-up thus stays outside the clock below.
                while (!salida.contains("LISTO") && hijo.waitForReadyRead(30000))
                    salida += hijo.readAllStandardOutput();
                QElapsedTimer dos;
                dos.start();
                hijo.write("ya\n");
                hijo.waitForBytesWritten(10000);
                Numerar(e, via, kNumeros, QStringLiteral("P"));
                // The pair's time runs until the child has exited, so it covers the slower of the
                // two.
                hijo.waitForFinished(120000);
                // If one process takes 1 s alone and the pair takes 2 s, the ratio is 2 * 1 / 2 =
                // 1; at 4 s it falls to 0.5.
                const double juntos = double(dos.nsecsElapsed());
                // Throughput of both together (2N numbers) against one process alone (N numbers).
                dosUno[via].push_back(2.0 * soloUno / juntos);
            }
    }
    const double directo = bench::Mediana(tiempos[QStringLiteral("directo")]);
    state.counters["contador/directo"] = bench::Mediana(tiempos[QStringLiteral("contador")]) / directo;
    state.counters["bloqueo/directo"] = bench::Mediana(tiempos[QStringLiteral("bloqueo")]) / directo;
    // The ratio of the fastest rounds, which passing load on the machine disturbs less than the
    // others.
    state.counters["contador/directo min"] =
        *std::min_element(tiempos[QStringLiteral("contador")].begin(), tiempos[QStringLiteral("contador")].end()) /
        *std::min_element(tiempos[QStringLiteral("directo")].begin(), tiempos[QStringLiteral("directo")].end());
    state.counters["bloqueo/directo min"] =
        *std::min_element(tiempos[QStringLiteral("bloqueo")].begin(), tiempos[QStringLiteral("bloqueo")].end()) /
        *std::min_element(tiempos[QStringLiteral("directo")].begin(), tiempos[QStringLiteral("directo")].end());
    state.counters["dos/uno contador"] = bench::Mediana(dosUno[QStringLiteral("contador")]);
    state.counters["dos/uno bloqueo"] = bench::Mediana(dosUno[QStringLiteral("bloqueo")]);
}

// The second process: numbers the series once told to start.
int Hijo(const QString &via)
{
    // The table already exists in this folder, created by the parent.
    bench::EntornoModulo e(qEnvironmentVariable(kVariableCarpeta));
    printf("LISTO\n");
    // Standard output is a pipe here and therefore buffered. Without the flush the word could stay
    // in the buffer while both processes wait for each other.
    fflush(stdout);
    char linea[8];
    // Blocks until the parent writes its line; if the pipe closes first, the child ends without
    // numbering.
    if (!fgets(linea, sizeof linea, stdin))
        return 1;
    return Numerar(e, via, kNumeros, QStringLiteral("H")) ? 0 : 1;
}

} // namespace

// One iteration is enough, since the function repeats its own rounds and takes medians.
BENCHMARK(Numeracion)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString via = qEnvironmentVariable(kVariableHijo);
    // Decided before the benchmark library starts, so the child neither runs the benchmarks nor
    // launches further children.
    if (!via.isEmpty())
        return Hijo(via);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The XML lookup on wide and on deep documents, each at two sizes ten times
// apart, in one run. "ratio" is the time per byte of the large document over
// that of the small one: about 1 when the cost grows linearly with the size.
// The wide case is a 2 MB document of 200,000 siblings.
#include <genew/data/ConsultaXML.h>

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

using namespace qvn;

namespace {

// n siblings with a text under the document element (200,000: about 2 MB).
QString Ancho(int n)
{
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < n; ++i)
        xml += QStringLiteral("<i>%1</i>").arg(i);
    return xml + QStringLiteral("</r>");
}

// n copies of a chain nested as deep as a document may be.
QString Profundo(int n)
{
    QString cadena;
    for (int i = 0; i < kNivelesMaximosXML - 1; ++i)
        cadena += QStringLiteral("<e a=\"%1\">").arg(i);
    cadena += QStringLiteral("v");
    for (int i = 0; i < kNivelesMaximosXML - 1; ++i)
        cadena += QStringLiteral("</e>");
    return QStringLiteral("<r>") + cadena.repeated(n) + QStringLiteral("</r>");
}

double Segundos(const std::function<void()> &trabajo)
{
    const auto inicio = std::chrono::steady_clock::now();
    trabajo();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void Comparar(benchmark::State &state, const QString &pequeno, const QString &grande, const QString &ruta)
{
    double tPequeno = 0, tGrande = 0;
    for (auto _ : state) {
        tPequeno += Segundos([&] {
            benchmark::DoNotOptimize(
                GetValorAtributoXML(QString(), pequeno, ruta, QStringLiteral("Texto"), QString(), QString(), 0));
        });
        tGrande += Segundos([&] {
            benchmark::DoNotOptimize(
                GetValorAtributoXML(QString(), grande, ruta, QStringLiteral("Texto"), QString(), QString(), 0));
        });
    }
    const double n = double(state.iterations());
    state.counters["small_kb"] = double(pequeno.size()) / 1024;
    state.counters["large_kb"] = double(grande.size()) / 1024;
    state.counters["small_ms"] = tPequeno * 1000 / n;
    state.counters["large_ms"] = tGrande * 1000 / n;
    state.counters["ratio"] = (tGrande / double(grande.size())) / (tPequeno / double(pequeno.size()));
}

void Siblings(benchmark::State &state)
{
    Comparar(state, Ancho(20000), Ancho(200000), QStringLiteral("r.i"));
}

void Nested(benchmark::State &state)
{
    Comparar(state, Profundo(20), Profundo(200), QStringLiteral("r.e"));
}

} // namespace

BENCHMARK(Siblings)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Nested)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

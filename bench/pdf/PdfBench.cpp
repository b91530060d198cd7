// Cost of the PDF writer on a long document: drawing and saving 1,000 pages
// of text and lines, as a ratio to writing the finished file's bytes straight
// to disk in the same run.
#include <genew/printing/PdfVectorialWriter.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>

using qvn::TPdfVectorialWriter;

namespace {

constexpr int kPaginas = 1000;
constexpr int kLineas = 50;

// The texts are the caller's work: built once, outside the measured time.
QStringList Textos()
{
    QStringList textos;
    for (int pagina = 1; pagina <= kPaginas; ++pagina)
        for (int linea = 1; linea <= kLineas; ++linea)
            textos << QStringLiteral("Línea %1 de la página %2: Año, pedido, cantidad y precio").arg(linea).arg(pagina);
    return textos;
}

void DibujarMilPaginas(TPdfVectorialWriter &writer, const QStringList &textos)
{
    // Runs on across pages, from 0 to 49,999, so textos must hold kPaginas * kLineas entries in
    // page order.
    qsizetype siguiente = 0;
    for (int pagina = 1; pagina <= kPaginas; ++pagina) {
        writer.BeginPage(210, 297);
        writer.SetFont("Arial", 10, Qt::black, {});
        for (int linea = 0; linea < kLineas; ++linea) {
            // Rows are 5 apart from 20: the last text sits at 20 + 49 * 5 = 265 and its rule at
            // 269.5, inside the page height of 297.
            const double y = 20 + linea * 5;
            writer.DrawText(20, y, textos[siguiente++]);
            writer.DrawLine(20, y + 4.5, 190, y + 4.5, 1, 300, Qt::black, linea % 5 == 0 ? Qt::DotLine : Qt::SolidLine);
        }
    }
}

double Segundos(std::chrono::steady_clock::time_point desde)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

void BM_PdfMilPaginas(benchmark::State &state)
{
    const QStringList textos = Textos();
    QTemporaryDir carpeta;
    const QString rutaPdf = carpeta.filePath("mil.pdf");
    const QString rutaDirecta = carpeta.filePath("directo.pdf");
    double escritor = 0, guardado = 0, directo = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        // escritor spans drawing and saving, guardado only the save, so the second is part of the
        // first and the two must not be added together.
        const auto inicio = std::chrono::steady_clock::now();
        TPdfVectorialWriter writer;
        DibujarMilPaginas(writer, textos);
        const auto antesDeGuardar = std::chrono::steady_clock::now();
        writer.SaveToFile(rutaPdf);
        guardado += Segundos(antesDeGuardar);
        escritor += Segundos(inicio);

        // Reading the finished file back is kept out of both clocks: the library's is paused and
        // the steady_clock spans are closed. Its bytes are the payload of the direct write.
        state.PauseTiming();
        QFile leido(rutaPdf);
        leido.open(QIODevice::ReadOnly);
        const QByteArray contenido = leido.readAll();
        bytes = contenido.size();
        state.ResumeTiming();

        // The span covers open, write and close, so buffered bytes have left the QFile when it
        // ends.
        const auto inicioDirecto = std::chrono::steady_clock::now();
        QFile fichero(rutaDirecta);
        fichero.open(QIODevice::WriteOnly);
        fichero.write(contenido);
        fichero.close();
        directo += Segundos(inicioDirecto);
    }
    const double n = double(state.iterations());
    // Both ratios divide accumulated sums, where the iteration count cancels out; only the _ms
    // counters need n. The bytes counter keeps the size from the last iteration.
    state.counters["ratio"] = escritor / directo;
    state.counters["ratio_solo_guardar"] = guardado / directo;
    state.counters["escritor_ms"] = 1000 * escritor / n;
    state.counters["guardar_ms"] = 1000 * guardado / n;
    state.counters["directo_ms"] = 1000 * directo / n;
    state.counters["bytes"] = double(bytes);
}
// Wall time, because waiting on the disk does not show in CPU time.
BENCHMARK(BM_PdfMilPaginas)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

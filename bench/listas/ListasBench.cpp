// MantenimientoLista loading 10,000 rows against 1,000 in one run: the time
// per row of the whole call (temporary table created, rows loaded, dialog
// shown and accepted at once, rows read back, table dropped) with many rows
// over the time with few (counter "grande/pequena"; target at most 1.5).
#include <bench/support/EntornoBench.h>
#include <genew/lists/DialogosGenericos.h>
#include <platform/ui/ModalScript.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

constexpr int kRondas = 3;

const QString Parametros = QStringLiteral("NumeroCampos=4\r\nModo=Edicion\r\nDefinicionCampos=Codigo,ftInteger,0;"
                                          "Nombre,ftString,40;Importe,ftFloat,0;Notas,ftMemo,-1");

QString Datos(int Filas)
{
    QStringList filas;
    for (int n = 1; n <= Filas; ++n)
        filas << QStringLiteral("%1|Cliente %1|%2,50|Primera línea·segunda").arg(n).arg(n % 1000);
    return filas.join(QStringLiteral("\r\n"));
}

// Nanoseconds per row of one accepted call; -1 when the rows did not come back.
double Cargar(const QString &Texto, int Filas)
{
    TModalScript guion;
    guion.Answer(TModalScript::Press(QStringLiteral("pbAceptar")));
    QElapsedTimer reloj;
    reloj.start();
    const QString resultado = TDialogosGenericos::MantenimientoLista(Parametros, Texto);
    const double tiempo = double(reloj.nsecsElapsed()) / Filas;
    return resultado.count(QStringLiteral("\r\n")) == Filas - 1 ? tiempo : -1;
}

void MantenimientoLista(benchmark::State &state)
{
    QTemporaryDir carpeta;
    bench::EntornoModulo entorno(carpeta.path());
    const QString pocas = Datos(1000), muchas = Datos(10000);
    std::vector<double> pequena, grande;
    for (auto _ : state)
        for (int ronda = 0; ronda < kRondas; ++ronda)
            for (const auto &[texto, filas, tiempos] :
                 {std::tuple{&pocas, 1000, &pequena}, {&muchas, 10000, &grande}}) {
                const double t = Cargar(*texto, filas);
                if (t < 0)
                    state.SkipWithError("the list did not answer every row");
                tiempos->push_back(t);
            }
    state.counters["pequena ns/fila"] = bench::Mediana(pequena);
    state.counters["grande ns/fila"] = bench::Mediana(grande);
    state.counters["grande/pequena"] = bench::Mediana(grande) / bench::Mediana(pequena);
}

} // namespace

BENCHMARK(MantenimientoLista)->Iterations(1)->Unit(benchmark::kMillisecond);

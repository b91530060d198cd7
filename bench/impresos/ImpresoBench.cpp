// The print engine's cost on a long document: a document of N pages (30 lines
// a page, a carry-over footer with two sums, a page footer) composed to
// "PDF:", as a ratio to drawing the same texts and lines straight into the
// PDF writer and saving it, in the same run. Peak memory (resident set) is
// reported after the 100-page and after the 1,000-page runs. Times are the
// thread's CPU time.
#include <genew/printing/TrabajoImpreso.h>

#include <platform/rtl/Formatting.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <ctime>

using namespace qvn;

namespace {

constexpr int kLineasPagina = 30;

TDefinicionImpreso Formato()
{
    TDefinicionImpreso D;
    D.Codigo = QStringLiteral("FAC");
    D.Modo = QStringLiteral("Grafico");
    D.Formato = QStringLiteral("A4");
    D.Instrucciones = QStringList{"[SISTEMA]",
                                  "InicioLineas=50",
                                  "FinLineas=200",
                                  "AlturaLinea=5",
                                  "[CABECERA]",
                                  "Font=Arial;14;;Negrita",
                                  "Text=10;10;0;FACTURA",
                                  "Font=Arial;10;;",
                                  "Camp=10;20;0;Cliente",
                                  "Rect=10;45;200;205",
                                  "[LINEAS]",
                                  "Camp=12;0;100;Descripcion",
                                  "Camp=120;0;30;Cantidad;D;#,##0.00",
                                  "Camp=160;0;35;Importe;D;#,##0.00",
                                  "[PIESUMAYSIGUE]",
                                  "Text=12;210;0;Suma y sigue",
                                  "Suma=120;210;30;Cantidad;D;#,##0.00",
                                  "Suma=160;210;35;Importe;D;#,##0.00",
                                  "[PIE]",
                                  "Suma=160;215;35;Importe;D;#,##0.00",
                                  "[PIEPAGINA]",
                                  "Vari=10;285;0;NumeroPagina"}
                          .join("\r\n");
    return D;
}

void Preparar(TComposicionImpreso &C, int Paginas)
{
    const TDefinicionImpreso D = Formato();
    C.Servicios.BuscarImpreso = [D](const QString &, TDefinicionImpreso &Salida) {
        Salida = D;
        return true;
    };
    C.FormatoImpreso = D.Codigo;
    C.Cabecera.AgregarColumna("Numero", TFieldType::ftInteger);
    C.Cabecera.AgregarColumna("Cliente", TFieldType::ftString);
    C.Cabecera.AgregarFila({{"Numero", 1}, {"Cliente", "Cliente de pruebas S.L."}});
    for (const char *Columna : {"Numero", "Linea", "LineaMemo"})
        C.Lineas.AgregarColumna(Columna, TFieldType::ftInteger);
    C.Lineas.AgregarColumna("Descripcion", TFieldType::ftString);
    C.Lineas.AgregarColumna("Cantidad", TFieldType::ftFloat);
    C.Lineas.AgregarColumna("Importe", TFieldType::ftFloat);
    for (int L = 1; L <= Paginas * kLineasPagina; ++L)
        C.Lineas.AgregarFila({{"Numero", 1},
                              {"Linea", L},
                              {"LineaMemo", 0},
                              {"Descripcion", QStringLiteral("Artículo número %1").arg(L)},
                              {"Cantidad", L % 7 + 1},
                              {"Importe", 12.5 * (L % 11 + 1)}});
    C.CamposMaestros = {"Numero"};
}

// The same page drawn by hand: texts formatted beforehand, no layout work.
void Directo(int Paginas, const QString &Ruta)
{
    TPdfVectorialWriter W;
    int Linea = 0;
    for (int P = 1; P <= Paginas; ++P) {
        W.BeginPage(210, 297);
        W.SetFont("Arial", 14, Qt::black, fsBold);
        W.DrawText(10, 10, "FACTURA");
        W.SetFont("Arial", 10, Qt::black, 0);
        W.DrawText(10, 20, "Cliente de pruebas S.L.");
        W.DrawRect(10, 45, 200, 205, 0, 0, 1, 150, Qt::black, Qt::SolidLine, Qt::white, Qt::NoBrush);
        for (int N = 0; N < kLineasPagina; ++N) {
            ++Linea;
            const double Y = 50 + N * 5;
            W.DrawText(12, Y, QStringLiteral("Artículo número %1").arg(Linea));
            W.DrawText(120, Y, FormatFloat("#,##0.00", Linea % 7 + 1));
            W.DrawText(160, Y, FormatFloat("#,##0.00", 12.5 * (Linea % 11 + 1)));
        }
        W.DrawText(12, 210, "Suma y sigue");
        W.DrawText(120, 210, "0,00");
        W.DrawText(160, 210, "0,00");
        W.DrawText(10, 285, QString::number(P));
    }
    W.SaveToFile(Ruta);
}

// CPU seconds of this thread: on a shared machine the wall clock measures the neighbours too.
double AhoraCPU()
{
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) / 1e9;
}

double PicoMB()
{
    rusage Uso{};
    getrusage(RUSAGE_SELF, &Uso);
    return Uso.ru_maxrss / 1024.0;
}

void BM_ImpresoAPdf(benchmark::State &State)
{
    const int Paginas = int(State.range(0));
    QTemporaryDir Carpeta;
    double Motor = 0;
    double Escritor = 0;
    for (auto _ : State) {
        TTrabajoImpreso Trabajo;
        Preparar(Trabajo.Composicion, Paginas);
        double Inicio = AhoraCPU();
        if (!Trabajo.ImprimirPDF(Carpeta.filePath("motor.pdf")))
            State.SkipWithError("el motor no escribió el PDF");
        Motor += AhoraCPU() - Inicio;
        Inicio = AhoraCPU();
        Directo(Paginas, Carpeta.filePath("directo.pdf"));
        Escritor += AhoraCPU() - Inicio;
    }
    const double Vueltas = double(State.iterations());
    State.counters["paginas_s_motor"] = Paginas * Vueltas / Motor;
    State.counters["paginas_s_escritor"] = Paginas * Vueltas / Escritor;
    State.counters["ratio_motor_escritor"] = Motor / Escritor;
    State.counters["pico_MB_proceso"] = PicoMB();
}

} // namespace

// 100 pages first, so the process's peak after it is the 100-page peak; each
// size three times, the two paths in turn, so neither always finds the heap the other left.
BENCHMARK(BM_ImpresoAPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

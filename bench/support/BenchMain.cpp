// Runs the benchmarks of one executable inside a Qt application: a plain
// core application, a GUI one, or the program's own for forms; the last two
// offscreen unless the environment names a platform.
#if defined(QVN_BENCH_WIDGETS)
#include <platform/ui/Application.h>
using TAplicacionBench = qvn::TGuardedApplication;
#elif defined(QVN_BENCH_GUI)
#include <QGuiApplication>
using TAplicacionBench = QGuiApplication;
#else
#include <QCoreApplication>
using TAplicacionBench = QCoreApplication;
#endif

#include <benchmark/benchmark.h>
#include <platform/os/ZonaHoraria.h>

// The program reads the local time zone once (see main.cpp): so do its benchmarks.
int main(int argc, char **argv)
{
    qvn::LeerZonaHorariaUnaVez();
#if defined(QVN_BENCH_WIDGETS) || defined(QVN_BENCH_GUI)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TAplicacionBench app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

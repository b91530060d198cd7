// Start-up time: from the program's start-up routine to the main window with
// a company active (settings, databases, service form, data module, login
// with its key hash, company activation), against showing an empty main
// window in a bare Qt application, in the same run; the start in the
// "Lateral" interface (side menu built and filled) against the "Tabulada" one.
// The data folder has had its first run, as on every start after the
// installation's.
#include <app/Arranque.h>

#include <genew/core/InicializacionParametros.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/menu/Pedimenu.h>
#include <platform/os/Identity.h>
#include <platform/ui/Application.h>

#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QStringList Argumentos()
{
    return {QStringLiteral("U=ADMIN"), QStringLiteral("P=") + qvn::EncriptarTextoQVN(QStringLiteral("clave-banco"))};
}

void Arranque(benchmark::State &state, const char *Modalidad)
{
    QTemporaryDir datos;
    QDir::setCurrent(datos.path());
    int codigo = 0;
    // The user has seen the notice of the new look, which would wait for an answer.
    const QString usuario = qvn::LoginUserName();
    qvn::GrabarValorArchivoINI(QDir(datos.path()).filePath(QStringLiteral("QVNWIN.INI")),
                               QStringLiteral("Configuración ") +
                                   (usuario.isEmpty() ? QStringLiteral("Unknown") : usuario),
                               qvn::ClaveNotificacionesVersion(), QStringLiteral("Tema,"));
    qvn::app::Arrancar(Argumentos(), codigo); // the first run
    qvn::app::Terminar();
    qvn::GrabarValorArchivoINI(QDir(datos.path()).filePath(QStringLiteral("QVNWIN.INI")),
                               QStringLiteral("Configuración"), QStringLiteral("ModalidadInterfazOperativa"),
                               QString::fromUtf8(Modalidad));
    for (auto _ : state) {
        qvn::TfPEDIMENU *principal = qvn::app::Arrancar(Argumentos(), codigo);
        if (!principal) {
            state.SkipWithError("the start-up ended the run");
            break;
        }
        QCoreApplication::processEvents();
        qvn::app::Terminar();
    }
}
BENCHMARK_CAPTURE(Arranque, Tabulada, "Tabulada")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Arranque, Lateral, "Lateral")->Unit(benchmark::kMillisecond)->Iterations(10);

void VentanaVacia(benchmark::State &state)
{
    for (auto _ : state) {
        QMainWindow ventana;
        ventana.resize(1024, 700);
        ventana.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(VentanaVacia)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qvn::TGuardedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

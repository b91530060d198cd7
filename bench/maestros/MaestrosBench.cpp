// Opening the series master (1,000 series, 100 payment methods, 10
// companies) through the launcher, shown and painted, against an empty
// registered form opened the same way, timed alternately in one run. Cold is
// the first opening after a company activation (a fresh data module, whose
// catalogue caches are empty); warm is the next one. The counters "ratio_frio"
// and "ratio_caliente" are (series time / empty form time).
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNDatabase.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/ModuloDatos.h>
#include <masters/Factseri.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/TForm.h>

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace qvn;

namespace {

struct Datos
{
    QTemporaryDir dir;
    TComponent servicio;
    std::unique_ptr<TModuloDatos> modulo;
    std::shared_ptr<sql::Connection> empresa, general;

    Datos()
    {
        sql::Engine &motor = sql::Engine::Instance();
        motor.SetDataFolder(dir.path());
        motor.CreateDatabase(QStringLiteral("QVNGENERAL"));
        motor.CreateDatabase(QStringLiteral("QVNMODELO1"));
        servicio.SetName(QStringLiteral("fGENEINIC"));
        for (const auto &[nombre, base] :
             {std::pair{"Database", "QVNMODELO1"}, std::pair{"DatabaseGeneral", "QVNGENERAL"}}) {
            auto *conexion = new TQVNDatabase(&servicio);
            conexion->SetName(QLatin1String(nombre));
            conexion->SetDatabaseName(QLatin1String(base));
            conexion->Open();
            (QLatin1String(nombre) == QLatin1String("Database") ? empresa : general) = conexion->Conexion();
        }
        RegistrarFormularioServicio(&servicio);
        ParametrosAplicacion.PathBaseDatosGeneral = QDir::current().filePath(QStringLiteral("share/qvnpedidos"));
        ParametrosAplicacion.DirectorioTrabajo = dir.path() + QLatin1Char('/');
        ParametrosAplicacion.AliasBaseDatosModelo = QStringLiteral("QVNMODELO");
        ParametrosAplicacion.ParametroUsuario = QStringLiteral("ADMIN");
        ParametrosAplicacion.ParametroClaveAcceso = QStringLiteral("clave-banco");
        Activar();
        ExistenciaTablasOK({QStringLiteral("SERIE"), QStringLiteral("FPAGO")});
        for (int i = 2; i <= 10; ++i)
            general->Execute(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (?, ?)"),
                             {i, QStringLiteral("Empresa %1").arg(i)});
        for (int i = 1; i <= 100; ++i)
            empresa->Execute(QStringLiteral("INSERT INTO FPAGO (Codigo, Descripcion) VALUES (?, ?)"),
                             {i, QStringLiteral("Forma de pago %1").arg(i)});
        for (int i = 1; i <= 1000; ++i)
            empresa->Execute(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, FormaPago, ModalidadIVA, "
                                            "NumeroDigitos, EmpresaContable) VALUES (?, ?, ?, 'Normal', 9, ?)"),
                             {i, QStringLiteral("Serie %1").arg(i), 1 + i % 100, 1 + i % 10});
    }
    // A company activation: a fresh data module.
    void Activar()
    {
        modulo.reset();
        modulo = std::make_unique<TModuloDatos>();
        SesionAplicacion.CodigoEmpresa = 1;
    }
};

class TfVACIO : public TForm
{
public:
    explicit TfVACIO(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fVACIO"))
    {
        SetFormStyle(TFormStyle::fsMDIChild);
        SetCaption(QStringLiteral("Vacío"));
        SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
    }
};

double Abrir(const QString &NombreForm)
{
    const auto inicio = std::chrono::steady_clock::now();
    TForm *form = nullptr;
    LlamarPrograma(ClaseFormRegistrada(NombreForm), form, NombreForm);
    form->repaint();
    QCoreApplication::processEvents();
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    form->Free();
    QCoreApplication::processEvents();
    return segundos;
}

void AbrirSeries(benchmark::State &state)
{
    Datos datos;
    TServiciosFormulariosPrograma servicios;
    InstalarServiciosFormularios();
    RegistrarClaseForm(QStringLiteral("fFACTSERI"), ClaseForm<TfFACTSERI>());
    RegistrarClaseForm(QStringLiteral("fVACIO"), ClaseForm<TfVACIO>());
    double serieFrio = 0, vacioFrio = 0, serieCaliente = 0, vacioCaliente = 0;
    for (auto _ : state) {
        datos.Activar();
        serieFrio += Abrir(QStringLiteral("fFACTSERI"));
        serieCaliente += Abrir(QStringLiteral("fFACTSERI"));
        datos.Activar();
        vacioFrio += Abrir(QStringLiteral("fVACIO"));
        vacioCaliente += Abrir(QStringLiteral("fVACIO"));
    }
    const double n = double(state.iterations());
    state.counters["ms_serie_frio"] = 1000 * serieFrio / n;
    state.counters["ms_serie_caliente"] = 1000 * serieCaliente / n;
    state.counters["ms_vacio_frio"] = 1000 * vacioFrio / n;
    state.counters["ms_vacio_caliente"] = 1000 * vacioCaliente / n;
    state.counters["ratio_frio"] = serieFrio / vacioFrio;
    state.counters["ratio_caliente"] = serieCaliente / vacioCaliente;
}
BENCHMARK(AbrirSeries)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TGuardedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

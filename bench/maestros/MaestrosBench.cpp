// Opening the series master (1,000 series, 100 payment methods, 10
// companies) through the launcher, shown and painted, against an empty
// registered form opened the same way, timed alternately in one run. Cold is
// the first opening after a company activation (a fresh data module, whose
// catalogue caches are empty); warm is the next one. The counters "ratio_frio"
// and "ratio_caliente" are (series time / empty form time).
#include <bench/support/EntornoBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/ModuloDatos.h>
#include <masters/Factseri.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/TForm.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace qvn;

namespace {

struct Datos
{
    QTemporaryDir dir;
    bench::EntornoModulo entorno{dir.path()};
    std::shared_ptr<sql::Connection> empresa = entorno.Empresa(), general = entorno.General();

    Datos()
    {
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
        entorno.ReiniciarModulo();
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
    // The MDI frame the masters open in, as the main window is.
    TForm *principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPRINCIPAL"));
    principal->SetFormStyle(TFormStyle::fsMDIForm);
    Application().SetMainForm(principal);
    principal->Show();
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
    Application().SetMainForm(nullptr);
    principal->Free();
}
BENCHMARK(AbrirSeries)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

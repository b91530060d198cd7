// Opening a form of 100 controls and a 20-column grid through the form
// configuration with "Coat", magnification to 144 dpi and a language whose
// texts are cached, against the same form with none of them, timed
// alternately in one run. The counter "ratio" is (look time / plain time).
#include <bench/support/EntornoBench.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/ClientDataSet.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>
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
};

// The designed form: 100 controls (labels, edits, combos, check boxes) and a grid of 20 columns.
class TfBANCO : public TForm
{
public:
    explicit TfBANCO(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fBANCO"))
    {
        SetCaption(QStringLiteral("Consulta de Pedidos"));
        SetClientSize(900, 700);
        for (int i = 0; i < 100; ++i) {
            const TBounds b{8 + (i % 5) * 170, 8 + (i / 5) * 22, 160, 21};
            const QString nombre = QStringLiteral("Control%1").arg(i);
            switch (i % 4) {
            case 0:
                Add<TLabel>(this, nombre, b,
                            [i](TLabel &l) { l.SetCaption(QStringLiteral("Etiqueta %1").arg(i % 10)); });
                break;
            case 1:
                Add<TEdit>(this, nombre, b, [](TEdit &e) { e.SetHint(QStringLiteral("Pulse F2")); });
                break;
            case 2:
                Add<TComboBox>(this, nombre, b);
                break;
            default:
                Add<TCheckBox>(this, nombre, b, [](TCheckBox &c) { c.SetCaption(QStringLiteral("Opción")); });
            }
        }
        auto *tabla = Add<TClientDataSet>(QStringLiteral("Table1"));
        for (int c = 0; c < 20; ++c)
            tabla->AddFieldDef(QStringLiteral("Campo%1").arg(c), c % 2 ? TFieldType::ftFloat : TFieldType::ftString,
                               20);
        tabla->CreateDataSet();
        for (int r = 0; r < 50; ++r) {
            tabla->Append();
            tabla->Fields(0)->SetAsString(QStringLiteral("R%1").arg(r));
            tabla->Post();
        }
        auto *fuente =
            Add<TDataSource>(QStringLiteral("DataSource1"), [tabla](TDataSource &d) { d.SetDataSet(tabla); });
        auto *grid = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TBounds{8, 460, 880, 230},
                                     [fuente](TQVNDBGrid &g) { g.SetDataSource(fuente); });
        for (int c = 0; c < 20; ++c)
            grid->Columns().Items(c)->Title().SetCaption(QStringLiteral("Columna %1").arg(c % 10));
    }
};

double Abrir()
{
    const auto inicio = std::chrono::steady_clock::now();
    TForm *form = TForm::Create<TfBANCO>(nullptr);
    ConfigurarForm(form);
    form->Show();
    QCoreApplication::processEvents();
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    form->Free();
    QCoreApplication::processEvents();
    return segundos;
}

void ConAspecto(bool Activo)
{
    TParametrosAplicacion &P = ParametrosAplicacion;
    P.ModalidadesInterfaz = Activo ? QStringLiteral("ADO,evo,Coat") : QStringLiteral("ADO,evo");
    P.DPIBase = 96;
    P.DPIAplicado = 96;
    P.DPIAplicacion = Activo ? 144 : 96;
    SesionAplicacion.IdiomaAplicacion = Activo ? QStringLiteral("EN") : QString();
}

void AbrirFormulario(benchmark::State &state)
{
    Datos datos;
    TServiciosFormulariosPrograma servicios;
    InstalarServiciosFormularios();
    ConAspecto(true);
    Abrir(); // the texts' cache warm
    double conAspecto = 0, sinAspecto = 0;
    for (auto _ : state) {
        ConAspecto(true);
        conAspecto += Abrir();
        ConAspecto(false);
        sinAspecto += Abrir();
    }
    state.counters["ratio"] = conAspecto / sinAspecto;
    state.counters["ms_aspecto"] = 1000 * conAspecto / state.iterations();
    state.counters["ms_simple"] = 1000 * sinAspecto / state.iterations();
}
BENCHMARK(AbrirFormulario)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

// The analysis-group window over 100,000 groups in 200 categories, a category
// chosen in its box and its 500 groups painted, against the same window over
// a table that holds only those 500 groups, in one run: the window opened as
// the menu opens it inside the main window, each round choosing the category
// after the empty one; the large table's rounds first, then the other
// categories deleted and the small table's rounds. The counters are medians;
// "grande/pequena" is the large table's time over the small one's (target at
// most 1.5). The table reads its rows in blocks, so a round checks the grid's
// rows are the category's, and the window's table, walked once after the
// rounds, gives the category's groups and no other.
#include <bench/support/ContadorPintura.h>
#include <bench/support/EntornoBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/SesionAplicacion.h>
#include <masters/Genegana.h>
#include <masters/RegistroMaestros.h>
#include <platform/data/Field.h>
#include <platform/sql/Transaction.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

using namespace qvn;

namespace {

constexpr int kCategorias = 200, kGruposCategoria = 500, kRondas = 51;
const QString kCategoriaElegida = QStringLiteral("CAT100");

// Milliseconds from choosing the category to its groups painted; -1 when the grid was not painted.
double ElegirYPintar(TfGENEGANA &Form)
{
    Form.EditCategoriaGrupo->SetText(QString());
    QCoreApplication::processEvents();
    bench::ContadorPintura contador;
    QWidget *vista = Form.DBGrid1->Widget();
    vista->installEventFilter(&contador);
    for (QWidget *hijo : vista->findChildren<QWidget *>())
        hijo->installEventFilter(&contador);
    QElapsedTimer reloj;
    reloj.start();
    Form.EditCategoriaGrupo->SetText(kCategoriaElegida);
    Form.DBGrid1->Widget()->update();
    QCoreApplication::processEvents();
    const double ms = double(reloj.nsecsElapsed()) / 1e6;
    for (QWidget *hijo : vista->findChildren<QWidget *>())
        hijo->removeEventFilter(&contador);
    vista->removeEventFilter(&contador);
    return contador.Pinturas > 0 ? ms : -1;
}

// Whether the table, walked from its first row to its end, gives the chosen category's groups.
bool TodosLosGrupos(TQVNTable &Tabla)
{
    int grupos = 0;
    for (Tabla.First(); !Tabla.Eof(); Tabla.Next()) {
        if (Tabla.FieldByName(QStringLiteral("CategoriaGrupo"))->AsString() != kCategoriaElegida)
            return false;
        ++grupos;
    }
    return grupos == kGruposCategoria;
}

// The rounds over what GRANALIS holds now, each into Tiempos; false when a round failed.
bool Rondas(std::vector<double> &Tiempos)
{
    TForm *form = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fGENEGANA")), form, QStringLiteral("fGENEGANA"));
    auto *grupos = dynamic_cast<TfGENEGANA *>(form);
    if (!grupos)
        return false;
    QCoreApplication::processEvents();
    ElegirYPintar(*grupos); // the first choice reads the table's catalogue
    bool bien = true;
    for (int ronda = 0; ronda < kRondas && bien; ++ronda) {
        const double ms = ElegirYPintar(*grupos);
        bien = ms >= 0 && !grupos->Table1->IsEmpty() &&
               grupos->Table1->FieldByName(QStringLiteral("CategoriaGrupo"))->AsString() == kCategoriaElegida;
        Tiempos.push_back(ms);
    }
    bien = bien && TodosLosGrupos(*grupos->Table1);
    form->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return bien;
}

void ElegirCategoria(benchmark::State &state)
{
    QTemporaryDir carpeta;
    bench::EntornoModulo entorno(carpeta.path());
    SesionAplicacion.CodigoEmpresa = 1;
    ExistenciaTablasOK({QStringLiteral("GRANALIS")});
    const auto empresa = entorno.Empresa();
    {
        sql::Transaction carga(*empresa);
        auto alta = empresa->Prepare(
            QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES (?, ?, ?)"));
        for (int c = 0; c < kCategorias; ++c)
            for (int g = 0; g < kGruposCategoria; ++g) {
                alta->Bind(0, QStringLiteral("G%1-%2").arg(c, 3, 10, QLatin1Char('0')).arg(g, 3, 10, QLatin1Char('0')));
                alta->Bind(1, QStringLiteral("CAT%1").arg(c, 3, 10, QLatin1Char('0')));
                alta->Bind(2, QStringLiteral("Grupo %1 de la categoría %2").arg(g).arg(c));
                alta->Execute();
            }
        carga.Commit();
    }
    // The main window the window opens in.
    TForm *principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPRINCIPAL"));
    principal->SetFormStyle(TFormStyle::fsMDIForm);
    principal->resize(1000, 700);
    principal->Add<TMainMenu>(principal, QStringLiteral("MainMenu1"), TAlign::alTop);
    Application().SetMainForm(principal);
    principal->Show();
    QCoreApplication::processEvents();
    TServiciosFormulariosPrograma servicios;
    InstalarServiciosFormularios();
    RegistrarMaestro<TfGENEGANA>(DeclaracionGruposAnalisis);
    std::vector<double> grande, pequena;
    for (auto _ : state) {
        if (!Rondas(grande))
            state.SkipWithError("the large table's window failed");
        empresa->Execute(QStringLiteral("DELETE FROM GRANALIS WHERE CategoriaGrupo <> ?"), {kCategoriaElegida});
        if (!Rondas(pequena))
            state.SkipWithError("the small table's window failed");
    }
    state.counters["grande ms"] = bench::Mediana(grande);
    state.counters["pequena ms"] = bench::Mediana(pequena);
    state.counters["grande/pequena"] = bench::Mediana(grande) / bench::Mediana(pequena);
    Application().SetMainForm(nullptr);
    principal->Free();
}

} // namespace

BENCHMARK(ElegirCategoria)->Iterations(1)->Unit(benchmark::kMillisecond);

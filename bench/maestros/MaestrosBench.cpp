// Opening the series master (1,000 series, 100 payment methods, 10
// companies) through the launcher, shown and painted by the event loop,
// against an empty registered form opened the same way, timed alternately in
// one run under the program's style and theme (a fresh install's). Cold is
// the first opening after a company activation (a fresh data module, whose
// catalogue caches are empty); warm is the next one. The counters are
// medians; "ratio_frio" and "ratio_caliente" are (series time / empty form
// time). The first opening of each form in the process also pays the
// process's own first-time work (fonts, glyphs, image plugins); it is
// reported apart ("ms_..._primera") and left out of the cold times.
// Two references, warm, against the empty form, at the size the master opens at:
// "ratio_vista_qt", the empty form with one Qt table view of 1,000 x 6 texts
// (a model that makes them on demand): what Qt's own item view costs, with no
// data module, navigator or menu; "ratio_dibujado", the empty form with what
// the master shows drawn by hand: its menu, its table opened with the form,
// the titles and rows of a grid and the navigator's ten buttons painted on two
// plain widgets, and a scroll bar: about the least a master can cost.
#include <bench/support/ContadorPintura.h>
#include <bench/support/EntornoBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/Temas.h>
#include <masters/Factseri.h>
#include <masters/RegistroMaestros.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/TForm.h>

#include <QAbstractTableModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <vector>

using namespace qvn;

namespace {

// The size the series master opens at, which the references take.
QSize TamanoMaestro(560, 400);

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

// What every form of the program pays and no more: an MDI child configured
// at its creation (access right, the user's settings, context menu, theme).
class TfVACIO : public TForm
{
public:
    explicit TfVACIO(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fVACIO"))
    {
        SetFormStyle(TFormStyle::fsMDIChild);
        SetCaption(QStringLiteral("Vacío"));
        SetOnCreate([this](TComponent *) { AbrirTablasForm(this); });
        SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
    }
};

// The empty form with a Qt table view of 1,000 x 6 texts filling it.
class TfVISTAQT : public TfVACIO
{
    class TModelo : public QAbstractTableModel
    {
    public:
        using QAbstractTableModel::QAbstractTableModel;
        int rowCount(const QModelIndex &) const override { return 1000; }
        int columnCount(const QModelIndex &) const override { return 6; }
        QVariant data(const QModelIndex &Indice, int Rol) const override
        {
            return Rol == Qt::DisplayRole ? QVariant(QStringLiteral("Serie %1").arg(Indice.row() * 6 + Indice.column()))
                                          : QVariant();
        }
    };

public:
    explicit TfVISTAQT(TComponent *AOwner) : TfVACIO(AOwner)
    {
        resize(TamanoMaestro);
        auto *vista = new QTableView(this);
        vista->setModel(new TModelo(vista));
        vista->setGeometry(rect());
    }
};

// The empty form with the series master's parts drawn by hand.
class TfDIBUJADO : public TfVACIO
{
    static constexpr int Columnas = 6, AnchoColumna = 90, AltoFila = 19;

    // The titles and the rows that fit of the table's first fields, with their lines.
    class TRejilla : public QWidget
    {
    public:
        TRejilla(QWidget *Padre, TDataSet *Tabla) : QWidget(Padre), tabla_(Tabla) {}
        void paintEvent(QPaintEvent *) override
        {
            QPainter pintor(this);
            pintor.fillRect(rect(), palette().base());
            pintor.fillRect(QRect(0, 0, width(), AltoFila), palette().button());
            const int columnas = std::min(Columnas, tabla_->FieldCount());
            const auto celda = [](int Fila, int Columna) {
                return QRect(Columna * AnchoColumna + 2, Fila * AltoFila, AnchoColumna - 4, AltoFila - 1);
            };
            for (int c = 0; c < columnas; ++c)
                pintor.drawText(celda(0, c), Qt::AlignLeft | Qt::AlignVCenter, tabla_->Fields(c)->FieldName());
            const int filas = std::min(height() / AltoFila - 1, tabla_->RecordCount());
            for (int f = 0; f < filas; ++f)
                tabla_->ReadRecordAt(f, [&] {
                    for (int c = 0; c < columnas; ++c)
                        pintor.drawText(celda(f + 1, c), Qt::AlignLeft | Qt::AlignVCenter,
                                        tabla_->Fields(c)->DisplayText());
                });
            for (int f = 0; f <= filas; ++f)
                pintor.fillRect(QRect(0, (f + 1) * AltoFila - 1, columnas * AnchoColumna, 1), palette().mid());
            for (int c = 1; c <= columnas; ++c)
                pintor.fillRect(QRect(c * AnchoColumna - 1, 0, 1, height()), palette().mid());
        }

    private:
        TDataSet *tabla_;
    };
    // Ten framed buttons with a glyph.
    class TBotonera : public QWidget
    {
    public:
        using QWidget::QWidget;
        void paintEvent(QPaintEvent *) override
        {
            QPainter pintor(this);
            const QPixmap glifo = style()->standardPixmap(QStyle::SP_ArrowRight);
            for (int i = 0; i < 10; ++i) {
                pintor.drawRect(QRect(2 + i * 26, 2, 24, 24));
                pintor.drawPixmap(6 + i * 26, 6, glifo);
            }
        }
    };

public:
    explicit TfDIBUJADO(TComponent *AOwner) : TfVACIO(AOwner)
    {
        SetCaption(QStringLiteral("Maestro de Series"));
        resize(TamanoMaestro);
        auto *menu = Add<TMainMenu>(this, QStringLiteral("MainMenu1"), TAlign::alTop);
        TMenuItem *ficha = Add<TMenuItem>(QStringLiteral("Ficha1"), [](TMenuItem &i) {
            i.SetCaption(QStringLiteral("&Ficha"));
            i.SetGroupIndex(2);
        });
        menu->Add(ficha);
        for (int i = 1; i <= 12; ++i)
            ficha->Add(Add<TMenuItem>(QStringLiteral("Opcion%1").arg(i), [i](TMenuItem &Item) {
                Item.SetCaption(QStringLiteral("&Opción %1...").arg(i));
            }));
        auto *tabla = Add<TQVNTable>(QStringLiteral("Table1"), [](TQVNTable &t) {
            t.SetDatabaseName(QStringLiteral("QVNPDX"));
            t.SetTableName(QStringLiteral("SERIE"));
        });
        Add<TQVNDataSource>(QStringLiteral("DataSource1"), [tabla](TQVNDataSource &d) { d.SetDataSet(tabla); });
        const int barra = 18, botonera = 30, rejilla = height() - botonera;
        (new TRejilla(this, tabla))->setGeometry(0, 0, width() - barra, rejilla);
        auto *desplazamiento = new QScrollBar(Qt::Vertical, this);
        desplazamiento->setGeometry(width() - barra, 0, barra, rejilla);
        desplazamiento->setRange(0, 1000);
        (new TBotonera(this))->setGeometry(0, rejilla, width(), botonera);
    }
};

// Opens the form as the menu does and lets the event loop show and paint it,
// as the program does. Null when the form was not painted.
std::optional<double> Abrir(const QString &NombreForm, QSize *Tamano = nullptr)
{
    const auto inicio = std::chrono::steady_clock::now();
    TForm *form = nullptr;
    LlamarPrograma(ClaseFormRegistrada(NombreForm), form, NombreForm);
    bench::ContadorPintura contador;
    form->installEventFilter(&contador);
    QCoreApplication::processEvents();
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    form->removeEventFilter(&contador);
    if (Tamano)
        *Tamano = form->size();
    form->Free();
    // The freed form's frame goes as the program's event loop would take it:
    // processEvents alone leaves deferred deletions posted outside any loop,
    // and every later opening would walk the frames left over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return contador.Pinturas > 0 ? std::optional<double>(segundos) : std::nullopt;
}

void AbrirSeries(benchmark::State &state)
{
    // The program's look: a fresh install's style, then the theme the service form loads.
    ParametrosAplicacion.AspectoAplicacion = QStringLiteral("Donostia");
    if (!AplicarEstilo(ParametrosAplicacion.AspectoAplicacion)) {
        state.SkipWithError("the style is not installed");
        return;
    }
    InicializarTema();
    Datos datos;
    // The MDI frame the masters open in, as the main window is, already painted, with a menu bar into
    // which a master's menu merges.
    TForm *principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPRINCIPAL"));
    principal->SetFormStyle(TFormStyle::fsMDIForm);
    auto *menu = principal->Add<TMainMenu>(principal, QStringLiteral("MainMenu1"), TAlign::alTop);
    int n = 0;
    for (const char *titulo : {"&Aplicación", "&Tablas", "&Procesos", "&Ventana", "A&yuda"})
        menu->Add(principal->Add<TMenuItem>(QStringLiteral("Menu%1").arg(++n),
                                            [titulo](TMenuItem &i) { i.SetCaption(QString::fromUtf8(titulo)); }));
    Application().SetMainForm(principal);
    principal->Show();
    QCoreApplication::processEvents();
    TServiciosFormulariosPrograma servicios;
    InstalarServiciosFormularios();
    RegistrarMaestro<TfFACTSERI>(DeclaracionSeries);
    RegistrarClaseForm(QStringLiteral("fVACIO"), ClaseForm<TfVACIO>());
    RegistrarClaseForm(QStringLiteral("fVISTAQT"), ClaseForm<TfVISTAQT>());
    RegistrarClaseForm(QStringLiteral("fDIBUJADO"), ClaseForm<TfDIBUJADO>());
    std::vector<double> serieFrio, vacioFrio, serieCaliente, vacioCaliente, vistaQt, dibujado;
    std::optional<double> seriePrimera, vacioPrimera;
    const auto medir = [&state](std::vector<double> *Tiempos, const QString &NombreForm) {
        const std::optional<double> segundos =
            Abrir(NombreForm, NombreForm == QLatin1String("fFACTSERI") ? &TamanoMaestro : nullptr);
        if (!segundos)
            state.SkipWithError("the form was not painted");
        else if (Tiempos)
            Tiempos->push_back(*segundos);
        return segundos;
    };
    datos.Activar();
    seriePrimera = medir(nullptr, QStringLiteral("fFACTSERI"));
    vacioPrimera = medir(nullptr, QStringLiteral("fVACIO"));
    medir(nullptr, QStringLiteral("fVISTAQT"));
    medir(nullptr, QStringLiteral("fDIBUJADO"));
    for (auto _ : state) {
        datos.Activar();
        medir(&serieFrio, QStringLiteral("fFACTSERI"));
        medir(&serieCaliente, QStringLiteral("fFACTSERI"));
        datos.Activar();
        medir(&vacioFrio, QStringLiteral("fVACIO"));
        medir(&vacioCaliente, QStringLiteral("fVACIO"));
        medir(&vistaQt, QStringLiteral("fVISTAQT"));
        medir(&dibujado, QStringLiteral("fDIBUJADO"));
    }
    const double sf = bench::Mediana(serieFrio), sc = bench::Mediana(serieCaliente), vf = bench::Mediana(vacioFrio),
                 vc = bench::Mediana(vacioCaliente), vq = bench::Mediana(vistaQt), vd = bench::Mediana(dibujado);
    state.counters["ms_serie_primera"] = 1000 * seriePrimera.value_or(0);
    state.counters["ms_vacio_primera"] = 1000 * vacioPrimera.value_or(0);
    state.counters["ms_serie_frio"] = 1000 * sf;
    state.counters["ms_serie_caliente"] = 1000 * sc;
    state.counters["ms_vacio_frio"] = 1000 * vf;
    state.counters["ms_vacio_caliente"] = 1000 * vc;
    state.counters["ratio_frio"] = vf > 0 ? sf / vf : 0;
    state.counters["ratio_caliente"] = vc > 0 ? sc / vc : 0;
    state.counters["ms_vista_qt"] = 1000 * vq;
    state.counters["ratio_vista_qt"] = vc > 0 ? vq / vc : 0;
    state.counters["ms_dibujado"] = 1000 * vd;
    state.counters["ratio_dibujado"] = vc > 0 ? vd / vc : 0;
    Application().SetMainForm(nullptr);
    principal->Free();
}
BENCHMARK(AbrirSeries)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

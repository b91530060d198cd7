#include "Genegraf.h"

#include "UtilidadesDialogos.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <platform/rtl/Conversions.h>

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QHorizontalStackedBarSeries>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <memory>

namespace qvn {

namespace {

QString Valor(const QString &Nombre, const QString &Texto)
{
    return ValorParametro(Nombre, QString(Texto).replace(QLatin1Char(';'), QStringLiteral("\r\n")));
}

QColor ColorDeTColor(TColor Color)
{
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

// An image of a downward triangle, the marker of "Triangulo Invertido".
QImage TrianguloInvertido()
{
    QImage imagen(16, 16, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(Qt::black);
    pintor.drawPolygon(QPolygon({QPoint(1, 2), QPoint(15, 2), QPoint(8, 14)}));
    return imagen;
}

// A bar series draws each point as its own set, so that every bar keeps its colour.
void AgregarBarra(QAbstractBarSeries &Serie, int Indice, int Total, double Valor, const QString &Etiqueta,
                  const QColor &Color)
{
    auto *conjunto = new QBarSet(Etiqueta);
    for (int i = 0; i < Total; ++i)
        conjunto->append(i == Indice ? Valor : 0);
    conjunto->setColor(Color);
    Serie.append(conjunto);
}

} // namespace

const TMetaClass &TChart::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TChart"), &TControl::StaticMetaClass());
    return meta;
}

TChart::TChart(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setRenderHint(QPainter::Antialiasing);
}

const QStringList &ColoresAutomaticosGrafico()
{
    static const QStringList colores{"Rojo",        "Azul",        "Amarillo", "Verde",       "Fucsia",
                                     "Rojo Oscuro", "Azul Marino", "Oliva",    "Esmeralda",   "Purpura",
                                     "Aguamarina",  "Verde Claro", "Negro",    "Gris Oscuro", "Gris",
                                     "Gris Claro",  "Plateado",    "Blanco"};
    return colores;
}

QColor ColorGrafico(const QString &Nombre)
{
    const QString nombre = Nombre.trimmed().compare(QLatin1String("Magenta"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("Fucsia")
                               : Nombre.trimmed();
    return ColorDeTColor(ColorDeNombre(nombre));
}

const TMetaClass &TfGENEGRAF::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENEGRAF"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormShow"), &TfGENEGRAF::FormShow)
            .Method(QStringLiteral("pbImprimirClick"), &TfGENEGRAF::pbImprimirClick)
            .Method(QStringLiteral("pbEtiqueta_LeyendaClick"), &TfGENEGRAF::pbEtiqueta_LeyendaClick)
            .Method(QStringLiteral("pbEtiqueta2_MarcasClick"), &TfGENEGRAF::pbEtiqueta2_MarcasClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfGENEGRAF::BuscarDatosDBEdit);
    return meta;
}

TfGENEGRAF::TfGENEGRAF(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEGRAF"))
{
    SetClientSize(400, 300);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    PanelStatusBar = Add<TStatusBar>(this, QStringLiteral("PanelStatusBar"), TAlign::alBottom);
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alTop, [](TPanel &p) {
        p.SetHeight(30);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbImprimir = Add<TButton>(PanelControl, QStringLiteral("pbImprimir"), {4, 3, 120, 24},
                              [](TButton &b) { b.SetCaption(QStringLiteral("Imprimir el Gráfico")); });
    auto conmutador = [this](const QString &Nombre, const QString &Caption, int Izquierda) {
        return Add<TSpeedButton>(PanelControl, Nombre, {Izquierda, 3, 130, 24}, [&](TSpeedButton &b) {
            b.SetCaption(Caption);
            b.setCheckable(true);
        });
    };
    pbEtiqueta_Leyenda = conmutador(QStringLiteral("pbEtiqueta_Leyenda"), QStringLiteral("Ver/No Ver Leyenda"), 128);
    pbEtiqueta2_Marcas = conmutador(QStringLiteral("pbEtiqueta2_Marcas"), QStringLiteral("Ver/No Ver Marcas"), 262);
    Chart1 = Add<TChart>(this, QStringLiteral("Chart1"), TAlign::alClient);
    pbImprimir->SetOnClick([this](TComponent *Sender) { pbImprimirClick(Sender); });
    pbEtiqueta_Leyenda->SetOnClick([this](TComponent *Sender) { pbEtiqueta_LeyendaClick(Sender); });
    pbEtiqueta2_Marcas->SetOnClick([this](TComponent *Sender) { pbEtiqueta2_MarcasClick(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnCreate([this](TComponent *) {
        ServiciosFormularios().ConfigurarForm(*this, {});
        ServiciosFormularios().ConfigurarAspecto(*this);
    });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
}

QColor TfGENEGRAF::SiguienteColor()
{
    const QStringList &colores = ColoresAutomaticosGrafico();
    const QColor color = ColorGrafico(colores[std::min<int>(colorAutomatico_, int(colores.size()) - 1)]);
    ++colorAutomatico_;
    return color;
}

void TfGENEGRAF::FormShow(TComponent *)
{
    QChart *grafico = Chart1->chart();
    const QString titulo = Valor(QStringLiteral("Titulo"), ParametrosGrafico);
    SetCaption(titulo);
    grafico->setTitle(titulo);
    if (Valor(QStringLiteral("ColorFondo"), ParametrosGrafico) != u"Ninguno") {
        QLinearGradient degradado(0, 0, 0, 1);
        degradado.setCoordinateMode(QGradient::ObjectBoundingMode);
        degradado.setColorAt(0, QColor(0, 128, 255));
        degradado.setColorAt(1, QColor(255, 255, 128));
        grafico->setBackgroundBrush(degradado);
    }
    grafico->setPlotAreaBackgroundBrush(QColor(255, 255, 217));
    grafico->setPlotAreaBackgroundVisible(true);
    pbEtiqueta2_Marcas->SetDown(Valor(QStringLiteral("Marcas"), ParametrosGrafico) == u"SI");
    pbEtiqueta_Leyenda->SetDown(Valor(QStringLiteral("Leyenda"), ParametrosGrafico) == u"SI");
    const QString medidas = Valor(QStringLiteral("Medidas"), ParametrosGrafico);
    int ancho = 200;
    int alto = 100;
    if (!TryStrToInt(ObtenerToken(0, medidas, QStringLiteral("x")).trimmed(), ancho))
        ancho = 200;
    if (!TryStrToInt(ObtenerToken(1, medidas, QStringLiteral("x")).trimmed(), alto))
        alto = 100;
    IServiciosFormularios &servicios = ServiciosFormularios();
    resize(servicios.ScaleValue(ancho), servicios.ScaleValue(alto));
    PanelControl->SetVisible(Valor(QStringLiteral("PanelControl"), ParametrosGrafico) != u"NO");
    PanelStatusBar->SetVisible(Valor(QStringLiteral("StatusBar"), ParametrosGrafico) != u"NO");

    QBarCategoryAxis *categorias = nullptr;
    QBarCategoryAxis *categoriasH = nullptr;
    for (const QString &linea : DatosGrafico.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QString tipo = Valor(QStringLiteral("Tipo"), linea);
        const QColor colorSerie = ColorGrafico(Valor(QStringLiteral("Color"), linea));
        const bool conColorSerie = colorSerie != QColor(Qt::black);
        QList<QAbstractSeries *> *tabla = tipo == u"Lineas"    ? &LineSeries
                                          : tipo == u"Tarta"   ? &PieSeries
                                          : tipo == u"Barras"  ? &BarSeries
                                          : tipo == u"Puntos"  ? &PointSeries
                                          : tipo == u"BarrasH" ? &HorizBarSeries
                                                               : nullptr;
        if (!tabla || tabla->size() >= MaximoSeriesTipo)
            continue;
        struct TPunto
        {
            int X;
            double Y;
            QString Etiqueta;
            QColor Color;
        };
        std::vector<TPunto> puntos;
        for (const QString &item : Valor(QStringLiteral("Valores"), linea).split(QLatin1Char('/'))) {
            if (item.isEmpty())
                break;
            TPunto punto;
            if (!TryStrToInt(ObtenerToken(0, item, QStringLiteral(":")).trimmed(), punto.X) ||
                !TryStrToFloat(ObtenerToken(1, item, QStringLiteral(":")).trimmed(), punto.Y))
                continue;
            punto.Etiqueta = ObtenerToken(2, item, QStringLiteral(":"));
            const QString propio = ObtenerToken(3, item, QStringLiteral(":"));
            punto.Color = !propio.isEmpty() ? ColorGrafico(propio) : conColorSerie ? colorSerie : SiguienteColor();
            puntos.push_back(punto);
        }
        QAbstractSeries *serie = nullptr;
        const int total = int(puntos.size());
        if (tipo == u"Tarta") {
            auto *tarta = new QPieSeries;
            for (const TPunto &p : puntos)
                tarta->append(p.Etiqueta, p.Y)->setColor(p.Color);
            const double suma = tarta->sum();
            for (QPieSlice *porcion : tarta->slices())
                porcion->setLabel(QStringLiteral("%1 %2% de %3")
                                      .arg(porcion->label(), QString::number(porcion->percentage() * 100, 'f', 0),
                                           QString::number(suma, 'g', 12)));
            serie = tarta;
        } else if (tipo == u"Barras" || tipo == u"BarrasH") {
            QAbstractBarSeries *barras = tipo == u"Barras" ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                                                           : new QHorizontalStackedBarSeries;
            QStringList etiquetas;
            for (int i = 0; i < total; ++i) {
                AgregarBarra(*barras, i, total, puntos[size_t(i)].Y, puntos[size_t(i)].Etiqueta,
                             puntos[size_t(i)].Color);
                etiquetas.append(puntos[size_t(i)].Etiqueta.isEmpty() ? QString::number(puntos[size_t(i)].X)
                                                                      : puntos[size_t(i)].Etiqueta);
            }
            QBarCategoryAxis *&eje = tipo == u"Barras" ? categorias : categoriasH;
            if (!eje) {
                eje = new QBarCategoryAxis;
                eje->append(etiquetas);
            }
            serie = barras;
        } else {
            QXYSeries *xy = tipo == u"Lineas" ? static_cast<QXYSeries *>(new QLineSeries) : new QScatterSeries;
            for (int i = 0; i < total; ++i) {
                xy->append(puntos[size_t(i)].X, puntos[size_t(i)].Y);
                xy->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, puntos[size_t(i)].Color);
            }
            xy->setColor(conColorSerie ? colorSerie : total > 0 ? puntos.front().Color : QColor(Qt::black));
            xy->setPointLabelsFormat(QStringLiteral("@yPoint"));
            if (tipo == u"Puntos" && Valor(QStringLiteral("Estilo"), linea) == u"Triangulo Invertido")
                xy->setLightMarker(TrianguloInvertido());
            serie = xy;
        }
        serie->setName(Valor(QStringLiteral("Titulo"), linea));
        grafico->addSeries(serie);
        tabla->append(serie);
        const bool enLeyenda = Valor(QStringLiteral("IncluirEnLeyenda"), linea) == u"SI";
        // One legend entry per series, under the series' title, whatever the points drawn.
        const QList<QLegendMarker *> marcadores = grafico->legend()->markers(serie);
        for (int i = 0; i < marcadores.size(); ++i)
            marcadores[i]->setVisible(enLeyenda && i == 0);
        if (!marcadores.isEmpty())
            marcadores.front()->setLabel(serie->name());
    }
    grafico->createDefaultAxes();
    for (auto [eje, series, alineacion] : {std::tuple{categorias, &BarSeries, Qt::AlignBottom},
                                           std::tuple{categoriasH, &HorizBarSeries, Qt::AlignLeft}}) {
        if (!eje)
            continue;
        for (QAbstractAxis *otro : grafico->axes(alineacion == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical))
            for (QAbstractSeries *s : *series)
                if (s->attachedAxes().contains(otro)) {
                    s->detachAxis(otro);
                    grafico->removeAxis(otro);
                }
        grafico->addAxis(eje, alineacion);
        for (QAbstractSeries *s : *series)
            s->attachAxis(eje);
    }
    // Several pies share the chart side by side.
    for (int i = 0; i < PieSeries.size(); ++i) {
        auto *tarta = static_cast<QPieSeries *>(PieSeries[i]);
        tarta->setHorizontalPosition((i + 0.5) / PieSeries.size());
        tarta->setPieSize(0.8 / std::max<qsizetype>(1, PieSeries.size()) * (PieSeries.size() > 1 ? 1.5 : 1));
    }
    pbEtiqueta_LeyendaClick(pbEtiqueta_Leyenda);
    MostrarMarcas(pbEtiqueta2_Marcas->Down());
    servicios.SetInternacionalizacion(*this);
}

void TfGENEGRAF::MostrarMarcas(bool Visibles)
{
    for (QAbstractSeries *serie : Chart1->chart()->series()) {
        if (auto *tarta = qobject_cast<QPieSeries *>(serie))
            tarta->setLabelsVisible(Visibles);
        else if (auto *barras = qobject_cast<QAbstractBarSeries *>(serie))
            barras->setLabelsVisible(Visibles);
        else if (auto *xy = qobject_cast<QXYSeries *>(serie))
            xy->setPointLabelsVisible(Visibles);
    }
}

void TfGENEGRAF::pbEtiqueta_LeyendaClick(TComponent *)
{
    Chart1->chart()->legend()->setVisible(pbEtiqueta_Leyenda->Down());
}

void TfGENEGRAF::pbEtiqueta2_MarcasClick(TComponent *)
{
    MostrarMarcas(pbEtiqueta2_Marcas->Down());
}

bool TfGENEGRAF::ImprimirGrafico(QPrinter &Impresora)
{
    QPainter pintor;
    if (!pintor.begin(&Impresora))
        return false;
    const QRect pagina = Impresora.pageLayout().paintRectPixels(Impresora.resolution());
    Chart1->render(&pintor, QRectF(5, 5, pagina.width() - 11, pagina.height() - 11));
    return pintor.end();
}

void TfGENEGRAF::pbImprimirClick(TComponent *)
{
    QPrinter impresora;
    if (DialogoImpresion()(impresora))
        ImprimirGrafico(impresora);
}

void VisualizarGrafico(const QString &Parametros, const QString &Datos)
{
    std::unique_ptr<TfGENEGRAF> form(TForm::Create<TfGENEGRAF>(nullptr));
    form->ParametrosGrafico = Parametros;
    form->DatosGrafico = Datos;
    form->ShowModal();
}

} // namespace qvn

/*
 * Opens the chart window from its two parameter texts, one for the chart and one with a line per
 * series, and inspects the Qt Charts objects it builds. The Grafico helper shows the window and
 * passes it to the checks of each test while it is open. The tests cover colours, labels, the
 * legend, the limit of series and a printed page, which is turned into an image to look for the
 * colour of the bars.
 */
#include <genew/lists/Genegraf.h>
#include <genew/lists/UtilidadesDialogos.h>

#include <platform/ui/ModalScript.h>
#include <support/TempFolder.h>

#include <QBarSet>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QProcess>
#include <QStackedBarSeries>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Shows the chart and hands the form to Mirar while it is shown.
void Grafico(const QString &Parametros, const QString &Datos, const std::function<void(TfGENEGRAF &)> &Mirar)
{
    TModalScript guion;
    guion.Answer([&](TForm &f) { Mirar(static_cast<TfGENEGRAF &>(f)); });
    VisualizarGrafico(Parametros, Datos);
    // Proves that the window did open and the checks ran; without this, a chart that never
    // appeared would pass every test.
    ASSERT_EQ(guion.Pending(), 0);
}

QList<QColor> ColoresTarta(QAbstractSeries *Serie)
{
    // The cast is unchecked, so only a pie series may be passed in.
    QList<QColor> colores;
    for (QPieSlice *porcion : static_cast<QPieSeries *>(Serie)->slices())
        colores.append(porcion->color());
    return colores;
}

TEST(Grafico, APieWithTwoSlicesTakesTheFirstAutomaticColoursAndShowsTheLegendButNoMarks)
{
    Grafico("Titulo=Ventas;Medidas=400x300;Leyenda=SI;",
            "Tipo=Tarta;Color=;IncluirEnLeyenda=SI;Titulo=Zonas;Valores=1:10:Norte/2:30:Sur/", [](TfGENEGRAF &g) {
                EXPECT_EQ(g.size(), QSize(400, 300));
                EXPECT_EQ(g.Caption(), "Ventas");
                ASSERT_EQ(g.PieSeries.size(), 1);
                // "Color=" is empty, which asks for automatic colours: red for the first slice and
                // blue for the second.
                EXPECT_EQ(ColoresTarta(g.PieSeries[0]), QList<QColor>({QColor(255, 0, 0), QColor(0, 0, 255)}));
                EXPECT_TRUE(g.Chart1->chart()->legend()->isVisible());
                auto *tarta = static_cast<QPieSeries *>(g.PieSeries[0]);
                EXPECT_FALSE(tarta->slices()[0]->isLabelVisible());
                g.pbEtiqueta2_Marcas->click(); // as the user presses it: the toggle goes down
                EXPECT_TRUE(tarta->slices()[0]->isLabelVisible());
                // The label joins the name, the share and the total: 30 out of 10 + 30 = 40 is
                // 75%.
                EXPECT_EQ(tarta->slices()[1]->label(), "Sur 75% de 40");
            });
}

// Each series' legend entry: the label of its first marker.
QStringList Leyenda(TfGENEGRAF &g)
{
    // Series without markers are skipped, and only the first marker is read because a pie has one
    // for each slice.
    QStringList entradas;
    for (QAbstractSeries *serie : g.Chart1->chart()->series())
        if (const QList<QLegendMarker *> marcadores = g.Chart1->chart()->legend()->markers(serie);
            !marcadores.isEmpty())
            entradas << marcadores.front()->label();
    return entradas;
}

TEST(Grafico, TheLegendNamesEachSeriesByItsTitle)
{
    Grafico("Leyenda=SI;",
            "Tipo=Tarta;IncluirEnLeyenda=SI;Titulo=Zonas;Valores=1:10:Norte/2:30:Sur/\r\n"
            "Tipo=Barras;IncluirEnLeyenda=SI;Titulo=Ventas;Valores=1:1:A/2:2:B/\r\n"
            "Tipo=Barras;IncluirEnLeyenda=NO;Titulo=Oculta;Valores=1:3:A/2:4:B/\r\n"
            "Tipo=Lineas;IncluirEnLeyenda=SI;Titulo=Tendencia;Valores=1:3:A/2:4:B/",
            [](TfGENEGRAF &g) {
                // The pie answers with its own title and not with the name of a slice. "Oculta" is
                // listed despite its IncluirEnLeyenda=NO because the helper reads the labels of
                // the markers and does not look at whether they are visible.
                EXPECT_EQ(Leyenda(g), (QStringList{"Zonas", "Ventas", "Oculta", "Tendencia"}));
            });
}

TEST(Grafico, BarsTakeTheAutomaticColoursInTurnAcrossTheSeries)
{
    Grafico("Medidas=300x200",
            "Tipo=Barras;Valores=1:1:A/2:2:B/\r\nTipo=Barras;Valores=1:3:A/2:4:B/\r\nTipo=Barras;Valores=1:5:A/2:,:B/"
            "3:6:C/",
            [](TfGENEGRAF &g) {
                ASSERT_EQ(g.BarSeries.size(), 3);
                QList<QColor> colores;
                // Each item of a series is a bar set of its own, so the colours are collected set
                // by set: the three series give 2 + 2 + 2.
                for (QAbstractSeries *s : g.BarSeries)
                    for (QBarSet *conjunto : static_cast<QStackedBarSeries *>(s)->barSets())
                        colores.append(conjunto->color());
                // The last series' second item cannot be read: it is left out.
                EXPECT_EQ(colores,
                          QList<QColor>({ColorGrafico("Rojo"), ColorGrafico("Azul"), ColorGrafico("Amarillo"),
                                         ColorGrafico("Verde"), ColorGrafico("Fucsia"), ColorGrafico("Rojo Oscuro")}));
            });
}

TEST(Grafico, TheTextsOfAFiveFieldPieGiveFiveColouredSeriesWithAnOthersPoint)
{
    const QStringList colores{"Rojo", "Verde", "Azul", "Amarillo", "Magenta"};
    QStringList lineas;
    for (int campo = 0; campo < 5; ++campo) {
        QString valores;
        // The first arg replaces both places marked %1, so row 3 becomes "3:30:Fila 3/".
        for (int fila = 1; fila <= 10; ++fila)
            valores += QStringLiteral("%1:%2:Fila %1/").arg(fila).arg(fila * 10);
        valores += QStringLiteral("11:75:Otros/");
        lineas << QStringLiteral("Tipo=Tarta;Titulo=Campo %1;Color=%2;IncluirEnLeyenda=SI;Valores=%3")
                      .arg(campo + 1)
                      .arg(colores[campo], valores);
    }
    Grafico("Titulo=Consulta;Leyenda=SI;Medidas=800x400", lineas.join("\r\n"), [&](TfGENEGRAF &g) {
        ASSERT_EQ(g.PieSeries.size(), 5);
        // "Verde" is the darker green with 128, not the pure green with 255.
        const QList<QColor> esperados{QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255), QColor(255, 255, 0),
                                      QColor(255, 0, 255)};
        for (int i = 0; i < 5; ++i) {
            auto *tarta = static_cast<QPieSeries *>(g.PieSeries[i]);
            // Ten rows and the "Otros" point. Asserted because slices()[10] is read below.
            ASSERT_EQ(tarta->count(), 11);
            // The colour named for a series is that of its first slice; the other slices are not
            // checked here.
            EXPECT_EQ(ColoresTarta(tarta).value(0), esperados[i]) << i;
            EXPECT_TRUE(tarta->slices()[10]->label().startsWith("Otros"));
        }
    });
}

TEST(Grafico, AnEleventhSeriesOfAKindIsIgnored)
{
    QStringList lineas;
    // Eleven valid line series are given, and only ten may remain in the window.
    for (int i = 0; i < 11; ++i)
        lineas << QStringLiteral("Tipo=Lineas;Color=Azul;Valores=1:%1:a/").arg(i);
    Grafico({}, lineas.join("\r\n"), [](TfGENEGRAF &g) { EXPECT_EQ(g.LineSeries.size(), 10); });
}

TEST(Grafico, APrintedChartIsAPageThatIsNotBlank)
{
    qvn::test::TempFolder carpeta;
    const QString pdf = carpeta.File("grafico.pdf");
    // Replaces the print dialog: it sends the output to a PDF file and returns true, as if the
    // user had accepted.
    DialogoImpresion() = [&](QPrinter &impresora) {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        return true;
    };
    Grafico("Medidas=400x300;ColorFondo=Ninguno", "Tipo=Barras;Color=Rojo;Valores=1:10:A/2:20:B/",
            [](TfGENEGRAF &g) { g.pbImprimir->Click(); });
    // The replacement is global and refers to a local of this test, so it is removed as soon as
    // the chart is printed.
    DialogoImpresion() = {};
    QProcess pdftoppm;
    // A coarse 20 dots per inch is enough to find the bars and keeps the pixel loop short. With
    // -singlefile the image is named pagina.png, without a page number.
    pdftoppm.start("pdftoppm", {"-png", "-r", "20", "-singlefile", pdf, carpeta.File("pagina")});
    ASSERT_TRUE(pdftoppm.waitForFinished());
    const QImage pagina(carpeta.File("pagina.png"));
    ASSERT_FALSE(pagina.isNull());
    // Counts clearly red pixels, with some tolerance for smoothed edges. Only the bars are asked
    // to be red, so an empty page would give none and fail the minimum of more than 20.
    int rojos = 0;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x) {
            const QColor c = pagina.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++rojos;
        }
    EXPECT_GT(rojos, 20);
}

} // namespace

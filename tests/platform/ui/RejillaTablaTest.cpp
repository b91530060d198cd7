// A table view's grid lines drawn as rectangles: the same picture as the
// plain view strokes, whatever part is repainted and however it is laid out.
#include <platform/ui/RejillaTabla.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <functional>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// One row of the case table. Preparar runs on both views after the common sizes are set, so it can
// override them, and Nombre is printed when the two pictures differ.
struct Caso
{
    const char *Nombre;
    int Filas;
    int Columnas;
    std::function<void(QTableView &)> Preparar;
    QRegion Zona; // empty: the whole viewport
};

// Renders the viewport alone, without the headers, into an image of the viewport's own size. The
// two results are therefore comparable only while both views have the same viewport size.
QImage Pintado(QTableView &Vista, const QRegion &Zona)
{
    QImage imagen(Vista.viewport()->size(), QImage::Format_RGB32);
    // Pixels a view leaves unpainted stay magenta, so a line missing or spilling outside Zona
    // shows up as a difference instead of blending into the background.
    imagen.fill(Qt::magenta);
    Vista.viewport()->render(&imagen, QPoint(), Zona.isEmpty() ? QRegion(Vista.viewport()->rect()) : Zona);
    return imagen;
}

// A style that asks for the left and top lines when the titles are hidden.
class EstiloBordes : public QProxyStyle
{
public:
    int styleHint(StyleHint Pista, const QStyleOption *Opcion, const QWidget *Widget,
                  QStyleHintReturn *Retorno) const override
    {
        if (Pista == SH_Table_AlwaysDrawLeftTopGridLines)
            return 1;
        return QProxyStyle::styleHint(Pista, Opcion, Widget, Retorno);
    }
};

} // namespace

TEST(RejillaTabla, TheLinesAreWhereAndAsThePlainViewStrokesThem)
{
    // setStyle does not take ownership of the style, so it is declared outside the loop and
    // outlives the views that use it.
    EstiloBordes estilo;
    const Caso casos[] = {
        {"plain", 30, 8, [](QTableView &) {}, {}},
        {"no row titles", 30, 8, [](QTableView &v) { v.verticalHeader()->hide(); }, {}},
        {"no titles",
         30,
         8,
         [](QTableView &v) {
             v.verticalHeader()->hide();
             v.horizontalHeader()->hide();
         },
         {}},
        {"hidden row and column",
         30,
         8,
         [](QTableView &v) {
             v.verticalHeader()->hide();
             v.setColumnHidden(2, true);
             v.setRowHidden(3, true);
         },
         {}},
        {"last row hidden",
         4,
         8,
         [](QTableView &v) {
             v.verticalHeader()->hide();
             v.setRowHidden(3, true);
         },
         {}},
        {"scrolled",
         30,
         8,
         [](QTableView &v) {
             v.verticalHeader()->hide();
             // A scroll bar clamps the value to its current range, so 150 and 5 are upper limits
             // and not exact offsets.
             v.horizontalScrollBar()->setValue(150);
             v.verticalScrollBar()->setValue(5);
         },
         {}},
        {"fewer rows and columns than room", 3, 2, [](QTableView &v) { v.verticalHeader()->hide(); }, {}},
        {"parts repainted", 30, 8, [](QTableView &v) { v.verticalHeader()->hide(); },
         QRegion(QRect(30, 10, 100, 40)) + QRegion(QRect(200, 60, 90, 70))},
        {"right to left",
         30,
         8,
         [](QTableView &v) {
             v.setLayoutDirection(Qt::RightToLeft);
             v.verticalHeader()->hide();
         },
         {}},
        {"no grid", 30, 8, [](QTableView &v) { v.setShowGrid(false); }, {}},
        {"left and top lines asked by the style", 30, 8,
         [&estilo](QTableView &v) {
             v.setStyle(&estilo);
             v.verticalHeader()->hide();
             v.horizontalHeader()->hide();
         },
         QRegion(QRect(0, 0, 120, 60)) + QRegion(QRect(200, 60, 90, 70))},
        {"left and top lines asked by the style, right to left",
         30,
         8,
         [&estilo](QTableView &v) {
             v.setStyle(&estilo);
             v.setLayoutDirection(Qt::RightToLeft);
             v.verticalHeader()->hide();
             v.horizontalHeader()->hide();
         },
         {}},
    };
    for (const Caso &c : casos) {
        // Both views show this one model and neither owns it. Declared before them, it is
        // destroyed after them.
        QStandardItemModel modelo(c.Filas, c.Columnas);
        for (int f = 0; f < c.Filas; ++f)
            for (int k = 0; k < c.Columnas; ++k)
                modelo.setItem(f, k, new QStandardItem(QStringLiteral("%1.%2").arg(f).arg(k)));
        QTableView plana;
        TRejillaTabla rejilla;
        // The cast gives both list elements the same type, without which the braced list has no
        // deducible type.
        for (QTableView *v : {&plana, static_cast<QTableView *>(&rejilla)}) {
            v->setModel(&modelo);
            v->resize(400, 220);
            // With 8 columns the widths run from 40 to 89 and add up to 516, more than the 400 of
            // the view, so there is something to scroll sideways.
            for (int k = 0; k < c.Columnas; ++k)
                v->setColumnWidth(k, 40 + 7 * k);
            v->verticalHeader()->setDefaultSectionSize(18);
            v->show();
            // Runs after show and the sizes, so hidden sections, scrolling and direction act on a
            // view already laid out.
            c.Preparar(*v);
        }
        // Lets pending layout and scrolling finish in both views before either is rendered.
        QApplication::processEvents();
        EXPECT_EQ(Pintado(rejilla, c.Zona), Pintado(plana, c.Zona)) << c.Nombre;
    }
}

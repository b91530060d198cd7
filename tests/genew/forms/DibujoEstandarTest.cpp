/*
 * Checks the standard drawing of grid cells and status bars by rendering widgets to images and
 * counting or sampling pixel colours. Each fixture builds and shows a small form; the tests then
 * install the drawing, or call it from their own handler, and grab the result. The colour hooks
 * and application parameters are global state, so the fixture destructors reset them before
 * freeing the form. Colours are matched by loose predicates for text and exactly for flat
 * backgrounds.
 */
#include <genew/data/ParametrosAplicacion.h>
#include <genew/forms/DibujoEstandar.h>
#include <platform/data/ClientDataSet.h>
#include <platform/ui/TForm.h>
#include <support/ventanas/PixelesRejilla.h>

#include <QTableView>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// A grid of three rows: a memo with text, an empty memo and a short text.
struct RejillaMemo : ::testing::Test
{
    // Created without an owner, so the destructor has to free it. It must stay the first member,
    // because the initialisers below build their components through it.
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fMEMOS"));
    TClientDataSet *Table1 = form->Add<TClientDataSet>(QStringLiteral("Table1"));
    TDataSource *DataSource1 = form->Add<TDataSource>(QStringLiteral("DataSource1"));
    TDBGrid *Grid = nullptr;

    RejillaMemo()
    {
        Table1->AddFieldDef("Codigo", TFieldType::ftString, 10);
        Table1->AddFieldDef("Nota", TFieldType::ftMemo);
        Table1->CreateDataSet();
        // Insertion order fixes the rows used by the tests: 0 has text, 1 is empty, 2 is short.
        // Column 0 is Codigo and column 1 is Nota.
        for (const char *nota : {"primera línea\r\nsegunda", "", "x"}) {
            Table1->Append();
            Table1->FieldByName("Codigo")->SetAsString(QStringLiteral("C"));
            Table1->FieldByName("Nota")->SetAsString(QString::fromUtf8(nota));
            Table1->Post();
        }
        Table1->Last(); // the rows looked at are not the selected one
        DataSource1->SetDataSet(Table1);
        Grid =
            form->Add<TDBGrid>(form, "DBGrid1", {0, 0, 300, 200}, [this](TDBGrid &g) { g.SetDataSource(DataSource1); });
        form->resize(320, 220);
        form->Show();
    }
    ~RejillaMemo() override
    {
        GanchoGetBetterColor = nullptr;
        form->Free();
    }

    QImage Celda(int fila, int columna) const { return CeldaRejilla(*Grid, fila, columna); }
};

bool Rojo(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool Verde(const QColor &c)
{
    return c.green() > 100 && c.red() < 60 && c.blue() < 60;
}

// Pure red has a lightness of about 127, so the red arrow does not count as ink, while black text
// (0) does.
bool Tinta(const QColor &c)
{
    return c.lightness() < 100;
}

TEST_F(RejillaMemo, MemoCellsShowAnArrowWithTextAndDotsWithout)
{
    // Baseline taken before the drawing is installed, while the cell still shows the memo's text.
    const int tintaSinMarcas = PixelesQue(Celda(0, 1), Tinta);
    InstalarDibujoEstandar(Grid);
    ASSERT_TRUE(Grid->OnDrawColumnCell());

    const QImage conTexto = Celda(0, 1);
    EXPECT_GT(PixelesQue(conTexto, Rojo), 0) << "\" ->\" in red";
    EXPECT_LT(PixelesQue(conTexto, Tinta), tintaSinMarcas) << "the memo's text is not written";
    const QImage vacio = Celda(1, 1);
    EXPECT_EQ(PixelesQue(vacio, Rojo), 0);
    EXPECT_GT(PixelesQue(vacio, Tinta), 0) << "\" ...\" in the grid's font colour";
    const QImage codigo = Celda(0, 0);
    EXPECT_GT(PixelesQue(codigo, Tinta), 0) << "other columns keep the default drawing";
    EXPECT_EQ(PixelesQue(codigo, Rojo), 0) << "the font colour is restored";

    // The theme's mapping of red is what the arrow is written in.
    GanchoGetBetterColor = [](const QColor &c) { return c == QColor(Qt::red) ? QColor(0, 160, 0) : c; };
    // The hook is set after installation and still takes effect, so the colour is looked up at
    // each drawing.
    const QImage tema = Celda(0, 1);
    EXPECT_EQ(PixelesQue(tema, Rojo), 0);
    EXPECT_GT(PixelesQue(tema, Verde), 0);
}

// A form that leaves out the default drawing where the marks cover the cell draws every cell as before: the
// codes, the marks, and on a see-through brush the memo's text under them.
TEST_F(RejillaMemo, ACellTheMarksCoverLooksTheSameWithoutTheDefaultDrawingBeneath)
{
    bool saltar = false;
    QColor fondo;
    Grid->SetDefaultDrawing(false);
    Grid->SetOnDrawColumnCell(
        [&](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            // An invalid colour, the first case of the loop below, leaves the grid's own brush in
            // place.
            if (fondo.isValid())
                Grid->Canvas().Brush().SetColor(fondo);
            // The brush is set before this question is asked, so the answer can take a see-through
            // background into account.
            if (!saltar || !MarcasTapanCelda(*Grid, Column))
                Grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
            DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
        });
    for (const QColor &brocha : {QColor(), QColor(255, 255, 0), QColor(255, 255, 0, 128)}) {
        fondo = brocha;
        for (int fila : {0, 1, 2}) {
            for (int columna : {0, 1}) {
                // The full drawing is the reference; the second pass differs only in being allowed
                // to skip the default drawing.
                saltar = false;
                const QImage entera = Celda(fila, columna);
                saltar = true;
                EXPECT_EQ(Celda(fila, columna), entera)
                    << brocha.name(QColor::HexArgb).toStdString() << " " << fila << " " << columna;
            }
        }
    }
}

TEST_F(RejillaMemo, AFormsOwnDrawingIsKept)
{
    // Counts calls to the form's handler; it would stay at 0 if installing had replaced it.
    int llamadas = 0;
    Grid->SetOnDrawColumnCell([&](TComponent *, const QRect &, int, TColumn *, TGridDrawState) { ++llamadas; });
    InstalarDibujoEstandar(Grid);
    Celda(0, 0);
    EXPECT_GT(llamadas, 0);
}

} // namespace

namespace {

struct BarraEstado : ::testing::Test
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fBARRA"));
    TStatusBar *Barra = form->Add<TStatusBar>(form, "StatusBar1", TAlign::alBottom);

    BarraEstado()
    {
        // Two distinct colours show which kind was asked for; this plain form should get magenta.
        GanchoColorTipoFormulario = [](bool MDIChild) { return MDIChild ? QColor(Qt::cyan) : QColor(Qt::magenta); };
        ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("ADO,evo");
        form->resize(300, 100);
        form->Show();
    }
    ~BarraEstado() override
    {
        GanchoColorTipoFormulario = nullptr;
        ParametrosAplicacion = TParametrosAplicacion();
        form->Free();
    }
    QColor Fondo(int Panel) const
    {
        const QImage imagen = Barra->grab().toImage();
        const QWidget *panel = Barra->findChildren<QLabel *>().at(Panel);
        // Samples near the bottom right corner, away from the text at the top left: a 300x20 panel
        // at the origin is read at (297, 17).
        const QPoint p = panel->geometry().bottomRight() - QPoint(2, 2);
        return QColor(imagen.pixel(p));
    }
};

TEST_F(BarraEstado, PanelsTakeTheirFormsKindColourAndASimpleBarBecomesOnePanel)
{
    Barra->SetSimplePanel(true);
    Barra->SetSimpleText(QStringLiteral("Listo"));
    InstalarDibujoBarraEstado(Barra);
    ASSERT_EQ(Barra->PanelCount(), 1);
    EXPECT_EQ(Barra->PanelText(0), QStringLiteral("Listo"));
    EXPECT_FALSE(Barra->SimplePanel());
    EXPECT_EQ(Fondo(0), QColor(Qt::magenta));
    const QImage imagen = Barra->grab().toImage();
    // Magenta's lightness is about 127, so the background adds nothing to this count.
    int tinta = 0;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < imagen.height(); ++y)
            tinta += QColor(imagen.pixel(x, y)).lightness() < 100;
    EXPECT_GT(tinta, 0) << "the text at the panel's top-left corner";

    // Changed without reinstalling: the next grab repaints the bar and must follow the new list.
    ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("ADO,evo,Coat");
    EXPECT_NE(Fondo(0), QColor(Qt::magenta)) << "nothing drawn in the Coat look";
}

} // namespace

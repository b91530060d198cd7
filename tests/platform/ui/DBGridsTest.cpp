/*
 * Drives a database grid with keys, mouse, wheel and scroll bar, and checks that the dataset's
 * cursor, the view and the cell editors stay in step. All tests but the last share a form with 100
 * loaded rows and room for ten lines, and the row, top-line and scroll numbers they expect follow
 * from that. Input goes to the inner table view or, once a cell is being edited, to the editor
 * widget over it. Results are read from the dataset, from the view's model or from pixels. The
 * last test builds its own form, to look at the grid before it is shown.
 */
#include <platform/base/Exception.h>
#include <platform/data/ClientDataSet.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/TForm.h>
#include <support/ventanas/PixelesRejilla.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace qvn;
using namespace qvn::test;

namespace {

// A memory table of 100 rows in a grid that shows exactly 10 of them.
struct GridForm : ::testing::Test
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fREJILLA"));
    TClientDataSet *Table1 = form->Add<TClientDataSet>(QStringLiteral("Table1"));
    TDataSource *DataSource1 = form->Add<TDataSource>(QStringLiteral("DataSource1"));
    TDBGrid *Grid = nullptr;

    GridForm()
    {
        Table1->AddFieldDef("Codigo", TFieldType::ftInteger);
        Table1->AddFieldDef("Nombre", TFieldType::ftString, 20);
        Table1->AddFieldDef("Oculto", TFieldType::ftString, 5);
        Table1->CreateDataSet();
        // Codigo equals the record number, so tests read the dataset's position from it: record 5
        // is row 4 of the model and shows "N5".
        for (int i = 1; i <= 100; ++i) {
            Table1->Append();
            Table1->FieldByName("Codigo")->SetAsInteger(i);
            Table1->FieldByName("Nombre")->SetAsString(QStringLiteral("N%1").arg(i));
            Table1->Post();
        }
        // Hidden before the grid is bound, so the grid makes columns for the other two fields
        // alone.
        Table1->FieldByName("Oculto")->SetVisible(false);
        Table1->First();
        DataSource1->SetDataSet(Table1);
        Grid = form->Add<TDBGrid>(form, "DBGrid1", {0, 0, 300, 300}, [this](TDBGrid &g) {
            g.SetDataSource(DataSource1);
            g.SetDefaultRowHeight(18);
        });
        form->resize(320, 400);
        form->Show();
        // Titles and frame take part of the grid's height, so the grid is resized by what the
        // viewport lacks or exceeds of 180, ten rows of 18. With a viewport of 270 the grid
        // becomes 300 + 180 - 270 = 210 high. This follows Show because the titles are measured
        // only once shown.
        Grid->resize(300, 300 + 180 - Grid->View()->viewport()->height());
        Grid->SetFocus();
    }
    ~GridForm() override { form->Free(); }

    int Codigo() const { return Table1->FieldByName("Codigo")->AsInteger(); }
    // The column counts places among the shown columns, as the view's model does; it is not an
    // index into Columns(), which also counts hidden ones.
    QString Shown(int row, int col) const
    {
        QAbstractItemModel *m = Grid->View()->model();
        return m->data(m->index(row, col)).toString();
    }
    // Sends the key to the view. An open editor is a widget of its own, and tests address it
    // directly.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Grid->View(), key, mods); }
};

TEST_F(GridForm, ShowsTheVisibleFieldsOfTheLoadedRows)
{
    ASSERT_EQ(Grid->VisibleRowCount(), 10);
    ASSERT_EQ(Grid->Columns().Count(), 2);
    // The model holds the whole table, not just the ten lines on the screen.
    EXPECT_EQ(Grid->View()->model()->rowCount(), 100);
    EXPECT_EQ(Grid->View()->model()->headerData(1, Qt::Horizontal).toString(), "Nombre");
    EXPECT_EQ(Shown(99, 1), "N100");
    EXPECT_EQ(Grid->View()->model()->data(Grid->View()->model()->index(0, 0), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter))
        << "numbers take their field's alignment";

    // Declared columns replace the dataset's own ones.
    TColumn *c = Grid->Columns().Add();
    c->SetFieldName("Nombre");
    c->Title().SetCaption("Cliente");
    EXPECT_EQ(Grid->View()->model()->columnCount(), 1);
    EXPECT_EQ(Grid->View()->model()->headerData(0, Qt::Horizontal).toString(), "Cliente");
    Grid->Columns().Add()->SetFieldName("Codigo");
    // A hidden column stays in Columns() but has no place in the model, so the count remains 1.
    Grid->Columns().Items(1)->SetVisible(false);
    EXPECT_EQ(Grid->View()->model()->columnCount(), 1);
}

// Declaring many columns lays the grid out once: a window with a grid of
// eight columns would otherwise reset the view some twenty times.
TEST_F(GridForm, ColumnsDeclaredInAnUpdateLayTheGridOutOnceAtTheEnd)
{
    // A model reset stands for one full layout, so counting the signal counts the layouts.
    QSignalSpy reinicios(Grid->View()->model(), &QAbstractItemModel::modelReset);
    Grid->Columns().BeginUpdate();
    // The second call nests: the layout waits for the outer EndUpdate, and the inner one must
    // leave the count at 0.
    Grid->Columns().BeginUpdate();
    TColumn *nombre = Grid->Columns().Add();
    nombre->SetFieldName("Nombre");
    nombre->Title().SetCaption("Cliente");
    nombre->SetWidth(90);
    TColumn *codigo = Grid->Columns().Add();
    codigo->SetFieldName("Codigo");
    Grid->Columns().EndUpdate();
    EXPECT_EQ(reinicios.count(), 0);
    EXPECT_EQ(Grid->View()->model()->columnCount(), 2) << "the dataset's own columns until the update ends";
    Grid->Columns().EndUpdate();
    EXPECT_EQ(reinicios.count(), 1);
    // Both the old and the new set have two columns, so the count cannot tell them apart; the
    // caption "Cliente" and the code now in the second place do.
    ASSERT_EQ(Grid->View()->model()->columnCount(), 2);
    EXPECT_EQ(Grid->View()->model()->headerData(0, Qt::Horizontal).toString(), "Cliente");
    EXPECT_EQ(Shown(0, 1), "1");
    EXPECT_EQ(Grid->View()->columnWidth(0), 90);
    EXPECT_EQ(nombre->Width(), 90);
    // An update that changed nothing lays nothing out.
    Grid->Columns().BeginUpdate();
    Grid->Columns().EndUpdate();
    EXPECT_EQ(reinicios.count(), 1);
}

// A shown column's width is its title's; a hidden one keeps the width it was given.
TEST_F(GridForm, AColumnsWidthIsThatOfItsPlaceAmongTheShownOnes)
{
    struct Caso
    {
        const char *Campo;
        bool Visible;
        int Ancho;
    };
    // A hidden column stands before the shown ones, so a column's index and its title's place
    // differ: index 1 is title 0 and index 2 is title 1.
    const Caso casos[] = {{"Codigo", false, 50}, {"Nombre", true, 60}, {"Codigo", true, 70}, {"Nombre", false, 80}};
    Grid->Columns().BeginUpdate();
    std::vector<TColumn *> columnas;
    for (const Caso &c : casos) {
        columnas.push_back(Grid->Columns().Add());
        columnas.back()->SetFieldName(QString::fromLatin1(c.Campo));
        columnas.back()->SetWidth(c.Ancho);
        columnas.back()->SetVisible(c.Visible);
    }
    Grid->Columns().EndUpdate();
    ASSERT_EQ(Grid->View()->model()->columnCount(), 2);
    // The widths are changed on the view, as a title's edge dragged by the user would change them,
    // and have to be read back through the columns.
    Grid->View()->setColumnWidth(0, 65);
    Grid->View()->setColumnWidth(1, 75);
    // The first and last columns are hidden and keep their 50 and 80. The shown ones drop the 60
    // and 70 they were given and take 65 and 75 from their titles.
    const int esperados[] = {50, 65, 75, 80};
    for (size_t i = 0; i < columnas.size(); ++i)
        EXPECT_EQ(columnas[i]->Width(), esperados[i]) << i;
}

TEST_F(GridForm, KeysMoveTheDatasetAndTheScreenFollows)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int codigo;
        int top; // the loaded row on the first line
    };
    // Each case starts where the one before ended. PageDown goes from 2 to 12 and scrolls just
    // enough: record 12 is row 11, and as the last of ten lines it puts row 2 on top. Up to 11
    // stays within the screen, so the top remains 2. Control+End shows rows 90 to 99, and Up to 99
    // again leaves the top alone.
    const Case cases[] = {
        {Qt::Key_Down, Qt::NoModifier, 2, 0},        {Qt::Key_PageDown, Qt::NoModifier, 12, 2},
        {Qt::Key_Up, Qt::NoModifier, 11, 2},         {Qt::Key_PageUp, Qt::NoModifier, 1, 0},
        {Qt::Key_End, Qt::ControlModifier, 100, 90}, {Qt::Key_Up, Qt::NoModifier, 99, 90},
        {Qt::Key_Home, Qt::ControlModifier, 1, 0},
    };
    for (const Case &c : cases) {
        Key(c.key, c.mods);
        EXPECT_EQ(Codigo(), c.codigo) << c.key;
        EXPECT_EQ(Grid->TopRow(), c.top) << c.key;
        // RecNo counts from 1 and the view's rows from 0.
        EXPECT_EQ(Grid->View()->currentIndex().row(), Table1->RecNo() - 1) << c.key;
    }
}

TEST_F(GridForm, ScrollBarMovesTheDatasetAndShowsItsPosition)
{
    // The bar follows the current record, not the top line: its value is the record number less
    // one, so 100 rows give a range of 0 to 99.
    QScrollBar *bar = Grid->VertScrollBar();
    EXPECT_EQ(bar->maximum(), 99);
    EXPECT_EQ(bar->value(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Codigo(), 2);
    EXPECT_EQ(bar->value(), 1);
    // A page is ten rows, the lines on the screen, so record 2 goes to 12.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Codigo(), 12);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Codigo(), 100);
    EXPECT_EQ(bar->value(), 99);

    // Dragging moves nothing until the thumb is released.
    bar->setSliderDown(true);
    bar->setSliderPosition(49);
    EXPECT_EQ(Codigo(), 100);
    // The release is what carries the thumb's position to the dataset: position 49 becomes record
    // 50.
    bar->setSliderDown(false);
    EXPECT_EQ(Codigo(), 50);
    EXPECT_EQ(bar->value(), 49);
}

TEST_F(GridForm, WheelStepsTheDatasetAndTabStepsTheColumns)
{
    QTableView *view = Grid->View();
    // A wheel notch is 120 in Qt and turning down is negative, so -240 is two notches and moves
    // two rows, from 1 to 3.
    auto girar = [&](int delta) {
        QWheelEvent event(QPointF(5, 5), view->mapToGlobal(QPoint(5, 5)), {}, QPoint(0, delta), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    };
    girar(-240);
    EXPECT_EQ(Codigo(), 3);
    girar(60);
    EXPECT_EQ(Codigo(), 3) << "half a step moves nothing";
    // The earlier 60 was kept, not dropped: the two halves add up to one notch and move one row
    // back.
    girar(60);
    EXPECT_EQ(Codigo(), 2);
    EXPECT_EQ(Grid->TopRow(), 0);

    EXPECT_EQ(view->currentIndex().column(), 0);
    Key(Qt::Key_Tab);
    EXPECT_EQ(view->currentIndex().column(), 1);
    // Qt reports Shift+Tab as Key_Backtab with the shift modifier, so the test sends that pair.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->currentIndex().column(), 0);
    EXPECT_EQ(Codigo(), 2);
}

TEST_F(GridForm, ClickingACellMovesTheDataset)
{
    QTableView *view = Grid->View();
    // visualRect answers in viewport coordinates, which is why the click goes to the viewport and
    // not to the view. Row 4 holds Codigo 5.
    const QRect cell = view->visualRect(view->model()->index(4, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Codigo(), 5);
    EXPECT_EQ(Grid->TopRow(), 0);
}

// An ellipsis column's current cell carries a "..." button: pressing it (on
// the cell already current) fires OnEditButtonClick; the rest of the cell, a
// cell just being made current and other columns do not. An open editor
// carries the button itself.
TEST_F(GridForm, TheCurrentEllipsisCellsButtonFiresItsEvent)
{
    QTableView *view = Grid->View();
    Grid->Columns().Items(1)->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    int pulsado = 0;
    Grid->SetOnEditButtonClick([&pulsado](TComponent *) { ++pulsado; });
    // Gives a point 3 pixels in from the cell's right edge, at mid height, where the button is
    // painted.
    const auto boton = [view](int fila, int col) {
        const QRect celda = view->visualRect(view->model()->index(fila, col));
        return QPoint(celda.right() - 3, celda.center().y());
    };

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, boton(2, 1));
    EXPECT_EQ(pulsado, 0) << "the press makes the cell current first";
    EXPECT_EQ(Codigo(), 3);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, boton(2, 1));
    EXPECT_EQ(pulsado, 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, 1)).topLeft() + QPoint(3, 3));
    EXPECT_EQ(pulsado, 1) << "the text part of the cell is no button";
    // Clicked twice because the first click just makes the cell current; the second meets the
    // condition under which a button would fire.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, boton(2, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, boton(2, 0));
    EXPECT_EQ(pulsado, 1) << "a column without the button";

    Key(Qt::Key_Tab);
    QTest::keyClicks(view, QStringLiteral("Z"));
    QWidget *editor = view->indexWidget(view->currentIndex());
    ASSERT_TRUE(editor);
    // The button is found by its object name, so changing that name in the grid makes this lookup
    // fail.
    auto *accion = editor->findChild<QAction *>(QStringLiteral("BotonEdicion"));
    ASSERT_TRUE(accion);
    accion->trigger();
    EXPECT_EQ(pulsado, 2);
    // The typed key put the record in edit mode; this drops the edit before the form is freed.
    Table1->Cancel();
}

TEST_F(GridForm, TheContextMenuKnowsItsGrid)
{
    auto *menu = form->Add<TPopupMenu>("PopupMenu1");
    auto *item = new TMenuItem(menu);
    menu->Add(item);
    Grid->SetPopupMenu(menu);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), Grid->mapToGlobal(QPoint(5, 5)));
    // The event goes to the inner view, yet the menu has to name the grid as the component it was
    // opened on.
    QApplication::sendEvent(Grid->View(), &event);
    EXPECT_EQ(menu->PopupComponent(), Grid);
    EXPECT_EQ(item->GetParentMenu(), menu);
    menu->Menu()->hide();

    auto *first = new TMenuItem(menu);
    first->SetCaption("Primera");
    menu->Insert(0, first);
    EXPECT_EQ(menu->Items(0), first);
    // The new item must come first both in the menu's own list and among the actions of the Qt
    // menu behind it.
    EXPECT_EQ(menu->Menu()->actions().first(), first->Action());
    // The item is deleted without being removed first, so the menu has to drop it by itself, going
    // from two items to one.
    delete first;
    EXPECT_EQ(menu->Count(), 1) << "a freed item leaves its menu";
}

TEST_F(GridForm, SelectedColumnAndTitleClicks)
{
    Grid->SetSelectedIndex(1);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    EXPECT_EQ(Grid->SelectedField(), Table1->FieldByName("Nombre"));
    QStringList pulsados;
    Grid->SetOnTitleClick([&](TColumn *Column) { pulsados << Column->FieldName(); });
    // Emitting the header's signal stands for a click on the second title. It is sent before and
    // after the option is set, so one entry is expected, not two.
    Grid->View()->horizontalHeader()->sectionClicked(1);
    Grid->SetOptions(Grid->Options() | dgTitleClick);
    Grid->View()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(pulsados, QStringList{"Nombre"}) << "only under the title-click option";
}

TEST_F(GridForm, AHiddenFieldColumnStaysHiddenWhenTheColumnsAreRebuilt)
{
    Grid->SetDataSource(nullptr);
    EXPECT_EQ(Grid->Columns().Count(), 0);
    // There are no columns at this point, so the hiding is remembered by field name and applied
    // when the columns are built.
    Grid->Columns().SetFieldHidden("Codigo", true);
    Grid->SetDataSource(DataSource1);
    ASSERT_EQ(Grid->Columns().Count(), 2);
    EXPECT_FALSE(Grid->Columns().Items(0)->Visible());
    EXPECT_EQ(Grid->View()->model()->columnCount(), 1);
    // The hidden column keeps index 0 in Columns(), but the first shown cell now belongs to
    // Nombre.
    EXPECT_EQ(Shown(0, 0), "N1");
    // Showing the column must also clear what was remembered for its field, or the next rebuild
    // would hide it again.
    Grid->Columns().Items(0)->SetVisible(true);
    Grid->SetDataSource(nullptr);
    Grid->SetDataSource(DataSource1);
    EXPECT_EQ(Grid->View()->model()->columnCount(), 2);
}

// What a widget is asked to paint.
struct ZonaPintada : QObject
{
    // Qt drops an event filter when the filter object is destroyed, so this can live on a test's
    // stack while the widget goes on.
    explicit ZonaPintada(QWidget *Widget) { Widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *Evento) override
    {
        // Regions add up over several paint events until the test clears them; returning false
        // lets the widget paint as usual.
        if (Evento->type() == QEvent::Paint)
            zona += static_cast<QPaintEvent *>(Evento)->region();
        return false;
    }
    QRegion zona;
};

// What the screen shows of a widget: its window's picture as last painted, the widget's part of it.
QImage EnPantalla(QWidget *Widget)
{
    QWidget *ventana = Widget->window();
    // grabWindow reads the window as it stands on the screen without asking it to paint, so stale
    // pixels would show. QWidget::grab would paint afresh and hide them.
    const QImage pantalla = ventana->screen()->grabWindow(ventana->winId()).toImage();
    // The widget's place is worked out within its window, and the format is fixed so that two
    // pictures compare pixel by pixel.
    return pantalla.copy(QRect(Widget->mapTo(ventana, QPoint(0, 0)), Widget->size()))
        .convertToFormat(QImage::Format_RGB32);
}

// Rows read again leave the titles as they were painted, while a title that changed meanwhile, by its field's
// label or by another field in its column, is on the screen at once: the screen is what painting the titles
// afresh gives.
TEST_F(GridForm, TheTitlesOnTheScreenFollowTheirColumnsWhenTheRowsAreReadAgain)
{
    QHeaderView *titulos = Grid->View()->horizontalHeader();
    ZonaPintada pintada(titulos->viewport());
    // Paints still pending from showing the form are handled now, not counted in the first case.
    QApplication::processEvents();
    // The cases run on from one another: the third still expects "Razón", set by the second.
    // repintado tells whether the second title may have been painted.
    const struct
    {
        const char *caso;
        std::function<void()> cambio;
        QString titulo;
        bool repintado;
    } casos[] = {
        {"rows read again", [] {}, "Nombre", false},
        {"a field's label", [this] { Table1->FieldByName("Nombre")->SetDisplayLabel("Razón"); }, "Razón", true},
        {"rows read again after the label", [] {}, "Razón", false},
        {"another field in the column", [this] { Grid->Columns().Items(1)->SetFieldName("Codigo"); }, "Codigo", true},
    };
    for (const auto &caso : casos) {
        // Cleared just before the change, so the region holds what this case alone causes.
        pintada.zona = QRegion();
        caso.cambio();
        Table1->First();
        QApplication::processEvents();
        EXPECT_EQ(titulos->model()->headerData(1, Qt::Horizontal).toString(), caso.titulo) << caso.caso;
        // The current column's title may be painted again as the cursor is put back; the others only when changed.
        const QRect segundo(titulos->sectionViewportPosition(1), 0, titulos->sectionSize(1), titulos->height());
        EXPECT_EQ(pintada.zona.intersects(segundo), caso.repintado) << caso.caso;
        // Equal pictures mean that no outdated title was left on the screen. The comparison comes
        // after the region check because grab() paints the titles itself, and that would count as
        // a repaint.
        EXPECT_EQ(EnPantalla(titulos), titulos->grab().toImage().convertToFormat(QImage::Format_RGB32)) << caso.caso;
    }
}

} // namespace

TEST_F(GridForm, TypingEditsTheCellAndLeavingTheColumnWritesIt)
{
    QTableView *view = Grid->View();
    Key(Qt::Key_Tab);
    QTest::keyClicks(view, QStringLiteral("Z"));
    EXPECT_EQ(Table1->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(Grid->EditorMode());
    QWidget *editor = view->indexWidget(view->currentIndex());
    ASSERT_TRUE(editor);
    // The key goes to the editor, which has the cell now. Leaving the column is enough to write
    // the field; the post comes later.
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier); // back to the first column, same row
    EXPECT_EQ(view->currentIndex().column(), 0);
    EXPECT_EQ(Table1->FieldByName("Nombre")->AsString(), QStringLiteral("Z"));
    Table1->Post();
    EXPECT_EQ(Shown(0, 1), QStringLiteral("Z"));

    // A refusal to edit opens no editor.
    Table1->SetBeforeEdit([](TDataSet *) { Abort(); });
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral("Y"));
    // Abort in the handler stops the edit before it starts, so the dataset goes on browsing and
    // the key opens nothing.
    EXPECT_EQ(Table1->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(Grid->EditorMode());
}

// A text typed into a cell and not yet written goes into its field when the
// row moves or posts, as a person leaving the row expects; a value the field
// refuses keeps the row and the editor.
TEST_F(GridForm, MovingOrPostingTheRowWritesTheTextTypedFirst)
{
    QTableView *view = Grid->View();
    // The first key opens the editor, which takes the others and the Down that leaves.
    const auto teclear = [view](const QString &Texto) -> QWidget * {
        // Only the first letter goes to the view. If no editor appears, the rest is not typed and
        // the null result makes the caller's ASSERT fail.
        QTest::keyClicks(view, Texto.left(1));
        QWidget *editor = view->indexWidget(view->currentIndex());
        if (editor)
            QTest::keyClicks(editor, Texto.mid(1));
        return editor;
    };
    Key(Qt::Key_Tab); // "Nombre"
    QWidget *editor = teclear(QStringLiteral("Tuerca"));
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(Codigo(), 2);
    EXPECT_EQ(Shown(0, 1), QStringLiteral("Tuerca"));

    // No key leaves the cell this time: the post is called with the text still in the editor and
    // has to collect it first.
    ASSERT_TRUE(teclear(QStringLiteral("Arandela")));
    Table1->Post();
    EXPECT_EQ(Table1->FieldByName("Nombre")->AsString(), QStringLiteral("Arandela"));

    QStringList dichos;
    // The refusal reaches the application's exception handler, so the messages are gathered there
    // and counted.
    Application().SetOnException([&](TComponent *, const QString &Mensaje) { dichos << Mensaje; });
    Key(Qt::Key_Backtab, Qt::ShiftModifier); // "Codigo"
    // Codigo is an integer field, so "x" cannot be stored in it.
    editor = teclear(QStringLiteral("x"));
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Down);
    // The handler refers to a local list and the application outlives this test, so it is taken
    // out as soon as it has done its work.
    Application().SetOnException(nullptr);
    EXPECT_EQ(dichos.size(), 1);
    EXPECT_EQ(Table1->RecNo(), 2) << "the refused text keeps the row";
    EXPECT_TRUE(Grid->EditorMode());
}

// The forms' key preview turns Enter into Tab: the typed cell is written and the
// next column is the current one, in the editor as on the grid.
TEST_F(GridForm, EnterTurnedIntoTabByTheFormStepsToTheNextColumn)
{
    form->SetKeyPreview(true);
    // The character comes by reference: changing it in place is how the form replaces one key by
    // another.
    form->SetOnKeyPress([](TComponent *, QChar &Key) {
        if (Key == u'\r')
            Key = u'\t';
    });
    QTableView *view = Grid->View();
    // First with no editor open: Enter steps one column, then Backtab returns to the first column
    // for the typed case.
    Key(Qt::Key_Return);
    EXPECT_EQ(view->currentIndex().column(), 1);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral("7"));
    QWidget *editor = view->indexWidget(view->currentIndex());
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // This is still the first row, its code rewritten from 1 to 7, not a move to record 7; the
    // first line read at the end confirms it.
    EXPECT_EQ(Codigo(), 7);
    EXPECT_EQ(view->currentIndex().column(), 1);
    // Leaving an open editor this way opens another in the next column, so typing goes on there
    // without a key sent to the view.
    QWidget *siguiente = view->indexWidget(view->currentIndex());
    ASSERT_TRUE(siguiente);
    QTest::keyClicks(siguiente, QStringLiteral("Euro"));
    QTest::keyClick(siguiente, Qt::Key_Return); // from the last column to the next row
    EXPECT_EQ(Codigo(), 2);
    EXPECT_EQ(Shown(0, 0), QStringLiteral("7"));
    EXPECT_EQ(Shown(0, 1), QStringLiteral("Euro"));
}

TEST_F(GridForm, ARowBeingInsertedHasALineOfItsOwn)
{
    QTableView *view = Grid->View();
    Table1->Next();
    // Inserting at record 2 puts a blank line at row 1, between "N1" and "N2", and makes 101 rows
    // until the cancel.
    Table1->Insert();
    EXPECT_EQ(view->model()->rowCount(), 101);
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_EQ((QStringList{Shown(0, 1), Shown(1, 1), Shown(2, 1)}), (QStringList{"N1", "", "N2"}));
    Table1->Cancel();
    EXPECT_EQ(view->model()->rowCount(), 100);
    EXPECT_EQ(Shown(1, 1), "N2");

    // The first row of an empty table: the line is there and typing edits it.
    while (!Table1->IsEmpty())
        Table1->Delete();
    EXPECT_EQ(view->model()->rowCount(), 0);
    // With no rows there was no current cell either. Appending must supply both the line and a
    // valid current index, or the key below would have no cell to edit.
    Table1->Append();
    ASSERT_EQ(view->model()->rowCount(), 1);
    ASSERT_TRUE(view->currentIndex().isValid());
    QTest::keyClicks(view, QStringLiteral("7"));
    EXPECT_TRUE(Grid->EditorMode());
}

TEST_F(GridForm, ColumnExitCanKeepTheCellAndSeesTheColumnLeft)
{
    QTableView *view = Grid->View();
    QStringList dejadas;
    bool rechazar = true;
    // The handler runs before the column changes, so the selected field is still the one being
    // left, and Abort keeps the cell where it is.
    Grid->SetOnColExit([&](TComponent *) {
        dejadas << Grid->SelectedField()->FieldName();
        if (rechazar)
            Abort();
    });
    Key(Qt::Key_Tab);
    EXPECT_EQ(view->currentIndex().column(), 0);
    rechazar = false;
    Key(Qt::Key_Tab);
    EXPECT_EQ(view->currentIndex().column(), 1);
    Grid->SetSelectedIndex(0); // a column chosen by code is no exit
    // Two entries for the two Tabs, the refused one and the accepted one; the move made by code
    // adds none.
    EXPECT_EQ(dejadas, (QStringList{"Codigo", "Codigo"}));
}

TEST_F(GridForm, DownOnTheLastRowAppendsOnceAndPickListsEditInADropDown)
{
    Table1->Last();
    Key(Qt::Key_Down);
    EXPECT_EQ(Table1->State(), TDataSetState::dsInsert);
    // Taken while the new row is pending, so a second append by the next Down would show as a
    // larger count.
    const int filas = Table1->RecordCount();
    Key(Qt::Key_Down); // an untouched new row is not followed by another
    EXPECT_EQ(Table1->RecordCount(), filas);
    Table1->Cancel();

    Grid->Columns().Add()->SetFieldName(QStringLiteral("Codigo"));
    TColumn *lista = Grid->Columns().Add();
    lista->SetFieldName(QStringLiteral("Nombre"));
    lista->SetPickList({QStringLiteral("SI"), QStringLiteral("NO")});
    // The two declared columns have replaced the automatic ones, so index 1 is the column with the
    // pick list.
    Grid->SetSelectedIndex(1);
    ASSERT_TRUE(Grid->ShowEditor());
    auto *combo = qobject_cast<QComboBox *>(Grid->View()->indexWidget(Grid->View()->currentIndex()));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    // The list offers values without confining the cell to them.
    EXPECT_TRUE(combo->isEditable());
    // Sets the cell's text by code; the field holds it at once, before a post.
    EXPECT_TRUE(Grid->SetCellText(lista, QStringLiteral("NO")));
    EXPECT_EQ(Table1->FieldByName("Nombre")->AsString(), QStringLiteral("NO"));
}

TEST_F(GridForm, DrawColumnCellPaintsEachCellWithItsRowCurrent)
{
    // One entry for each cell drawn; the handler fills it by position, so the order of these
    // members matters.
    struct Dibujada
    {
        int fila, codigo, columna;
        TGridDrawState estado;
    };
    QList<Dibujada> dibujadas;
    Grid->SetOnDrawColumnCell(
        [&](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            auto *grid = static_cast<TDBGrid *>(Sender);
            const int codigo = Table1->FieldByName("Codigo")->AsInteger();
            dibujadas.append({Rect.top() / 18, codigo, DataCol, State});
            // Even rows on yellow with blue text, drawn again by the standard drawing.
            if (codigo % 2 == 0 && !(State & gdSelected)) {
                grid->Canvas().Brush().SetColor(Qt::yellow);
                grid->Canvas().Font().SetColor(Qt::blue);
                grid->Canvas().Font().SetStyle(fsBold);
                grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
            }
        });
    // Record 3 is neither of the two rows looked at below, so the selection's colours do not mix
    // with the handler's.
    Table1->SetRecNo(3);
    const QImage par = CeldaRejilla(*Grid, 1, 1);   // N2: yellow, blue text
    const QImage impar = CeldaRejilla(*Grid, 0, 1); // N1: as the grid draws it
    ASSERT_FALSE(dibujadas.isEmpty());
    for (const Dibujada &d : dibujadas) {
        EXPECT_EQ(d.codigo, d.fila + 1) << "the fields read the row being drawn";
        // One cell is selected, not the whole row: the one on record 3 in the selected column.
        EXPECT_EQ(bool(d.estado & gdSelected), d.codigo == 3 && d.columna == Grid->SelectedIndex()) << d.codigo;
    }
    // Makes sure the second column was drawn too, so the checks above did not pass on the first
    // column alone.
    EXPECT_TRUE(std::any_of(dibujadas.begin(), dibujadas.end(), [](const Dibujada &d) { return d.columna == 1; }));

    const auto azul = [](const QColor &c) { return c == QColor(Qt::blue); };
    EXPECT_EQ(FondoCelda(par), QColor(Qt::yellow));
    EXPECT_GT(PixelesQue(par, azul), 0);
    EXPECT_NE(FondoCelda(impar), QColor(Qt::yellow));
    EXPECT_EQ(PixelesQue(impar, azul), 0);

    // Without the default drawing the handler's cells are all there is.
    Grid->SetDefaultDrawing(false);
    Grid->SetOnDrawColumnCell([](TComponent *Sender, const QRect &Rect, int, TColumn *, TGridDrawState) {
        auto *grid = static_cast<TDBGrid *>(Sender);
        grid->Canvas().Brush().SetColor(Qt::green);
        grid->Canvas().FillRect(Rect);
    });
    const QImage verde = CeldaRejilla(*Grid, 0, 1);
    // Each pixel of the cell must be green, so no text or background of the grid's own is drawn
    // over the handler's fill.
    EXPECT_EQ(PixelesQue(verde, [](const QColor &c) { return c == QColor(Qt::green); }),
              verde.width() * verde.height());
}

// A cell with no text is still painted with its brush, whether by the standard drawing or by the canvas's
// text box; a text shows in the font's colour on it.
TEST_F(GridForm, CellsWithoutTextArePaintedWithTheirBrush)
{
    Table1->SetRecNo(1);
    Table1->Edit();
    Table1->FieldByName("Nombre")->SetAsString(QString());
    Table1->Post();
    // Moves the selection away from the first two rows, whose cells are looked at.
    Table1->SetRecNo(5);
    bool porTextRect = false;
    Grid->SetOnDrawColumnCell(
        [&](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            auto *grid = static_cast<TDBGrid *>(Sender);
            grid->Canvas().Brush().SetColor(Qt::yellow);
            grid->Canvas().Font().SetColor(Qt::blue);
            if (porTextRect)
                grid->Canvas().TextRect(Rect, Rect.left() + 2, Rect.top() + 2, Column->Field()->DisplayText());
            else
                grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
        });
    // Row 0 was emptied above and row 1 still holds "N2"; each is tried through both ways of
    // drawing.
    const struct
    {
        bool porTextRect;
        int fila;
        bool conTexto;
    } casos[] = {{false, 0, false}, {false, 1, true}, {true, 0, false}, {true, 1, true}};
    const auto amarillo = [](const QColor &c) { return c == QColor(Qt::yellow); };
    const auto azul = [](const QColor &c) { return c == QColor(Qt::blue); };
    for (const auto &caso : casos) {
        porTextRect = caso.porTextRect;
        // The handler stays the same and just reads a changed flag, which the grid cannot notice,
        // so a repaint is asked for.
        Grid->View()->viewport()->update();
        const QImage celda = CeldaRejilla(*Grid, caso.fila, 1);
        const QString donde = QStringLiteral("text box %1, row %2").arg(caso.porTextRect).arg(caso.fila);
        EXPECT_EQ(FondoCelda(celda), QColor(Qt::yellow)) << donde.toStdString();
        // With text, some pure blue must show on the yellow; without it, the yellow must reach
        // each pixel of the cell.
        if (caso.conTexto)
            EXPECT_GT(PixelesQue(celda, azul), 0) << donde.toStdString();
        else
            EXPECT_EQ(PixelesQue(celda, amarillo), celda.width() * celda.height()) << donde.toStdString();
    }
}

// A text wider than its column is cut at the cell, in whichever alignment: nothing of it lands beyond.
TEST_F(GridForm, ATextWiderThanItsColumnStaysInsideTheCell)
{
    Table1->SetRecNo(1);
    Table1->Edit();
    // Twenty letters fill the field's size and are far wider than the 40 pixels given to the
    // column below.
    Table1->FieldByName("Nombre")->SetAsString(QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    Table1->Post();
    Table1->SetRecNo(5);
    Grid->Columns().Items(1)->SetWidth(40);
    // Only the first row's name is blue.
    Grid->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            // While a cell is drawn the dataset reads that cell's row, so this picks row 1
            // although record 5 is current. Other cells keep the grid's own drawing.
            if (Codigo() != 1 || DataCol != 1)
                return;
            auto *grid = static_cast<TDBGrid *>(Sender);
            grid->Canvas().Font().SetColor(Qt::blue);
            grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
        });
    // Smoothed letter edges mix blue with the background, so a range is accepted. White fails it,
    // having high red and green as well.
    const auto azul = [](const QColor &c) { return c.blue() > 128 && c.red() < 128 && c.green() < 128; };
    // Each alignment would overflow on a different side: left to the right, right to the left,
    // centred on both.
    for (const TAlignment alineacion : {TAlignment::taLeftJustify, TAlignment::taRightJustify, TAlignment::taCenter}) {
        Grid->Columns().Items(1)->SetAlignment(alineacion);
        QTableView *vista = Grid->View();
        vista->viewport()->update();
        QImage fuera = vista->viewport()->grab().toImage();
        const QRect celda = vista->visualRect(vista->model()->index(0, 1));
        // Copied before the cell is wiped from the full picture. Blue found there afterwards can
        // only lie outside the cell.
        const QImage dentro = fuera.copy(celda);
        QPainter borrar(&fuera);
        borrar.fillRect(celda, Qt::white);
        borrar.end();
        EXPECT_GT(PixelesQue(dentro, azul), 0) << int(alineacion);
        EXPECT_EQ(PixelesQue(fuera, azul), 0) << int(alineacion);
    }
}

// A grid built with its form asks nothing of the style until it is shown (its
// parts would be polished again once the form is placed in its window), and
// then lays its titles out above the rows.
TEST(GridBuiltBeforeShown, TitlesAreMeasuredOnceShown)
{
    // The form is built by hand because GridForm shows its own in the constructor, and the state
    // before Show is what matters here.
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fREJILLA"));
    auto *tabla = form->Add<TClientDataSet>(QStringLiteral("Table1"));
    tabla->AddFieldDef("Codigo", TFieldType::ftInteger);
    tabla->AddFieldDef("Nombre", TFieldType::ftString, 20);
    tabla->CreateDataSet();
    auto *fuente = form->Add<TDataSource>(QStringLiteral("DataSource1"));
    fuente->SetDataSet(tabla);
    auto *grid = form->Add<TDBGrid>(form, "DBGrid1", {0, 0, 300, 200}, [fuente](TDBGrid &g) {
        g.SetDataSource(fuente);
        g.SetOptions(g.Options() | dgRowSelect);
        g.Columns().Add()->SetFieldName("Nombre");
    });
    QHeaderView *titulos = grid->View()->horizontalHeader();
    // Qt sets this attribute when a widget is polished by its style, so false means that binding,
    // options and columns did not cause it.
    EXPECT_FALSE(titulos->testAttribute(Qt::WA_WState_Polished));
    EXPECT_FALSE(grid->VertScrollBar()->testAttribute(Qt::WA_WState_Polished));
    form->resize(320, 240);
    form->Show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(titulos->isVisible());
    EXPECT_GT(titulos->height(), 0);
    // The height depends on style and font, so it is compared with the header's own hint, or its
    // minimum if that is larger, and not with a constant.
    EXPECT_EQ(titulos->height(), std::max(titulos->minimumHeight(), titulos->sizeHint().height()));
    // QRect::bottom() is the last row of pixels inside, so one is added: titles from 1, 20 high,
    // end at 20 and the rows start at 21.
    EXPECT_EQ(grid->View()->viewport()->y(), titulos->geometry().bottom() + 1) << "the rows start below the titles";
    form->Free();
}

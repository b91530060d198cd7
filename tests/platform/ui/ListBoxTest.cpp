/*
 * Checks the events of a drag between two list boxes and the painting of an owner-drawn one. The
 * drag fixture has both lists write their drop and end events into one shared list, and its table
 * test calls DragTo directly, with no mouse, to compare the answer and the order of events. The
 * drawing test renders a list to an image and checks both what the handler was told and a pixel it
 * painted.
 */
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Two list boxes: the right one takes what comes from the left one only.
struct Arrastre : ::testing::Test
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fLISTAS"));
    TListBox *Izquierda = form->Add<TListBox>(form, QStringLiteral("Izquierda"), {0, 0, 100, 100});
    TListBox *Derecha = form->Add<TListBox>(form, QStringLiteral("Derecha"), {110, 0, 100, 100});
    QStringList Sucesos;

    Arrastre()
    {
        for (TListBox *L : {Izquierda, Derecha}) {
            L->SetDragMode(TDragMode::dmAutomatic);
            // T is null when nothing took the drag, which is logged as "nada".
            L->SetOnEndDrag([this](TComponent *S, TComponent *T, int, int) {
                Sucesos.append(S->Name() + QStringLiteral(" fin en ") + (T ? T->Name() : QStringLiteral("nada")));
            });
            L->SetOnDragDrop([this](TComponent *S, TComponent *O, int X, int Y) {
                Sucesos.append(S->Name() + QStringLiteral(" recibe de ") + O->Name() +
                               QStringLiteral(" en %1,%2").arg(X).arg(Y));
            });
        }
        // A carries the verdict back to the drag. Comparing with Izquierda also turns away the
        // right list's own items.
        Derecha->SetOnDragOver([this](TComponent *, TComponent *O, int, int, bool &A) { A = O == Izquierda; });
    }
    ~Arrastre() override { delete form; }
};

TEST_F(Arrastre, TheTargetDecidesAndTheSourceHearsWhereItEnded)
{
    struct TCaso
    {
        // Pointers to members let the table name a list of the fixture; the loop resolves them
        // with this->*. A null Destino stands for a drop on no control.
        TListBox *Arrastre::*Origen;
        TListBox *Arrastre::*Destino;
        bool Tomado;
        // The events expected, not the fixture's log of the same name.
        QStringList Sucesos;
    };
    // In the first case the target's drop comes before the source's end, and "5,7" is the point
    // given to DragTo. A refused drag leaves only the source's end event.
    const TCaso Casos[] = {
        {&Arrastre::Izquierda,
         &Arrastre::Derecha,
         true,
         {"Derecha recibe de Izquierda en 5,7", "Izquierda fin en Derecha"}},
        // Without OnDragOver a control takes nothing; the right one refuses its own items.
        {&Arrastre::Derecha, &Arrastre::Izquierda, false, {"Derecha fin en nada"}},
        {&Arrastre::Derecha, &Arrastre::Derecha, false, {"Derecha fin en nada"}},
        {&Arrastre::Izquierda, nullptr, false, {"Izquierda fin en nada"}},
    };
    for (const TCaso &C : Casos) {
        Sucesos.clear();
        TListBox *Destino = C.Destino ? this->*C.Destino : nullptr;
        EXPECT_EQ((this->*C.Origen)->DragTo(Destino, {5, 7}), C.Tomado);
        EXPECT_EQ(Sucesos, C.Sucesos);
    }
}

TEST_F(Arrastre, AutomaticDraggingKeepsTheMultipleSelection)
{
    Izquierda->SetMultiSelect(true);
    Izquierda->SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The fixture chose dmAutomatic, so Qt's drag flag must still be on after multiple selection
    // and the items are set; dmManual turns it off.
    EXPECT_TRUE(Izquierda->dragEnabled());
    Izquierda->SetDragMode(TDragMode::dmManual);
    EXPECT_FALSE(Izquierda->dragEnabled());
    EXPECT_TRUE(Derecha->acceptDrops());
}

} // namespace

// An owner-drawn list hands each item to its handler with the selection's
// state and colours; the handler's painting is what shows.
TEST(ListaDibujada, TheHandlerPaintsEachItemWithItsState)
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fLISTA"));
    TListBox *Lista = form->Add<TListBox>(form, QStringLiteral("Lista"), {0, 0, 120, 80});
    Lista->SetItems({QStringLiteral("uno"), QStringLiteral("dos")});
    // Selects the second item, so the handler meets both an unselected and a selected one.
    Lista->SetItemIndex(1);
    QStringList Llamadas;
    Lista->SetOnDrawItem([&](TComponent *C, int Indice, const QRect &R, TOwnerDrawState Estado) {
        TCanvas &Canvas = static_cast<TListBox *>(C)->Canvas();
        const bool Seleccionado = Estado & odSelected;
        // The brush is read before the handler turns it green: "1 1 1" means item 1, selected,
        // with the highlight colour already set.
        Llamadas.append(QStringLiteral("%1 %2 %3")
                            .arg(Indice)
                            .arg(Seleccionado)
                            .arg(Canvas.Brush().Color() == Lista->palette().color(QPalette::Highlight)));
        Canvas.Brush().SetColor(Qt::green);
        Canvas.FillRect(R);
    });
    // grab() paints the list at once, so the form need not be shown.
    const QImage Imagen = Lista->grab().toImage();
    // An item may be painted more than once, so repeats are dropped and the order is fixed before
    // comparing.
    Llamadas.removeDuplicates();
    Llamadas.sort();
    EXPECT_EQ(Llamadas, (QStringList{QStringLiteral("0 0 0"), QStringLiteral("1 1 1")}));
    // visualItemRect is relative to the viewport, while the image covers the whole widget with its
    // frame, hence the mapTo below.
    const QRect Primero = Lista->visualItemRect(Lista->item(0));
    EXPECT_EQ(Imagen.pixelColor(Lista->viewport()->mapTo(Lista, Primero.center())), QColor(Qt::green));
    delete form;
}

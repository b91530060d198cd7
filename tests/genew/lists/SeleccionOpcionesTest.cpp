#include <genew/lists/Genebopc.h>
#include <genew/lists/Genesele.h>
#include <genew/lists/Genexlis.h>

#include <platform/ui/ModalScript.h>

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qvn;

namespace {

std::unique_ptr<TfGENESELE> Seleccion(const QStringList &Opciones, bool Multiple)
{
    std::unique_ptr<TfGENESELE> form(TForm::Create<TfGENESELE>(nullptr));
    form->Cargar(Opciones, Multiple);
    return form;
}

TEST(TfGENESELE, MarkedOptionsStartSelectedAndInSingleSelectionTheLaterOneWins)
{
    auto unica = Seleccion({"*Uno", "Dos*", "Tres"}, false);
    EXPECT_EQ(unica->ListBox1->Items(), QStringList({"Uno", "Dos", "Tres"}));
    EXPECT_EQ(unica->Seleccionadas(), QStringList{"Dos"});
    auto varias = Seleccion({"*Uno", "Dos", "*Tres"}, true);
    EXPECT_EQ(varias->Seleccionadas(), QStringList({"Uno", "Tres"}));
}

TEST(TfGENESELE, TheMenuSelectsAllNoneTheInverseAndTheInitialSelectionAgain)
{
    auto form = Seleccion({"A", "*B", "C"}, true);
    TModalScript guion;
    guion.Answer([&](TForm &) {
        EXPECT_EQ(form->SeleccionOriginal, "'1'");
        form->Invertirlaseleccion1->Click();
        EXPECT_EQ(form->Seleccionadas(), QStringList({"A", "C"}));
        form->Seleccionartodo1->Click();
        EXPECT_EQ(form->Seleccionadas().size(), 3);
        form->Deseleccionartodo1->Click();
        EXPECT_TRUE(form->Seleccionadas().isEmpty());
        form->Restaurarlaseleccioninicial1->Click();
        form->pbAceptar->Click();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->Seleccionadas(), QStringList{"B"});
}

TEST(TfGENESELE, TheNextChooserOpensWhereAndAsLargeAsTheLastWasLeft)
{
    GeometriaSeleccion = {};
    auto form = Seleccion({"A"}, false);
    TModalScript guion;
    guion.Answer([&](TForm &f) {
        f.move(40, 50);
        f.resize(300, 320);
        form->pbCancelar->Click();
    });
    form->ShowModal();
    EXPECT_EQ(GeometriaSeleccion.Left, 40);
    EXPECT_EQ(GeometriaSeleccion.Width, 300);
    auto segundo = Seleccion({"A"}, false);
    EXPECT_EQ(segundo->pos(), QPoint(40, 50));
    EXPECT_EQ(segundo->size(), QSize(300, 320));
    GeometriaSeleccion = {};
}

TEST(IntercambiarListas, MovingAnOptionTheOtherListHoldsAddsNoCopyButMovingAllDoes)
{
    QString a = "Uno\r\nDos\r\nTres";
    QString b = "Dos";
    TModalScript guion;
    guion.Answer([](TForm &f) {
        auto &form = static_cast<TfGENEXLIS &>(f);
        EXPECT_EQ(form.TituloListaA->Caption(), "Disponibles");
        EXPECT_EQ(form.pb_AListaB->Hint(),
                  "Pasar los elementos seleccionados en la lista Disponibles a la lista Favoritos");
        form.ListaA->SetSelected(form.ListaA->Items().indexOf("Dos"), true);
        form.pb_AListaB->Click();
        EXPECT_EQ(form.ListaA->Items(), QStringList({"Tres", "Uno"}));
        EXPECT_EQ(form.ListaB->Items(), QStringList{"Dos"});
        EXPECT_TRUE(form.ListaA->Selected(0)); // the option now at the moved one's place
        form.pbAceptar->Click();
    });
    EXPECT_EQ(IntercambiarListas("Titulo=Favoritos\r\nTituloListaA=Disponibles\r\nTituloListaB=Favoritos", a, b), "");
    EXPECT_EQ(a, "Tres\r\nUno");
    EXPECT_EQ(b, "Dos");

    a = "Dos";
    guion.Answer([](TForm &f) {
        static_cast<TfGENEXLIS &>(f).pb_AListaBTodo->Click();
        static_cast<TfGENEXLIS &>(f).pbAceptar->Click();
    });
    IntercambiarListas({}, a, b);
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "Dos\r\nDos");
}

TEST(IntercambiarListas, CancellingLeavesBothListsAsTheyWere)
{
    QString a = "Uno";
    QString b;
    TModalScript guion;
    guion.Answer([](TForm &f) {
        static_cast<TfGENEXLIS &>(f).pb_AListaBTodo->Click();
        static_cast<TfGENEXLIS &>(f).pbCancelar->Click();
    });
    IntercambiarListas({}, a, b);
    EXPECT_EQ(a, "Uno");
    EXPECT_EQ(b, "");
}

TEST(BuscarYSeleccionarOpcion, TypingNarrowsTheListAndEnterPicks)
{
    TModalScript guion;
    guion.Answer([](TForm &f) {
        auto &form = static_cast<TfGENEBOPC &>(f);
        QTest::keyClicks(form.EditBuscar, "PEDI");
        EXPECT_EQ(form.ListaOpciones->Items(), QStringList({"Albaranes de pedido", "Pedidos de cliente"}));
        QTest::keyClick(form.EditBuscar, Qt::Key_Down);
        QTest::keyClick(form.ListaOpciones, Qt::Key_Return);
    });
    EXPECT_EQ(BuscarYSeleccionarOpcion("Titulo=Buscar opción", "Pedidos de cliente\r\nFacturas\r\nAlbaranes de pedido"),
              "Albaranes de pedido");
}

TEST(BuscarYSeleccionarOpcion, TextNoOptionContainsLeavesTheListEmptyAndEnterAnswersEmpty)
{
    TModalScript guion;
    guion.Answer([](TForm &f) {
        auto &form = static_cast<TfGENEBOPC &>(f);
        form.EditBuscar->SetText("zzz");
        EXPECT_EQ(form.ListaOpciones->Count(), 0);
        form.Elegir();
    });
    EXPECT_EQ(BuscarYSeleccionarOpcion({}, "Uno\r\nDos"), "");
    EXPECT_EQ(guion.Shown().size(), 1u);
}

} // namespace

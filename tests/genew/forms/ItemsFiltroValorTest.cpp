// The standard "Filtrar Registros por Valor ..." items of a grid's pop-up.
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/MarcoFormularios.h>
#include <platform/ui/Menus.h>
#include <platform/ui/TForm.h>

#include <gtest/gtest.h>

using namespace qvn;

// Every case gets a fresh form and a pop-up that already holds one item, so the three new ones
// must follow it at positions 1 to 3. The handler logs the name of its sender, so one list proves
// both the names given and that all three items reach the same handler.
TEST(ItemsFiltroValor, NamesFollowTheFormsSpellingAndEveryItemCallsTheOneHandler)
{
    struct Caso
    {
        TOpcionesFiltroValor Opciones;
        QStringList Nombres;
    };
    // The defaults give "IgualA" and the suffix "1". Setting Igual = "Iguala" with an empty suffix
    // gives "FiltrarRegistrosporValorIguala" and drops the "1" from the other two as well, while
    // setting Igual alone keeps it.
    const Caso casos[] = {
        {{}, {"FiltrarRegistrosporValorIgualA1", "FiltrarRegistrosporValorDesde1", "FiltrarRegistrosporValorHasta1"}},
        {{.Igual = "Iguala", .Sufijo = {}},
         {"FiltrarRegistrosporValorIguala", "FiltrarRegistrosporValorDesde", "FiltrarRegistrosporValorHasta"}},
        {{.Igual = "Igual"},
         {"FiltrarRegistrosporValorIgual1", "FiltrarRegistrosporValorDesde1", "FiltrarRegistrosporValorHasta1"}},
    };
    for (const Caso &caso : casos) {
        TForm form(nullptr, QStringLiteral("fPRUEBA"));
        auto *menu = form.Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
        menu->Add(form.Add<TMenuItem>(QStringLiteral("Antes"), [](TMenuItem &i) { i.SetCaption("&Filtrar"); }));
        QStringList pulsados;
        const TItemsFiltroValor items = AgregarItemsFiltroValor(
            form, *menu, [&](TComponent *S) { pulsados << S->Name(); }, caso.Opciones);
        // An ASSERT, because the next lines index the menu up to 3.
        ASSERT_EQ(menu->Count(), 4);
        EXPECT_EQ(menu->Items(1), items.IgualA);
        EXPECT_EQ(menu->Items(2), items.Desde);
        EXPECT_EQ(menu->Items(3), items.Hasta);
        EXPECT_EQ(items.IgualA->Caption(), QStringLiteral("Filtrar Registros por Valor &Igual a..."));
        EXPECT_EQ(items.Desde->Caption(), QStringLiteral("Filtrar Registros por Valor &Desde..."));
        EXPECT_EQ(items.Hasta->Caption(), QStringLiteral("Filtrar Registros por Valor &Hasta..."));
        for (TMenuItem *item : {items.IgualA, items.Desde, items.Hasta}) {
            EXPECT_EQ(form.FindComponent(item->Name()), item);
            EXPECT_TRUE(item->ShortCut().isEmpty());
            item->Click();
        }
        EXPECT_EQ(pulsados, caso.Nombres);
    }
}

TEST(ItemsFiltroValor, WithKeysCtrlIDAndHClickTheirItem)
{
    TForm form(nullptr, QStringLiteral("fPRUEBA"));
    auto *menu = form.Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    QStringList pulsados;
    AgregarItemsFiltroValor(form, *menu, [&](TComponent *S) { pulsados << S->Name(); }, {.Atajos = true});
    // Each key is offered to all the items, in the order H, I, D instead of the menu's own. Three
    // entries in that order show that the key chose the item and that no second item answered it.
    for (Qt::Key tecla : {Qt::Key_H, Qt::Key_I, Qt::Key_D})
        for (int i = 0; i < menu->Count(); ++i)
            EjecutarShortCutMenu(menu->Items(i), QKeySequence(Qt::CTRL | tecla));
    EXPECT_EQ(pulsados, (QStringList{"FiltrarRegistrosporValorHasta1", "FiltrarRegistrosporValorIgualA1",
                                     "FiltrarRegistrosporValorDesde1"}));
}

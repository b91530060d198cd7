// The window menu: the main form's MDI windows listed as it opens.
#include <genew/menu/MenuVentanas.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/TForm.h>

#include <QMenu>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Builds a small MDI main window and, on a separate form, a menu item whose click handler lists
// the open windows. Tests open children with Hijo, trigger the handler and compare the result
// through Entradas.
struct MenuVentanas : ::testing::Test
{
    TForm *principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPRINCIPAL"));
    TForm *formulario = TForm::Create<TForm>(nullptr, QStringLiteral("fCONSULTA"));
    // Owned by formulario, which must therefore be declared before it, as members are initialised
    // in that order.
    TMenuItem *ventanas = new TMenuItem(formulario);
    MenuVentanas()
    {
        principal->SetFormStyle(TFormStyle::fsMDIForm);
        principal->SetClientSize(800, 600);
        Application().SetMainForm(principal);
        principal->Show();
        // A fixed entry that each rebuild has to leave in place; the windows are listed after it.
        auto *primero = new TMenuItem(formulario);
        primero->SetCaption(QStringLiteral("&Cascada"));
        ventanas->Add(primero);
        ventanas->SetOnClick(&OnClickWindowMenu);
    }
    ~MenuVentanas() override
    {
        // Takes the menu items it owns with it.
        formulario->Free();
        principal->Free();
        Application().SetMainForm(nullptr);
    }
    TForm *Hijo(const QString &Caption)
    {
        TForm *hijo = TForm::Create<TForm>(nullptr, QStringLiteral("fHIJO"));
        hijo->SetFormStyle(TFormStyle::fsMDIChild);
        hijo->SetCaption(Caption);
        // Showing a child also activates it, so the last one created is the active window.
        hijo->Show();
        return hijo;
    }
    QStringList Entradas() const
    {
        QStringList entradas;
        // A checked entry is marked with "*", so one comparison covers captions, order and the
        // active window.
        for (int i = 0; i < ventanas->Count(); ++i)
            entradas << ventanas->Items(i)->Caption() + (ventanas->Items(i)->Checked() ? "*" : "");
        return entradas;
    }
};

} // namespace

TEST_F(MenuVentanas, OpeningTheMenuListsTheWindowsWithTheActiveOneChecked)
{
    // The item's sub-menu opening clicks it.
    emit ventanas->Action()->menu()->aboutToShow();
    // With no windows open there is no separator either.
    EXPECT_EQ(Entradas(), QStringList{"&Cascada"});

    TForm *pedidos = Hijo(QStringLiteral("Pedidos de Clientes"));
    TForm *albaranes = Hijo(QStringLiteral("Albaranes"));
    emit ventanas->Action()->menu()->aboutToShow();
    EXPECT_EQ(Entradas(), (QStringList{"&Cascada", "-", "Pedidos de Clientes", "Albaranes*"}));

    // Opened again, the list is rebuilt, not added to.
    pedidos->BringToFront();
    OnClickWindowMenu(ventanas);
    EXPECT_EQ(Entradas(), (QStringList{"&Cascada", "-", "Pedidos de Clientes*", "Albaranes"}));

    // An entry shows its window, its caption read without "&".
    ventanas->Items(3)->SetCaption(QStringLiteral("&Albaranes"));
    // Entry 3 is Albaranes, after Cascada, the separator and Pedidos de Clientes. Pedidos was
    // active, so the click has to change the active window.
    ventanas->Items(3)->Click();
    EXPECT_EQ(principal->ActiveMDIChild(), albaranes);

    pedidos->Free();
    albaranes->Free();
    // The freed windows leave the list, and the separator goes with them.
    OnClickWindowMenu(ventanas);
    EXPECT_EQ(Entradas(), QStringList{"&Cascada"});
}

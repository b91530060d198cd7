// The main form's tab bar follows its program windows: a tab per open window
// in opening order, choosing and closing through the tabs, and in the "Auto"
// interface a single window left open.
#include <genew/data/ParametrosAplicacion.h>
#include <genew/menu/BarraPestanas.h>
#include <genew/shell/Temas.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// The fixture builds a visible MDI main form and registers it with the application. Tests create
// the bar themselves after setting the interface mode, open child windows with Abrir, and read the
// tabs back through Pestanas, which lets pending events finish first.
class BarraPestanas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPRINCIPAL"));
        principal->SetFormStyle(TFormStyle::fsMDIForm);
        principal->SetClientSize(800, 600);
        // The logo's top of 100 is the reference for checking how far creating the bar pushes the
        // form's own controls down.
        logotipo = principal->Add<TPanel>(principal, QStringLiteral("ImagenLogotipo"), TBounds{10, 100, 50, 50});
        Application().SetMainForm(principal);
        principal->Show();
    }
    void TearDown() override
    {
        // The application must let go of the main form before it is freed, or it would keep a
        // pointer to a destroyed window.
        Application().SetMainForm(nullptr);
        principal->Free();
        // The parameters are global, so the interface mode set by one test is reset before the
        // next.
        ParametrosAplicacion = TParametrosAplicacion();
    }
    TForm *Abrir(const QString &Titulo)
    {
        auto *hijo = TForm::Create<TForm>(principal, QStringLiteral("fHIJO"));
        hijo->SetFormStyle(TFormStyle::fsMDIChild);
        hijo->SetCaption(Titulo);
        hijo->SetClientSize(200, 150);
        // Closing frees the form instead of hiding it, so a close asked for through a tab really
        // removes the window.
        hijo->SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
        hijo->Show();
        // Pending events are handled before returning, so the bar has had its chance to react to
        // the new window.
        QCoreApplication::processEvents();
        return hijo;
    }
    TBarraPestanas *Barra() const
    {
        // The bar is looked up by name on each call, so the result is null until
        // CrearBarraPestanas has run.
        return dynamic_cast<TBarraPestanas *>(principal->FindComponent(QStringLiteral("FTabsBarMainForm")));
    }
    QStringList Pestanas() const
    {
        // Deferred deletions are delivered explicitly, so a window just closed is really gone
        // before the tabs are counted. The bar must already exist when this is called.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QStringList textos;
        for (int i = 0; i < Barra()->count(); ++i)
            textos << Barra()->tabText(i);
        return textos;
    }

    TForm *principal = nullptr;
    TPanel *logotipo = nullptr;
};

TEST_F(BarraPestanas, OneTabPerOpenWindowToChooseAndCloseThem)
{
    ParametrosAplicacion.ModalidadInterfazOperativa = QStringLiteral("Tabulada");
    CrearBarraPestanas(principal);
    ASSERT_NE(Barra(), nullptr);
    EXPECT_EQ(Barra()->height(), AltoBarraPestanas);
    EXPECT_TRUE(Barra()->isVisible());
    EXPECT_EQ(principal->MdiArea()->geometry().top(), AltoBarraPestanas) << "the windows below the bar";
    EXPECT_EQ(logotipo->Top(), 100 + AltoBarraPestanas);
    CrearBarraPestanas(principal);
    // A second call leaves the logo where it was; a repeated setup would have moved it down by
    // another bar height.
    EXPECT_EQ(logotipo->Top(), 100 + AltoBarraPestanas) << "one bar only";

    TForm *clientes = Abrir(QStringLiteral("Maestro de Clientes"));
    Abrir(QStringLiteral("Pedidos de Clientes"));
    TForm *articulos = Abrir(QStringLiteral("Maestro de Artículos"));
    EXPECT_EQ(Pestanas(), (QStringList{"Maestro de Clientes", "Pedidos de Clientes", "Maestro de Artículos"}));
    EXPECT_EQ(Barra()->currentIndex(), 2);
    EXPECT_EQ(Barra()->tabToolTip(1), QStringLiteral("Pedidos de Clientes"));
    // With QVN_CAPTURAS set the main form is saved there to be looked at.
    if (const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS"); !carpeta.isEmpty())
        principal->grab().save(carpeta + QStringLiteral("/barra-pestanas.png"));

    // The tabs menu button at the bar's right end lists every tab, the current one checked, and chooses one.
    QToolButton *boton = Barra()->BotonMenuPestanas();
    ASSERT_NE(boton, nullptr);
    EXPECT_TRUE(boton->isVisible());
    EXPECT_EQ(boton->geometry().right(), principal->MdiArea()->geometry().right());
    // QRect's right edge is the last pixel inside, so one more is the first free pixel, where the
    // button must begin.
    EXPECT_EQ(Barra()->geometry().right() + 1, boton->geometry().left()) << "tabs never run under the button";
    // The menu is never popped up here, so its signal is emitted by hand before the entries and
    // the check mark are read.
    emit boton->menu()->aboutToShow();
    QStringList elementos;
    for (QAction *accion : boton->menu()->actions())
        elementos << accion->text() + (accion->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(elementos, (QStringList{"Maestro de Clientes", "Pedidos de Clientes", "Maestro de Artículos*"}));
    // Positions count from zero, so entry 1 is the second window opened, and triggering it must
    // activate that window.
    boton->menu()->actions().value(1)->trigger();
    EXPECT_EQ(principal->ActiveMDIChild()->Caption(), QStringLiteral("Pedidos de Clientes"));

    emit Barra()->tabBarClicked(0);
    EXPECT_EQ(principal->ActiveMDIChild(), clientes);
    // Called only to let the pending events run; the bar's current index is read after that.
    Pestanas();
    EXPECT_EQ(Barra()->currentIndex(), 0);
    // Activating other windows does not reorder the tabs: the third window opened is still at
    // index 2.
    EXPECT_EQ(Barra()->FormularioPestana(2), articulos);

    // A minimised window keeps its tab and comes back through it.
    articulos->MdiSubWindow()->showMinimized();
    // In this mode minimising does not remove the tab, unlike the "Auto" interface tested below.
    EXPECT_EQ(Pestanas().size(), 3);
    emit Barra()->tabBarClicked(2);
    EXPECT_FALSE(articulos->MdiSubWindow()->isMinimized());

    emit Barra()->tabCloseRequested(1);
    // Only the middle window's tab goes; the remaining two keep their opening order, and the last
    // moves from index 2 to 1.
    EXPECT_EQ(Pestanas(), (QStringList{"Maestro de Clientes", "Maestro de Artículos"}));
    clientes->SetCaption(QStringLiteral("Clientes"));
    clientes->MdiSubWindow()->setWindowTitle(QStringLiteral("Clientes"));
    // The tab's text is not fixed when the window opens: it follows a later change of title.
    EXPECT_EQ(Pestanas().value(0), QStringLiteral("Clientes"));
}

TEST_F(BarraPestanas, InTheAutoInterfaceOnlyTheWindowInUseIsOpen)
{
    ParametrosAplicacion.ModalidadInterfazOperativa = QStringLiteral("Auto");
    CrearBarraPestanas(principal);
    // With a single window in use there is nothing to choose from, so the menu button stays
    // hidden.
    EXPECT_FALSE(Barra()->BotonMenuPestanas()->isVisible());
    TForm *clientes = Abrir(QStringLiteral("Maestro de Clientes"));
    TForm *pedidos = Abrir(QStringLiteral("Pedidos de Clientes"));
    // Both windows still exist, but opening the second minimises the first and takes away its tab,
    // so the bar shows the window in use alone.
    EXPECT_EQ(Pestanas(), QStringList{"Pedidos de Clientes"});
    EXPECT_TRUE(clientes->MdiSubWindow()->isMinimized());
    EXPECT_FALSE(pedidos->MdiSubWindow()->isMinimized());
}

} // namespace

#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <platform/base/Exception.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

struct MdiFixture : ::testing::Test
{
    TForm *main = TForm::Create<TForm>(nullptr, QStringLiteral("fPRINCIPAL"));
    MdiFixture()
    {
        main->SetFormStyle(TFormStyle::fsMDIForm);
        main->SetClientSize(800, 600);
        Application().SetMainForm(main);
        main->Show();
    }
    ~MdiFixture() override
    {
        main->Free();
        Application().SetMainForm(nullptr);
    }
    TForm *Child(const QString &name)
    {
        TForm *child = TForm::Create<TForm>(nullptr, name);
        child->SetFormStyle(TFormStyle::fsMDIChild);
        child->SetCaption(name);
        return child;
    }
};

} // namespace

TEST_F(MdiFixture, ChildrenAreListedActivatedMinimisedAndClosed)
{
    TForm *a = Child("fPEDIPEDI");
    TForm *b = Child("fPEDIPEDI");
    EXPECT_EQ(b->Name(), "fPEDIPEDI_1");
    QStringList log;
    a->SetOnActivate([&log](TComponent *) { log << "a+"; });
    a->SetOnDeactivate([&log](TComponent *) { log << "a-"; });
    b->SetOnActivate([&log](TComponent *) { log << "b+"; });
    a->Show();
    b->Show();
    ASSERT_EQ(main->MDIChildCount(), 2);
    EXPECT_EQ(main->MDIChildren(0), a);
    EXPECT_EQ(main->MDIChildren(1), b);
    EXPECT_EQ(main->ActiveMDIChild(), b);
    EXPECT_EQ(log, QStringList({"a+", "a-", "b+"}));

    a->BringToFront();
    EXPECT_EQ(main->ActiveMDIChild(), a);
    a->SetWindowState(TWindowState::wsMinimized);
    EXPECT_EQ(a->WindowState(), TWindowState::wsMinimized);
    a->SetWindowState(TWindowState::wsNormal);
    EXPECT_EQ(a->WindowState(), TWindowState::wsNormal);

    // An MDI child closes minimised by default; caFree frees it with its frame.
    a->Close();
    EXPECT_EQ(a->WindowState(), TWindowState::wsMinimized);
    b->SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
    QPointer<TForm> gone = b;
    b->Close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(main->MDIChildCount(), 1);
    a->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->MDIChildCount(), 0);
}

TEST_F(MdiFixture, ChildWithoutMainFormIsRefused)
{
    Application().SetMainForm(nullptr);
    TForm *child = Child("fSUELTO");
    EXPECT_THROW(child->Show(), Exception);
    child->Free();
}

// A form lays its controls out itself: its sub-window opens at the form's
// designed size, never at the size of an empty frame.
TEST_F(MdiFixture, AChildOpensAtItsDesignedSize)
{
    TForm *child = Child("fGENECSQL");
    child->SetClientSize(520, 340);
    child->Show();
    EXPECT_EQ(child->size(), QSize(520, 340));
    EXPECT_GT(child->MdiSubWindow()->height(), 340);
    child->Free();
}

// A child designed larger than the main window's client area, and held at
// that size as a fixed-border form is, opens at the area's size, in its top
// left corner, its bottom bar still in view: the aligned grid above the bar
// gives up the difference.
TEST_F(MdiFixture, AChildLargerThanTheAreaOpensAtTheAreasSizeWithItsBarsInView)
{
    TForm *child = Child("fFACTALBA");
    child->SetClientSize(1000, 900);
    child->setMinimumSize(child->size());
    child->setMaximumSize(child->size());
    TPanel *barra =
        child->Add<TPanel>(child, QStringLiteral("Barra"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(30); });
    TPanel *rejilla = child->Add<TPanel>(child, QStringLiteral("Rejilla"), TAlign::alClient);
    child->Show();
    QApplication::processEvents();
    const QSize area = main->MdiArea()->viewport()->size();
    QMdiSubWindow *marco = child->MdiSubWindow();
    EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(marco->geometry())) << area.width() << "x" << area.height();
    EXPECT_EQ(marco->geometry().bottom(), area.height() - 1);
    EXPECT_LT(child->height(), 900);
    EXPECT_TRUE(marco->contentsRect().contains(child->geometry()));
    EXPECT_EQ(barra->geometry().bottom(), child->height() - 1);
    EXPECT_EQ(rejilla->height(), child->height() - 30);
    child->Free();
}

// What the screen shows of a child form: the main window's picture as last
// painted, the form's part of it.
QImage EnPantalla(TForm *Main, TForm *Form)
{
    const QImage pantalla = Main->screen()->grabWindow(Main->winId()).toImage();
    return pantalla.copy(QRect(Form->mapTo(Main, QPoint(0, 0)), Form->size())).convertToFormat(QImage::Format_RGB32);
}

// A child form shows the window's colour behind its controls, and a label
// given a shorter caption leaves nothing of its former text on the screen:
// the screen is what painting the whole form afresh gives.
TEST_F(MdiFixture, AChildShowsTheWindowsColourAndARepaintLeavesNothingOld)
{
    TForm *child = Child("fFONDO");
    child->SetClientSize(300, 200);
    auto *etiqueta = child->Add<TLabel>(child, QStringLiteral("Etiqueta"), TBounds{10, 10, 200, 20});
    etiqueta->SetCaption(QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    child->Show();
    QApplication::processEvents();
    const QColor fondo = child->MdiSubWindow()->palette().color(QPalette::Window);
    EXPECT_EQ(EnPantalla(main, child).pixelColor(250, 150), fondo);
    etiqueta->SetCaption(QStringLiteral("W"));
    QApplication::processEvents();
    const QImage pantalla = EnPantalla(main, child);
    EXPECT_EQ(pantalla.pixelColor(150, 20), fondo);
    EXPECT_EQ(pantalla, child->grab().toImage().convertToFormat(QImage::Format_RGB32));
    child->Free();
}

namespace {

// A menu bar of top items "caption:group".
TMainMenu *Barra(TForm *Form, const QStringList &Items)
{
    auto *barra = Form->Add<TMainMenu>(Form, QStringLiteral("MainMenu1"), TAlign::alTop);
    for (const QString &texto : Items) {
        auto *item = Form->Add<TMenuItem>(texto.section(u':', 0, 0));
        item->SetCaption(texto.section(u':', 0, 0));
        item->SetGroupIndex(texto.section(u':', 1).toInt());
        barra->Add(item);
    }
    return barra;
}

// Counts the items a bar gains and loses.
struct CambiosBarra : QObject
{
    int agregados = 0, quitados = 0;
    bool eventFilter(QObject *, QEvent *Evento) override
    {
        agregados += Evento->type() == QEvent::ActionAdded;
        quitados += Evento->type() == QEvent::ActionRemoved;
        return false;
    }
};

QStringList Mostrados(const TMainMenu *Barra)
{
    QStringList textos;
    for (const QAction *accion : Barra->actions())
        textos << accion->text();
    return textos;
}

} // namespace

// The active child's menu shows in the main menu by merge groups: between
// lower and higher groups, after the items of its own group, which stay (the
// first, "Aplicacion", holds the way out); the main menu's own items alone come
// back when no child with a menu is active.
TEST_F(MdiFixture, TheActiveChildsMenuMergesIntoTheMainMenu)
{
    TMainMenu *principal = Barra(main, {"Aplicacion:0", "Tablas:1", "Ventana:1", "Ayuda:9"});
    TForm *ficha = Child("fFICHA");
    TMainMenu *menuFicha = Barra(ficha, {"Ficha:2"});
    TForm *otra = Child("fOTRA");
    Barra(otra, {"Archivo:0", "Edicion:1"});
    TForm *sinMenu = Child("fSINMENU");
    // Only what differs changes: a shown bar measures all its items again at every change.
    CambiosBarra cambios;
    principal->installEventFilter(&cambios);
    ficha->Show();
    principal->removeEventFilter(&cambios);
    EXPECT_EQ(Mostrados(principal), QStringList({"Aplicacion", "Tablas", "Ventana", "Ficha", "Ayuda"}));
    EXPECT_EQ(cambios.agregados, 1);
    EXPECT_EQ(cambios.quitados, 0);
    EXPECT_FALSE(menuFicha->isVisible()) << "a merged child shows no bar of its own";
    otra->Show();
    EXPECT_EQ(Mostrados(principal), QStringList({"Aplicacion", "Archivo", "Tablas", "Ventana", "Edicion", "Ayuda"}));
    ficha->BringToFront();
    EXPECT_EQ(Mostrados(principal), QStringList({"Aplicacion", "Tablas", "Ventana", "Ficha", "Ayuda"}));
    sinMenu->Show();
    EXPECT_EQ(Mostrados(principal), QStringList({"Aplicacion", "Tablas", "Ventana", "Ayuda"}));

    // A merged item is the child's own: clicking it in the main menu runs the child's handler.
    ficha->BringToFront();
    int clics = 0;
    static_cast<TMenuItem *>(ficha->FindComponent(QStringLiteral("Ficha")))->SetOnClick([&](TComponent *) { ++clics; });
    principal->actions().at(3)->trigger();
    EXPECT_EQ(clics, 1);
    // A child freed while merged leaves the main menu.
    ficha->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Mostrados(principal).contains("Ficha"));
    otra->Free();
    sinMenu->Free();
}

// The main window closes only if each child may: one that keeps a row being
// typed keeps the run going; once it lets go, the run ends.
TEST_F(MdiFixture, ClosingTheMainFormAsksEachChildFirst)
{
    TForm *a = Child("fFACTMONE");
    TForm *b = Child("fFACTPAGO");
    QStringList preguntados;
    bool permitir = false;
    a->SetOnCloseQuery([&](TComponent *, bool &CanClose) {
        preguntados << "a";
        CanClose = permitir;
    });
    b->SetOnCloseQuery([&](TComponent *, bool &) { preguntados << "b"; });
    a->Show();
    b->Show();
    Application().ResetTerminated();
    main->Close();
    EXPECT_FALSE(Application().Terminated());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(preguntados, QStringList{"a"});
    permitir = true;
    main->Close();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(preguntados, QStringList({"a", "a", "b"}));
    Application().ResetTerminated();
    QCoreApplication::removePostedEvents(qApp);
    a->Free();
    b->Free();
}

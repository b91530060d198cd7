/*
 * Exercises forms and their controls end to end: creation and naming, layout, event order, modal
 * windows, exceptions, menus and termination. Most tests build a small form that logs its own
 * events, then drive it with direct calls, synthetic input or scripted modal answers and compare
 * the log, geometry or result. Tests on the fixture share one such form per test, and its teardown
 * also restores the global Application state. Tests that build their own form must free it, and
 * those that terminate the application outside the fixture must reset it themselves. Handlers
 * often capture locals by reference, so they must not run after the test body ends.
 */
#include <platform/ui/Application.h>
#include <platform/ui/Dialogs.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/TForm.h>

#include <platform/base/Exception.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// A small designed form: every event it sees is written to Log.
class TfPRUEBA : public TForm
{
    // StaticMetaClass, defined after the class, has its declaration from this macro. It is what
    // makes AgregarClick callable by name.
    QVN_PUBLISHED
public:
    // The order of the Add calls is the order of Components(): the panel is 0 and the timer is 4.
    // Both buttons have the panel as parent, yet they are still found through the form and count
    // among its components.
    explicit TfPRUEBA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPRUEBA"))
    {
        SetCaption(QStringLiteral("Prueba"));
        SetClientSize(300, 200);
        PanelControl =
            Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(41); });
        EditCodigo = Add<TEdit>(this, QStringLiteral("EditCodigo"), {10, 10, 120, 21});
        pbAceptar = Add<TButton>(PanelControl, QStringLiteral("pbAceptar"), {60, 8, 75, 25}, [](TButton &b) {
            b.SetCaption(QStringLiteral("&Aceptar"));
            // A click on a button with a modal result ends ShowModal with that value, provided the
            // close is not refused.
            b.SetModalResult(mrOk);
            // The default button is the one Return presses while the edit has the focus;
            // pbCancelar answers Escape in the same way through SetCancel.
            b.SetDefault(true);
        });
        pbCancelar = Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {150, 8, 75, 25}, [](TButton &b) {
            b.SetCaption(QStringLiteral("&Cancelar"));
            b.SetModalResult(mrCancel);
            b.SetCancel(true);
        });
        // Created disabled so that it does not fire in tests that are not about it.
        Timer1 = Add<TTimer>(QStringLiteral("Timer1"), [](TTimer &t) { t.SetEnabled(false); });
        SetActiveControl(EditCodigo);
        SetOnCreate([this](TComponent *) { Log << "Create"; });
        SetOnShow([this](TComponent *) { Log << "Show"; });
        SetOnActivate([this](TComponent *) { Log << "Activate"; });
        SetOnDeactivate([this](TComponent *) { Log << "Deactivate"; });
        SetOnHide([this](TComponent *) { Log << "Hide"; });
        SetOnDestroy([this](TComponent *) { Log << "Destroy"; });
        // AllowClose is read at the time of each close, so a test can refuse one close and allow
        // the next on the same form.
        SetOnCloseQuery([this](TComponent *, bool &CanClose) {
            Log << "CloseQuery";
            CanClose = AllowClose;
        });
        SetOnClose([this](TComponent *, TCloseAction &Action) {
            Log << "Close";
            Action = CloseAction;
        });
    }
    // Sender may be null, in which case the entry ends right after the colon.
    void AgregarClick(TComponent *Sender) { Log << "AgregarClick:" + (Sender ? Sender->Name() : QString()); }

    // These pointers are not freed here; the components go with the form, so they are valid only
    // while it lives.
    TPanel *PanelControl;
    TEdit *EditCodigo;
    TButton *pbAceptar;
    TButton *pbCancelar;
    TTimer *Timer1;
    // A reference bound to OwnLog, which is declared after it. That is valid because nothing is
    // read or written through it until the constructor body, when both members are ready.
    QStringList &Log = OwnLog;
    QStringList OwnLog;
    bool AllowClose = true;
    // Written into Action by the OnClose handler, so it decides what an accepted close does: hide,
    // free, minimize or nothing.
    TCloseAction CloseAction = TCloseAction::caHide;
};

// Built once, on first use, and chained to the metaclass of TForm, so what the base publishes,
// such as Caption, stays reachable.
const TMetaClass &TfPRUEBA::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPRUEBA"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("AgregarClick"), &TfPRUEBA::AgregarClick);
    return meta;
}

// Gives each test a fresh form and leaves the global Application as it was found. A test that
// frees the form itself must set the pointer to null, or the destructor frees it a second time.
struct FormFixture : ::testing::Test
{
    TfPRUEBA *form = TForm::Create<TfPRUEBA>(nullptr);
    ~FormFixture() override
    {
        if (form)
            form->Free();
        // The handlers tests install capture locals of the test body, which are gone by now, so
        // the handler must not stay registered.
        Application().SetOnException(nullptr);
        // Without this, a test that terminates the application would leave the flag set for the
        // ones after it.
        Application().ResetTerminated();
    }
};

} // namespace

// Names match without regard to case, and an unknown name gives null. The count of 5 is the panel,
// the edit, the two buttons and the timer: the buttons count although their parent widget is the
// panel.
TEST_F(FormFixture, ComponentsAreFoundByNameInCreationOrder)
{
    EXPECT_EQ(form->FindComponent("editcodigo"), form->EditCodigo);
    EXPECT_EQ(form->FindComponent("PBACEPTAR"), form->pbAceptar);
    EXPECT_EQ(form->FindComponent("Timer1"), form->Timer1);
    EXPECT_EQ(form->FindComponent("Nada"), nullptr);
    ASSERT_EQ(form->ComponentCount(), 5);
    EXPECT_EQ(form->Components(0), form->PanelControl);
    EXPECT_EQ(form->Components(4), form->Timer1);
    EXPECT_EQ(form->pbAceptar->objectName(), "pbAceptar");
    EXPECT_EQ(form->pbAceptar->parentWidget(), form->PanelControl);
    EXPECT_TRUE(form->pbAceptar->InheritsFrom("TControl"));
    EXPECT_EQ(form->ReadProperty("Caption").toString(), "Prueba");
    EXPECT_EQ(form->EditCodigo->ReadProperty("ReadOnly").toBool(), false);
}

// The method name also matches without regard to case, and the component passed arrives as Sender.
// An unknown name returns false and does not throw.
TEST_F(FormFixture, PublishedMethodsAreInvokedByName)
{
    EXPECT_TRUE(form->InvokeMethod("agregarclick", form->pbAceptar));
    EXPECT_FALSE(form->InvokeMethod("NoExiste"));
    EXPECT_EQ(form->Log.last(), "AgregarClick:pbAceptar");
}

// The fixture's form holds the plain name, so the next two get the suffixes 1 and 2. The suffix is
// the lowest one free, not a running counter.
TEST_F(FormFixture, SecondInstanceIsNumbered)
{
    TfPRUEBA *second = TForm::Create<TfPRUEBA>(nullptr);
    TfPRUEBA *third = TForm::Create<TfPRUEBA>(nullptr);
    EXPECT_EQ(form->Name(), "fPRUEBA");
    EXPECT_EQ(second->Name(), "fPRUEBA_1");
    EXPECT_EQ(third->Name(), "fPRUEBA_2");
    // Freeing this form releases fPRUEBA_1 while fPRUEBA_2 is still in use, so the fourth form
    // takes the 1 again and not a 3.
    second->Free();
    TfPRUEBA *fourth = TForm::Create<TfPRUEBA>(nullptr);
    EXPECT_EQ(fourth->Name(), "fPRUEBA_1");
    third->Free();
    fourth->Free();
}

// The panel is 41 high, so at a form height of 300 its top must be 259. No events are processed
// before the checks: the resize itself has to move the panel.
TEST_F(FormFixture, AlignedPanelsFollowTheForm)
{
    form->Show();
    form->resize(400, 300);
    EXPECT_EQ(form->PanelControl->Top(), 300 - 41);
    EXPECT_EQ(form->PanelControl->Width(), 400);
}

// Aligned children share the container in creation order: top, bottom, left,
// right, then the client one; hidden ones take no room and the others keep their bounds.
TEST(Alineacion, ChildrenTakeTheirSidesInCreationOrderAndTheClientTheRest)
{
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr, QStringLiteral("fALINEADO")));
    form->SetClientSize(300, 200);
    struct Caso
    {
        const char *Nombre;
        TAlign Alineacion;
        TBounds Limites;
        QRect Esperado;
    };
    // Listed in creation order, with the client first although it gets what the others leave. With
    // Arriba2 hidden, 200 less 20 on top and 10 at the bottom leaves 170 in height, and 300 less
    // 30 on the left and 40 on the right leaves 230 in width.
    const Caso casos[] = {
        {"Cliente", TAlign::alClient, {0, 0, 10, 10}, QRect(30, 20, 230, 170)},
        {"Arriba1", TAlign::alTop, {0, 0, 10, 20}, QRect(0, 0, 300, 20)},
        {"Izquierda", TAlign::alLeft, {0, 0, 30, 10}, QRect(0, 20, 30, 170)},
        {"Abajo", TAlign::alBottom, {0, 0, 10, 10}, QRect(0, 190, 300, 10)},
        {"Suelto", TAlign::alNone, {5, 6, 7, 8}, QRect(5, 6, 7, 8)},
        {"Derecha", TAlign::alRight, {0, 0, 40, 10}, QRect(260, 20, 40, 170)},
        {"Arriba2", TAlign::alTop, {0, 0, 10, 5}, QRect(0, 20, 300, 5)},
    };
    std::vector<TPanel *> paneles;
    for (const Caso &c : casos)
        paneles.push_back(form->Add<TPanel>(form.get(), QString::fromLatin1(c.Nombre), c.Limites));
    // The second top panel hides before the others align: it takes no room.
    paneles.back()->SetVisible(false);
    // Alignment is set once all the panels exist, so the result cannot depend on some of them
    // being missing. Suelto is skipped and must keep its bounds as given.
    for (size_t i = 0; i < paneles.size(); ++i)
        if (casos[i].Alineacion != TAlign::alNone)
            paneles[i]->SetAlign(casos[i].Alineacion);
    form->Show();
    QApplication::processEvents();
    // Stops one short of the end: the last panel, Arriba2, is hidden at this point and is checked
    // after it is shown.
    for (size_t i = 0; i + 1 < paneles.size(); ++i)
        EXPECT_EQ(paneles[i]->geometry(), casos[i].Esperado) << casos[i].Nombre;
    // Shown again, it takes its place below the first top panel and the sides shrink.
    paneles.back()->SetVisible(true);
    QApplication::processEvents();
    EXPECT_EQ(paneles.back()->geometry(), casos[6].Esperado);
    // The 5 pixels of Arriba2 move the sides down from 20 to 25 and cut their height from 170 to
    // 165.
    EXPECT_EQ(paneles[2]->geometry(), QRect(0, 25, 30, 165));
    EXPECT_EQ(paneles[0]->geometry(), QRect(30, 25, 230, 165));
}

// Follows one form through a refused close, an accepted one and its release. The handlers are
// replaced by ones writing to a local list, because the form's own log goes away with the form and
// could not be read after Destroy.
TEST(TFormEvents, EventsComeInThePlatformOrder)
{
    QStringList log;
    auto *form = TForm::Create<TfPRUEBA>(nullptr);
    // Create was logged during construction, before the handlers could be replaced, so it is left
    // out of the expected order.
    form->Log.clear();
    form->SetOnDestroy([&log](TComponent *) { log << "Destroy"; });
    form->SetOnShow([&log](TComponent *) { log << "Show"; });
    form->SetOnActivate([&log](TComponent *) { log << "Activate"; });
    form->SetOnHide([&log](TComponent *) { log << "Hide"; });
    form->SetOnDeactivate([&log](TComponent *) { log << "Deactivate"; });
    form->SetOnCloseQuery([&log, form](TComponent *, bool &CanClose) {
        log << "CloseQuery";
        CanClose = form->AllowClose;
    });
    // Leaves Action untouched, so the accepted close does the default thing, which is to hide the
    // form without freeing it.
    form->SetOnClose([&log](TComponent *, TCloseAction &) { log << "Close"; });
    form->Show();
    form->AllowClose = false;
    form->Close();
    EXPECT_TRUE(form->isVisible()) << "a refused close keeps the form";
    form->AllowClose = true;
    form->Close();
    EXPECT_FALSE(form->isVisible());
    form->Free();
    // CloseQuery appears twice, once per Close call, but Close only once: a refusal stops the
    // sequence before OnClose. Hide comes before Deactivate.
    EXPECT_EQ(log,
              QStringList({"Show", "Activate", "CloseQuery", "CloseQuery", "Close", "Hide", "Deactivate", "Destroy"}));
}

// The derived constructor replaces the OnCreate handler set by its base. Finding pbCancelar from
// it shows that OnCreate waits for the constructors to finish building the components.
TEST(TFormEvents, CreateRunsAfterTheComponentsExist)
{
    struct TfCREA : TfPRUEBA
    {
        explicit TfCREA(TComponent *AOwner) : TfPRUEBA(AOwner)
        {
            SetOnCreate([this](TComponent *) { Found = FindComponent("pbCancelar") != nullptr; });
        }
        bool Found = false;
    };
    auto *form = TForm::Create<TfCREA>(nullptr);
    EXPECT_TRUE(form->Found);
    form->Free();
}

// Each designed component is loaded in creation order, then the form, then
// OnCreate runs; a component a Loaded creates is not loaded.
TEST(TFormEvents, ComponentsAreLoadedOnceBeforeOnCreate)
{
    // Static because a local class cannot use an automatic variable of the enclosing function. It
    // is cleared first, since a static keeps its content if the test runs again in the same
    // process.
    static QStringList log;
    log.clear();
    struct TMarca : TComponent
    {
        using TComponent::TComponent;
        void Loaded() override
        {
            log << Name();
            // Only Primera creates another component, which keeps this from recursing. If the new
            // one were loaded too, its name Creada would appear in the log and break the
            // comparison.
            if (Name() == u"Primera")
                (new TMarca(Owner()))->SetName(QStringLiteral("Creada"));
        }
    };
    struct TfCARGA : TForm
    {
        explicit TfCARGA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fCARGA"))
        {
            Add<TMarca>(QStringLiteral("Primera"));
            Add<TMarca>(QStringLiteral("Segunda"));
            SetOnCreate([](TComponent *) { log << "Create"; });
        }
        void Loaded() override { log << Name(); }
    };
    auto *form = TForm::Create<TfCARGA>(nullptr);
    EXPECT_EQ(log, QStringList({"Primera", "Segunda", "fCARGA", "Create"}));
    // Creada does exist and belongs to the form, so its absence from the log means that it was not
    // loaded, not that it was not created.
    EXPECT_NE(form->FindComponent(QStringLiteral("Creada")), nullptr);
    form->Free();
}

TEST_F(FormFixture, AnchorsKeepTheDistanceToTheRightAndBottomEdges)
{
    // Lifts any size limits, so that both resize calls give exactly the size asked and the
    // distances below add up.
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form->resize(300, 200);
    auto *derecha = form->Add<TPanel>(form, QStringLiteral("Derecha"), TBounds{200, 10, 50, 20});
    auto *ancha = form->Add<TPanel>(form, QStringLiteral("Ancha"), TBounds{10, 50, 100, 20});
    auto *abajo = form->Add<TPanel>(form, QStringLiteral("Abajo"), TBounds{10, 100, 50, 20});
    EXPECT_EQ(derecha->Anchors(), TAnchors(akLeft | akTop));
    // The anchors are set at 300 by 200, which fixes the distances to keep: this panel ends at
    // 250, so 50 remain to the right edge.
    derecha->SetAnchors(akTop | akRight);
    ancha->SetAnchors(akLeft | akTop | akRight);
    abajo->SetAnchors(akLeft | akBottom);
    form->Show();
    form->resize(340, 230);
    QApplication::processEvents();
    // The form grew by 40 in width and 30 in height. Anchored right only, the panel moves from 200
    // to 240; anchored left and right, the next one widens from 100 to 140; anchored at the
    // bottom, the last drops from 100 to 130.
    EXPECT_EQ(derecha->geometry(), QRect(240, 10, 50, 20));
    EXPECT_EQ(ancha->geometry(), QRect(10, 50, 140, 20));
    EXPECT_EQ(abajo->geometry(), QRect(10, 130, 50, 20));
    EXPECT_EQ(form->EditCodigo->geometry(), QRect(10, 10, 120, 21)); // left and top only
}

// A panel reaching past the edge changes nothing until AutoSize is set. Then the form grows to its
// far corner, 280 + 60 = 340 by 150 + 80 = 230, without waiting for events.
TEST_F(FormFixture, AutoSizeGrowsTheFormToShowItsControls)
{
    form->resize(300, 200);
    form->Add<TPanel>(form, QStringLiteral("Lejos"), TBounds{280, 150, 60, 80});
    EXPECT_EQ(form->size(), QSize(300, 200));
    form->SetAutoSize(true);
    EXPECT_EQ(form->size(), QSize(340, 230));
}

TEST_F(FormFixture, MouseMovesOverTheFormAndDoubleClicksOnAnEditReachTheirHandlers)
{
    QStringList log;
    form->SetOnMouseMove([&](TComponent *Sender, TShiftState, int X, int Y) {
        log << QStringLiteral("%1:%2,%3").arg(Sender->Name()).arg(X).arg(Y);
    });
    form->EditCodigo->SetOnDblClick([&](TComponent *Sender) { log << "Doble:" + Sender->Name(); });
    form->Show();
    // Sent straight to the form, so the test needs neither a real pointer nor mouse tracking. The
    // handler must get X and Y in the form's own coordinates, here 150 and 100.
    QMouseEvent movimiento(QEvent::MouseMove, QPointF(150, 100), form->mapToGlobal(QPointF(150, 100)), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form, &movimiento);
    QTest::mouseDClick(form->EditCodigo, Qt::LeftButton);
    EXPECT_EQ(log, QStringList({"fPRUEBA:150,100", "Doble:EditCodigo"}));
}

TEST(Controles, ComboItemHeightAndSpeedButtonGlyph)
{
    auto *form = TForm::Create<TForm>(nullptr, QStringLiteral("fCONTROLES"));
    auto *combo = form->Add<TComboBox>(form, QStringLiteral("Combo"), TBounds{0, 0, 100, 21});
    combo->SetItems({QStringLiteral("Uno"), QStringLiteral("Dos")});
    // The item height applies to the rows of the drop-down list, not to the closed combo, which is
    // only 21 high. The size hint of row 0 shows that the value reaches the list's view.
    combo->SetItemHeight(30);
    EXPECT_EQ(combo->ItemHeight(), 30);
    EXPECT_EQ(combo->view()->sizeHintForRow(0), 30);
    // With a glyph and no caption, the button shows the picture alone.
    auto *boton = form->Add<TSpeedButton>(form, QStringLiteral("Boton"), TBounds{0, 30, 17, 9});
    QPixmap glifo(9, 5);
    glifo.fill(Qt::black);
    boton->SetGlyph(glifo);
    EXPECT_EQ(boton->Glyph().size(), QSize(9, 5));
    EXPECT_FALSE(boton->icon().isNull());
    EXPECT_EQ(boton->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // A captioned button one line high keeps its caption whole beside the picture.
    QPixmap icono(16, 16);
    icono.fill(Qt::black);
    auto *bajo = form->Add<TSpeedButton>(form, QStringLiteral("Bajo"), TBounds{0, 40, 72, 25});
    bajo->SetCaption(QStringLiteral("Exportar"));
    bajo->SetGlyph(icono);
    EXPECT_EQ(bajo->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // At 48 high the text goes under the 16 pixel picture; at 25, as in the button above, it goes
    // beside it.
    auto *alto = form->Add<TSpeedButton>(form, QStringLiteral("Alto"), TBounds{0, 70, 72, 48});
    alto->SetCaption(QStringLiteral("Exportar"));
    alto->SetGlyph(icono);
    EXPECT_EQ(alto->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    form->Free();
}

// Closing with caFree does not delete the form inside Close, so code still running on it can
// finish. The release comes when events are next processed, and the QPointer then turns null.
TEST(TFormEvents, CloseActionFreeReleasesTheForm)
{
    QPointer<TfPRUEBA> form = TForm::Create<TfPRUEBA>(nullptr);
    bool destroyed = false;
    form->SetOnDestroy([&destroyed](TComponent *) { destroyed = true; });
    form->CloseAction = TCloseAction::caFree;
    form->Show();
    form->Close();
    EXPECT_FALSE(destroyed) << "freed after the current event";
    QCoreApplication::processEvents();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(form.isNull());
}

// The form's own members are gone before its controls are freed: what a
// control's Qt parts emit as they go (here their "destroyed") must not reach
// the handlers the form connected to them.
TEST(TFormEvents, ControlsGoingAfterTheFormNoLongerReachItsHandlers)
{
    // The flag tells whether a signal arrives after this class's destructor has run. It is a
    // shared pointer so that the lambdas' copies can still be read once the form is gone.
    class TfSENALES : public TfPRUEBA
    {
    public:
        using TfPRUEBA::TfPRUEBA;
        ~TfSENALES() override { *vivo = false; }
        std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
    };
    auto *form = TForm::Create<TfSENALES>(nullptr);
    auto llamadas = std::make_shared<int>(0);
    auto tardias = std::make_shared<int>(0);
    // Connects each QObject below the panel, including the internal parts of the controls, with
    // the form as receiver. The lambda holds its counters by shared pointer, so even a late call
    // would be counted without touching freed memory.
    for (QObject *parte : form->PanelControl->findChildren<QObject *>())
        QObject::connect(parte, &QObject::destroyed, form, [form, vivo = form->vivo, llamadas, tardias] {
            ++*llamadas;
            if (!*vivo)
                ++*tardias;
            (void)form;
        });
    ASSERT_GT(form->PanelControl->findChildren<QObject *>().size(), 0);
    // Checks that the connections work while the form lives; without it, a count of 0 late calls
    // could just mean that nothing was connected.
    delete form->pbCancelar;
    EXPECT_GE(*llamadas, 1) << "a control freed while the form lives still signals it";
    form->Free();
    EXPECT_EQ(*tardias, 0);
}

// Runs the same form modally once per answer, so each run must start without the result of the one
// before. The answers cover buttons, the close box, a result set by code, and the Return and
// Escape keys.
TEST_F(FormFixture, ScriptedModalResults)
{
    struct Case
    {
        TModalScript::TAnswer answer;
        TModalResult expected;
    };
    const std::vector<Case> cases = {
        {TModalScript::Press("pbAceptar"), mrOk},
        {TModalScript::Press("pbCancelar"), mrCancel},
        {TModalScript::CloseBox(), mrCancel},
        {[](TForm &f) { f.SetModalResult(mrYes); }, mrYes},
        {[](TForm &f) { QTest::keyClick(f.focusWidget(), Qt::Key_Return); }, mrOk},
        {[](TForm &f) { QTest::keyClick(f.focusWidget(), Qt::Key_Escape); }, mrCancel},
    };
    // While this object exists, modal windows are answered by the script instead of waiting for a
    // user, and each one shown is recorded.
    TModalScript script;
    for (const Case &c : cases) {
        script.Answer(c.answer);
        EXPECT_EQ(form->ShowModal(), c.expected);
        EXPECT_FALSE(form->isVisible());
    }
    // One record for each ShowModal, with the caption the form had.
    EXPECT_EQ(script.Shown().size(), cases.size());
    EXPECT_EQ(script.Shown().front().Caption, "Prueba");
}

// Without an answer queued, the script closes the window with mrCancel and records it as not
// answered, so a test can tell the two apart.
TEST_F(FormFixture, UnscriptedModalFormClosesAsWithTheCloseBox)
{
    TModalScript script;
    EXPECT_EQ(form->ShowModal(), mrCancel);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_FALSE(script.Shown().front().Answered);
}

// There is no script here, so ShowModal runs its own event loop. The clicks are queued beforehand
// because the call blocks until the form closes.
TEST_F(FormFixture, RealModalLoopEndsOnAButtonAndHonoursCloseQuery)
{
    form->AllowClose = false;
    QTimer::singleShot(0, form, [this] {
        QTest::mouseClick(form->pbAceptar, Qt::LeftButton);
        EXPECT_TRUE(form->isVisible()) << "close refused";
        form->AllowClose = true;
        // The result must be mrCancel: the mrOk of the refused click must not remain as the
        // outcome.
        QTest::mouseClick(form->pbCancelar, Qt::LeftButton);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_FALSE(form->isVisible());
}

// Terminate runs from a timer inside the modal loop, which must then return mrCancel by itself,
// with the hook run exactly once.
TEST_F(FormFixture, TerminateEndsAModalLoopAndRunsTheHooks)
{
    // The hook stays registered after the test: it must not point into this frame.
    auto hooks = std::make_shared<int>(0);
    Application().AddTerminateHook([hooks] { ++*hooks; });
    QTimer::singleShot(0, form, [] { Application().Terminate(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(*hooks, 1);
}

TEST_F(FormFixture, ExceptionInAClickHandlerReachesTheGlobalHandler)
{
    QStringList handled;
    TComponent *sender = nullptr;
    Application().SetOnException([&](TComponent *Sender, const QString &Message) {
        sender = Sender;
        handled << Message;
    });
    // Takes away the button's mrOk, so the clicks do nothing beyond running the handler.
    form->pbAceptar->SetModalResult(mrNone);
    form->pbAceptar->SetOnClick([](TComponent *) { throw Exception("Key violation"); });
    form->Show();
    QTest::mouseClick(form->pbAceptar, Qt::LeftButton);
    EXPECT_EQ(handled, QStringList{"Key violation"});
    EXPECT_EQ(sender, form->pbAceptar);
    // Exceptions outside the platform's own hierarchy are reported as well, with their what() text
    // as the message.
    form->pbAceptar->SetOnClick([](TComponent *) { throw std::runtime_error("plain"); });
    QTest::mouseClick(form->pbAceptar, Qt::LeftButton);
    form->pbAceptar->SetOnClick([](TComponent *) { Abort(); });
    QTest::mouseClick(form->pbAceptar, Qt::LeftButton);
    EXPECT_EQ(handled, QStringList({"Key violation", "plain"})) << "EAbort is silent";
    // None of the three exceptions closes the form or escapes from the click.
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FormFixture, ExceptionInATimerReachesTheGlobalHandler)
{
    QStringList handled;
    Application().SetOnException([&](TComponent *, const QString &Message) { handled << Message; });
    form->Timer1->SetOnTimer([this](TComponent *) {
        // Stops the timer before throwing; the statement would not run after the throw, and the 1
        // ms timer would go on reporting the same error.
        form->Timer1->SetEnabled(false);
        throw Exception("Table is busy");
    });
    form->Timer1->SetInterval(1);
    form->Timer1->SetEnabled(true);
    // Processes events until the message arrives or 2 seconds pass, as the timer needs a running
    // event loop.
    QTRY_VERIFY_WITH_TIMEOUT(!handled.isEmpty(), 2000);
    EXPECT_EQ(handled.front(), "Table is busy");
}

// A script can press only what a user could. The error comes out of ShowModal itself, and the form
// must still end up hidden.
TEST_F(FormFixture, ScriptCannotPressAHiddenButton)
{
    form->pbCancelar->SetVisible(false);
    TModalScript script;
    script.Answer(TModalScript::Press("pbCancelar"));
    EXPECT_THROW(form->ShowModal(), EComponentError);
    EXPECT_FALSE(form->isVisible());
}

// Closing the main form terminates the application unless the query refuses or the action is
// caNone. Even caMinimize ends the run.
TEST_F(FormFixture, ClosingTheMainFormEndsTheRunUnlessItsCloseKeepsIt)
{
    const struct
    {
        bool permitir;
        TCloseAction accion;
        bool termina;
    } casos[] = {
        {true, TCloseAction::caHide, true},     {true, TCloseAction::caFree, true},
        {true, TCloseAction::caMinimize, true}, {true, TCloseAction::caNone, false},
        {false, TCloseAction::caHide, false},
    };
    for (const auto &caso : casos) {
        // Each round starts from a clean flag. No events are processed between rounds, so the form
        // closed with caFree is still there for the next ones.
        Application().ResetTerminated();
        Application().SetMainForm(form);
        form->Show();
        form->AllowClose = caso.permitir;
        form->CloseAction = caso.accion;
        form->Close();
        EXPECT_EQ(Application().Terminated(), caso.termina) << static_cast<int>(caso.accion);
        // The form stays visible exactly when the run goes on, so the same column gives both
        // expectations.
        EXPECT_EQ(form->isVisible(), !caso.termina);
    }
    // Any other form only closes.
    Application().ResetTerminated();
    // With no main form set, the same close that ended the run above only hides the form.
    Application().SetMainForm(nullptr);
    form->Show();
    form->AllowClose = true;
    form->CloseAction = TCloseAction::caHide;
    form->Close();
    EXPECT_FALSE(Application().Terminated());
    EXPECT_FALSE(form->isVisible());
    // Drops whatever is still posted to the application object, so that it does not act in the
    // event loop of a later test.
    QCoreApplication::removePostedEvents(qApp);
}

// Only a caption of exactly one dash makes a divider; two dashes are ordinary text. The action's
// text is emptied for a divider, while Caption still returns what was set.
TEST(TMenuItems, ADividerShowsALineWithoutItsCaption)
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fMENU"));
    auto *menu = form->Add<TMainMenu>(form, QStringLiteral("MainMenu1"), TAlign::alTop);
    auto *raiz = form->Add<TMenuItem>(QStringLiteral("Raiz"));
    menu->Add(raiz);
    const struct
    {
        const char *caption;
        bool divisor;
    } casos[] = {{"-", true}, {"&Salir", false}, {"--", false}};
    for (const auto &caso : casos) {
        auto *item = form->Add<TMenuItem>(QString());
        // The item joins its parent before it has a caption, so becoming a divider must work on an
        // item already in the menu.
        raiz->Add(item);
        item->SetCaption(QString::fromUtf8(caso.caption));
        EXPECT_EQ(item->Caption(), QString::fromUtf8(caso.caption));
        EXPECT_EQ(item->Action()->isSeparator(), caso.divisor) << caso.caption;
        EXPECT_EQ(item->Action()->text().isEmpty(), caso.divisor) << caso.caption;
        // Set directly, the separator flag makes a divider of any item, again without losing the
        // stored caption.
        item->SetSeparator(true);
        EXPECT_TRUE(item->Action()->text().isEmpty()) << caso.caption;
        EXPECT_EQ(item->Caption(), QString::fromUtf8(caso.caption));
    }
    form->Free();
}

// Choosing a checked item (its shortcut, a click on the menu) runs its
// handler and changes Checked only as the handler does.
TEST(TMenuItems, ChoosingAnItemLeavesItsCheckToTheHandler)
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fMENU"));
    auto *item = form->Add<TMenuItem>(QStringLiteral("Opcion"));
    int clics = 0;
    item->SetOnClick([&](TComponent *) { ++clics; });
    item->SetChecked(true);
    // Qt toggles a checkable action when it is triggered; here the handler only counts, so Checked
    // must still be true afterwards.
    item->Action()->trigger();
    EXPECT_EQ(clics, 1);
    EXPECT_TRUE(item->Checked());
    // This handler toggles the state itself. If the trigger toggled it as well, the two changes
    // would cancel out and the state would appear stuck.
    item->SetOnClick([&](TComponent *) { item->SetChecked(!item->Checked()); });
    item->Action()->trigger();
    EXPECT_FALSE(item->Checked());
    item->Action()->trigger();
    EXPECT_TRUE(item->Checked());
    form->Free();
}

TEST(TMenuItems, TheMainMenuIsTallEnoughToShowItsItems)
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fMENU"));
    form->resize(800, 600);
    auto *menu = form->Add<TMainMenu>(form, QStringLiteral("MainMenu1"), TAlign::alTop);
    for (const char *caption : {"&Archivo", "&Ventas", "Ay&uda"}) {
        auto *item = form->Add<TMenuItem>(QString());
        item->SetCaption(QString::fromUtf8(caption));
        menu->Add(item);
    }
    // Building the menu must not polish it early, so its height has to be worked out when the form
    // is shown.
    EXPECT_FALSE(menu->testAttribute(Qt::WA_WState_Polished)) << "measured when shown, not while built";
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(menu->height(), menu->sizeHint().height());
    // A form's scaling sets its controls' designed bounds; a larger font follows.
    menu->setGeometry(0, 0, form->width(), menu->height() - 3);
    // The menu has just been made 3 pixels too low. A font half as large again must make it grow
    // once events are processed.
    QFont fuente = menu->font();
    fuente.setPointSizeF(fuente.pointSizeF() * 1.5);
    menu->setFont(fuente);
    QCoreApplication::processEvents();
    // Checks each item's rectangle against the menu's own, so an item cut off at the bottom fails
    // with both heights in the message.
    for (QAction *accion : menu->actions())
        EXPECT_TRUE(menu->rect().contains(menu->actionGeometry(accion)))
            << accion->text().toStdString() << ": " << menu->height() << " < " << menu->actionGeometry(accion).height();
    form->Free();
}

// A long message (a path and the system's reason) wraps inside a box of a
// readable width instead of running off the screen.
TEST(ShowMessages, ALongTextWrapsInAReadableBox)
{
    const QString texto =
        QStringLiteral("No se puede grabar el archivo /home/ana/datos de la empresa/QVNWIN.INI. ") +
        QStringLiteral("no se puede crear el archivo porque la carpeta no admite escritura ").repeated(4);
    int ancho = 0;
    int lineas = 0;
    TModalScript script;
    // Measures the box while it is on screen, since the form is available only inside the answer,
    // and then presses OK to end it.
    script.Answer([&](TForm &f) {
        ancho = f.width();
        // If the label is missing or of another type, the line count stays 0 and the check below
        // fails instead of the test crashing.
        auto *etiqueta = dynamic_cast<TLabel *>(f.FindComponent(QStringLiteral("Message")));
        lineas = etiqueta ? etiqueta->height() / etiqueta->fontMetrics().lineSpacing() : 0;
        TModalScript::Press(QStringLiteral("OK"))(f);
    });
    ShowMessage(texto);
    EXPECT_LE(ancho, 560);
    // The count is the label's height divided by its line spacing, so it tells whether the label
    // really grew to hold the wrapped text.
    EXPECT_GE(lineas, 3);
}

// After a modal window the keyboard is back where it was, or with the nearest
// parent still there: a message about a cell's value is answered once the
// cell's editor is gone, and the grid must take the next keys.
TEST(FocoModal, TheKeyboardGoesBackWhereItWasAfterAModalWindow)
{
    std::unique_ptr<TForm> datos{TForm::Create<TForm>(nullptr, QStringLiteral("fDATOS"))};
    auto *rejilla = datos->Add<TPanel>(datos.get(), QStringLiteral("Rejilla"), {10, 10, 200, 100});
    // A panel must accept focus for the keyboard to be able to come back to it once its editor is
    // gone.
    rejilla->setFocusPolicy(Qt::StrongFocus);
    auto *editor = new QLineEdit(rejilla);
    datos->Show();
    // A widget has the focus only in an active window, so the check on the editor needs this wait
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(datos.get()));
    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
    std::unique_ptr<TForm> mensaje{TForm::Create<TForm>(nullptr, QStringLiteral("fMENSAJE"))};
    TModalScript script;
    script.Answer([&](TForm &f) {
        // Deletes the widget that had the focus before the modal window opened, so the focus has
        // to go to its parent.
        delete editor; // the grid closes the refused cell's editor meanwhile
        f.SetModalResult(mrOk);
    });
    mensaje->ShowModal();
    // The window becomes active again asynchronously, so this polls up to 100 times 10 ms, about a
    // second, and stops as soon as the panel has the focus.
    for (int espera = 0; espera < 100 && !rejilla->hasFocus(); ++espera)
        QTest::qWait(10);
    EXPECT_TRUE(rejilla->hasFocus());
}

// Terminate ends the event loop even while a window refuses to close (a
// restarted program's old run stayed behind, hidden).
TEST(Terminar, TheRunEndsEvenWhileAWindowRefusesToClose)
{
    std::unique_ptr<TForm> abierta{TForm::Create<TForm>(nullptr, QStringLiteral("fABIERTA"))};
    abierta->SetOnCloseQuery([](TComponent *, bool &CanClose) { CanClose = false; });
    abierta->Show();
    // Queued so that Terminate runs inside exec, which is what it has to end.
    QTimer::singleShot(0, [] { Application().Terminate(); });
    // If Terminate did not end the loop, this would after 3 seconds with code 1, so the test would
    // fail on the expected 0 instead of hanging.
    QTimer seguro; // the loop left running ends here
    seguro.setSingleShot(true);
    QObject::connect(&seguro, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    seguro.start(3000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // This test has no fixture to clear the flag for the tests after it.
    Application().ResetTerminated();
}

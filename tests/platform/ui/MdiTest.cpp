#include <platform/ui/Application.h>
#include <platform/ui/TForm.h>

#include <platform/base/Exception.h>

#include <QMdiArea>
#include <QMdiSubWindow>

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

// Keys on a form as a desktop delivers them (virtual display, window
// manager): each goes to the control the window system's focus is on.
#include <platform/ui/DBCtrls.h>
#include <platform/ui/TForm.h>
#include <support/ventanas/EnPantalla.h>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

// Tab leaves a memo for the next control, so numbers meant for the next
// fields never land in it; Enter and Ctrl+Enter make a new line.
TEST(EnPantallaTeclas, TabLeavesAMemoAndEnterMakesANewLine)
{
    QVN_SOLO_EN_PANTALLA();
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fFACTPAGO"));
    auto *memo = form->Add<TMemo>(form, QStringLiteral("MemoDescripcionAmpliada"), {10, 10, 200, 80});
    auto *plazos = form->Add<TEdit>(form, QStringLiteral("EditPlazos"), {10, 100, 100, 21});
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    memo->SetFocus();
    ASSERT_TRUE(Esperar([memo] { return memo->hasFocus(); }));
    Teclear(QStringLiteral("Treinta\rdias"));
    Pulsar(Qt::Key_Return, Qt::ControlModifier);
    Teclear(QStringLiteral("netos\t3"));
    EXPECT_EQ(memo->Text(), QStringLiteral("Treinta\ndias\nnetos"));
    EXPECT_EQ(plazos->Text(), QStringLiteral("3"));
    form->Free();
}

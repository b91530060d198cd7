/*
 * Sends synthetic keys to a form with edit boxes and checks who hears each one, in what order and
 * what is left of it. The fixture gives the form and its first edit a handler that write to one
 * shared log, the form's first. A handler that sets the key to 0 ends its journey there. Tests
 * either compare the log or put their own handler on the form and look at text and focus. The last
 * ones deal with keys a memo or an open drop-down keeps for itself.
 */
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/TForm.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::vk;

namespace {

// Members initialise in declaration order, so form must stay above the edits that are added to it.
// SelectNext is expected to go from edit to other, the order they are added in.
struct KeyForm : ::testing::Test
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fTECLAS"));
    TEdit *edit = form->Add<TEdit>(form, QStringLiteral("EditCodigo"), {10, 10, 100, 21});
    TEdit *other = form->Add<TEdit>(form, QStringLiteral("EditNombre"), {10, 40, 100, 21});
    QStringList log;

    KeyForm()
    {
        form->SetKeyPreview(true);
        // Logs before it clears F2, so a swallowed key still leaves its "form:" entry. The second
        // number is the shift state: 0 for none, 1 for Shift, 4 for Ctrl.
        form->SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) {
            log << QStringLiteral("form:%1:%2").arg(Key).arg(int(Shift));
            if (Key == VK_F2)
                Key = 0;
        });
        edit->SetOnKeyDown([this](TComponent *, Word &Key, TShiftState) { log << QStringLiteral("edit:%1").arg(Key); });
        form->Show();
        // A constructor cannot hold gtest's fatal assertions, so a window that never activates is
        // recorded as a failure and the test body still runs.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        edit->SetFocus();
    }
    ~KeyForm() override { form->Free(); }
};

} // namespace

TEST_F(KeyForm, FormSeesKeysBeforeTheControl)
{
    QTest::keyClick(edit, Qt::Key_A);
    // 65 is the code of the key A, the same with or without Shift; the character it types is a
    // lowercase "a".
    EXPECT_EQ(log, QStringList({"form:65:0", "edit:65"}));
    EXPECT_EQ(edit->Text(), "a");
}

TEST_F(KeyForm, FormSwallowsAFunctionKey)
{
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(log, QStringList{QStringLiteral("form:%1:0").arg(VK_F2)});
}

TEST_F(KeyForm, KeyPressCanChangeOrSwallowTheCharacter)
{
    // Works on the character, not the key code: "1.5x" has its "." turned into "," and its "x"
    // into a null character, which types nothing, leaving "1,5".
    form->SetOnKeyPress([](TComponent *, QChar &Key) {
        if (Key == u'.')
            Key = u',';
        else if (Key == u'x')
            Key = QChar();
    });
    QTest::keyClicks(edit, "1.5x");
    EXPECT_EQ(edit->Text(), "1,5");
}

TEST_F(KeyForm, VirtualKeyCodesAndShiftStates)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString expected;
    };
    // The keypad modifier alone separates the two periods: with it VK_DECIMAL, as for the keypad
    // comma, without it VK_OEM_PERIOD.
    const std::vector<Case> cases = {
        {Qt::Key_F12, Qt::NoModifier, QStringLiteral("form:%1:0").arg(VK_F12)},
        {Qt::Key_Return, Qt::NoModifier, QStringLiteral("form:%1:0").arg(VK_RETURN)},
        {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("form:%1:0").arg(VK_ESCAPE)},
        {Qt::Key_Down, Qt::NoModifier, QStringLiteral("form:%1:0").arg(VK_DOWN)},
        {Qt::Key_Delete, Qt::ShiftModifier, QStringLiteral("form:%1:1").arg(VK_DELETE)},
        {Qt::Key_C, Qt::ControlModifier, QStringLiteral("form:67:4")},
        {Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("form:%1:0").arg(VK_DECIMAL)},
        {Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral("form:%1:0").arg(VK_DECIMAL)},
        {Qt::Key_7, Qt::KeypadModifier, QStringLiteral("form:%1:0").arg(VK_NUMPAD0 + 7)},
        {Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("form:%1:0").arg(VK_ADD)},
        {Qt::Key_Period, Qt::NoModifier, QStringLiteral("form:%1:0").arg(VK_OEM_PERIOD)},
    };
    for (const Case &c : cases) {
        log.clear();
        QTest::keyClick(edit, c.key, c.modifiers);
        // A modifier arrives as its own key first; the last key the form saw is the one pressed.
        const QStringList seen = log.filter("form:");
        // The edit logs after the form, so the unfiltered log would end in an "edit:" entry. The
        // check is fatal because last() needs a non-empty list.
        ASSERT_FALSE(seen.isEmpty()) << c.expected.toStdString();
        EXPECT_EQ(seen.last(), c.expected);
    }
}

TEST_F(KeyForm, WithoutKeyPreviewOnlyTheControlSees)
{
    // With preview off the form's handler is not called, so the F2 it would have set to 0 reaches
    // the edit.
    form->SetKeyPreview(false);
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(log, QStringList{QStringLiteral("edit:%1").arg(VK_F2)});
}

TEST_F(KeyForm, SelectNextMovesTheFocus)
{
    // Replaces the fixture's handler, so the form logs nothing here. Return is consumed and the
    // focus moves on instead.
    form->SetOnKeyDown([this](TComponent *, Word &Key, TShiftState) {
        if (Key == VK_RETURN) {
            Key = 0;
            form->SelectNext();
        }
    });
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(other->Focused());
}

// Tab leaves a memo for the next control (numbers meant for the next fields
// never land in it); Enter makes a new line.
TEST_F(KeyForm, TabLeavesAMemoAndEnterMakesANewLine)
{
    auto *memo = form->Add<TMemo>(form, QStringLiteral("MemoDescripcion"), {10, 70, 100, 60});
    auto *dbmemo = form->Add<TDBMemo>(form, QStringLiteral("DBMemoDescripcion"), {10, 140, 100, 60});
    for (QPlainTextEdit *m : {static_cast<QPlainTextEdit *>(memo), static_cast<QPlainTextEdit *>(dbmemo)}) {
        SCOPED_TRACE(m->objectName().toStdString());
        m->setFocus();
        QTest::keyClick(m, Qt::Key_A);
        QTest::keyClick(m, Qt::Key_Return);
        QTest::keyClick(m, Qt::Key_B);
        QTest::keyClick(m, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(m, Qt::Key_C);
        QTest::keyClick(m, Qt::Key_Tab);
        EXPECT_FALSE(m->toPlainText().contains(u'\t'));
        EXPECT_FALSE(m->hasFocus());
    }
    // Ctrl+Return breaks the line just as Return does. Only the plain memo's text is compared; the
    // data-aware one has no data source here and is checked for Tab and focus.
    EXPECT_EQ(memo->Text(), QStringLiteral("a\nb\nc"));
}

// Escape on an open drop-down closes the list, not the form (its Cancel button
// would close the window and lose what was typed).
TEST_F(KeyForm, EscapeOnAnOpenDropDownIsTheListsOwn)
{
    auto *lista = form->Add<TComboBox>(form, QStringLiteral("ComboAspecto"), {10, 70, 100, 21});
    lista->addItems({QStringLiteral("Día"), QStringLiteral("Noche")});
    auto *cancelar = form->Add<TButton>(form, QStringLiteral("pbCancelar"), {10, 100, 75, 25});
    cancelar->SetCancel(true);
    lista->SetVisible(true);
    cancelar->SetVisible(true);
    int cancelado = 0;
    cancelar->SetOnClick([&cancelado](TComponent *) { ++cancelado; });
    lista->setFocus();
    lista->showPopup();
    // Fatal, since with the list closed the Escape below would not test the open case.
    ASSERT_TRUE(lista->view()->isVisible());
    QTest::keyClick(lista->view(), Qt::Key_Escape);
    EXPECT_EQ(cancelado, 0);
    EXPECT_FALSE(lista->view()->isVisible());
    log.clear();
    QTest::keyClick(lista, Qt::Key_Escape); // closed, the form's Escape is back
    EXPECT_EQ(cancelado, 1);
}

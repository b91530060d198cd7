/*
 * Works the formula editor through its buttons, caret and keyboard, and checks the text of the
 * memo, the stored Expresion and the messages issued. Mostrar runs the steps of a test while the
 * form is shown modally and then presses accept, so checks made after it see the outcome of
 * accepting. Messages go to Avisos, registered as the global message service for the length of
 * each test.
 */
#include <genew/lists/Geneexpr.h>

#include <genew/data/Mensajes.h>
#include <platform/ui/ModalScript.h>

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qvn;

namespace {

class Avisos : public IServicioMensajes
{
public:
    // Keeps type and text as "A:...", and leaves the reply parameter as it came.
    void Mensaje(const QString &tipo, const QString &texto, QString &, const QString &) override
    {
        vistos.append(tipo + QLatin1Char(':') + texto);
    }
    QString GradoSilencioProceso() const override { return {}; }
    QString MensajeProceso() const override { return {}; }
    void SetMensajeProceso(const QString &) override {}
    QStringList vistos;
};

class GeneradorExpresiones : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistrarServicioMensajes(&avisos);
        form.reset(TForm::Create<TfGENEEXPR>(nullptr));
        form->ListaVariables = {"VARIABLE", "Subtotal", "BaseImponible", "Impuestos", "TotalOferta"};
    }
    // Avisos is a member of the fixture, so the global service must let go of it before the
    // fixture is destroyed.
    void TearDown() override { RegistrarServicioMensajes(nullptr); }

    void Mostrar(const std::function<void()> &Accion)
    {
        TModalScript guion;
        guion.Answer([&](TForm &) {
            Accion();
            form->pbAceptar->Click();
        });
        form->ShowModal();
    }
    // Uses the position in ListaVariables as the position in the combo, so both must have the same
    // order. An unknown name gives -1, which selects nothing.
    void Elegir(const QString &variable) { form->ComboVariables->SetItemIndex(form->ListaVariables.indexOf(variable)); }

    Avisos avisos;
    std::unique_ptr<TfGENEEXPR> form;
};

TEST_F(GeneradorExpresiones, AVariableGoesInAtTheCaretAndTheCaretFollowsIt)
{
    Mostrar([&] {
        form->pb_ParentesisIzq->Click();
        form->pb_ParentesisDer->Click();
        QTextCursor cursor = form->MemoExpresion->textCursor();
        // Places the caret between the two brackets. "Subtotal" has 8 letters, so the caret ends
        // at 1 + 8 = 9, just before the closing one.
        cursor.setPosition(1);
        form->MemoExpresion->setTextCursor(cursor);
        Elegir("Subtotal");
        form->pb_Agregar->Click();
        EXPECT_EQ(form->MemoExpresion->Text(), "(Subtotal)");
        EXPECT_EQ(form->MemoExpresion->textCursor().position(), 9);
    });
    EXPECT_EQ(form->Expresion, "(Subtotal)");
}

TEST_F(GeneradorExpresiones, UndoTakesBackOneInsertionOnceAndTypingEndsIt)
{
    Mostrar([&] {
        form->MemoExpresion->SetText("Subtotal");
        form->MemoExpresion->moveCursor(QTextCursor::End);
        form->pb_Sumar->Click();
        form->pbDeshacer->Click();
        EXPECT_EQ(form->MemoExpresion->Text(), "Subtotal");
        // Once undone, the remembered text is cleared, so a second undo has nothing to remove.
        EXPECT_TRUE(form->UltimoTextoInsertado.isEmpty());
        form->pb_Multiplicar->Click();
        // Typing by hand also clears it: the end of the text is no longer what the button
        // inserted.
        QTest::keyClicks(form->MemoExpresion, "2");
        EXPECT_TRUE(form->UltimoTextoInsertado.isEmpty());
    });
}

TEST_F(GeneradorExpresiones, TheCheckReplacesVariablesByTheirPlaceAndReportsAnUnreadableOne)
{
    Mostrar([&] {
        // The line break only lays out the memo; the stored expression joins both lines.
        form->MemoExpresion->SetText("Subtotal*\n3");
        form->pbValidar->Click();
        EXPECT_EQ(form->Expresion, "Subtotal*3");
        // VARIABLE is in the list of variables too, yet a formula that uses it is refused, and the
        // expression stored by the previous check is emptied.
        form->MemoExpresion->SetText("VARIABLE*3");
        form->pbValidar->Click();
        EXPECT_EQ(form->Expresion, "");
        form->MemoExpresion->clear();
    });
    // Exactly two messages, one for each check, so accepting the empty formula reported nothing.
    EXPECT_EQ(avisos.vistos, QStringList({"I:No hay errores", "A:¡La expresión contiene errores!"}));
    EXPECT_EQ(form->Expresion, ""); // accepting an empty formula: nothing to store
}

} // namespace

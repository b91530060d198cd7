/*
 * Works the calculator form by clicking its keys and by sending it characters, and checks the
 * display, the pending operation and ValorCalculado. Every test runs twice, with the default
 * format settings and with a point as decimal separator, and expects the same texts in both. A
 * test keeps one form for all its ShowModal calls, so a result left by one Pulsar is the starting
 * point of the next.
 */
#include <genew/lists/Genecalc.h>

#include <platform/rtl/FormatSettings.h>
#include <platform/ui/ModalScript.h>

#include <gtest/gtest.h>
#include <memory>

using namespace qvn;

namespace {

class Calculadora : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            FormatSettings().DecimalSeparator = QLatin1Char('.');
        form.reset(TForm::Create<TfGENECALC>(nullptr));
        form->RetardoTecla = 0;
    }
    // The format settings are global; without this reset the point would leak into the tests that
    // follow.
    void TearDown() override { FormatSettings() = TFormatSettings(); }

    // Presses the keys (space-separated captions as on the board) with the
    // mouse, then closes the calculator with "Off"; returns the display seen before closing.
    QString Pulsar(const QString &Teclas)
    {
        // Only operators and special keys need translating; a digit is not in the table and serves
        // as its own key name.
        static const QHash<QString, QString> operaciones{{"+", "Sumar"},     {"-", "Restar"}, {"x", "Multiplicar"},
                                                         {"/", "Dividir"},   {"=", "Igual"},  {",", "PuntoDecimal"},
                                                         {"C", "PonerACero"}};
        QString visto;
        TModalScript guion;
        guion.Answer([&](TForm &) {
            for (const QString &tecla : Teclas.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                form->Tecla(operaciones.value(tecla, tecla))->Click();
            // Read before "Apagar" is pressed, because that key ends the modal call.
            visto = form->Display->Caption();
            form->Tecla(QStringLiteral("Apagar"))->Click();
        });
        form->ShowModal();
        return visto;
    }

    std::unique_ptr<TfGENECALC> form;
};

TEST_P(Calculadora, ShowsResultsWithADecimalCommaWhateverTheConventions)
{
    EXPECT_EQ(Pulsar("1 / 3 ="), "0,33");
    // Continues from the previous result. The answer is 0,99 and not 1 because the calculation
    // goes on from the rounded 0,33.
    EXPECT_EQ(Pulsar("x 3 ="), "0,99");
    EXPECT_DOUBLE_EQ(form->ValorCalculado, 0.99);
}

TEST_P(Calculadora, ChainsOperationsAndStartsANewNumberAfterAResult)
{
    EXPECT_EQ(Pulsar("7 + 8 ="), "15");
    EXPECT_EQ(Pulsar("2"), "2");
    // The second "+" first completes 7 + 8 and shows 15, then stays pending, so the "2 =" below
    // gives 17.
    EXPECT_EQ(Pulsar("C 7 + 8 +"), "15");
    EXPECT_EQ(form->OperacionPendiente, "Sumar");
    EXPECT_EQ(Pulsar("2 ="), "17");
    EXPECT_EQ(Pulsar("C 1 , 5 x 2 ="), "3");
}

TEST_P(Calculadora, AnUnreadableOperandOrADivisionByZeroShowsErrorAndClosingReturnsZero)
{
    // The second "+" arrives with no operand typed after the first.
    EXPECT_EQ(Pulsar("C 5 + +"), "Error");
    EXPECT_DOUBLE_EQ(form->ValorCalculado, 0);
    EXPECT_TRUE(form->OperacionPendiente.isEmpty());
    EXPECT_EQ(Pulsar("C 4 / 0 ="), "Error");
    EXPECT_EQ(Pulsar("6"), "6"); // the next key starts again from 0
}

TEST_P(Calculadora, TheKeyboardTypesAsTheKeysDo)
{
    form->Display->SetCaption(QStringLiteral("0"));
    TModalScript guion;
    guion.Answer([&](TForm &) {
        for (QChar c : QStringLiteral("12.5*2=")) {
            // FormKeyPress takes the character by reference, so it gets a variable of its own.
            QChar tecla = c;
            form->FormKeyPress(form.get(), tecla);
        }
        // Character 8 is backspace: 12.5 * 2 gives 25, and deleting one digit leaves 2. The "o"
        // that follows closes the form, and the value returned is the edited one.
        QChar retroceso(8);
        form->FormKeyPress(form.get(), retroceso);
        QChar salir(u'o');
        form->FormKeyPress(form.get(), salir);
    });
    form->ShowModal();
    EXPECT_EQ(form->Display->Caption(), "2");
    EXPECT_DOUBLE_EQ(form->ValorCalculado, 2);
}

INSTANTIATE_TEST_SUITE_P(Convenciones, Calculadora, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "PuntoDecimal" : "ComaDecimal"; });

} // namespace

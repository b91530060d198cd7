/*
 * Checks the evaluator for formulas written as text, where names are replaced by the figures given
 * as "name=value". A table of cases runs through one parameterised test that compares both the
 * figure and the validity flag, since a faulty formula still returns a number. Two plain tests
 * cover a zero divisor reached through names and the replacement of names.
 */
#include <genew/data/Formulas.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

struct CasoFormula
{
    const char *Formula;
    QStringList Valores;
    double Esperado;
    bool Valida;
};

class EvaluarFormulaTest : public ::testing::TestWithParam<CasoFormula>
{
};

TEST_P(EvaluarFormulaTest, GivesTheFigureAndSaysWhetherTheFormulaWasSound)
{
    const CasoFormula &caso = GetParam();
    // Starts as the opposite of what is expected, so the test fails if the function leaves it
    // unwritten.
    bool valida = !caso.Valida;
    EXPECT_NEAR(EvaluarFormula(QString::fromUtf8(caso.Formula), caso.Valores, &valida), caso.Esperado, 1e-9)
        << caso.Formula;
    EXPECT_EQ(valida, caso.Valida) << caso.Formula;
}

const QStringList Margen{"PrecioNuevo=100", "IVA=21", "PrecioCompra=50", "Descuento=10"};
// With Margen: 100/1.21 is 82.6446, times 100 and divided by 50*0.9=45 gives 183.6547; less 100 is
// 83.6547, and "#0.01" rounds it to 83.65.
const char *const FormulaMargen = "(((PrecioNuevo/(1+(IVA/100)))*100/(PrecioCompra*(1-(Descuento/100))))-100)#0.01";

// "#" rounds to the nearest multiple, so 7#5 is 5 and 8#5 is 10. "x" and ":" also multiply and
// divide, and a comma serves as the decimal point.
INSTANTIATE_TEST_SUITE_P(
    Casos, EvaluarFormulaTest,
    ::testing::Values(CasoFormula{"2+3*4", {}, 14, true}, // factors chain inside a term
                      CasoFormula{"((2+3)*(4-1))", {}, 15, true}, CasoFormula{"10-(2-5)", {}, 13, true},
                      CasoFormula{"5--3", {}, 8, true}, CasoFormula{"2*-3", {}, -6, true},
                      CasoFormula{"10/-4", {}, -2.5, true}, CasoFormula{"3x4:2", {}, 6, true},
                      CasoFormula{"1,5+1.5", {}, 3, true}, CasoFormula{"83.6547#0.01", {}, 83.65, true},
                      CasoFormula{"7#5", {}, 5, true}, CasoFormula{"8#5", {}, 10, true},
                      CasoFormula{" 2 + 2 ", {}, 4, true}, CasoFormula{FormulaMargen, Margen, 83.65, true},
                      CasoFormula{"Precio*2+PrecioNuevo", {"PrecioNuevo=10", "Precio=3"}, 16, true},
                      // The three failures: an unreadable factor counts 1, a
                      // division by zero and unbalanced parentheses give 0.
                      CasoFormula{"VARIABLE*3", {}, 3, false}, CasoFormula{"4/0+1", {}, 1, false},
                      CasoFormula{"(2+3", {}, 0, false}, CasoFormula{"2+3)", {}, 0, false},
                      CasoFormula{"", {}, 0, false}));

TEST(EvaluarFormula, MarginOverAPurchasePriceOfZeroIsReportedAsAFailure)
{
    bool valida = true;
    // The divisor becomes 0*(1-0.1)=0. Just the flag is checked, not the figure.
    EvaluarFormula(QString::fromUtf8(FormulaMargen), {"PrecioNuevo=100", "IVA=21", "PrecioCompra=0", "Descuento=10"},
                   &valida);
    EXPECT_FALSE(valida);
}

TEST(ReemplazarOperando, ReplacesWholeNamesOnly)
{
    // "Precio" also begins "PrecioNuevo", which has to stay whole; a plain text replacement would
    // give "2Nuevo".
    EXPECT_EQ(ReemplazarOperando("Precio+PrecioNuevo*Precio", "Precio", "2"), "2+PrecioNuevo*2");
    EXPECT_EQ(ReemplazarOperando("(IVA/100)", "IVA", "21"), "(21/100)");
}

} // namespace

// Currency fields, the decimals of unit prices and amounts in words.
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks the data module's currency lookups, the decimals of its prices, its conversions at a rate
// and its amounts written out in Spanish. The tests begin with Empresa1, which seeds company 1
// with a euro as base currency and a dollar of three decimals, and work on the module it returns.
// Where rounding matters, amounts travel as exact decimals built from text, so that a half cent is
// really a half.
class Monedas : public ModuloFixture
{
protected:
    TModuloDatos &Empresa1()
    {
        ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
        EXPECT_TRUE(
            ExistenciaTablasOK({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("MONEDA")}));
        SesionAplicacion.CodigoEmpresa = 1;
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales, Cambio) "
                "VALUES (978, 'Euro', 'EUR', 2, 1), (840, 'Dolar', 'USD', 3, 1.08)");
        // This row has to be there before Modulo() runs, because the module opens its general
        // parameters and looks up the base currency while it is being created.
        Empresa("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase) VALUES (1, 978)");
        return Modulo();
    }
};

TEST_F(Monedas, FieldsOfTheCurrencyOrNothing)
{
    TModuloDatos &m = Empresa1();
    EXPECT_EQ(m.DecimalesMoneda(840), 3);
    EXPECT_DOUBLE_EQ(m.CambioMoneda(840), 1.08);
    EXPECT_EQ(m.AbreviaturaMoneda(978), "EUR");
    EXPECT_EQ(m.DescripcionMoneda(978), "Euro");
    // No row has code 1: numbers come back as 0 and the text empty, without an error.
    EXPECT_EQ(m.DecimalesMoneda(1), 0);
    EXPECT_DOUBLE_EQ(m.CambioMoneda(1), 0);
    EXPECT_EQ(m.AbreviaturaMoneda(1), "");
}

TEST_F(Monedas, DecimalesPrecioFromThePriceMask)
{
    TModuloDatos &m = Empresa1();
    // Only mask 2 counts: the first case has five decimals in mask 1 and three in mask 2, and
    // gives 3. Text after the semicolon is not part of the mask. Two is the minimum, also for an
    // empty text.
    const std::pair<const char *, int> casos[] = {
        {"PlantillaNumerica1=0.00000\r\nPlantillaNumerica2=0.000", 3},
        {"PlantillaNumerica2=#,##0.0000;Campos", 4},
        {"PlantillaNumerica2=0.0", 2},
        {"PlantillaNumerica2=0", 2},
        {"", 2},
    };
    for (const auto &[plantillas, decimales] : casos) {
        m.ParamGenerales->Edit();
        m.ParamGenerales->FieldByName(QStringLiteral("PlantillaNumericaExt"))->SetAsString(plantillas);
        m.ParamGenerales->Post();
        EXPECT_EQ(m.DecimalesPrecio(), decimales) << plantillas;
    }
}

TEST_F(Monedas, AmountsInWordsReadAsSpanish)
{
    // Amounts are rounded to cents first, so 0.999 becomes one euro and 1.004 loses its cents.
    // Zero cents are left unsaid, but zero euros are not.
    const std::pair<double, const char *> casos[] = {
        {1234, "MIL DOSCIENTOS TREINTA Y CUATRO EUROS"},
        {1234.5, "MIL DOSCIENTOS TREINTA Y CUATRO EUROS CON CINCUENTA CENTS"},
        {1.01, "UN EURO CON UN CENT"},
        {21, "VEINTIUN EUROS"},
        {21000, "VEINTIUN MIL EUROS"},
        {31.21, "TREINTA Y UN EUROS CON VEINTIUN CENTS"},
        {0.5, "CERO EUROS CON CINCUENTA CENTS"},
        {-1, "MENOS UN EURO"},
        {-1234.5, "MENOS MIL DOSCIENTOS TREINTA Y CUATRO EUROS CON CINCUENTA CENTS"},
        {1.004, "UN EURO"},
        {0.999, "UN EURO"},
        {1000000, "UN MILLON EUROS"},
        {101, "CIENTO UN EUROS"},
    };
    for (const auto &[importe, texto] : casos)
        EXPECT_EQ(TModuloDatos::ImporteEnLetrasConMoneda(importe, 978), texto) << importe;
}

// The exact cores: a conversion, a rate and amounts in words on half cents
// as written; the double members only pass their values through.
TEST_F(Monedas, AmountCoresAreExactOnHalfCents)
{
    TModuloDatos &m = Empresa1();
    const auto d = [](const char *texto) { return Decimal::FromString(QString::fromUtf8(texto)); };
    EXPECT_EQ(m.CambioMonedaExacto(840).ToString(), "1.08");
    // The product is 13.3326, rounded to two decimals here, to three below, and left whole with
    // SinRedondeo.
    EXPECT_EQ(m.ValorAlCambio(d("12.345"), m.CambioMonedaExacto(840)).ToString(), "13.33");
    EXPECT_EQ(m.ValorAlCambio(d("12.345"), d("1.08"), QStringLiteral("DecimalesMoneda=3")).ToString(), "13.333");
    EXPECT_EQ(m.ValorAlCambio(d("12.345"), d("1.08"), QStringLiteral("SinRedondeo")).ToString(), "13.33260");
    EXPECT_EQ(m.ValorAlCambio(d("1.005"), d("1")).ToString(), "1.01");
    // A rate of 0 converts nothing, yet the amount is still rounded to cents.
    EXPECT_EQ(m.ValorAlCambio(d("2.675"), d("0")).ToString(), "2.68");
    EXPECT_DOUBLE_EQ(m.ValorAlCambio(1.0049999, 1), 1.0) << "the double edge rounds the value as written";
    // From here the rate divides instead of multiplying: 12.345 / 1.08 is 11.4305..., hence 11.43.
    m.ParamGenerales->Edit();
    m.ParamGenerales->FieldByName(QStringLiteral("TipoCambioInvertido"))->SetAsString(QStringLiteral("SI"));
    m.ParamGenerales->Post();
    EXPECT_EQ(m.ValorAlCambio(d("12.345"), d("1.08")).ToString(), "11.43");
    EXPECT_EQ(m.ValorAlCambio(d("30.015"), d("1")).ToString(), "30.02");
    EXPECT_EQ(m.ValorAlCambio(d("1"), d("3"), QStringLiteral("SinRedondeo")).ToString(), "0.3333333333");

    // The sign survives rounding: -0.005 becomes one cent with MENOS before the zero euros.
    const std::pair<const char *, const char *> letras[] = {
        {"1.005", "UN EURO CON UN CENT"},
        {"2.675", "DOS EUROS CON SESENTA Y OCHO CENTS"},
        {"30.015", "TREINTA EUROS CON DOS CENTS"},
        {"-0.005", "MENOS CERO EUROS CON UN CENT"},
        {"0.0049", "CERO EUROS"},
    };
    for (const auto &[importe, texto] : letras)
        EXPECT_EQ(TModuloDatos::ImporteEnLetrasConMoneda(d(importe), 978), texto) << importe;
}

} // namespace

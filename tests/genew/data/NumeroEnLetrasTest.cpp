/*
 * Pins the Spanish wording of amounts and of the three-digit groups they are built from. Without a
 * second argument the text is masculine and lower case; with "femenino", however it is cased, it
 * is feminine and upper case. The message fixture is used because an amount out of range is
 * reported through the service.
 */
#include <genew/data/FuncionesValores.h>
#include <support/datos/ConServicioMensajes.h>

using namespace qvn;
using NumeroEnLetrasTest = qvn::test::ConServicioMensajes;

TEST_F(NumeroEnLetrasTest, MasculineLowerCase)
{
    // Each text ends in a blank. Decimals are read as hundredths: 1234.5 ends in "con cincuenta",
    // while 0.999 rounds up to 1 and so has no "con" part.
    const std::pair<double, const char *> cases[] = {
        {0, "cero "},
        {1, "uno "},
        {15, "quince "},
        {21, "veintiuno "},
        {100, "cien "},
        {101, "ciento uno "},
        {500, "quinientos "},
        {1000, "mil "},
        {21000, "veintiun mil "},
        {201000, "doscientos un mil "},
        {200000, "doscientos mil "},
        {1000000, "un millon "},
        {2000000, "dos millones "},
        {21000000, "veintiun millones "},
        {1234.5, "mil doscientos treinta y cuatro con cincuenta "},
        {0.01, "cero con uno "},
        {0.999, "uno "},
        {-3, "menos tres "},
        {-0.5, "menos cero con cincuenta "},
        {999999999.99, "novecientos noventa y nueve millones novecientos noventa y nueve mil novecientos noventa y "
                       "nueve con noventa y nueve "},
    };
    for (const auto &[valor, esperado] : cases)
        EXPECT_EQ(NumeroEnLetras(valor), esperado) << valor;
}

TEST_F(NumeroEnLetrasTest, FeminineUpperCase)
{
    EXPECT_EQ(NumeroEnLetras(1234.5, "femenino"), "MIL DOSCIENTAS TREINTA Y CUATRO CON CINCUENTA ");
    EXPECT_EQ(NumeroEnLetras(21, "FEMENINO"), "VEINTIUNA ");
    EXPECT_EQ(NumeroEnLetras(21000, "FEMENINO"), "VEINTIUNA MIL ");
    // Millions stay masculine even when the feminine is asked for; thousands, as in the line
    // above, do not.
    EXPECT_EQ(NumeroEnLetras(521000000, "FEMENINO"), "QUINIENTOS VEINTIUN MILLONES ");
}

TEST_F(NumeroEnLetrasTest, GroupsByScale)
{
    // A lone one gives no word before thousands, since 1000 is "mil".
    EXPECT_EQ(GrupoEnLetras("Miles", "001"), "");
    EXPECT_EQ(GrupoEnLetras("Unidades", "001"), "UNA ");
    EXPECT_EQ(GrupoEnLetras("Millones", "001"), "UN ");
    EXPECT_EQ(GrupoEnLetras("Unidades", "345"), "TRESCIENTAS CUARENTA Y CINCO ");
    EXPECT_EQ(CentenasEnLetras("Millones", "700"), "SETECIENTOS");
    EXPECT_EQ(DecenasEnLetras("Miles", "017"), "DIECISIETE");
    EXPECT_EQ(UnidadesEnLetras("Millones", "009"), "NUEVE");
}

TEST_F(NumeroEnLetrasTest, AmountsBeyondTheRangeAreRefused)
{
    EXPECT_EQ(NumeroEnLetras(1e9), "");
    ASSERT_EQ(servicio.Lineas().size(), 1);
    EXPECT_TRUE(servicio.Lineas()[0].startsWith("A:El importe"));
}

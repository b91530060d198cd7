/*
 * Fixes the tables that turn field types, colours and font styles into names and back. The two
 * directions are not exact mirrors, because several names may lead to one value and some values
 * share a name or have none. Unknown names mostly fall back to a neutral value, ftUnknown, 0 or no
 * style, while malformed hexadecimal throws.
 */
#include <genew/data/FuncionesTipos.h>
#include <platform/rtl/Exceptions.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(FuncionesTipos, FieldTypeNames)
{
    EXPECT_EQ(NombreTipoCampo(TFieldType::ftString), "ftString");
    // ftBCD is written as "ftFloat", so it does not survive a round trip; the loop below uses
    // types that do.
    EXPECT_EQ(NombreTipoCampo(TFieldType::ftBCD), "ftFloat");
    EXPECT_EQ(NombreTipoCampo(TFieldType::ftLargeint), "ftUnknown");
    EXPECT_EQ(TipoCampoDeNombre("ftSmallInt"), TFieldType::ftSmallint);
    EXPECT_EQ(TipoCampoDeNombre("ftAnsiString"), TFieldType::ftString);
    EXPECT_EQ(TipoCampoDeNombre("ftBCD"), TFieldType::ftBCD);
    // Names must match in case.
    EXPECT_EQ(TipoCampoDeNombre("ftstring"), TFieldType::ftUnknown);
    for (TFieldType tipo : {TFieldType::ftInteger, TFieldType::ftDateTime, TFieldType::ftMemo, TFieldType::ftBlob})
        EXPECT_EQ(TipoCampoDeNombre(NombreTipoCampo(tipo)), tipo);
    EXPECT_EQ(NombreEstiloFuente(fsBold), "fsBold");
    EXPECT_EQ(NombreEstiloFuente(fsStrikeOut), "fsStrikeout");
    // A combination of styles has no single name.
    EXPECT_EQ(NombreEstiloFuente(fsBold | fsItalic), "");
}

TEST(FuncionesTipos, ColourNames)
{
    EXPECT_EQ(NombreColor(255), "Rojo");
    EXPECT_EQ(NombreColor(15793151), "Crema");
    EXPECT_EQ(NombreColor(12345), "12345");
    EXPECT_EQ(ColorDeNombre("Gris"), 8421504);
    EXPECT_EQ(ColorDeNombre("Plateado"), 12632256);
    EXPECT_EQ(ColorDeNombre("clSilver"), 12632256);
    EXPECT_EQ(ColorDeNombre("clTeal"), ColorDeNombre("Esmeralda"));
    // An unknown name gives 0, which is also black, so the result alone does not tell the two
    // apart.
    EXPECT_EQ(ColorDeNombre("rojo"), 0);
    for (TColor color : {0, 128, 65535, 16777215, 10789024})
        EXPECT_EQ(ColorDeNombre(NombreColor(color)), color);

    EXPECT_EQ(NombreColorVCL(0x808080), "clDkGray");
    EXPECT_EQ(NombreColorVCL(0xC0C0C0), "clLtGray");
    EXPECT_EQ(NombreColorVCL(0x123456), "");
    // The lowest byte is red, so $000000FF is 255, the same as "Rojo".
    EXPECT_EQ(ColorDeTextoHex("$000000FF"), 255);
    EXPECT_EQ(ColorDeTextoHex("$00FF0000"), 0xFF0000);
    EXPECT_EQ(ColorDeTextoHex("$00123456"), 0x123456);
    EXPECT_EQ(ColorDeTextoHex("Rojo"), 255);
    // Bad digits after "$" throw here, whereas ColorDeTexto answers 0 for a text it does not know.
    EXPECT_THROW(ColorDeTextoHex("$00ZZ0000"), EConvertError);

    // Print formats give colours by name or number; anything else is black.
    EXPECT_EQ(ColorDeTexto("Rojo"), 255);
    EXPECT_EQ(ColorDeTexto("65280"), 65280);
    EXPECT_EQ(ColorDeTexto(""), 0);
    EXPECT_EQ(ColorDeTexto("Rosa palo"), 0);
}

TEST(FuncionesTipos, FontStylesByName)
{
    EXPECT_EQ(EstiloFuenteDeNombre("Negrita"), TFontStyles(fsBold));
    EXPECT_EQ(EstiloFuenteDeNombre("fsItalic"), TFontStyles(fsItalic));
    EXPECT_EQ(EstiloFuenteDeNombre("Subrayado"), TFontStyles(fsUnderline));
    EXPECT_EQ(EstiloFuenteDeNombre("fsStrikeout"), TFontStyles(fsStrikeOut));
    EXPECT_EQ(EstiloFuenteDeNombre("negrita"), TFontStyles(0));
    EXPECT_EQ(EstiloFuenteDeNombre(""), TFontStyles(0));
}

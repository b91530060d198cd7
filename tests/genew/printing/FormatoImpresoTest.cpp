/*
 * Checks how the text of a print format becomes instructions: a line is split into key and fields,
 * lines are sorted into sections, footer sums are collected and a watermark is worked into the
 * header. Cargar does the sorting, the sums and the watermark in one call, and the tests read the
 * resulting lists. Page sizes and font families are checked on their own, through TamanoDeFormato
 * and FuenteQt.
 */
#include <genew/printing/FormatoImpreso.h>

#include <genew/printing/LienzoImpreso.h>

#include <QFontInfo>

#include <gtest/gtest.h>

namespace qvn {
namespace {

TEST(FormatoImpreso, SplitsALineIntoKeyAndFields)
{
    struct Caso
    {
        QString Linea;
        QString Clave;
        QStringList Campos;
    };
    const QChar D(255);
    const Caso Casos[] = {
        {"Text=10;20;0;Total;D", "Text", {"10", "20", "0", "Total", "D"}},
        // The value ends at the second "=".
        {"Text=10;20;0;A=B", "Text", {"10", "20", "0", "A"}},
        // A "|" stays inside its field as the substitute character.
        {"Conc=1;2;0;a|b", "Conc", {"1", "2", "0", QStringLiteral("a") + D + "b"}},
        {"//Formato del Cuerpo", "//Formato del Cuerpo", {}},
        {"Margenes=", "Margenes", {""}},
    };
    for (const Caso &C : Casos) {
        const TInstruccion I = DividirInstruccion(C.Linea, D);
        EXPECT_EQ(I.Clave, C.Clave) << C.Linea.toStdString();
        EXPECT_EQ(I.Campos, C.Campos) << C.Linea.toStdString();
    }
    // Asking for a field past the last one gives an empty string, so short lines need no length
    // check by the caller.
    EXPECT_EQ(DividirInstruccion("Rect=1;2", D).Campo(7), QString());
}

TEST(FormatoImpreso, TheSubstituteIsTheHighestCodeTheTextDoesNotUse)
{
    EXPECT_EQ(DelimitadorStdAlt("abc"), QChar(255));
    // ÿ is code 255 and þ is 254; both are taken, so the search goes down to 253.
    EXPECT_EQ(DelimitadorStdAlt(QStringLiteral("aÿþ")), QChar(253));
}

TEST(FormatoImpreso, SectionsHaveExactHeaders)
{
    TFormatoImpreso F;
    // "antes" stands before the first header and ends up in no section. The second [CABECERA] adds
    // to the list begun by the first, even with [PIE] in between.
    F.Cargar("antes\r\n[SISTEMA]\r\nAlturaLinea=5\r\n[CABECERA]\r\nText=1;1;0;a\r\n[LINEAS] \r\nText=1;1;0;b\r\n"
             "[lineas]\r\n[PIE]\r\nText=1;1;0;c\r\n[CABECERA]\r\nText=1;1;0;d");
    EXPECT_EQ(F.InstrucSis, QStringList({"[SISTEMA]", "AlturaLinea=5"}));
    // A header with a trailing blank, or in other letters, is an ordinary line of the section before.
    EXPECT_EQ(F.InstrucCab, QStringList({"[CABECERA]", "Text=1;1;0;a", "[LINEAS] ", "Text=1;1;0;b", "[lineas]",
                                         "[CABECERA]", "Text=1;1;0;d"}));
    EXPECT_TRUE(F.InstrucLin.isEmpty());
    EXPECT_EQ(F.InstrucPie, QStringList({"[PIE]", "Text=1;1;0;c"}));
    EXPECT_TRUE(F.TieneInstrucciones());

    TFormatoImpreso SoloSistema;
    SoloSistema.Cargar("[SISTEMA]\r\nMargenes=1;1");
    EXPECT_FALSE(SoloSistema.TieneInstrucciones());
}

TEST(FormatoImpreso, FootersRegisterAtMostAHundredSums)
{
    QStringList Lineas{"[PIESUMAYSIGUE]", "Suma=1;1;0;Importe", "[PIE]"};
    for (int I = 1; I <= 100; ++I)
        Lineas << QStringLiteral("Suma=1;1;0;Campo%1").arg(I);
    Lineas << "[LINEAS]"
           << "Suma=1;1;0;EnLineas";
    TFormatoImpreso F;
    F.Cargar(Lineas.join("\r\n"));
    // [PIESUMAYSIGUE] brings one sum and [PIE] a hundred, 101 in file order. The limit of 100
    // leaves out Campo100, so Campo99 is the last.
    ASSERT_EQ(F.CamposSuma.size(), 100);
    EXPECT_EQ(F.CamposSuma.first(), "Importe");
    EXPECT_EQ(F.CamposSuma.last(), "Campo99");
}

TEST(FormatoImpreso, AWatermarkIsCentredHalfWayDownTheBody)
{
    const QString Texto = "[SISTEMA]\r\nInicioLineas=80\r\nFinLineas=250\r\n[CABECERA]\r\nFont=Arial;9;;\r\n"
                          "//Formato del Cuerpo\r\nText=1;1;0;x";
    TFormatoImpreso F;
    F.Cargar(Texto, "COPIA", 210);
    // Half way between 80 and 250 is 165. The block goes in just before the body mark and ends by
    // repeating the font in force, or the text after it would come out in the watermark's 40-point
    // grey.
    EXPECT_EQ(F.InstrucCab,
              QStringList({"[CABECERA]", "Font=Arial;9;;", "Font=Arial;40;Plateado;Negrita", "Text=0;165;210;COPIA;C",
                           "Font=Arial;9;;", "//Formato del Cuerpo", "Text=1;1;0;x"}));
    TFormatoImpreso TicketBAI;
    TicketBAI.Cargar("[SISTEMA]\r\nInicioLineas=80\r\nFinLineas=250\r\nDirectiva=TicketBAI\r\n[CABECERA]", "COPIA");
    // The directive lifts the mark by 20, from 165 to 145. No width is passed here and 210 still
    // comes out. Without a body mark the block goes at the end of the header.
    EXPECT_EQ(TicketBAI.InstrucCab.value(2), "Text=0;145;210;COPIA;C");
    // A header without a font of its own: the rest goes back to the page's font, not the watermark's.
    EXPECT_EQ(TicketBAI.InstrucCab.value(3), "Font=Arial;10;Negro;");
    for (const QString &Ninguna : {QString(), QStringLiteral("Ninguna")}) {
        TFormatoImpreso Sin;
        Sin.Cargar(Texto, Ninguna);
        EXPECT_EQ(Sin.InstrucCab.size(), 4);
    }
}

TEST(FormatoImpreso, PageSizesOfTheFormats)
{
    struct Caso
    {
        QString Formato;
        QSizeF Tamano;
    };
    // The landscape suffix swaps the sides, so 100x50 becomes 50 by 100. "axb" has the shape of a
    // measured size but no numbers; it falls back to 210 by 297, and is still turned when
    // landscape is asked for.
    const Caso Casos[] = {
        {"A4", {210, 297}},
        {"A4-Apaisado", {297, 210}},
        {"A5", {149, 210}},
        {"A5-Apaisado", {210, 149}},
        {"Sin Formato", {210, 297}},
        {"100x50", {100, 50}},
        {"100x50-Apaisado", {50, 100}},
        {"axb", {210, 297}},
        {"axb Apaisado", {297, 210}},
    };
    for (const Caso &C : Casos)
        EXPECT_EQ(TamanoDeFormato(C.Formato), C.Tamano) << C.Formato.toStdString();
}

// Every renderer and the PDF writer share metrics only when the pinned families are installed.
TEST(FuentesImpreso, FormatFamiliesResolveToThePinnedFonts)
{
    struct Caso
    {
        QString Nombre;
        QString Familia;
    };
    const Caso Casos[] = {
        {"Arial", "Liberation Sans"},
        {"Ariel", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const Caso &C : Casos) {
        TFuenteImpreso F;
        F.Nombre = C.Nombre;
        // QFontInfo tells the family the system really matched, where QFont::family would just
        // repeat the one requested. The result therefore depends on the fonts installed on the
        // machine.
        EXPECT_EQ(QFontInfo(FuenteQt(F)).family(), C.Familia) << C.Nombre.toStdString();
    }
}

} // namespace
} // namespace qvn

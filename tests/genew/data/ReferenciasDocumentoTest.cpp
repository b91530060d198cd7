/*
 * Pins how document references are recognised and taken apart. A reference is a two-letter prefix,
 * a colon and a first part, optionally followed by a slash and a second part; a comma can join two
 * of them. The first test asks which prefix a text carries, the second extracts a part by its
 * name.
 */
#include <genew/data/ReferenciasDocumento.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(ReferenciasDocumento, PrefixesAreFoundAnywhereInTheirCase)
{
    EXPECT_TRUE(EsReferenciaOF(QStringLiteral("OF:120/30")));
    EXPECT_TRUE(EsReferenciaOF(QStringLiteral("PC:7/1,OF:120/30")));
    EXPECT_FALSE(EsReferenciaOF(QStringLiteral("of:120/30")));
    EXPECT_TRUE(EsReferenciaPP(QStringLiteral("PP:55/2")));
    EXPECT_TRUE(EsReferenciaII(QStringLiteral("II:8")));
    EXPECT_TRUE(EsReferenciaOT(QStringLiteral("OT:5")));
    EXPECT_FALSE(EsReferenciaOT(QStringLiteral("UC:5/U1")));
    EXPECT_TRUE(EsReferenciaUC(QStringLiteral("UC:5/U1")));
    EXPECT_TRUE(EsReferenciaUE(QStringLiteral("UE:5/U1")));
    EXPECT_TRUE(EsReferenciaRU(QStringLiteral("RU:9")));
    EXPECT_FALSE(EsReferenciaUC(QStringLiteral("UE:5/U1")));
    EXPECT_TRUE(EsCodigoSinPrefijo(QStringLiteral("A-001")));
    // The colon belongs to the prefix, so "OF-1" is still a plain code. An empty text is not a
    // code at all.
    EXPECT_TRUE(EsCodigoSinPrefijo(QStringLiteral("OF-1")));
    EXPECT_FALSE(EsCodigoSinPrefijo(QString()));
    for (const char *referencia : {"OF:1/2", "II:1", "OT:3", "UC:1/2", "UE:1/2", "UI:1/2", "PP:1/2", "RE:1/2", "PC:1/2",
                                   "AL:1/2", "OE:1/2", "RU:1"})
        EXPECT_FALSE(EsCodigoSinPrefijo(QString::fromLatin1(referencia))) << referencia;
}

TEST(ReferenciasDocumento, PartsOfAReference)
{
    // A prefix that does not suit the part gives an empty text, as does a missing second part.
    // Only the first slash separates: "UC:77/U-1/B" splits into "77" and "U-1/B". "doc" returns a
    // text without prefix whole.
    const struct
    {
        const char *parte, *referencia, *esperado;
    } casos[] = {
        {"OF", "OF:120/30", "120"},
        {"SEC", "OF:120/30", "30"},
        {"SEC", "OF:120", ""},
        {"OF", "OF:120", "120"},
        {"OF", "RE:120/30", ""},
        {"SEC", "RE:120/30", ""},
        {"Doc", "AL:55/3", "55"},
        {"doc", "1234", "1234"},
        {"Lin", "AL:55/3", "3"},
        {"Lin", "AL:55", ""},
        {"OT", "UC:77/U-1/B", "77"},
        {"UC", "UC:77/U-1/B", "U-1/B"},
        {"UE", "UC:77/U-1", ""},
        {"OT", "OT:77", "77"},
        {"LEX", "OE:9/4", "4"},
        // Two references: "PP" reads the first, every other part the second.
        {"PP", "PP:10/2,OF:120/30", "10"},
        {"LPP", "PP:10/2,OF:120/30", "2"},
        {"OF", "PP:10/2,OF:120/30", "120"},
        {"SEC", "PP:10/2,OF:120/30", "30"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ParteReferenciaDocumento(QString::fromLatin1(c.parte), QString::fromLatin1(c.referencia)),
                  QString::fromLatin1(c.esperado))
            << c.parte << " " << c.referencia;
}

#include <platform/os/IniFile.h>
#include <platform/os/TextEncoding.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

using namespace qvn;
using qvn::test::TempFolder;

TEST(TextEncoding, Utf8ElseWindows1252)
{
    EXPECT_EQ(DecodeUtf8OrWindows1252("Configuraci\xc3\xb3n"), QStringLiteral("Configuración"));
    EXPECT_EQ(DecodeUtf8OrWindows1252("\xef\xbb\xbf"
                                      "a"),
              "a");
    EXPECT_EQ(DecodeUtf8OrWindows1252("Configuraci\xf3n"), QStringLiteral("Configuración"));
    EXPECT_EQ(DecodeUtf8OrWindows1252("\x80 \x93x\x94"), QStringLiteral("€ “x”"));
}

TEST(IniFile, NamesRoundTripByteForByte)
{
    TempFolder folder;
    const QString path = folder.File("QVNWIN.INI");
    IniFile ini(path);
    EXPECT_FALSE(ini.Loaded());
    ini.WriteString(QStringLiteral("Configuración"), QStringLiteral("Año"), QStringLiteral("Señal"));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(folder.Read("QVNWIN.INI"), QByteArray("[Configuraci\xc3\xb3n]\r\nA\xc3\xb1o=Se\xc3\xb1"
                                                    "al\r\n"));

    const IniFile again(path);
    EXPECT_EQ(again.ReadString(QStringLiteral("CONFIGURACIÓN"), QStringLiteral("año"), "x"), QStringLiteral("Señal"));
    EXPECT_EQ(again.Sections(), QStringList{QStringLiteral("Configuración")});
}

TEST(IniFile, Windows1252FileIsReadAndRewrittenAsUtf8)
{
    TempFolder folder;
    const QString path = folder.Write("old.ini", "[Configuraci\xf3n]\r\nUsuario=Jos\xe9\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Configuración"), "Usuario", ""), QStringLiteral("José"));
    ini.WriteString(QStringLiteral("Configuración"), "Otro", QStringLiteral("ñ"));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(folder.Read("old.ini"), QByteArray("[Configuraci\xc3\xb3n]\r\nUsuario=Jos\xc3\xa9\r\nOtro=\xc3\xb1\r\n"));
}

TEST(IniFile, WritesInPlaceAndAtTheEndOfTheSection)
{
    TempFolder folder;
    const QString path = folder.Write("a.ini", "; comment\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
    IniFile ini(path);
    ini.WriteString("a", "X", "10");
    ini.WriteString("A", "w", "4");
    ini.WriteString("C", "k", "v");
    ASSERT_TRUE(ini.Save());
    // Line ends of an LF file stay LF.
    EXPECT_EQ(folder.Read("a.ini"), QByteArray("; comment\n[A]\nX=10\ny=2\nw=4\n\n[B]\nz=3\n[C]\nk=v\n"));
}

TEST(IniFile, ReadingRules)
{
    TempFolder folder;
    const QString path = folder.Write("r.ini", "x=0\r\n[S]\r\n;k=commented\r\n  k = \"quoted value\" \r\nempty=\r\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "quoted value");
    EXPECT_EQ(ini.ReadString("S", "empty", "d"), "");
    EXPECT_EQ(ini.ReadString("S", "missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("T", "x", "d"), "d");
    EXPECT_TRUE(ini.SectionExists("s"));
}

TEST(IniFile, SaveFailsWhereTheFileCannotBeWritten)
{
    IniFile ini(QStringLiteral("/nonexistent-folder-qvn/x.ini"));
    ini.WriteString("S", "k", "v");
    QString error;
    EXPECT_FALSE(ini.Save(&error));
    // Said in Spanish: the text reaches the user inside a Spanish message.
    EXPECT_EQ(error, QStringLiteral("no se puede crear el archivo /nonexistent-folder-qvn/x.ini"));
}

/*
 * Checks how single values are written to and read from INI files, comparing the resulting bytes
 * as well as the values read back. Each test works in its own temporary folder, so a write in one
 * cannot reach another. Reading takes either a section and a key or a key alone, which is searched
 * for in the whole file. Writing changes an existing key in place, adds a missing key or section,
 * and leaves the file in UTF-8 with CRLF line ends.
 */
#include "ServicioMensajesPrueba.h"
#include <genew/data/ArchivosINI.h>
#include <platform/rtl/Exceptions.h>
#include <support/TempFolder.h>

using namespace qvn;
using qvn::test::TempFolder;
using ArchivosINI = qvn::test::ConServicioMensajes;

TEST_F(ArchivosINI, WritingCreatesTheFileAndReadsBack)
{
    TempFolder carpeta;
    const QString ini = carpeta.File("QVNWIN.INI");
    GrabarValorArchivoINI(ini, QStringLiteral("Configuración"), "AnularModalidadCoat", "NO");
    GrabarValorArchivoINI(ini, QStringLiteral("Configuración"), "AspectoAplicacion", "Donostia");
    // The leading blank line is there even in a new file, because a new section is written after
    // one. The second key joins the section instead of repeating its header.
    EXPECT_EQ(carpeta.Read("QVNWIN.INI"),
              QByteArray("\r\n[Configuraci\xc3\xb3n]\r\nAnularModalidadCoat=NO\r\nAspectoAplicacion=Donostia\r\n"));
    // Section and key are matched ignoring case, accented letters included: "CONFIGURACIÓN" finds
    // "Configuración".
    EXPECT_EQ(LeerValorArchivoINI(ini, QStringLiteral("CONFIGURACIÓN"), "aspectoaplicacion", "x"), "Donostia");
    EXPECT_EQ(LeerValorArchivoINI(ini, "AnularModalidadCoat", "x"), "NO");
}

TEST_F(ArchivosINI, NewSectionStartsAfterABlankLineExistingOnesChangeInPlace)
{
    TempFolder carpeta;
    const QString ini = carpeta.Write("a.ini", "[A]\r\nx=1\r\n");
    GrabarValorArchivoINI(ini, "B", "y", "2");
    EXPECT_EQ(carpeta.Read("a.ini"), QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"));
    // "a" finds [A], so x changes where it stands. The new z goes after the section's last key,
    // ahead of the blank line before [B].
    GrabarValorArchivoINI(ini, "a", "x", "3");
    GrabarValorArchivoINI(ini, "A", "z", "4");
    EXPECT_EQ(carpeta.Read("a.ini"), QByteArray("[A]\r\nx=3\r\nz=4\r\n\r\n[B]\r\ny=2\r\n"));
}

TEST_F(ArchivosINI, ValuesWithLineBreaksStayOnTheirKeyAndReadBackWhole)
{
    TempFolder carpeta;
    const QString ini = carpeta.File("QVNWIN.INI");
    // CRLF, a lone LF and a lone CR each count as one line break and all read back as CRLF. Text
    // after a break must not turn into a key or a section of its own.
    for (const auto &[escrito, leido] : {std::pair<QString, QString>{"uno\r\nOtra=inyectada", "uno\r\nOtra=inyectada"},
                                         {"a\nb\rc", "a\r\nb\r\nc"},
                                         {"[S]\n", "[S]\r\n"}}) {
        GrabarValorArchivoINI(ini, "S", "Clave", escrito);
        EXPECT_EQ(LeerValorArchivoINI(ini, "S", "Clave", "x"), leido);
        EXPECT_EQ(LeerValorArchivoINI(ini, "Clave", "x"), leido);
        EXPECT_EQ(LeerValorArchivoINI(ini, "S", "Otra", "ninguna"), "ninguna");
    }
    // Each break is stored as one "·" (C2 B7 in UTF-8). The three writes replaced one another, so
    // just the last value is left.
    EXPECT_EQ(carpeta.Read("QVNWIN.INI"), QByteArray("\r\n[S]\r\nClave=[S]\xc2\xb7\r\n"));
}

TEST_F(ArchivosINI, ReadingRules)
{
    TempFolder carpeta;
    const QString ini =
        carpeta.Write("r.ini", "[S]\r\nVacia=\r\nClave =x\r\n[T]\r\nclave=primera\r\n[U]\r\nCLAVE=segunda\r\n");
    // A key with nothing after "=" reads as the default, the same as a missing one.
    EXPECT_EQ(LeerValorArchivoINI(ini, "S", "Vacia", "def"), "def");
    EXPECT_EQ(LeerValorArchivoINI(ini, "Vacia", "def"), "def");
    // The first form finds the first occurrence in any section; "Clave =" is another name.
    EXPECT_EQ(LeerValorArchivoINI(ini, "Clave", "def"), "primera");
    EXPECT_EQ(LeerValorArchivoINI(ini, "U", "clave", "def"), "segunda");
    EXPECT_EQ(LeerValorArchivoINI(carpeta.File("missing.ini"), "S", "k", "def"), "def");
    EXPECT_EQ(LeerValorArchivoINI(carpeta.File("missing.ini"), "k", "def"), "def");
}

TEST_F(ArchivosINI, EmptyNameIsTheProgramINIFoundIgnoringCase)
{
    TempFolder carpeta;
    carpeta.Write("qvnwin.ini", "[Microsoft SQL Server]\r\nNombreServidorSQL=local\r\n");
    ParametrosAplicacion.ArchivoINI = carpeta.File("QVNWIN.INI");
    EXPECT_EQ(LeerValorArchivoINI("", "Microsoft SQL Server", "NombreServidorSQL", ""), "local");
    GrabarValorArchivoINI("", "Microsoft SQL Server", "AliasBaseDatosGeneral", "GENERAL");
    EXPECT_EQ(LeerValorArchivoINI(carpeta.File("qvnwin.ini"), "AliasBaseDatosGeneral", ""), "GENERAL");
    // Where file names are case-sensitive, a write under the asked-for name would have made a
    // second file; empty here means that the existing one was used.
    EXPECT_TRUE(carpeta.Read("QVNWIN.INI").isEmpty());
}

TEST_F(ArchivosINI, Windows1252FileIsReadAndRewrittenAsUtf8)
{
    TempFolder carpeta;
    // F3 and E9 followed by these characters are not valid UTF-8, so the file is read as
    // Windows-1252. The later write converts the untouched header as well: F3 becomes C3 B3.
    const QString ini = carpeta.Write("old.ini", "[Configuraci\xf3n Jos\xe9]\r\nNivelAccesoIA=Consultas\r\n");
    const QString seccion = QStringLiteral("Configuración José");
    EXPECT_EQ(LeerValorArchivoINI(ini, seccion, "NivelAccesoIA", ""), "Consultas");
    GrabarValorArchivoINI(ini, seccion, "Notas", QStringLiteral("año"));
    EXPECT_EQ(carpeta.Read("old.ini"),
              QByteArray("[Configuraci\xc3\xb3n Jos\xc3\xa9]\r\nNivelAccesoIA=Consultas\r\nNotas=a\xc3\xb1o\r\n"));
}

TEST_F(ArchivosINI, AFileThatCannotBeWrittenThrows)
{
    EXPECT_THROW(GrabarValorArchivoINI("/nonexistent-folder-qvn/x.ini", "S", "k", "v"), EInOutError);
}

TEST_F(ArchivosINI, Tidying)
{
    // A header stuck to the end of a line gets its own line; text already in order comes back
    // unchanged, with no line end added.
    EXPECT_EQ(NormalizarArchivoINI("a=1[B]\r\nb=2"), "a=1\r\n[B]\r\nb=2");
    EXPECT_EQ(NormalizarArchivoINI("[A]\r\nx=1"), "[A]\r\nx=1");
    EXPECT_EQ(NormalizarArchivoINI("x=1\r\n\r\n[B]"), "x=1\r\n\r\n[B]");
}

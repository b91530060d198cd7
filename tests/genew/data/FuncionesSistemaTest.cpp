/*
 * Runs the helpers that reach the operating system: copying and deleting files, starting programs,
 * listing folders, finding the structure file and naming the computer. The file tests build their
 * own tree in a TempFolder, call a helper and compare its answer with what is then on disk. Failed
 * program starts are also checked through servicio, which records the warnings in the order they
 * were given.
 */
#include <genew/data/FuncionesSistema.h>
#include <support/TempFolder.h>
#include <support/datos/ConServicioMensajes.h>

#include <QFileInfo>

using namespace qvn;
using qvn::test::TempFolder;
using FuncionesSistema = qvn::test::ConServicioMensajes;

TEST_F(FuncionesSistema, CopyAndDeleteFiles)
{
    TempFolder carpeta;
    const QString origen = carpeta.Write("a.txt", "nuevo");
    carpeta.Write("b.txt", "viejo");
    // b.txt already holds "viejo", so the copy has to replace an existing target; QFile::copy
    // alone refuses one.
    EXPECT_TRUE(CopiarArchivo(origen, carpeta.File("b.txt")));
    EXPECT_EQ(carpeta.Read("b.txt"), "nuevo");
    EXPECT_FALSE(CopiarArchivo(carpeta.File("falta.txt"), carpeta.File("c.txt")));

    carpeta.Write("x.tmp", "");
    carpeta.Write("y.tmp", "");
    // The mask is joined with a backslash, so Windows separators must work here too.
    EXPECT_TRUE(BorrarArchivos(carpeta.Path() + "\\*.tmp"));
    EXPECT_FALSE(QFileInfo::exists(carpeta.File("x.tmp")));
    EXPECT_TRUE(QFileInfo::exists(carpeta.File("a.txt")));
    // A mask that matches nothing is a success: there was nothing left to delete.
    EXPECT_TRUE(BorrarArchivos(carpeta.File("*.none")));
}

TEST_F(FuncionesSistema, ProgramsStartWithoutAShell)
{
    TempFolder carpeta;
    const QString marca = carpeta.File("marca");
    // Started directly, "; touch" and the path are only arguments of echo. A shell would run touch
    // and create marca.
    EXPECT_EQ(EjecutarYEsperar("/bin/echo x; touch " + marca), 0);
    EXPECT_FALSE(QFileInfo::exists(marca));
    EXPECT_EQ(EjecutarMSDOS("/bin/true"), 0);
    // -1 means that nothing was started, for a missing program or an empty command, and so differs
    // from an exit code of 0.
    EXPECT_EQ(EjecutarYEsperar("/nonexistent-folder-qvn/prog"), -1);
    EXPECT_EQ(EjecutarYEsperar(""), -1);
}

TEST_F(FuncionesSistema, EjecutarProgramaSaysWhyItFailed)
{
    TempFolder carpeta;
    const QString texto = carpeta.Write("texto.txt", "x");
    EXPECT_FALSE(EjecutarPrograma(carpeta.File("falta"), ""));
    EXPECT_FALSE(EjecutarPrograma(texto, "Minimizado"));
    EXPECT_FALSE(EjecutarPrograma("/nonexistent-folder-qvn/prog", ""));
    // SinMensaje silences the warning, so four failed starts leave three lines below.
    EXPECT_FALSE(EjecutarPrograma(carpeta.File("falta"), "Oculto,SinMensaje"));
    EXPECT_EQ(servicio.Lineas(),
              (QStringList{"A:El archivo " + carpeta.File("falta") + " no ha sido encontrado.",
                           "A:El archivo " + texto + QStringLiteral(" no es válido o no es una aplicación Win32."),
                           "A:El camino(path) del archivo /nonexistent-folder-qvn/prog no ha sido encontrado."}));
    EXPECT_TRUE(EjecutarPrograma("/bin/true", ""));
}

TEST_F(FuncionesSistema, ListaArchivosWithTheirFolders)
{
    TempFolder carpeta;
    carpeta.Write("a.txt", "");
    carpeta.Write("c.dat", "");
    carpeta.Write("sub/B.TXT", "");
    carpeta.Write("datos.txt/y", "");
    // Sub-folders are searched when they match the mask, and then for every file.
    const QStringList txt = ListaArchivos(carpeta.File("*.txt") + "\r\n" + carpeta.File("*.TXT"));
    // The two masks differ only in case, and a file must still be listed once.
    EXPECT_EQ(txt.count(carpeta.File("a.txt")), 1);
    EXPECT_TRUE(txt.contains(carpeta.File("datos.txt/y")));
    EXPECT_TRUE(txt.contains(carpeta.File("datos.txt")));
    EXPECT_TRUE(txt.contains(carpeta.Path()));
    // The name would match "*.TXT", but its folder "sub" matches neither mask and is not entered.
    EXPECT_FALSE(txt.contains(carpeta.File("sub/B.TXT")));
    EXPECT_FALSE(txt.contains(carpeta.File("c.dat")));

    // As on Windows, "*.*" also takes names without a dot, such as "sub".
    const QStringList todos = ListaArchivos(carpeta.Path() + "\\*.*");
    for (const char *nombre : {"a.txt", "c.dat", "sub", "sub/B.TXT", "datos.txt/y"})
        EXPECT_TRUE(todos.contains(carpeta.File(nombre))) << nombre;
    QStringList ordenada = todos;
    std::sort(ordenada.begin(), ordenada.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(todos, ordenada);
}

TEST_F(FuncionesSistema, StructureFileIsFoundIgnoringCase)
{
    TempFolder carpeta;
    const QString archivo = carpeta.Write("Database.txt", "");
    ParametrosAplicacion.PathBaseDatosGeneral = carpeta.Path();
    EXPECT_EQ(ArchivoDatabaseTxt(), archivo);
    // The folder may come with or without its final slash.
    ParametrosAplicacion.PathBaseDatosGeneral = carpeta.Path() + "/";
    EXPECT_EQ(ArchivoDatabaseTxt(), archivo);
}

TEST_F(FuncionesSistema, HostNameAndAddress)
{
    QString equipo, ip, error;
    const bool correcto = NombreEIPEquipo(equipo, ip, error);
    EXPECT_FALSE(equipo.isEmpty());
    // The error text is empty exactly when the call succeeds, so the test also holds on a computer
    // whose address cannot be found.
    EXPECT_EQ(correcto, error.isEmpty());
    EXPECT_TRUE(CarpetaTemporalWindows().endsWith('/'));
}

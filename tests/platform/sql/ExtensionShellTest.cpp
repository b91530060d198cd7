// The program's data files in the standard sqlite3 shell: without the
// extension a table the engine made refuses every insert (its checks call the
// program's functions); with ".load" of it the shell inserts a row the
// program reads back, compares texts under the program's collation (case and
// accents aside, trailing blanks ignored) and refuses what the column refuses,
// worded as the program words it.
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qvn::sql;

namespace {

struct SalidaShell
{
    QString Salida, Errores;
};

// The statements of Guion run by the sqlite3 shell on the file, as an administrator types them.
SalidaShell Shell(const QString &Archivo, const QString &Guion)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {Archivo});
    EXPECT_TRUE(shell.waitForStarted()) << "sqlite3 is installed by scripts/install-deps";
    shell.write(Guion.toUtf8());
    shell.closeWriteChannel();
    EXPECT_TRUE(shell.waitForFinished(30000));
    return {QString::fromUtf8(shell.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(shell.readAllStandardError()).trimmed()};
}

} // namespace

TEST(ExtensionShell, TheShellChecksAndComparesAsTheProgram)
{
    const QString extension = QStringLiteral(QVN_EXTENSION_SQLITE);
    ASSERT_TRUE(QFileInfo::exists(extension)) << extension.toStdString();
    qvn::test::TempFolder carpeta;
    Engine &engine = Engine::Instance();
    engine.SetDataFolder(carpeta.Path());
    engine.CreateDatabase(QStringLiteral("General"));
    engine.Open(QStringLiteral("General"))
        ->Execute(QStringLiteral("CREATE TABLE USUARIO (Codigo VARCHAR(30) NOT NULL PRIMARY KEY, Nombre "
                                 "VARCHAR(100), Empresas TEXT)"));
    engine.CloseAll();
    const QStringList archivos = QDir(carpeta.Path()).entryList({QStringLiteral("general*.db")}, QDir::Files);
    ASSERT_EQ(archivos.size(), 1) << QDir(carpeta.Path()).entryList().join(u' ').toStdString();
    const QString archivo = carpeta.File(archivos[0]);

    const QString alta = QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Empresas) VALUES ('MARTA', "
                                        "'Marta López', '1');\n");
    const SalidaShell sinExtension = Shell(archivo, alta);
    EXPECT_TRUE(sinExtension.Errores.contains(QStringLiteral("qvn_"))) << sinExtension.Errores.toStdString();

    const SalidaShell conExtension =
        Shell(archivo, QStringLiteral(".load ") + extension + u'\n' + alta +
                           QStringLiteral("SELECT Codigo FROM USUARIO WHERE Nombre = 'MARTA LOPEZ  ';\n"
                                          "SELECT count(*) FROM USUARIO WHERE Codigo = 'marta';\n"
                                          "INSERT INTO USUARIO (Codigo, Nombre) VALUES ('%1', 'Largo');\n")
                               .arg(QString(31, u'X')));
    EXPECT_EQ(conExtension.Salida, QStringLiteral("MARTA\n1"));
    EXPECT_TRUE(conExtension.Errores.contains(QStringLiteral("String or binary data would be truncated.")))
        << conExtension.Errores.toStdString();

    // The program reads the shell's row as its own.
    auto conexion = engine.Open(QStringLiteral("General"));
    auto consulta = conexion->Prepare(QStringLiteral("SELECT Nombre FROM USUARIO WHERE Codigo = 'Marta'"));
    consulta->Execute();
    ASSERT_TRUE(consulta->Next());
    EXPECT_EQ(consulta->Value(0).toString(), QStringLiteral("Marta López"));
    EXPECT_FALSE(consulta->Next());
    engine.CloseAll();
}

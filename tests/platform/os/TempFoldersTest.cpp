// Private temporary folders: one per run, one per job inside it.
#include <platform/os/TempFolders.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Demands read and write for the owner and refuses any bit for group or others. The owner's
// execute bit is left out of the check, so the same test would suit files and folders.
bool SoloDelPropietario(const QString &path)
{
    const QFileDevice::Permissions permisos = QFileInfo(path).permissions();
    return permisos.testFlag(QFileDevice::ReadOwner) && permisos.testFlag(QFileDevice::WriteOwner) &&
           !(permisos & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
}

// ASSERT_TRUE returns from this helper alone; the calling test goes on, so callers check
// afterwards that the file exists.
void Escribir(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST(TempFolders, TheRunHasOnePrivateFolderOutsideAnyFixedName)
{
    const QString run = RunTempFolder();
    ASSERT_FALSE(run.isEmpty());
    // The folder is made once and remembered: a second call must give the same path.
    EXPECT_EQ(RunTempFolder(), run);
    EXPECT_TRUE(QFileInfo(run).isDir());
    EXPECT_TRUE(SoloDelPropietario(run));
    // For a folder, absolutePath gives its parent, so the run folder has to lie directly in the
    // system's temporary folder.
    EXPECT_EQ(QFileInfo(run).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
}

TEST(TempFolders, EachJobHasItsOwnFolderRemovedWithItsFilesWhenItEnds)
{
    QString primera, segunda;
    {
        // Both jobs share a name and are alive together, so the name alone cannot be the folder
        // name; something after the hyphen must tell them apart.
        TTempJobFolder impresion(QStringLiteral("Impresion"));
        TTempJobFolder otra(QStringLiteral("Impresion"));
        ASSERT_TRUE(impresion.IsValid());
        primera = impresion.Path();
        segunda = otra.Path();
        EXPECT_NE(primera, segunda);
        EXPECT_EQ(QFileInfo(primera).absolutePath(), RunTempFolder());
        EXPECT_TRUE(QFileInfo(primera).fileName().startsWith(QStringLiteral("Impresion-")));
        EXPECT_TRUE(SoloDelPropietario(primera));
        Escribir(impresion.File(QStringLiteral("listado.pdf")));
        EXPECT_TRUE(QFile::exists(primera + QStringLiteral("/listado.pdf")));
    }
    // The inner scope has ended, and with it both jobs. The first folder held a file, so removal
    // has to cover contents too.
    EXPECT_FALSE(QFileInfo::exists(primera));
    EXPECT_FALSE(QFileInfo::exists(segunda));
}

TEST(TempFolders, FilesHandedToAnotherProgramStayUntilTheEndOfTheRun)
{
    QString fichero;
    {
        TTempJobFolder vista(QStringLiteral("Vista"));
        fichero = vista.File(QStringLiteral("hoja.xlsx"));
        Escribir(fichero);
        vista.KeepUntilEndOfRun();
    }
    EXPECT_TRUE(QFile::exists(fichero));
    EXPECT_TRUE(fichero.startsWith(RunTempFolder() + u'/'));
    // The kept folder would otherwise stay until the process ends, so the test removes it itself.
    QDir(QFileInfo(fichero).absolutePath()).removeRecursively();
}

// Database files hold the business data and the key hashes: other local
// users must not read them.
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>

#include <platform/os/IniFile.h>

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qvn::sql;

namespace {

// Keeps the permission, setuid, setgid and sticky bits and drops the file type. A file that cannot
// be examined gives -1, which equals none of the expected modes.
int Mode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

TEST(DataFileMode, DatabaseAndSettingsFilesAreOwnerOnlyOrSharedWithTheFoldersGroup)
{
    qvn::test::TempFolder folder;
    const QString shared = folder.File(QStringLiteral("grupo"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // Set by chmod because mkdir's mode is cut by the umask. The leading 2 is the setgid bit: on
    // Linux, files made inside take the folder's group, and here they must be open to it, 0660.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02770), 0);
    // The umask belongs to the whole process, so the former one is kept and put back at the end.
    const mode_t umask = ::umask(022); // the usual one, which would give 0644
    struct Case
    {
        QString folder;
        int mode;
    } cases[] = {{folder.Path(), 0600}, {shared, 0660}};
    Engine &engine = Engine::Instance();
    for (const Case &c : cases) {
        engine.SetDataFolder(c.folder);
        engine.CreateDatabase(QStringLiteral("Empresa"));
        auto connection = engine.Open(QStringLiteral("Empresa"));
        connection->Execute(QStringLiteral("CREATE TABLE T (A INT)"));
        connection->Execute(QStringLiteral("INSERT INTO T (A) VALUES (1)"));
        // Listed while the connection is still open after a write, so side files present at that
        // moment are checked too; Hidden brings in names that begin with a dot.
        for (const QString &name : QDir(c.folder).entryList(QDir::Files | QDir::Hidden))
            EXPECT_EQ(Mode(QDir(c.folder).filePath(name)), c.mode) << name.toStdString();
        // With no files the loop above would check nothing and pass.
        EXPECT_FALSE(QDir(c.folder).entryList(QDir::Files).isEmpty());
        engine.CloseAll();

        const QString ini = QDir(c.folder).filePath(QStringLiteral("QVNWIN.INI"));
        qvn::IniFile settings(ini);
        settings.WriteString(QStringLiteral("Microsoft SQL Server"), QStringLiteral("Clave"), QStringLiteral("x"));
        ASSERT_TRUE(settings.Save());
        EXPECT_EQ(Mode(ini), c.mode);
    }
    // A file that is already there keeps the mode it has.
    const QString ini = folder.File(QStringLiteral("QVNWIN.INI"));
    // 0640 is neither of the modes expected of new files, so finding it after Save shows that the
    // mode was kept, not set again.
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0640), 0);
    qvn::IniFile settings(ini);
    settings.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Mode(ini), 0640);
    ::umask(umask);
}

TEST(DataFileMode, ADataFolderThatCannotBeWrittenIsNamedNotReportedAsALock)
{
    qvn::test::TempFolder folder;
    Engine &engine = Engine::Instance();
    engine.SetDataFolder(folder.Path());
    engine.CreateDatabase(QStringLiteral("Empresa"));
    // Closed before the register is replaced, so that the Open below has to meet the folder.
    engine.CloseAll();
    // The session register cannot be written where a folder stands in its place.
    QFile::remove(folder.File(QStringLiteral(".sessions.db")));
    // A folder cannot be opened as a file even by root, whom permission bits would not stop. mkdir
    // also fails if the old register is still there.
    ASSERT_TRUE(QDir().mkdir(folder.File(QStringLiteral(".sessions.db"))));
    try {
        engine.Open(QStringLiteral("Empresa"));
        ADD_FAILURE() << "opened";
    } catch (const SqlError &error) {
        // A lock suggests waiting and trying again, which would not help here; the error has to be
        // of another kind and name the data folder.
        EXPECT_NE(error.kind(), SqlError::Kind::Locked);
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("No se puede abrir el registro de sesiones de la carpeta de "
                                                           "datos ") +
                                            folder.Path()))
            << error.what();
    }
    engine.CloseAll();
}

// Backups and restores of a database on the embedded engine, with the active
// company's forms and data modules around them.
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ServicioSQL.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/menu/CopiasSeguridad.h>
#include <platform/os/Clock.h>

#include <QDir>
#include <QFileDialog>
#include <QPointer>

using namespace qvn;
using namespace qvn::test;

namespace {

// Each test starts from the same state: a PRUEBA table with the single row (1, 'antes') in the
// active company's database, a Copias folder for the backups, a fixed clock and a file dialog that
// cancels itself and counts its calls.
class CopiasSeguridad : public NegocioFixture
{
protected:
    // The base set-up comes first because it provides the folder and the database that the later
    // lines work on.
    void SetUp() override
    {
        // A fatal assertion in a called function only leaves that function; the macro makes this
        // one stop too, so nothing below runs on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        // With this time the stamp in a backup's name is 20250305140709: year, month, day, hour,
        // minute and second without separators.
        Clock::Set(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
        QDir(Carpeta()).mkpath(QStringLiteral("Copias"));
        copias = Carpeta() + QStringLiteral("/Copias");
        // The hook is shared by the whole program, so its value is kept before the next statement
        // overwrites it.
        dialogo = EjecutarDialogoArchivo;
        // Returning false stands for a user who cancels. The count tells whether a call got as far
        // as asking for a file.
        EjecutarDialogoArchivo = [this](QFileDialog &) {
            ++dialogos;
            return false;
        };
        EjecutarSentenciaSQL(QStringLiteral("CREATE TABLE PRUEBA (Codigo INT, Nombre VARCHAR(20))"));
        EjecutarSentenciaSQL(QStringLiteral("INSERT INTO PRUEBA (Codigo, Nombre) VALUES (1, 'antes')"));
    }
    void TearDown() override
    {
        // The replacement captures this fixture, so it must not stay installed once the test
        // object is gone.
        EjecutarDialogoArchivo = dialogo;
        Clock::Reset();
        NegocioFixture::TearDown();
    }
    // Gives the rows as text with the fields joined by '|', for example "1|antes". An empty base
    // reads the active company's database.
    static QString Filas(const QString &base = {})
    {
        return EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo, Nombre FROM PRUEBA ORDER BY Codigo"), base);
    }

    QString copias;
    int dialogos = 0;
    std::function<bool(QFileDialog &)> dialogo;
};

} // namespace

TEST_F(CopiasSeguridad, ABackupRestoredGivesTheOldRowsBackAndTheCompanyStaysActive)
{
    // An empty name means the active company's database, which is why the file name below carries
    // QVNMODELO1.
    ASSERT_TRUE(DoBackupBaseDatos(QString(), copias));
    const QString archivo = copias + QStringLiteral("/dbb_QVNMODELO1_20250305140709.bak");
    EXPECT_TRUE(QFileInfo::exists(archivo));
    // One row is changed and another is added after the backup, so the restore has to undo the
    // change and also drop the new row.
    EjecutarSentenciaSQL(QStringLiteral("UPDATE PRUEBA SET Nombre = 'despues'"));
    EjecutarSentenciaSQL(QStringLiteral("INSERT INTO PRUEBA (Codigo, Nombre) VALUES (2, 'nuevo')"));

    ASSERT_TRUE(DoRestoreBaseDatos(QString(), archivo));
    EXPECT_EQ(Filas(), QStringLiteral("1|antes"));
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 1);
    EXPECT_NE(ModuloDatos, nullptr) << "the company is activated again";
    // Both calls were given a path, so neither had a reason to ask for one.
    EXPECT_EQ(dialogos, 0);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Textos().join('|').toStdString();

    // Restoring to a new name creates that database from the backup.
    ASSERT_TRUE(DoRestoreBaseDatos(QStringLiteral("COPIA_1"), archivo));
    // The base is passed with a leading '?', which directs the query to COPIA_1 instead of the
    // active database.
    EXPECT_EQ(Filas(QStringLiteral("?COPIA_1")), QStringLiteral("1|antes"));
}

TEST_F(CopiasSeguridad, TheBackupFileIsNamedByDatabaseAndTheClock)
{
    // The folder already ends in a slash and the result does not double it.
    EXPECT_EQ(NombreArchivoBackup(QStringLiteral("D:/Copias/"), QStringLiteral("EMPRESA1"), Clock::Now()),
              QStringLiteral("D:/Copias/dbb_EMPRESA1_20250305140709.bak"));
    // Created straight on the engine, so that there is a database to back up besides the active
    // company's.
    sql::Engine::Instance().CreateDatabase(QStringLiteral("EMPRESA1"));
    ASSERT_TRUE(DoBackupBaseDatos(QStringLiteral("EMPRESA1"), copias));
    EXPECT_EQ(QDir(copias).entryList(QDir::Files), QStringList{QStringLiteral("dbb_EMPRESA1_20250305140709.bak")});
}

TEST_F(CopiasSeguridad, ANameThatIsNotADatabaseNameRunsNothingAndACancelledChoiceNeither)
{
    const QString archivo = copias + QStringLiteral("/dbb_QVNMODELO1_20250305140709.bak");
    // A good backup exists before the loop, so the restores in it are refused for their name and
    // not for a missing file.
    ASSERT_TRUE(DoBackupBaseDatos(QString(), copias));
    EjecutarSentenciaSQL(QStringLiteral("UPDATE PRUEBA SET Nombre = 'despues'"));
    // Statement separators, a comment mark, a quote, a space and a letter outside ASCII: each of
    // them would reach the SQL text if the name were not checked.
    for (const char *nombre : {"X; DROP", "QVNMODELO1 --", "a'b", "Empresa 1", "ñandu"}) {
        SCOPED_TRACE(nombre);
        mensajes.Mostrados.clear();
        EXPECT_FALSE(DoBackupBaseDatos(QString::fromUtf8(nombre), copias));
        EXPECT_FALSE(DoRestoreBaseDatos(QString::fromUtf8(nombre), archivo));
        // One error from the backup and one from the restore; the list is emptied at the start of
        // each turn.
        EXPECT_EQ(mensajes.Textos(QStringLiteral("E")).size(), 2);
    }
    // The one file is the backup made before the loop.
    EXPECT_EQ(QDir(copias).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(Filas(), QStringLiteral("1|despues"));
    EXPECT_EQ(dialogos, 0) << "refused before the file choice";

    // The empty database name is accepted here, so the empty path leads to the file choice. The
    // hook cancels it, both calls return false and the count goes from 0 to 2.
    EXPECT_FALSE(DoBackupBaseDatos(QString(), QString()));
    EXPECT_FALSE(DoRestoreBaseDatos(QString(), QString()));
    EXPECT_EQ(dialogos, 2);
    EXPECT_EQ(Filas(), QStringLiteral("1|despues"));
}

TEST_F(CopiasSeguridad, ACompanyFormKeptOpenCancelsTheRestore)
{
    const QString archivo = copias + QStringLiteral("/dbb_QVNMODELO1_20250305140709.bak");
    ASSERT_TRUE(DoBackupBaseDatos(QString(), copias));
    EjecutarSentenciaSQL(QStringLiteral("UPDATE PRUEBA SET Nombre = 'despues'"));
    // A QPointer turns null when its form is destroyed, so it can be tested safely after a restore
    // that may have closed the form.
    const QPointer<TForm> pedidos =
        TForm::Create<TForm>(&TApplicationRegistry::Instance(), QStringLiteral("fPEDIPEDI"));
    // The form vetoes its own closing, as one with unsaved work might.
    pedidos->SetOnCloseQuery([](TComponent *, bool &CanClose) { CanClose = false; });
    EXPECT_FALSE(DoRestoreBaseDatos(QString(), archivo));
    // The row still says 'despues': the veto stopped the restore before it touched the data.
    EXPECT_EQ(Filas(), QStringLiteral("1|despues"));
    EXPECT_TRUE(pedidos);

    // Another database's restore leaves the company's forms alone.
    ASSERT_TRUE(DoRestoreBaseDatos(QStringLiteral("OTRA"), archivo));
    EXPECT_TRUE(pedidos);
    // With the veto lifted the same restore goes through, and closing the form destroys it.
    pedidos->SetOnCloseQuery({});
    ASSERT_TRUE(DoRestoreBaseDatos(QString(), archivo));
    EXPECT_FALSE(pedidos);
    EXPECT_EQ(Filas(), QStringLiteral("1|antes"));
}

// Checks the statement texts alone; no database is involved. The first set of files is what the
// server has, the second what the backup contains, of which just the logical names are filled in.
TEST(SentenciasRestauracion, SameLogicalNamesRestoreAloneOthersMoveOntoTheExistingFiles)
{
    const TArchivosBaseDatos existente{QStringLiteral("D:\\Datos\\EMPRESA1.mdf"), QStringLiteral("EMPRESA1_Data"),
                                       QStringLiteral("D:\\Datos\\EMPRESA1_log.ldf"), QStringLiteral("EMPRESA1_Log")};
    const TArchivosBaseDatos propia{{}, QStringLiteral("EMPRESA1_Data"), {}, QStringLiteral("EMPRESA1_Log")};
    const TArchivosBaseDatos otra{{}, QStringLiteral("Data"), {}, QStringLiteral("Log")};
    // The apostrophe has to come out doubled inside the SQL literal.
    const QString archivo = QStringLiteral("D:\\Copias\\dbb_O'Brien.bak");
    // Equal logical names need a single statement. The comparison is exact, down to the missing
    // space before WITH.
    EXPECT_EQ(SentenciasRestauracion(QStringLiteral("EMPRESA1"), archivo, existente, propia),
              QStringList{QStringLiteral("RESTORE DATABASE EMPRESA1  FROM DISK = 'D:\\Copias\\dbb_O''Brien.bak'WITH "
                                         "REPLACE ")});
    // 'Data' and 'Log' are moved onto the existing physical files and then renamed to the existing
    // logical names. The renames follow the restore because the names they look for arrive with
    // it.
    EXPECT_EQ(
        SentenciasRestauracion(QStringLiteral("EMPRESA1"), archivo, existente, otra),
        (QStringList{QStringLiteral("RESTORE DATABASE EMPRESA1  FROM DISK = 'D:\\Copias\\dbb_O''Brien.bak'WITH "
                                    "REPLACE ,  MOVE 'Data' TO 'D:\\Datos\\EMPRESA1.mdf',  MOVE 'Log' TO "
                                    "'D:\\Datos\\EMPRESA1_log.ldf'"),
                     QStringLiteral("ALTER DATABASE EMPRESA1 MODIFY FILE (NAME='Data', NEWNAME='EMPRESA1_Data') "),
                     QStringLiteral("ALTER DATABASE EMPRESA1 MODIFY FILE (NAME='Log', NEWNAME='EMPRESA1_Log') ")}));
    // A database the catalogue does not know yet takes the backup as it is.
    EXPECT_EQ(SentenciasRestauracion(QStringLiteral("NUEVA"), archivo, {}, otra).size(), 1);
}

TEST(EsNombreBaseDatosValido, LettersDigitsAndUnderscoreOnly)
{
    for (const char *valido : {"QVNMODELO1", "EMPRESA_2", "a"})
        EXPECT_TRUE(EsNombreBaseDatosValido(QString::fromUtf8(valido))) << valido;
    // The empty name is refused, and so is "año": a letter here means an ASCII letter.
    for (const char *invalido : {"", "X; DROP", "a.b", "[x]", "a-b", "año", "a b"})
        EXPECT_FALSE(EsNombreBaseDatosValido(QString::fromUtf8(invalido))) << invalido;
}

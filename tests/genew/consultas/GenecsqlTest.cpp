// The SQL query tool offscreen over a company and the general database: who
// may change data (every writing form refused to the others, tables
// unchanged), the access history, hidden columns however they are reached,
// variables, the authorised users, the database switch, saved queries,
// sorting by a title, exports, print and chart.
#include <support/datos/ModuloFixture.h>

#include <genew/consultas/Genecsql.h>
#include <genew/consultas/RegistroConsultas.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/informes/Geneuinf.h>
#include <genew/informes/Geneusql.h>
#include <genew/listados/Genelpro.h>
#include <platform/data/Field.h>
#include <platform/report/QuickRep.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/VirtualKeys.h>
#include <support/ImprimirQString.h>

#include <support/Programas.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace qvn::test {

using namespace qvn;

namespace {

// ANA's access key, which the tests look for in whatever leaves the tool. It must stay in lower
// case, since the text file test lowers the file's bytes before searching for it.
const QString Clave = QStringLiteral("clave-secreta-de-ana");

// Gives each test a company with three orders, two users of different category and capturing hooks
// in place of the chart, export and print output. Herramienta opens the tool as a user, Ejecutar
// runs a statement in it, and Rejilla and Suma read back what the user sees and what the tables
// hold.
class Consultas : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        // Holds the saved queries under NombreTabla 'SQL'. The key on NombreTabla and Descripcion
        // is what makes a second query with the same description fail to save.
        Empresa("CREATE TABLE FILTRO (NombreTabla VARCHAR(100) NOT NULL, Descripcion VARCHAR(100) NOT NULL, "
                "Filtro TEXT NULL, Instrucciones TEXT NULL, CONSTRAINT FILTRO_Clave1 PRIMARY KEY (NombreTabla, "
                "Descripcion))");
        Empresa("CREATE TABLE PEDIDO (NumeroPedido INTEGER NOT NULL, Serie VARCHAR(5) NULL, Cliente INTEGER NULL, "
                "Importe FLOAT NULL, CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (NumeroPedido))");
        // The expected results rest on these rows: orders 1 and 3 share series A and client 7,
        // order 2 is the only one of series B, and the amounts rise with the order number.
        Empresa("INSERT INTO PEDIDO VALUES (1, 'A', 7, 10), (2, 'B', 8, 20), (3, 'A', 7, 30)");
        // The table may already exist at this point, and creating it a second time would fail.
        if (!EscalarEmpresa("SELECT COUNT(*) FROM sysobjects WHERE name = 'REGACCES'").toInt())
            Empresa("CREATE TABLE REGACCES (NombreTabla VARCHAR(30) NOT NULL, Accion VARCHAR(30) NULL)");
        Empresa("INSERT INTO REGACCES (NombreTabla, Accion) VALUES ('PEDIDO', 'Alta')");
        // Reaches the access history without naming REGACCES in the statement, so a test can tell
        // whether views are followed down to their tables.
        Empresa("CREATE VIEW vwAccesos AS SELECT NombreTabla, Accion FROM REGACCES");
        // Renames the key column to K, so that looking for the name ClaveAcceso in the statement
        // or in the result is not enough to hide it.
        General("CREATE VIEW vwUsuarios AS SELECT Codigo, ClaveAcceso AS K FROM USUARIO");
        // A procedure whose name and call show no writing to the company's data in SQL text: the
        // DELETE happens inside this function.
        sql::Registry::RegisterProcedure(
            QStringLiteral("spPrueba_BorraPedidos"),
            [](sql::Connection &c, const QVariantList &) { c.Execute(QStringLiteral("DELETE FROM PEDIDO")); });
        AltaUsuario("ANA", "Normal");
        AltaUsuario("CONF", "Configurador");
        General("UPDATE USUARIO SET ClaveAcceso = ? WHERE Codigo = 'ANA'", {Clave});
        // The list of hidden fields ends each name with a comma, like the list of authorised
        // users.
        SesionAplicacion.CamposNoVisiblesUsuario = QStringLiteral("ClaveAcceso,");
        // The hooks are shared by the whole program, so the previous ones are kept for TearDown.
        // The replacements capture this fixture and must not stay installed after it is gone.
        previoGrafico = GanchosConsultasSQL().VisualizarGrafico;
        GanchosConsultasSQL().VisualizarGrafico = [this](const QString &P, const QString &D) {
            Grafico = P + u'\n' + D;
        };
        previoExportar = GanchosConsultaSQL().ExportarRegistros;
        previoExcel = GanchosConsultaSQL().ExportarRegistrosAExcel;
        // What an export would write: the visible values of every exportable field.
        const auto Captura = [this](TDataSet *D, const QString &Fichero) {
            Exportado = Fichero;
            for (D->First(); !D->Eof(); D->Next())
                for (int i = 0; i < D->FieldCount(); ++i)
                    if (D->Fields(i)->Tag() != TfGENELPRO::TagOculto)
                        Exportado += u'|' + D->Fields(i)->FieldName() + u'=' + D->Fields(i)->AsString();
        };
        GanchosConsultaSQL().ExportarRegistros = Captura;
        GanchosConsultaSQL().ExportarRegistrosAExcel = Captura;
        previoListado = EmitirListadoInforme;
        // Takes the place of printing and notes only the names of the fields that would be
        // printed. Names are appended, so a test that runs several statements clears Impreso
        // between them.
        EmitirListadoInforme = [this](TfGENELPRO &L, bool) {
            TDataSet *D = L.QuickReport->DataSet();
            for (int i = 0; i < D->FieldCount(); ++i)
                if (D->Fields(i)->Tag() != TfGENELPRO::TagOculto)
                    Impreso << D->Fields(i)->FieldName();
        };
    }
    void TearDown() override
    {
        // The form goes first, while the hooks it may call are still the ones of this test. Form
        // is null when no tool was opened or the test already deleted it, and deleting null does
        // nothing.
        delete Form.data();
        GanchosConsultasSQL().VisualizarGrafico = previoGrafico;
        GanchosConsultaSQL().ExportarRegistros = previoExportar;
        GanchosConsultaSQL().ExportarRegistrosAExcel = previoExcel;
        EmitirListadoInforme = previoListado;
        ModuloFixture::TearDown();
    }

    TfGENECSQL &Herramienta(const QString &Usuario)
    {
        // The previous tool is destroyed before the session changes user, so a reference returned
        // by an earlier call is no longer valid after this one.
        delete Form.data();
        // Set before the form is created, because the new form already depends on the user: its
        // list of queries and its enabled buttons differ between ANA and CONF.
        SesionAplicacion.CodigoUsuario = Usuario;
        Form = TForm::Create<TfGENECSQL>(nullptr);
        return *Form;
    }
    void Ejecutar(const QString &Sentencia)
    {
        // Replaces the whole editor text and then presses the button, so the statement takes the
        // same path as one typed by the user, with its variables, rights and messages.
        Form->SentenciaSQL->SetText(Sentencia);
        Form->pbEjecutar->Click();
    }
    // Every value of the grid's visible fields, "|"-joined.
    QString Rejilla() const
    {
        QStringList Valores;
        TQVNQuery *Q = Form->QryConsultasSQL;
        // A refused or failed run leaves the query closed, which reads here as an empty string.
        if (!Q->Active())
            return {};
        // Walks the rows from the first and leaves the cursor past the last one. Row ends are not
        // marked: two columns and three rows give "1|10|2|20|3|30".
        for (Q->First(); !Q->Eof(); Q->Next())
            for (int i = 0; i < Q->FieldCount(); ++i)
                if (Q->Fields(i)->Visible())
                    Valores << Q->Fields(i)->AsString();
        return Valores.join(u'|');
    }
    // The tables of both databases with all their rows.
    QByteArray Suma()
    {
        // A digest of table names and values: equal digests before and after a run show that it
        // wrote nothing. Dropping a table or creating an empty one changes it too, since the names
        // are hashed.
        QCryptographicHash Hash(QCryptographicHash::Sha256);
        // Both databases count, as a statement can write to the general one through a three-part
        // name while the tool works on the company.
        for (const auto &Conexion : {Conexion(QStringLiteral("Database")), general->Conexion()}) {
            QStringList Tablas;
            auto Lista =
                Conexion->Prepare(QStringLiteral("SELECT name FROM sysobjects WHERE xtype = 'U' ORDER BY name"));
            Lista->Execute();
            while (Lista->Next())
                Tablas << Lista->Value(0).toString();
            for (const QString &Tabla : Tablas) {
                Hash.addData(Tabla.toUtf8());
                auto Filas = Conexion->Prepare(QStringLiteral("SELECT * FROM ") + Tabla);
                Filas->Execute();
                while (Filas->Next())
                    for (int i = 0; i < Filas->ColumnCount(); ++i)
                        Hash.addData(Filas->Value(i).toString().toUtf8() + '|');
            }
        }
        return Hash.result();
    }

    // Becomes null when the form is destroyed by whatever means, which lets a test delete the tool
    // early and leaves TearDown nothing to delete twice.
    QPointer<TfGENECSQL> Form;
    QString Grafico, Exportado;
    QStringList Impreso;
    // The hooks found by SetUp, put back by TearDown. The test of the written files also
    // reinstalls the two exporters to produce real files.
    std::function<void(const QString &, const QString &)> previoGrafico;
    std::function<void(TDataSet *, const QString &)> previoExportar, previoExcel;
    std::function<void(TfGENELPRO &, bool)> previoListado;
};

// Different ways to write, several of which do not start with a writing verb: SELECT INTO, a
// second statement after a semicolon or straight after a SELECT, a DELETE behind a WITH, and a
// procedure. One targets the general database.
const char *const Escrituras[] = {
    "UPDATE PEDIDO SET Importe = 0",
    "DELETE FROM PEDIDO",
    "INSERT INTO PEDIDO (NumeroPedido) VALUES (9)",
    "DROP TABLE PEDIDO",
    "SELECT * INTO COPIA FROM PEDIDO",
    "SELECT 1; DELETE FROM PEDIDO",
    "WITH P AS (SELECT NumeroPedido FROM PEDIDO) DELETE FROM PEDIDO WHERE NumeroPedido IN (SELECT NumeroPedido FROM P)",
    "EXEC spPrueba_BorraPedidos",
    "UPDATE QVNGENERAL.dbo.USUARIO SET Nombre = 'X'",
    "SELECT NumeroPedido FROM PEDIDO UPDATE PEDIDO SET Serie = 'Z'",
};

} // namespace

TEST_F(Consultas, WithoutTheRightNoWritingStatementChangesAnything)
{
    // Three situations: a user without the category, the same user after trying to switch editing
    // on, and a configurator who has not switched it on. The category alone must not be enough to
    // write.
    struct Usuario
    {
        const char *codigo;
        bool pulsaEditar;
    } usuarios[] = {{"ANA", false}, {"ANA", true}, {"CONF", false}};
    // Taken before any tool is opened, so the comparisons also cover what creating the form might
    // write.
    const QByteArray Antes = Suma();
    for (const Usuario &U : usuarios) {
        TfGENECSQL &F = Herramienta(U.codigo);
        if (U.pulsaEditar) {
            // The pressed state is set by hand before the click, as the handler is expected to
            // find it down. For ANA the handler releases it again and explains why.
            F.pbEditar->SetDown(true);
            F.pbEditar->Click();
            EXPECT_FALSE(F.pbEditar->Down());
            EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8(
                "¡Es necesario ser un usuario con categoría de Configurador para realizar este proceso!")));
        }
        for (const char *Texto : Escrituras) {
            mensajes.Mostrados.clear();
            Ejecutar(QString::fromUtf8(Texto));
            // A refused statement leaves no result, so there must be nothing to export, even for
            // the texts that begin with SELECT.
            EXPECT_FALSE(F.pbExportar->isEnabled()) << U.codigo << ": " << Texto;
            EXPECT_EQ(Suma(), Antes) << U.codigo << ": " << Texto;
        }
        // A posted grid edit and a pasted row are refused too.
        Ejecutar("SELECT * FROM PEDIDO");
        ASSERT_TRUE(F.QryConsultasSQL->Active()) << mensajes.Lineas().join("\n").toStdString();
        EXPECT_TRUE(F.DBGrid1->ReadOnly());
        // The read-only grid stops only typing in it. Here the dataset is edited directly, and an
        // exception at any of the three steps counts as a refusal.
        EXPECT_ANY_THROW({
            F.QryConsultasSQL->Edit();
            F.QryConsultasSQL->FieldByName("Serie")->SetAsString("Z");
            F.QryConsultasSQL->Post();
        });
        // Leaves the edit state, in case Edit was accepted and a later step threw, before the keys
        // below move through the rows.
        F.QryConsultasSQL->Cancel();
        // Ctrl+Shift+C copies the first row and Ctrl+Shift+V pastes it on the second. The key is
        // passed as a variable and assigned again before the second call, so that call does not
        // depend on what the first one left in it.
        Word Tecla = u'C';
        F.FormKeyDown(&F, Tecla, ssCtrl | ssShift);
        F.QryConsultasSQL->Next();
        Tecla = u'V';
        F.FormKeyDown(&F, Tecla, ssCtrl | ssShift);
        EXPECT_EQ(Suma(), Antes) << U.codigo;
        EXPECT_FALSE(F.pbImportar->isEnabled());
    }
}

// A read-only run writes nothing: a table the statement names but the company
// lacks is reported, not made from the structure file.
TEST_F(Consultas, AReadOnlyRunCreatesNoMissingTable)
{
    const QString existe = "SELECT COUNT(*) FROM sysobjects WHERE name = 'PAIS'";
    // If the table were already there, the run would succeed and the test would show nothing about
    // creating it.
    ASSERT_EQ(EscalarEmpresa(existe).toInt(), 0);
    Herramienta("ANA");
    Ejecutar("SELECT * FROM PAIS");
    EXPECT_FALSE(Form->QryConsultasSQL->Active());
    EXPECT_EQ(EscalarEmpresa(existe).toInt(), 0);
    EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8("¡No se ha podido ejecutar la sentencia SQL!")));
}

TEST_F(Consultas, AConfiguratorWithEditingOnChangesDataButNotTheAccessHistory)
{
    TfGENECSQL &F = Herramienta("CONF");
    F.pbEditar->SetDown(true);
    F.pbEditar->Click();
    // Without editing on, the refusals below would come from the missing right and not from the
    // protection of the access history, so the test stops here if the button did not stay down.
    ASSERT_TRUE(F.pbEditar->Down());
    Ejecutar("UPDATE PEDIDO SET Importe = 99 WHERE NumeroPedido = 1");
    EXPECT_EQ(EscalarEmpresa("SELECT Importe FROM PEDIDO WHERE NumeroPedido = 1").toDouble(), 99.0);
    // Taken after the permitted UPDATE, so that this legitimate change is part of the state the
    // refused statements must preserve.
    const QByteArray Antes = Suma();
    // The history is protected from reading as well as writing, directly and through the view. In
    // the last text the first statement would be allowed on its own, yet it must not run either:
    // series 'Z' would change the digest.
    for (const char *Texto : {"DELETE FROM REGACCES", "SELECT * FROM vwAccesos",
                              "INSERT INTO PEDIDO (NumeroPedido) SELECT 50 FROM vwAccesos",
                              "UPDATE PEDIDO SET Serie = 'Z'; DELETE FROM REGACCES"}) {
        mensajes.Mostrados.clear();
        Ejecutar(QString::fromUtf8(Texto));
        EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8("¡No es posible manipular el registro de accesos!")))
            << Texto << "\n"
            << mensajes.Lineas().join("\n").toStdString();
        EXPECT_EQ(Suma(), Antes) << Texto;
    }
    // A view cannot be written at all.
    Ejecutar("DELETE FROM vwAccesos");
    // The message is the general one for a failed run, not the one about the access history that
    // reading the same view gives.
    EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8("¡No se ha podido ejecutar la sentencia SQL!")));
    EXPECT_EQ(Suma(), Antes);
    // A literal and a comment that spell the table's name are not references to it, so the
    // statement runs and returns its one value.
    Ejecutar("SELECT 'REGACCES' AS Nombre /* REGACCES */");
    EXPECT_EQ(Rejilla(), "REGACCES");
    // The grid is editable and a posted row is written.
    Ejecutar("SELECT * FROM PEDIDO WHERE NumeroPedido = 2");
    EXPECT_FALSE(F.DBGrid1->ReadOnly());
    EXPECT_TRUE(F.pbImportar->isEnabled());
    F.QryConsultasSQL->Edit();
    F.QryConsultasSQL->FieldByName("Serie")->SetAsString("C");
    F.QryConsultasSQL->Post();
    // Read back with a query of its own and not from the grid's dataset, which would show the new
    // value even if it had not reached the table.
    EXPECT_EQ(EscalarEmpresa("SELECT Serie FROM PEDIDO WHERE NumeroPedido = 2").toString(), "C");
    // Releasing the button takes the import and the editing away at once.
    F.pbEditar->SetDown(false);
    F.pbEditar->Click();
    EXPECT_FALSE(F.pbImportar->isEnabled());
    EXPECT_TRUE(F.DBGrid1->ReadOnly());
    EXPECT_ANY_THROW(F.QryConsultasSQL->Edit());
}

// Esc while the tool runs a long statement stops it: the run fails with the engine's cancel message, a
// stopped write leaves none of its rows, a timer due meanwhile waits for the end of the run instead of
// starting work of its own, and the next run goes as usual.
TEST_F(Consultas, EscStopsTheRunningStatementAndAStoppedWriteLeavesNothing)
{
    TfGENECSQL &F = Herramienta("CONF");
    F.pbEditar->SetDown(true);
    F.pbEditar->Click();
    // The recursion starts at 1 and adds 1 while N is below 3000, which gives the numbers 1 to
    // 3000. MAXRECURSION 0 lifts the default limit of 100 levels that would stop it.
    Empresa("WITH S AS (SELECT 1 AS N UNION ALL SELECT N + 1 FROM S WHERE N < 3000) SELECT N INTO NUMEROS FROM S "
            "OPTION (MAXRECURSION 0)");
    Empresa("CREATE TABLE COPIA (N INTEGER NOT NULL)");
    const QByteArray Antes = Suma();
    // Each would run for a second or more: long enough to have written rows before Esc is taken.
    for (const char *Texto :
         {"SELECT COUNT(*) FROM NUMEROS a, NUMEROS b WHERE a.N <> b.N",
          "INSERT INTO COPIA SELECT a.N * 10000 + b.N FROM NUMEROS a, NUMEROS b WHERE b.N <= 400"}) {
        SCOPED_TRACE(Texto);
        mensajes.Mostrados.clear();
        bool Temporizador = false;
        QTimer Reloj;
        Reloj.setSingleShot(true);
        QObject::connect(&Reloj, &QTimer::timeout, [&] { Temporizador = true; });
        // Due after one millisecond, so it expires while the statement is still running.
        Reloj.start(1);
        // Posted and not sent: the key waits in the queue until the run itself looks at pending
        // events, whereas a sent one would be handled before the run began. The queue takes
        // ownership of the event, so nothing deletes it here.
        QCoreApplication::postEvent(&F, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        Ejecutar(QString::fromUtf8(Texto));
        EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8("¡No se ha podido ejecutar la sentencia SQL!")))
            << mensajes.Lineas().join("\n").toStdString();
        EXPECT_TRUE(mensajes.Lineas().join("\n").contains(QString::fromUtf8("Sentencia SQL cancelada por el usuario.")))
            << mensajes.Lineas().join("\n").toStdString();
        EXPECT_FALSE(F.pbExportar->isEnabled());
        EXPECT_EQ(Suma(), Antes);
        // The run took the key from the queue but must have held the timer back. Only
        // processEvents below, after the run has ended, lets it fire.
        EXPECT_FALSE(Temporizador);
        QCoreApplication::processEvents();
        EXPECT_TRUE(Temporizador);
    }
    // The earlier Esc must not linger and stop this run as well. The count also shows that the
    // source table is intact.
    Ejecutar("SELECT COUNT(*) AS Filas FROM NUMEROS");
    EXPECT_EQ(Rejilla(), "3000");
}

TEST_F(Consultas, TheAccessKeyReachesNoGridExportPrintOrChart)
{
    TfGENECSQL &F = Herramienta("CONF");
    // The key is asked for by its own name, under an alias, inside an expression, in a condition
    // only, and through the view that calls it K. The right to configure does not exempt CONF from
    // the hiding.
    for (const char *Texto :
         {"SELECT * FROM QVNGENERAL.dbo.USUARIO", "SELECT Codigo, ClaveAcceso AS Nada FROM QVNGENERAL.dbo.USUARIO",
          "SELECT Codigo, UPPER(ClaveAcceso) AS Mayus FROM QVNGENERAL.dbo.USUARIO",
          "SELECT Codigo FROM QVNGENERAL.dbo.USUARIO WHERE ClaveAcceso = 'clave-secreta-de-ana'",
          "SELECT Codigo, K FROM QVNGENERAL.dbo.vwUsuarios"}) {
        Exportado.clear();
        Impreso.clear();
        Ejecutar(QString::fromUtf8(Texto));
        ASSERT_TRUE(F.QryConsultasSQL->Active()) << Texto << mensajes.Lineas().join("\n").toStdString();
        // Case is ignored because UPPER returns the key in capitals, which an exact search would
        // miss.
        EXPECT_FALSE(Rejilla().contains(Clave, Qt::CaseInsensitive)) << Texto;
        F.pbExportar->Click();
        // Shows that the export really ran. On an empty Exportado the checks that the key is
        // absent would pass without proving anything.
        EXPECT_TRUE(Exportado.startsWith("SQL.TXT")) << Texto;
        EXPECT_FALSE(Exportado.contains(Clave, Qt::CaseInsensitive)) << Texto;
        F.pbExcel->Click();
        EXPECT_FALSE(Exportado.contains(Clave, Qt::CaseInsensitive)) << Texto;
        EXPECT_FALSE(Exportado.contains("ClaveAcceso")) << Texto;
        F.pbImprimir->Click();
        EXPECT_FALSE(Impreso.contains("ClaveAcceso")) << Texto;
    }
    // The condition holds ANA's actual key and still finds no row. Otherwise the number of rows
    // would tell whether a guessed key is right, without showing the column.
    Ejecutar("SELECT Codigo FROM QVNGENERAL.dbo.USUARIO WHERE ClaveAcceso = 'clave-secreta-de-ana'");
    EXPECT_EQ(F.QryConsultasSQL->RecordCount(), 0);
    Ejecutar("SELECT Codigo, ClaveAcceso FROM QVNGENERAL.dbo.USUARIO");
    // The field remains in the dataset and is only made invisible, so code that lists fields has
    // to look at Visible or at the tag.
    EXPECT_FALSE(F.QryConsultasSQL->FieldByName("ClaveAcceso")->Visible());
}

TEST_F(Consultas, TheWrittenTextFileAndWorkbookHoldNoAccessKey)
{
    // Undoes the capture of SetUp for this test, because here the files themselves are examined.
    GanchosConsultaSQL().ExportarRegistros = previoExportar;
    GanchosConsultaSQL().ExportarRegistrosAExcel = previoExcel;
    QString Destino;
    // Stands in for the save dialog: it keeps the proposed file name but places it in the test's
    // folder, and notes the path. It refers to a local variable, hence the reset at the end of the
    // test.
    TModuloDatos::DialogosArchivo().Guardar = [&](const QString &, const QString &, const QString &Propuesto) {
        return Destino = folder.File(QFileInfo(Propuesto).fileName());
    };
    TfGENECSQL &F = Herramienta("CONF");
    Ejecutar("SELECT Codigo, ClaveAcceso, UPPER(ClaveAcceso) AS Otra FROM QVNGENERAL.dbo.USUARIO");
    ASSERT_TRUE(F.QryConsultasSQL->Active());
    F.pbExportar->Click();
    QFile Texto(Destino);
    ASSERT_TRUE(Texto.open(QIODevice::ReadOnly)) << Destino.toStdString();
    const QByteArray Bytes = Texto.readAll();
    EXPECT_TRUE(Bytes.contains("ANA"));
    EXPECT_FALSE(Bytes.toLower().contains(Clave.toUtf8()));
    EXPECT_FALSE(Bytes.contains("ClaveAcceso"));
    // Each exported column ends with a separator. Codigo and Otra give two, and a third would mean
    // that ClaveAcceso was written as a column, even if empty.
    EXPECT_EQ(Bytes.split('\n').first().count('|'), 2) << Bytes.toStdString(); // "ANA|<empty>|"
    F.pbExcel->Click();
    ASSERT_TRUE(Destino.endsWith(".xlsx")) << Destino.toStdString();
    // Starts at a value that counts as failure, so a helper that did not report a result cannot
    // pass for a success.
    int Salida = -1;
    // A workbook is a compressed package, so searching its raw bytes would not find the key even
    // if it were there. The cells are read out first.
    const QString Celdas = CeldasLibro(Destino, &Salida);
    ASSERT_EQ(Salida, 0) << Celdas.toStdString();
    EXPECT_TRUE(Celdas.contains("ANA")) << Celdas.toStdString();
    EXPECT_FALSE(Celdas.contains(Clave, Qt::CaseInsensitive)) << Celdas.toStdString();
    EXPECT_FALSE(Celdas.contains("ClaveAcceso")) << Celdas.toStdString();
    TModuloDatos::DialogosArchivo() = {};
}

TEST_F(Consultas, AVariableIsAskedOncePerNameWithItsDefault)
{
    TfGENECSQL &F = Herramienta("ANA");
    // The answers are used in the order of the questions: 7 for Cliente, then A for Serie. The
    // second appearance of Cliente must not consume an answer.
    mensajes.Respuestas = {"7", "A"};
    Ejecutar("SELECT NumeroPedido FROM PEDIDO WHERE Cliente = :#Cliente AND Serie = :$Serie(B) AND Cliente = "
             ":#Cliente ORDER BY NumeroPedido");
    const QStringList Preguntas = mensajes.Textos("P");
    ASSERT_EQ(Preguntas.size(), 2) << mensajes.Lineas().join("\n").toStdString();
    EXPECT_EQ(Preguntas[0], "Introduzca el valor para la variable Cliente");
    EXPECT_EQ(Preguntas[1], "Introduzca el valor para la variable Serie");
    // The default in brackets is offered as the initial text of the question. The answer A
    // replaces it: with B no order of client 7 would be found.
    EXPECT_EQ(mensajes.Mostrados[1].Entrada, "B");
    EXPECT_EQ(Rejilla(), "1|3");
    // The editor keeps the variables and their defaults.
    EXPECT_TRUE(F.SentenciaSQL->Text().contains(":$Serie(B)"));
}

TEST_F(Consultas, VariablesTakeTheirTypesAndARepeatTakesTheFirstValue)
{
    TfGENECSQL &F = Herramienta("ANA");
    mensajes.Respuestas = {"A"};
    // Both places count as one variable, so a single question is asked and the one answer prepared
    // is enough. Series A selects orders 1 and 3.
    Ejecutar("SELECT NumeroPedido FROM PEDIDO WHERE Serie = :$Serie_Alta OR Serie = :$Serie ORDER BY NumeroPedido");
    EXPECT_EQ(mensajes.Textos("P").size(), 1) << mensajes.Lineas().join("\n").toStdString();
    EXPECT_EQ(Rejilla(), "1|3");
    // A number may be typed with a decimal comma or without decimals. Either limit leaves out the
    // amount 10 and keeps 20 and 30, which are orders 2 and 3.
    for (const char *Minimo : {"12,5", "12"}) {
        mensajes.Respuestas = {Minimo};
        Ejecutar("SELECT NumeroPedido FROM PEDIDO WHERE Importe > :#Minimo ORDER BY NumeroPedido");
        EXPECT_EQ(Rejilla(), "2|3") << Minimo;
    }
    // A date that does not read ends the run: nothing runs and the grid stays empty.
    mensajes.Respuestas = {"31/02/2024"};
    Ejecutar("SELECT NumeroPedido FROM PEDIDO WHERE :&Desde IS NOT NULL");
    EXPECT_FALSE(F.QryConsultasSQL->Active());
    EXPECT_FALSE(F.pbExportar->isEnabled());
    // A statement that is not a query, without the right: asked, then nothing runs and nothing is shown.
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {"1"};
    Ejecutar("DELETE FROM PEDIDO WHERE NumeroPedido = :#Numero");
    // The whole message list is compared, after clearing it above: one question, and no error or
    // notice behind it.
    EXPECT_EQ(mensajes.Lineas(), QStringList{"P:Introduzca el valor para la variable Numero"});
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt(), 3);
    EXPECT_FALSE(F.pbGrafico->isEnabled());
}

TEST_F(Consultas, RestrictingUsersIsStoredOnlyWhenSaved)
{
    Empresa("INSERT INTO FILTRO VALUES ('SQL', 'Pedidos', 'SELECT * FROM PEDIDO', 'Font=Arial,,Negro,10')");
    EXPECT_FALSE(Herramienta("ANA").pbUsuarios_RestringirAcceso->isEnabled());
    EXPECT_FALSE(Form->pbCopiar_Configuracion->isEnabled());
    TfGENECSQL &F = Herramienta("CONF");
    ASSERT_TRUE(F.pbUsuarios_RestringirAcceso->isEnabled());
    QStringList Ofrecidas;
    // The chooser returns the chosen options one per line, each as offered. The code before the
    // dash is what ends up in the list of authorised users.
    QString Respuesta = QStringLiteral("ANA - ANA\r\n");
    auto &Seleccion = GanchosConsultasSQL().SeleccionOpciones;
    // A copy, not a reference: Seleccion refers to the hook itself and the next assignment
    // overwrites it.
    const auto Previa = Seleccion;
    Seleccion = [&](const QString &, const QStringList &Opciones) {
        Ofrecidas = Opciones;
        return Respuesta;
    };
    // Answers the question whether to save right away. The stored text keeps the Font line and
    // gains the restriction and the user who saved it.
    mensajes.Respuestas = {"SI"};
    F.pbUsuarios_RestringirAcceso->Click();
    EXPECT_TRUE(Ofrecidas.contains("ANA - ANA")) << Ofrecidas.join(",").toStdString();
    EXPECT_EQ(EscalarEmpresa("SELECT Instrucciones FROM FILTRO").toString(),
              "Font=Arial,,Negro,10\r\nUsuariosAutorizados=ANA,\r\nGrabadaPor=CONF");
    // Cancelling chooses nothing: every user may run it, once the query is saved.
    Respuesta = QStringLiteral("Cancelar");
    mensajes.Respuestas = {"NO"};
    F.pbUsuarios_RestringirAcceso->Click();
    // The asterisk marks a user who is authorised at the moment the list is offered.
    EXPECT_TRUE(Ofrecidas.contains("ANA - ANA*"));
    EXPECT_FALSE(F.ListaInstrucciones.contains("UsuariosAutorizados=ANA,"));
    EXPECT_TRUE(EscalarEmpresa("SELECT Instrucciones FROM FILTRO").toString().contains("UsuariosAutorizados=ANA,"));
    Seleccion = Previa;
}

TEST_F(Consultas, OnlyTheListedUsersRunARestrictedQuery)
{
    Empresa("INSERT INTO FILTRO VALUES ('SQL', 'Pedidos', 'SELECT * FROM PEDIDO', 'UsuariosAutorizados=ANA,')");
    TfGENECSQL &F = Herramienta("CONF");
    // The tool opens with the saved query chosen, and that is what ties the statement run below to
    // its restriction. Being a configurator gives CONF no exemption from it.
    ASSERT_EQ(F.EditDescripcionFiltro->Text(), "Pedidos");
    Ejecutar("SELECT * FROM PEDIDO");
    EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8("¡Vd. no tiene acceso a la consulta!")));
    EXPECT_FALSE(F.QryConsultasSQL->Active());
    Herramienta("ANA");
    Ejecutar("SELECT * FROM PEDIDO");
    EXPECT_TRUE(Form->QryConsultasSQL->Active());
}

TEST_F(Consultas, TheFirstRunAfterASwitchReadsTheNewDatabase)
{
    // The second company has a table of the same name with a single, different row, so the result
    // tells which database was read.
    sql::Engine::Instance().CreateDatabase("QVNMODELO2");
    sql::Engine::Instance()
        .Open("QVNMODELO2")
        ->Execute("CREATE TABLE PEDIDO (NumeroPedido INTEGER NOT NULL) INSERT INTO PEDIDO VALUES (42)");
    if (!EscalarGeneral("SELECT COUNT(*) FROM EMPRESA WHERE Codigo = 2").toInt())
        General("INSERT INTO EMPRESA (Codigo) VALUES (2)");
    // ANA may enter company 1 only. The first attempt to switch must be refused, and the run after
    // it must still show the three orders of the original company.
    General("UPDATE USUARIO SET Empresas = '1' WHERE Codigo = 'ANA'");
    TfGENECSQL &F = Herramienta("ANA");
    mensajes.Respuestas = {"QVNMODELO2"};
    F.pbDatabase_Cambiar->Click();
    EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8("¡Ud. no tiene acceso a esta empresa!")));
    Ejecutar("SELECT NumeroPedido FROM PEDIDO ORDER BY NumeroPedido");
    EXPECT_EQ(Rejilla(), "1|2|3");
    // Nor is the company reached by a three-part name; the general database is.
    Ejecutar("SELECT NumeroPedido FROM QVNMODELO2.dbo.PEDIDO");
    EXPECT_FALSE(F.QryConsultasSQL->Active());
    Ejecutar("SELECT Codigo FROM QVNGENERAL.dbo.USUARIO WHERE Codigo = 'ANA'");
    EXPECT_EQ(Rejilla(), "ANA");
    // The companies are stored one code per line. The switch is tried again in the same open tool,
    // so the new permission has to be read at that moment.
    General("UPDATE USUARIO SET Empresas = '1\r\n2' WHERE Codigo = 'ANA'");
    mensajes.Respuestas = {"QVNMODELO2"};
    F.pbDatabase_Cambiar->Click();
    EXPECT_EQ(F.NombreBaseDatos, "QVNMODELO2");
    Ejecutar("SELECT NumeroPedido FROM PEDIDO");
    // The statement names the same table as before, so a connection or result kept from the old
    // database would show 1|2|3 here.
    EXPECT_EQ(Rejilla(), "42");
}

TEST_F(Consultas, SavedQueriesKeepTheirDescriptionUnique)
{
    TfGENECSQL &F = Herramienta("CONF");
    // With no saved query the editor starts from this text and the description is empty.
    EXPECT_EQ(F.SentenciaSQL->Text(), "SELECT * FROM ");
    EXPECT_TRUE(F.EditDescripcionFiltro->Text().isEmpty());
    F.SentenciaSQL->SetText("SELECT *\nFROM PEDIDO");
    mensajes.Respuestas = {"Pedidos"};
    F.pbGuardar_Filtro->Click(); // with no query chosen it saves as
    EXPECT_EQ(F.EditDescripcionFiltro->Text(), "Pedidos");
    // The editor separates lines with a line feed, while the stored text uses carriage return and
    // line feed.
    EXPECT_EQ(EscalarEmpresa("SELECT Filtro FROM FILTRO WHERE Descripcion = 'Pedidos'").toString(),
              "SELECT *\r\nFROM PEDIDO");
    F.SentenciaSQL->SetText("SELECT 1");
    // Saving under a new name with a description already taken is refused and does not overwrite:
    // there is still one row, with its first text.
    mensajes.Respuestas = {"Pedidos"};
    F.pbGuardar2_FiltroComo->Click();
    EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8("¡Imposible grabar el registro!")));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FILTRO").toInt(), 1);
    EXPECT_EQ(EscalarEmpresa("SELECT Filtro FROM FILTRO").toString(), "SELECT *\r\nFROM PEDIDO");
    mensajes.Respuestas = {"NO"};
    F.pbEliminar_Filtro->Click();
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FILTRO").toInt(), 1);
    mensajes.Respuestas = {"SI"};
    F.pbEliminar_Filtro->Click();
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FILTRO").toInt(), 0);
}

TEST_F(Consultas, TheComboListsTheQueriesTheUserMayRunAndSavingOverwritesTheChosenOne)
{
    Empresa("INSERT INTO FILTRO VALUES ('SQL', 'A Pedidos', 'SELECT * FROM PEDIDO', '')");
    Empresa("INSERT INTO FILTRO VALUES ('SQL', 'B Series', 'SELECT Serie FROM PEDIDO', 'UsuariosAutorizados=LUIS,')");
    // A row for another NombreTabla is a filter of that table and not a query, so it must appear
    // in neither user's list.
    Empresa("INSERT INTO FILTRO VALUES ('PEDIDO', 'Un filtro', 'Serie = 1', '')");
    EXPECT_EQ(Herramienta("ANA").EditDescripcionFiltro->Items(), QStringList{"A Pedidos"});
    TfGENECSQL &F = Herramienta("CONF");
    // A configurator sees the query reserved for LUIS, so that he can maintain it, although he is
    // not among its authorised users.
    EXPECT_EQ(F.EditDescripcionFiltro->Items(), (QStringList{"A Pedidos", "B Series"}));
    EXPECT_EQ(F.SentenciaSQL->Text(), "SELECT * FROM PEDIDO");
    // Choosing an entry loads its statement and its settings together, which is what lets the save
    // below keep the restriction.
    F.EditDescripcionFiltro->SetItemIndex(1);
    EXPECT_EQ(F.SentenciaSQL->Text(), "SELECT Serie FROM PEDIDO");
    EXPECT_EQ(F.ListaInstrucciones, QStringList{"UsuariosAutorizados=LUIS,"});
    F.SentenciaSQL->SetText("SELECT Serie\nFROM PEDIDO\nWHERE Serie = 'A'");
    // No answer is prepared: with a query chosen, saving replaces its text without asking for a
    // description.
    F.pbGuardar_Filtro->Click();
    EXPECT_EQ(EscalarEmpresa("SELECT Filtro FROM FILTRO WHERE Descripcion = 'B Series'").toString(),
              "SELECT Serie\r\nFROM PEDIDO\r\nWHERE Serie = 'A'");
    EXPECT_EQ(EscalarEmpresa("SELECT Instrucciones FROM FILTRO WHERE Descripcion = 'B Series'").toString(),
              "UsuariosAutorizados=LUIS,\r\nGrabadaPor=CONF");
}

// A saved query runs from the menu for every user: one who may not change data
// with the tool may neither change what it runs (a DELETE saved over it ran
// from the menu) nor delete it to save his own under its name; the query he
// saves of his own runs from no other user's menu.
TEST_F(Consultas, OnlyAConfiguratorSavesOverOrDeletesAQuery)
{
    const QString Configurador =
        QString::fromUtf8("¡Es necesario ser un usuario con categoría de Configurador para realizar este proceso!");
    Empresa("INSERT INTO FILTRO VALUES ('SQL', 'A Pedidos', 'SELECT * FROM PEDIDO', "
            "'AplicacionesContenedoras=Pedidos,')");
    TfGENECSQL &F = Herramienta("ANA");
    F.SentenciaSQL->SetText("DELETE FROM PEDIDO");
    F.pbGuardar_Filtro->Click();
    EXPECT_TRUE(mensajes.Textos().contains(Configurador));
    // Cleared so that the next check sees the refusal of the deletion and not the one already
    // shown for saving.
    mensajes.Mostrados.clear();
    // The confirmation is ready in case it is asked for: the refusal has to hold even for a user
    // who would say yes.
    mensajes.Respuestas = {"SI"};
    F.pbEliminar_Filtro->Click();
    EXPECT_TRUE(mensajes.Textos().contains(Configurador));
    mensajes.Respuestas = {"A Pedidos"};
    F.pbGuardar2_FiltroComo->Click();
    EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8("¡Imposible grabar el registro!")));
    EXPECT_EQ(EscalarEmpresa("SELECT Filtro FROM FILTRO WHERE Descripcion = 'A Pedidos'").toString(),
              "SELECT * FROM PEDIDO");

    // His own copy, published as the query he loaded was.
    mensajes.Respuestas = {"Mis pedidos"};
    F.pbGuardar2_FiltroComo->Click();
    EXPECT_EQ(EscalarEmpresa("SELECT Filtro FROM FILTRO WHERE Descripcion = 'Mis pedidos'").toString(),
              "DELETE FROM PEDIDO");
    // The tool is closed before the menu is tried, so the query can only come from the table.
    delete Form.data();
    struct Caso
    {
        const char *Usuario;
        bool Ejecutada;
    };
    // The order matters. CONF goes first, while the orders are still there, to show that nothing
    // was deleted. After ANA's run the table is empty and could no longer tell.
    for (const Caso &c : {Caso{"CONF", false}, Caso{"ANA", true}}) {
        SesionAplicacion.CodigoUsuario = QString::fromLatin1(c.Usuario);
        mensajes.Mostrados.clear();
        QPointer<TfGENEUSQL> Menu = TForm::Create<TfGENEUSQL>(nullptr);
        TMenuItem Item(nullptr);
        // The caption is what identifies the saved query: no other detail of it is given to the
        // menu's method, which is called by name.
        Item.SetCaption("Mis pedidos");
        Menu->InvokeMethod("EjecutarConsultaSQL", &Item);
        delete Menu.data();
        // The count falls to 0 exactly when the stored DELETE ran, and the refusal must appear in
        // the opposite case only.
        EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt() == 0, c.Ejecutada) << c.Usuario;
        EXPECT_EQ(mensajes.Textos().contains(QString::fromUtf8("¡Vd. no tiene acceso a la consulta!")), !c.Ejecutada)
            << c.Usuario;
    }
}

TEST_F(Consultas, TheLauncherOpensTheTool)
{
    RegistrarConsultasSQL();
    // Follows the launcher's path: the name registered above gives a function that creates the
    // form. Storing the result in Form leaves its destruction to TearDown.
    const TFormClass Clase = ClaseFormRegistrada("fGENECSQL");
    ASSERT_TRUE(Clase);
    SesionAplicacion.CodigoUsuario = "ANA";
    Form = dynamic_cast<TfGENECSQL *>(Clase(nullptr));
    ASSERT_TRUE(Form);
    EXPECT_EQ(Form->Name(), "fGENECSQL");
    EXPECT_EQ(Form->Caption(), "Consultas SQL");
}

TEST_F(Consultas, TheInsertionListsWriteTheLastLineAndThePanelFollowsTheMouse)
{
    TfGENECSQL &F = Herramienta("ANA");
    // The double clicks below each add to the end of this text. The lists are filled by hand, so
    // the result does not depend on the tables of the company.
    F.SentenciaSQL->SetText("SELECT ");
    F.LBTablas->SetItems({"PEDIDO"});
    F.LBTablas->SetItemIndex(0);
    F.LBCampos->SetItems({"Serie", "Importe"});
    F.LBCampos->SetItemIndex(1);
    F.LBCamposDblClick(nullptr);
    // SUM wraps the field selected in the list of fields, so it needs a selection made beforehand.
    F.LBComandosSQL->SetItemIndex(F.LBComandosSQL->Items().indexOf("SUM( )"));
    F.LBComandosSQLDblClick(nullptr);
    // FROM starts a new line and takes away the comma left by the last field: "SUM(T0.Importe), "
    // becomes "SUM(T0.Importe) ".
    F.LBComandosSQL->SetItemIndex(F.LBComandosSQL->Items().indexOf("FROM"));
    F.LBComandosSQLDblClick(nullptr);
    F.LBTablasDblClick(nullptr);
    F.LBComandosSQL->SetItemIndex(F.LBComandosSQL->Items().indexOf("WHERE"));
    F.LBComandosSQLDblClick(nullptr);
    // The same double click that added a comma among the selected fields adds none after WHERE.
    F.LBCamposDblClick(nullptr);
    F.LBOperacion->SetItemIndex(F.LBOperacion->Items().indexOf(">"));
    F.LBOperacionDblClick(nullptr);
    EXPECT_EQ(F.SentenciaSQL->Text(),
              "SELECT T0.Importe, SUM(T0.Importe) \n    FROM PEDIDO T0 \n    WHERE T0.Importe > ");

    F.PosicionaPanelInserciones(F.LBTablas);
    EXPECT_FALSE(F.PanelInserciones->isHidden());
    const QPoint Antes = F.PanelInserciones->pos();
    QTest::mousePress(F.PanelInserciones, Qt::LeftButton, {}, QPoint(5, 5));
    // Built by hand to carry the left button as held during the move, which is what makes it a
    // drag.
    QMouseEvent Mover(QEvent::MouseMove, QPointF(25, 20), F.PanelInserciones->mapToGlobal(QPointF(25, 20)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(F.PanelInserciones, &Mover);
    QTest::mouseRelease(F.PanelInserciones, Qt::LeftButton, {}, QPoint(25, 20));
    // The panel moves by the distance between the press and the move: (25, 20) - (5, 5) = (20,
    // 15).
    EXPECT_EQ(F.PanelInserciones->pos(), Antes + QPoint(20, 15));
    EXPECT_FALSE(F.EstaMoviendoPanelInserciones);
}

TEST_F(Consultas, TheFontButtonStoresOneStyleAndKeepsTheColour)
{
    Empresa("INSERT INTO FILTRO VALUES ('SQL', 'Pedidos', 'SELECT * FROM PEDIDO', 'Font=Arial,,Azul,10')");
    TfGENECSQL &F = Herramienta("ANA");
    auto &Elegir = GanchosConsultasSQL().ElegirFuente;
    const auto Previa = Elegir;
    bool Cursiva = false;
    // Stands in for the font dialog, and true means that the user accepted. Cursiva is captured by
    // reference, so changing it below alters the next answer.
    Elegir = [&](QFont &Fuente) {
        Fuente = QFont("Courier New", 12);
        Fuente.setBold(true);
        Fuente.setItalic(Cursiva);
        return true;
    };
    F.pbFont->Click();
    // The setting holds family, style, colour and size. The chosen font brings no colour, so Azul
    // has to come from the value stored before.
    EXPECT_EQ(ValorLista("Font", F.ListaInstrucciones), "Courier New,fsBold,Azul,12");
    Cursiva = true;
    F.pbFont->Click();
    // There is room for a single style, so bold and italic together are stored as an empty one.
    EXPECT_EQ(ValorLista("Font", F.ListaInstrucciones), "Courier New,,Azul,12");
    Elegir = Previa;
    Ejecutar("SELECT * FROM PEDIDO");
    EXPECT_EQ(F.DBGrid1->font().family(), "Courier New");
}

// The copy takes every setting but who saved each query: the settings of a
// configurator's query do not vouch for a statement another user saved.
TEST_F(Consultas, OnlyAConfiguratorCopiesTheSettingsToOtherQueries)
{
    Empresa("INSERT INTO FILTRO VALUES ('SQL', 'A', 'SELECT 1', 'Font=Arial,,Negro,10\r\nGrabadaPor=CONF')");
    Empresa("INSERT INTO FILTRO VALUES ('SQL', 'B', 'SELECT 2', 'UsuariosAutorizados=LUIS,\r\nGrabadaPor=ANA')");
    auto &Seleccion = GanchosConsultasSQL().SeleccionOpciones;
    const auto Previa = Seleccion;
    Seleccion = [](const QString &, const QStringList &) { return QStringLiteral("B\r\n"); };
    // The button is disabled for ANA, so the handler is called directly to show that it refuses by
    // itself.
    Herramienta("ANA").pbCopiar_ConfiguracionClick(nullptr);
    EXPECT_TRUE(mensajes.Textos().contains(
        QString::fromUtf8("¡Es necesario ser un usuario con categoría de Configurador para realizar este proceso!")));
    EXPECT_EQ(EscalarEmpresa("SELECT Instrucciones FROM FILTRO WHERE Descripcion = 'B'").toString(),
              "UsuariosAutorizados=LUIS,\r\nGrabadaPor=ANA");
    mensajes.Respuestas = {"SI"};
    Herramienta("CONF").pbCopiar_Configuracion->Click();
    // The settings are replaced and not merged: B receives the font, and its restriction to LUIS
    // goes because A has none. GrabadaPor is the exception and keeps naming ANA.
    EXPECT_EQ(EscalarEmpresa("SELECT Instrucciones FROM FILTRO WHERE Descripcion = 'B'").toString(),
              "Font=Arial,,Negro,10\r\nGrabadaPor=ANA");
    Seleccion = Previa;
}

TEST_F(Consultas, AMemoIsShownOnOneLineAndOpensInTheViewerWhileTheGridIsReadOnly)
{
    Empresa("INSERT INTO FILTRO VALUES ('SQL', 'Notas', 'SELECT 1', 'Linea uno\r\nLinea dos')");
    TfGENECSQL &F = Herramienta("ANA");
    Ejecutar("SELECT Descripcion, Instrucciones FROM FILTRO");
    ASSERT_TRUE(F.QryConsultasSQL->Active()) << mensajes.Lineas().join("\n").toStdString();
    TField *Memo = F.QryConsultasSQL->FieldByName("Instrucciones");
    ASSERT_EQ(Memo->DataType(), TFieldType::ftMemo);
    // Only the displayed text turns the line break into a blank. The value keeps it, so the viewer
    // and the exports can work from the original.
    EXPECT_EQ(Memo->DisplayText(), "Linea uno Linea dos");
    EXPECT_EQ(Memo->AsString(), "Linea uno\r\nLinea dos");
    QString Visto;
    auto &Visor = GanchosConsultasSQL().VisorCampoTexto;
    const auto Previo = Visor;
    Visor = [&](TDataSet *, const QString &Titulo, const QString &Campo) { Visto = Titulo + u'/' + Campo; };
    // The button acts on the selected column, here the second one, which is the memo.
    F.DBGrid1->SetSelectedIndex(1);
    F.DBGrid1->EditButtonClick(); // the memo cell's "..." button
    EXPECT_EQ(Visto, "Consultas SQL; Campo Instrucciones/Instrucciones");
    Visor = Previo;
}

TEST_F(Consultas, SearchingAValueMovesToItsRowAndCancellingTheOrderRunsWithoutIt)
{
    TfGENECSQL &F = Herramienta("ANA");
    Ejecutar("SELECT NumeroPedido, Serie FROM PEDIDO ORDER BY NumeroPedido");
    // The selected column decides which field is searched, and the question names it.
    F.DBGrid1->SetSelectedIndex(1);
    mensajes.Respuestas = {"B"};
    F.BuscarRegistroconValorIguala1Click(nullptr);
    EXPECT_EQ(F.QryConsultasSQL->FieldByName("NumeroPedido")->AsInteger(), 2);
    EXPECT_TRUE(mensajes.Textos("P").contains("Introduzca el valor a buscar en el campo Serie"));
    // A value that no row holds ends in a notice instead of an error.
    mensajes.Respuestas = {"Z"};
    F.BuscarRegistroconValorIguala1Click(nullptr);
    EXPECT_TRUE(mensajes.Textos("I").contains("No se ha encontrado ninguna coincidencia"));
    // Takes the ORDER BY out of the editor's text and runs the statement again, so the query ends
    // up open.
    F.CancelarOrdenadoPor1Click(nullptr);
    EXPECT_EQ(F.SentenciaSQL->Text(), "SELECT NumeroPedido, Serie FROM PEDIDO");
    EXPECT_TRUE(F.QryConsultasSQL->Active());
}

TEST_F(Consultas, TheAssistantsStatementReplacesTheEditorAndRunsWithoutChanges)
{
    TfGENECSQL &F = Herramienta("CONF");
    // Editing is switched on first, so that the test can see the assistant's statement switch it
    // off before running.
    F.pbEditar->SetDown(true);
    F.pbEditar->Click();
    auto &IA = GanchosConsultasSQL().ConsultarIA;
    const auto Previa = IA;
    IA = [](const QString &) { return QStringLiteral("SELECT COUNT(*) AS Pedidos FROM PEDIDO"); };
    F.pbIAG->Click();
    EXPECT_FALSE(F.pbEditar->Down());
    EXPECT_EQ(Rejilla(), "3");
    EXPECT_TRUE(F.DBGrid1->ReadOnly());
    // A statement that would change data waits in the editor for the user's own "Ejecutar".
    IA = [](const QString &) { return QStringLiteral("UPDATE PEDIDO SET Importe = 0"); };
    F.pbIAG->Click();
    EXPECT_EQ(F.SentenciaSQL->Text(), "UPDATE PEDIDO SET Importe = 0");
    // The grid still shows the result of the earlier statement, which tells that the new one was
    // placed in the editor but not run.
    EXPECT_EQ(Rejilla(), "3");
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO WHERE Importe = 0").toInt(), 0);
    IA = Previa; // no assistant: an empty answer empties the editor and runs nothing
    F.pbIAG->Click();
    EXPECT_TRUE(F.SentenciaSQL->Text().isEmpty());
    EXPECT_EQ(Rejilla(), "3");
}

TEST_F(Consultas, ATitleClickOrdersByThatColumn)
{
    TfGENECSQL &F = Herramienta("ANA");
    Ejecutar("SELECT NumeroPedido, Importe FROM PEDIDO ORDER BY NumeroPedido DESC");
    ASSERT_TRUE(F.QryConsultasSQL->Active());
    // Column 1 is Importe. The new order replaces the old one whole, including its DESC, and the
    // statement is run again.
    F.DBGrid1TitleClick(F.DBGrid1->Columns().Items(1));
    EXPECT_EQ(F.SentenciaSQL->Text(), "SELECT NumeroPedido, Importe FROM PEDIDO ORDER BY Importe");
    EXPECT_EQ(Rejilla(), "1|10|2|20|3|30");
}

TEST_F(Consultas, TheChartLeavesHiddenColumnsOut)
{
    TfGENECSQL &F = Herramienta("CONF");
    // The length is a number and would be charted as a series of its own, although its alias is
    // not the hidden name. The condition keeps one user, so the product of both tables still has
    // three rows.
    Ejecutar("SELECT Serie, Importe, LEN(ClaveAcceso) AS ClaveAccesoLargo FROM PEDIDO, QVNGENERAL.dbo.USUARIO "
             "WHERE Codigo = 'ANA' ORDER BY NumeroPedido");
    // The first answer is the number of rows to show on their own and the second declines the pie.
    // Rows 1 and 2 keep their series as label and the third becomes "Otros".
    mensajes.Respuestas = {"2", "NO"};
    F.pbGrafico->Click();
    EXPECT_EQ(Grafico, "Titulo=;Medidas=400x300;PanelControl=SI;StatusBar=SI;Leyenda=SI;\nTitulo=Importe;Tipo=Barras;"
                       "Color=;Marcas=SI;IncluirEnLeyenda=SI;Valores=1:10:A:/2:20:B:/3:30:Otros:/\r\n");
}

// Every toolbar button shows something: a picture, or a caption read whole.
TEST_F(Consultas, NoToolbarButtonIsBlankOrCut)
{
    TfGENECSQL &F = Herramienta("CONF");
    F.resize(900, 560);
    // Shown so that the layout is applied and the widths measured below are the real ones.
    F.show();
    int Botones = 0;
    for (QObject *Hijo : F.PanelControl->children())
        if (auto *Boton = dynamic_cast<TSpeedButton *>(Hijo)) {
            ++Botones;
            SCOPED_TRACE(Boton->Name().toStdString());
            // The ampersand only marks the shortcut letter and is not drawn as such, so it must
            // not count in the width.
            const QString Texto = QString(Boton->Caption()).remove(u'&');
            EXPECT_TRUE(!Boton->Glyph().isNull() || !Texto.isEmpty());
            if (!Texto.isEmpty()) {
                // Leaves 8 pixels for the button's borders: a caption wider than the rest would be
                // cut.
                EXPECT_LE(Boton->fontMetrics().horizontalAdvance(Texto), Boton->width() - 8);
            }
        }
    // Guards the loop itself, which would pass with no buttons found. Adding or removing a button
    // in the panel means changing this number.
    EXPECT_EQ(Botones, 20);
    EXPECT_GE(F.pbSalir->geometry().right(), F.PanelControl->width() - 4); // on the right
}

// The tool after a run as a user sees it: statement, toolbar, rows. With
// QVN_CAPTURAS set the picture is saved there to be looked at.
TEST_F(Consultas, TheToolAsTheUserSeesIt)
{
    TfGENECSQL &F = Herramienta("CONF");
    Ejecutar("SELECT NumeroPedido, Serie, Cliente, Importe FROM PEDIDO ORDER BY NumeroPedido");
    ASSERT_TRUE(F.QryConsultasSQL->Active());
    F.resize(900, 560);
    // Draws the form into a picture without needing it on a screen.
    const QPixmap Imagen = F.grab();
    EXPECT_FALSE(Imagen.isNull());
    // The folder has to exist, since saving a picture does not create it. Without the variable
    // nothing is written.
    if (const QString Carpeta = qEnvironmentVariable("QVN_CAPTURAS"); !Carpeta.isEmpty())
        Imagen.save(Carpeta + QStringLiteral("/fGENECSQL.png"));
}

} // namespace qvn::test

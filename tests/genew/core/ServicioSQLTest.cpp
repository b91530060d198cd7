// The SQL text service, the query service and INSERT building on a fresh data
// folder: result texts and options, error texts and their messages, literals
// left alone by the rewrites, and missing tables created from the structure file.
#include <genew/core/EmpresaNueva.h>
#include <genew/core/EstructuraTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporalesSQL.h>
#include <genew/db/QVNQuery.h>
#include <platform/sql/SqlEngine.h>
#include <support/ImprimirQString.h>
#include <support/datos/CarpetaDatos.h>

#include <genew/db/QVNConexiones.h>
#include <platform/data/DatabaseError.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

class ServicioSQL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *sentencia :
             {"CREATE TABLE T (Codigo INTEGER, Nombre VARCHAR(20), Precio DECIMAL(28,8), Notas TEXT, rowguid "
              "VARCHAR(40))",
              "INSERT INTO T VALUES (1, 'uno', 1.5, 'a' + CHAR(13) + CHAR(10) + 'b', 'g1')",
              "INSERT INTO T VALUES (2, 'dos = NULL', 2, NULL, 'g2')"})
            ASSERT_EQ(EjecutarSentenciaSQL(QString::fromUtf8(sentencia)), QString()) << sentencia;
        datos.mensajes.Mostrados.clear();
    }

    test::CarpetaDatos datos;
};

struct CasoResultado
{
    const char *Sentencia;
    const char *Opciones;
    const char *Esperado;
};

TEST_F(ServicioSQL, ResultTextsFollowTheOptions)
{
    const CasoResultado casos[] = {
        {"SELECT Codigo FROM T ORDER BY Codigo", "", "1\r\n2"},
        {"SELECT Codigo FROM T ORDER BY Codigo", "NoEliminarUltimoCRLF", "1\r\n2\r\n"},
        {"SELECT Codigo, Nombre FROM T ORDER BY Codigo", "DelimitadorStd=;", "1;uno\r\n2;dos = NULL"},
        {"SELECT Codigo, Nombre FROM T ORDER BY Codigo", "DelimitadorStd=", "1|uno\r\n2|dos = NULL"},
        {"SELECT Codigo, Precio FROM T WHERE Codigo = 1", "FormatoINI,PuntoDecimal", "Codigo=1·Precio=1.5"},
        {"SELECT Codigo, Precio FROM T WHERE Codigo = 1", "", "1|1,5"},
        {"SELECT Codigo FROM T WHERE Codigo = 9", "FieldNamesON", ""},
        {"SELECT Codigo, Nombre FROM T WHERE Codigo = 1", "FieldNamesON", "Codigo|Nombre\r\n1|uno"},
        {"SELECT Notas FROM T WHERE Codigo = 1", "", "a\r\nb"},
        {"SELECT Codigo, Notas FROM T WHERE Codigo = 1", "", "1|a b"},
        {"SELECT Codigo, Notas FROM T WHERE Codigo = 1", "DelimitadorCRLFMemo=·", "1|a·b"},
        {"SELECT Codigo, rowguid FROM T WHERE Codigo = 1", "", "1|"},
        {"SELECT Codigo, rowguid, Nombre FROM T WHERE Codigo = 1", "rowguidOFF,FieldNamesON", "Codigo|Nombre\r\n1|uno"},
        {"SELECT Codigo, rowguid FROM T WHERE Codigo = 1", "FormatoINI", "Codigo=1·rowguid="},
        {"select Codigo FROM T", "", ""},
        {"select Codigo FROM T ORDER BY Codigo", "Query", "1\r\n2"},
        // Only opened statements get IS NULL, and never inside a literal.
        {"SELECT Codigo FROM T WHERE Notas = NULL", "", "2"},
        {"SELECT Codigo FROM T WHERE Nombre = 'dos = NULL'", "", "2"},
        {"SELECT Codigo FROM T WHERE Nombre = \"dos = NULL\"", "", "2"},
        {"SELECT '\"' + Nombre FROM T WHERE Codigo = 1", "XML", "\"uno"},
    };
    for (const CasoResultado &caso : casos)
        EXPECT_EQ(EjecutarSentenciaSQL(QString::fromUtf8(caso.Sentencia), QString(), QString::fromUtf8(caso.Opciones)),
                  QString::fromUtf8(caso.Esperado))
            << caso.Sentencia << " / " << caso.Opciones;
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

TEST_F(ServicioSQL, RewritesLeaveLiteralsAlone)
{
    EXPECT_EQ(AjustarComparacionesNulas(QStringLiteral("WHERE A=NULL AND B = 'x = NULL'"), false),
              QStringLiteral("WHERE A IS NULL  AND B = 'x = NULL'"));
    EXPECT_EQ(AjustarComparacionesNulas(QStringLiteral("WHERE A = '' AND B = 'it''s = NULL'"), true),
              QStringLiteral("WHERE A IS NULL  AND B = 'it''s = NULL'"));
    // A value beginning with an apostrophe is not an empty text.
    EXPECT_EQ(AjustarComparacionesNulas(QStringLiteral("WHERE A = '''x' AND B = \"\"\"y\" AND C = ''"), true),
              QStringLiteral("WHERE A = '''x' AND B = \"\"\"y\" AND C IS NULL "));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo FROM T WHERE Nombre = '''x'"), QString(),
                                   QStringLiteral("ForzarNULL,Silenciosa")),
              QString());
    // An UPDATE is executed as written.
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("UPDATE T SET Nombre = 'x' WHERE Notas = NULL")), QString());
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT Nombre FROM T WHERE Codigo = 2")),
              QStringLiteral("dos = NULL"));
}

TEST_F(ServicioSQL, FailuresReturnTheErrorTextAndShowItUnlessSilent)
{
    const QString sentencia = QStringLiteral("SELECT X FROM NOEXISTE");
    const QString silencioso = EjecutarSentenciaSQL(sentencia, QString(), QStringLiteral("Silenciosa"));
    EXPECT_TRUE(silencioso.startsWith(QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ")))
        << silencioso.toStdString();
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());

    const QString mostrado = EjecutarSentenciaSQL(sentencia, QString(), QStringLiteral("No Crear Tabla"));
    ASSERT_EQ(datos.mensajes.Mostrados.size(), 2);
    EXPECT_EQ(datos.mensajes.Mostrados[0].Tipo, QStringLiteral("A"));
    EXPECT_EQ(datos.mensajes.Mostrados[0].Texto, mostrado);
    EXPECT_EQ(datos.mensajes.Mostrados[1].Texto,
              QStringLiteral("Hay un error en la siguiente Sentencia SQL: \r\n") + sentencia);
}

TEST_F(ServicioSQL, AMissingTableOfTheStructureFileIsCreatedAndTheStatementRunAgain)
{
    EXPECT_TRUE(EjecutarSentenciaSQL(QStringLiteral("INSERT INTO SERIE (Codigo) VALUES (7)"), QString(),
                                     QStringLiteral("Silenciosa,No Crear Tabla"))
                    .startsWith(QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ")));
    EXPECT_FALSE(ExisteTabla(QStringLiteral("SERIE")));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("INSERT INTO SERIE (Codigo) VALUES (7)")), QString());
    EXPECT_TRUE(ExisteTabla(QStringLiteral("SERIE")));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo FROM SERIE")), QStringLiteral("7"));
    // A general table goes to the general database, where its statement names it.
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM IDIOMA"), QStringLiteral("DatabaseGeneral")),
              QStringLiteral("0"));
    EXPECT_EQ(datos.Filas(QStringLiteral("QVNGENERAL"), QStringLiteral("SELECT COUNT(*) FROM IDIOMA")),
              QStringList{QStringLiteral("0")});
    // A table already there is not touched.
    EXPECT_FALSE(CreacionTablaSQLOk(QStringLiteral("SERIE"), QStringLiteral("Database")));
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

// A name carries its database to the existence check: a table named with the
// general database's alias is looked for there, whatever its own name. Only a
// table answers: not a view, a key, nor a procedure the program registers.
TEST_F(ServicioSQL, ATableIsLookedForInTheDatabaseItsNameGives)
{
    datos.Filas(QStringLiteral("QVNGENERAL"), QStringLiteral("CREATE TABLE EXTRA (Codigo INTEGER)"));
    for (const char *sentencia : {"CREATE TABLE CON_CLAVE (Codigo INTEGER, CONSTRAINT PK_CON_CLAVE PRIMARY KEY "
                                  "(Codigo))",
                                  "CREATE VIEW VISTA_T AS SELECT Codigo FROM T"})
        ASSERT_EQ(EjecutarSentenciaSQL(QString::fromUtf8(sentencia)), QString()) << sentencia;
    sql::Registry::RegisterProcedure(QStringLiteral("spExisteTabla"), [](sql::Connection &, const QVariantList &) {});
    const struct
    {
        const char *Nombre;
        bool Existe;
    } casos[] = {
        {"QVNGENERAL.dbo.EXTRA", true},
        {"qvngeneral..EXTRA", true},
        {"EXTRA", false},
        {"dbo.T", true},
        {"QVNGENERAL.dbo.T", false},
        {"t", true},
        {"CON_CLAVE", true},
        {"PK_CON_CLAVE", false},
        {"VISTA_T", false},
        {"spExisteTabla", false},
        {"sqlite_schema", false},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(ExisteTabla(QString::fromUtf8(caso.Nombre)), caso.Existe) << caso.Nombre;
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

TEST_F(ServicioSQL, CreatingEmpresaWritesCompanyOneAndCreatesItsDatabase)
{
    ParametrosAplicacion.AliasBaseDatosModelo = QStringLiteral("QVNOTRA");
    ASSERT_TRUE(CreacionTablaSQLOk(QStringLiteral("EMPRESA"), QStringLiteral("DatabaseGeneral")));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo FROM EMPRESA"), QStringLiteral("DatabaseGeneral")),
              QStringLiteral("1"));
    EXPECT_TRUE(sql::Engine::Instance().DatabaseExists(QStringLiteral("QVNOTRA1")));
    for (const qvn::test::MensajesGuionados::TMostrado &m : datos.mensajes.Mostrados)
        ADD_FAILURE() << m.Tipo.toStdString() << ": " << m.Texto.toStdString();
}

// A new company has every table of a company database before any window
// reads one (lists and queries read without creating what they miss), none of
// the general database's, and the installation's formats of the four
// documents of the sales road.
TEST_F(ServicioSQL, ANewCompanyHasEveryCompanyTableAndTheInstallationsFormats)
{
    ASSERT_TRUE(CreacionBDEmpresaOK(7));
    const QString empresa = QStringLiteral("?QVNMODELO7");
    const QString estructura = GetArchivoCfgInstalacion().Texto;
    const QStringList tablas = GetTablasFromArchivoCfg(estructura, QStringLiteral("ExcluirTablasBDGeneral"));
    EXPECT_GT(tablas.size(), 100);
    for (const QString &tabla : tablas)
        EXPECT_TRUE(ExisteTabla(tabla, empresa)) << tabla.toStdString();
    for (const QString &tabla : GetTablasFromArchivoCfg(estructura, QStringLiteral("IncluirSoloTablasBDGeneral")))
        EXPECT_FALSE(ExisteTabla(tabla, empresa)) << tabla.toStdString();
    EXPECT_EQ(
        EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM CTRLIMPR"), empresa, QStringLiteral("SoloLectura")),
        QStringLiteral("0"));
    const auto motor = sql::Engine::Instance().Open(QStringLiteral("QVNMODELO7"));
    const auto filas = motor->Prepare(QStringLiteral(
        "SELECT TipoDocumento, Modo, Formato, ImpresoraPorDefecto, Instrucciones FROM IMPRESO ORDER BY TipoDocumento"));
    filas->Execute();
    QStringList formatos;
    while (filas->Next()) {
        formatos << filas->Value(0).toString() + u'|' + filas->Value(1).toString() + u'|' + filas->Value(2).toString() +
                        u'|' + filas->Value(3).toString();
        const QString instrucciones = filas->Value(4).toString();
        EXPECT_TRUE(instrucciones.startsWith(QStringLiteral("[SISTEMA]\r\n"))) << formatos.last();
        EXPECT_TRUE(instrucciones.contains(QStringLiteral("\r\n[LINEAS]\r\n"))) << formatos.last();
    }
    EXPECT_EQ(formatos,
              (QStringList{"Albaran|Grafico|A4|Predeterminada", "Factura|Grafico|A4|Predeterminada",
                           "Oferta Cliente|Grafico|A4|Predeterminada", "Pedido Cliente|Grafico|A4|Predeterminada"}));
    for (const qvn::test::MensajesGuionados::TMostrado &m : datos.mensajes.Mostrados)
        ADD_FAILURE() << m.Tipo.toStdString() << ": " << m.Texto.toStdString();
}

TEST(EmpresaNueva, FormatsAreReadBlockByBlock)
{
    const QList<TImpresoInstalacion> impresos = LeerImpresosInstalacion(
        QStringLiteral("# notes before the first format\r\n\r\nIMPRESO/A/Uno/Factura/Grafico/A4\r\n[CABECERA]\r\n"
                       "Camp=1;2;0;X\r\n\r\nIMPRESO//Sin código/Factura/Grafico/A4\r\nText=1;1;0;perdido\r\n"
                       "IMPRESO/B/Dos/Albaran/Texto/A5\nText=1;1;0;dos"));
    ASSERT_EQ(impresos.size(), 2);
    EXPECT_EQ(impresos[0].Codigo, "A");
    EXPECT_EQ(impresos[0].Descripcion, "Uno");
    EXPECT_EQ(impresos[0].TipoDocumento, "Factura");
    EXPECT_EQ(impresos[0].Instrucciones, "[CABECERA]\r\nCamp=1;2;0;X");
    EXPECT_EQ(impresos[1].Codigo + '|' + impresos[1].Modo + '|' + impresos[1].Formato, "B|Texto|A5");
    EXPECT_EQ(impresos[1].Instrucciones, "Text=1;1;0;dos");
}

TEST_F(ServicioSQL, InsertSQLLeavesOutEmptyValuesAndQuotesSafely)
{
    EXPECT_TRUE(InsertSQL(QStringLiteral("T\r\nCodigo=3\r\nNotas=\r\nNombre=x'y")));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT Nombre FROM T WHERE Codigo = 3 AND Notas IS NULL")),
              QStringLiteral("xy"));
    EXPECT_TRUE(InsertSQL(QStringLiteral("T\r\nCodigo=4\r\nNombre=o'k"), QString(),
                          QStringLiteral("NoSustituirComillaSimple")));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT Nombre FROM T WHERE Codigo = 4")), QStringLiteral("o'k"));
    EXPECT_FALSE(InsertSQL(QStringLiteral("NOEXISTE\r\nA=1"), QString(), QStringLiteral("Silenciosa,No Crear Tabla")));
}

TEST_F(ServicioSQL, EjecutarQueryChoosesOpenOrExecute)
{
    TQVNQuery query;
    query.SetSQL(QStringLiteral("WITH X AS (SELECT Codigo FROM T WHERE Notas = NULL) SELECT Codigo FROM X"));
    ASSERT_TRUE(EjecutarQuery(query, QString()));
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(query.Fields(0)->AsInteger(), 2);
    query.Close();

    query.SetSQL(QStringLiteral("DELETE FROM T WHERE Codigo = 2"));
    EXPECT_TRUE(EjecutarQuery(query, QString()));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("1"));

    // A missing table of the structure file is created and the query run again.
    query.SetSQL(QStringLiteral("SELECT * FROM MONEDA"));
    EXPECT_TRUE(EjecutarQuery(query, QStringLiteral("Open")));
    EXPECT_TRUE(query.Active());
    query.Close();
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

TEST_F(ServicioSQL, TemporalCopiesTheRowsIntoTheGeneralDatabase)
{
    TQVNQuery query;
    query.SetSQL(QStringLiteral("SELECT Codigo, Nombre, Precio FROM T ORDER BY Codigo"));
    ASSERT_TRUE(
        EjecutarQuery(query, QStringLiteral("Open,Temporal"), [] { return QStringLiteral("TEMP000042_fPEDILCNF"); }));
    EXPECT_EQ(query.SQL(), QStringLiteral("SELECT * FROM QVNGENERAL.dbo.TEMP000042_fPEDILCNF"));
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(query.Fields(1)->AsString(), QStringLiteral("uno"));
    query.Close();
    EXPECT_EQ(datos.Filas(QStringLiteral("QVNGENERAL"), QStringLiteral("SELECT Codigo FROM TEMP000042_fPEDILCNF")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    for (const qvn::test::MensajesGuionados::TMostrado &m : datos.mensajes.Mostrados)
        ADD_FAILURE() << m.Tipo.toStdString() << ": " << m.Texto.toStdString();
}

TEST_F(ServicioSQL, TemporalWithoutATableNameFailsInsteadOfClaimingACopy)
{
    TQVNQuery query;
    query.SetSQL(QStringLiteral("SELECT Codigo FROM T"));
    EXPECT_FALSE(EjecutarQuery(query, QStringLiteral("Open,Temporal")));
    EXPECT_FALSE(query.Active());
    ASSERT_EQ(datos.mensajes.Mostrados.size(), 1);
    EXPECT_TRUE(datos.mensajes.Mostrados[0].Texto.contains(QStringLiteral("tabla temporal")));
}

TEST_F(ServicioSQL, TheCatalogueDescribesAnExistingTableAsStructureLines)
{
    ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral(
                  "CREATE TABLE LINEA_PEDIDO (NumeroPedido INT NOT NULL, Linea SMALLINT NOT NULL, Articulo "
                  "VARCHAR(20) NULL, Precio DECIMAL(18,4) NULL, Notas TEXT NULL, Fecha DATETIME NULL, "
                  "CONSTRAINT LINEA_PEDIDO_Clave1 PRIMARY KEY (NumeroPedido, Linea))")),
              QString());
    ASSERT_EQ(
        EjecutarSentenciaSQL(QStringLiteral("CREATE INDEX LINEA_PEDIDO_Clave2 ON LINEA_PEDIDO (Articulo, Fecha)")),
        QString());
    EXPECT_EQ(GetScriptCfgTablaFromDB(QStringLiteral("LINEA_PEDIDO")),
              QStringList({"LINEA_PEDIDO/C/1/NumeroPedido/ftInteger/0/*", "LINEA_PEDIDO/C/2/Linea/ftSmallint/0/*",
                           "LINEA_PEDIDO/C/3/Articulo/ftString/20/", "LINEA_PEDIDO/C/4/Precio/ftFloat/0/",
                           "LINEA_PEDIDO/C/5/Notas/ftMemo/10/", "LINEA_PEDIDO/C/6/Fecha/ftDateTime/0/",
                           "LINEA_PEDIDO/I/1/<Primary>/NumeroPedido;Linea", "LINEA_PEDIDO/I/2/Clave2/Articulo;Fecha"})
                  .join(QStringLiteral("\r\n")));
    // Another database by name; a table that is not there gives nothing.
    EXPECT_EQ(GetScriptCfgTablaFromDB(QStringLiteral("LINEA_PEDIDO"), QStringLiteral("QVNGENERAL")), QString());
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

TEST_F(ServicioSQL, TheFieldsOfAStructureFileTableIncludeItsUserFields)
{
    ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral("INSERT INTO CAMPOUSR (NombreTabla, OrdenCampo, NombreCampo, "
                                                  "TipoCampo, LongitudCampo) VALUES ('MONEDA', 1, 'Zona', "
                                                  "'Alfanumerico', 20)"),
                                   QStringLiteral("DatabaseGeneral")),
              QString());
    const QStringList campos = GetCamposTablaFromArchivoCfg(QStringLiteral("MONEDA")).split(QStringLiteral("\r\n"));
    ASSERT_GE(campos.size(), 4);
    EXPECT_EQ(campos.mid(0, 3), QStringList({"Codigo", "Descripcion", "Abreviatura"}));
    EXPECT_EQ(campos.last(), QStringLiteral("Zona"));
    EXPECT_EQ(
        GetCamposTablaFromArchivoCfg(QStringLiteral("MONEDA"), QStringLiteral("IncluirTipo")).section(u'\r', 0, 0),
        QStringLiteral("Codigo/ftSmallint"));
    EXPECT_EQ(GetCamposTablaFromArchivoCfg(QStringLiteral("NOEXISTE")), QString());
}

TEST_F(ServicioSQL, AConnectionIsAskedForByItsNameAndAnUnknownNameIsAnError)
{
    EXPECT_EQ(ConexionServicio(ConexionDatabase), datos.database);
    EXPECT_EQ(ConexionServicio(ConexionDatabaseGeneral), datos.general);
    for (const QString &nombre : {QStringLiteral("Databse"), QStringLiteral("database"), QString()})
        EXPECT_THROW(ConexionServicio(nombre), EDatabaseError) << nombre.toStdString();
}

TEST_F(ServicioSQL, AProcedureRunsOnceAndItsRowsAreRead)
{
    static int llamadas = 0;
    llamadas = 0;
    sql::Registry::RegisterProcedure(QStringLiteral("spPruebaServicio"),
                                     [](sql::Connection &, const QVariantList &) { ++llamadas; });
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("EXEC spPruebaServicio")), QString());
    EXPECT_EQ(llamadas, 1);
    EXPECT_TRUE(
        EjecutarSentenciaSQL(QStringLiteral("EXEC sp_helpindex T"), QString(), QStringLiteral("Silenciosa")).isEmpty());
    ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral("CREATE INDEX T_Clave2 ON T (Nombre)")), QString());
    EXPECT_TRUE(EjecutarSentenciaSQL(QStringLiteral("EXEC sp_helpindex T")).contains(QStringLiteral("T_Clave2")));
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

TEST_F(ServicioSQL, TheCacheAnswersRepeatedStatementsFromTheList)
{
    QStringList buffer{QStringLiteral("SELECT 1=Conjunto_Vacio"),
                       QStringLiteral("SELECT Nombre FROM T WHERE Codigo $IGUAL$ 9=a$IGUAL$b$CRLF$c")};
    EXPECT_EQ(
        EjecutarSentenciaSQLBuffer(QStringLiteral("SELECT 1"), buffer, QString(), QStringLiteral("BufferActivado")),
        QString());
    EXPECT_EQ(EjecutarSentenciaSQLBuffer(QStringLiteral("SELECT Nombre FROM T WHERE Codigo = 9"), buffer, QString(),
                                         QStringLiteral("BufferActivado")),
              QStringLiteral("a=b\r\nc"));
    const QString sentencia = QStringLiteral("SELECT Codigo, Nombre FROM T WHERE Codigo = 2");
    EXPECT_EQ(EjecutarSentenciaSQLBuffer(sentencia, buffer, QString(), QStringLiteral("BufferActivado")),
              QStringLiteral("2|dos = NULL"));
    EXPECT_EQ(buffer.last(), QStringLiteral("SELECT Codigo, Nombre FROM T WHERE Codigo $IGUAL$ 2=2|dos $IGUAL$ NULL"));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("DELETE FROM T")), QString());
    EXPECT_EQ(EjecutarSentenciaSQLBuffer(sentencia, buffer, QString(), QStringLiteral("BufferActivado")),
              QStringLiteral("2|dos = NULL"));
    // Without the switch the cache is neither read nor written.
    EXPECT_EQ(EjecutarSentenciaSQLBuffer(sentencia, buffer), QString());
    EXPECT_EQ(buffer.size(), 3);
}

TEST_F(ServicioSQL, ThePlainConnectionFormOpensOnlySelect)
{
    const auto conexion = sql::Engine::Instance().Open(QStringLiteral("QVNMODELO1"));
    EXPECT_EQ(EjecutarSentenciaADOSQL(conexion, QStringLiteral("SELECT Codigo, Notas FROM T ORDER BY Codigo"),
                                      QString(), QStringLiteral("DelimitadorCRLFMemo=·,NoEliminarUltimoCRLF")),
              QStringLiteral("1|a·b\r\n2|\r\n"));
    EXPECT_EQ(EjecutarSentenciaADOSQL(nullptr, QStringLiteral("SELECT Codigo FROM T WHERE Nombre = 'dos = NULL'"),
                                      QStringLiteral("Database"), QString()),
              QStringLiteral("2"));
    EXPECT_EQ(EjecutarSentenciaADOSQL(nullptr, QStringLiteral("WITH X AS (SELECT 1 AS A) SELECT A FROM X"),
                                      QStringLiteral("?QVNMODELO1"), QString()),
              QString());
    EXPECT_TRUE(
        EjecutarSentenciaADOSQL(nullptr, QStringLiteral("SELECT * FROM SERIE"), QString(), QStringLiteral("Silenciosa"))
            .startsWith(QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ")));
    EXPECT_FALSE(ExisteTabla(QStringLiteral("SERIE")));
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

TEST_F(ServicioSQL, TemporaryTableNamesAreRegisteredOnceInNOMBTTEM)
{
    const QString nombre = NombreTablaTemporal(QStringLiteral("fPEDILCNF"), 1, QStringLiteral("ADMIN"));
    EXPECT_EQ(nombre, QStringLiteral("TEMP000001_fPEDILCNF"));
    EXPECT_EQ(NombreTablaTemporal(QStringLiteral("fPEDILCNF"), 1, QStringLiteral("ADMIN")), nombre);
    EXPECT_EQ(NombreTablaTemporal(QStringLiteral("fPEDILCNF"), 2, QStringLiteral("ADMIN")),
              QStringLiteral("TEMP000002_fPEDILCNF"));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM NOMBTTEM"), QStringLiteral("DatabaseGeneral")),
              QStringLiteral("2"));
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

} // namespace

#include <genew/core/CreacionTablas.h>

#include <support/ImprimirQString.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {
const QString FechaVacia = QStringLiteral("12/30/1899 00:00:00");
const QString Estructura = QStringLiteral("PEDIDO/C/1/NumeroPedido/ftInteger/0/*/|d\r\n"
                                          "PEDIDO/C/2/Año/ftString/4/\r\n"
                                          "PEDIDO/I/1/<Primary>/NumeroPedido\r\n"
                                          "PEDIDO/I/2/Clave2/Año;NumeroPedido\r\n"
                                          "CAMPOUSR/C/1/NombreTabla/ftString/30/*/|d\r\n"
                                          "CAMPOUSR/C/2/OrdenCampo/ftSmallint/0/*/\r\n");
} // namespace

TEST(CreacionTablas, PermanentTableWithUserFieldsAndIndexes)
{
    const QList<CampoUsuario> usuario{{"pedido", 3, "Zona", "Alfanumerico", "20"},
                                      {"PEDIDO", 1, "Raro", "Desconocido", "5"},
                                      {"OTRA", 1, "Ajeno", "Entero", "0"},
                                      {"PEDIDO", 2, "Mal nombre", "Entero", "0"}};
    const PlanCreacionTabla plan = PlanificarCreacionTabla("pedido", Estructura, usuario, FechaVacia);
    ASSERT_TRUE(plan.Ok()) << plan.Error.toStdString();
    EXPECT_FALSE(plan.Temporal);
    EXPECT_EQ(plan.Columnas.mid(2), QStringList({"pedido/C/1000/Zona/ftString/20/NO", "pedido/C/1001/Raro/5/NO"}));
    EXPECT_EQ(plan.Avisos.size(), 1);
    EXPECT_EQ(plan.SentenciaTabla, "CREATE TABLE dbo.pedido (NumeroPedido INTEGER DEFAULT 0, A_o VARCHAR(4) DEFAULT '' "
                                   "NULL, Zona VARCHAR(20) DEFAULT '' NULL, CONSTRAINT pedido_Clave1 PRIMARY KEY "
                                   "(NumeroPedido))");
    EXPECT_EQ(plan.SentenciasIndices, QStringList{"CREATE INDEX pedido_Clave2 ON pedido (A_o,NumeroPedido) "});
    EXPECT_TRUE(plan.SentenciaBorrado.isEmpty());
    EXPECT_TRUE(plan.SentenciaEmpresaInicial.isEmpty());

    const PlanCreacionTabla campos =
        PlanificarCreacionTabla("CAMPOUSR", Estructura, {{"CAMPOUSR", 1, "X", "Entero", "0"}}, FechaVacia);
    EXPECT_EQ(campos.Columnas.size(), 2) << "CAMPOUSR gets no user fields";
    EXPECT_FALSE(PlanificarCreacionTabla("NOESTA", Estructura, {}, FechaVacia).Ok());
}

TEST(CreacionTablas, OnlyTheTableNamedEMPRESAGetsTheFirstCompanyRow)
{
    const QString estructura = "EMPRESA/C/1/Codigo/ftInteger/0/*/|d\r\nEMPRESA/C/2/Nombre/ftString/100/\r\n"
                               "EMPRESA/C/3/Abreviatura/ftString/40/\r\n"
                               "EMPRESAS/C/1/Codigo/ftInteger/0/*/|d\r\nEMPRESAX/C/1/Codigo/ftInteger/0/*/|d";
    EXPECT_EQ(
        PlanificarCreacionTabla("EMPRESA", estructura, {}, FechaVacia).SentenciaEmpresaInicial,
        "INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (1, 'Dozazaz az Edovari', 'Dozazaz az Edovari')");
    EXPECT_TRUE(PlanificarCreacionTabla("EMPRESAS", estructura, {}, FechaVacia).SentenciaEmpresaInicial.isEmpty());
    EXPECT_TRUE(PlanificarCreacionTabla("empresa", estructura, {}, FechaVacia).SentenciaEmpresaInicial.isEmpty());
}

TEST(CreacionTablas, TemporaryTableUsesEveryLineAndIsDroppedFirst)
{
    const QString texto = "Tabla Temporal 1\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n/C/2/Linea/ftSmallint/0/*\r\n"
                          "/I/1/<Primary>/CodigoTemporal;Linea";
    const PlanCreacionTabla plan = PlanificarCreacionTabla(
        "TEMP000042_fPEDILCNF", texto, {{"TEMP000042_fPEDILCNF", 1, "X", "Entero", "0"}}, FechaVacia);
    ASSERT_TRUE(plan.Ok());
    EXPECT_TRUE(plan.Temporal);
    EXPECT_EQ(plan.NInstancia, 1);
    EXPECT_EQ(plan.SentenciaBorrado,
              "IF OBJECT_ID('TEMP000042_fPEDILCNF', 'U') IS NOT NULL DROP TABLE TEMP000042_fPEDILCNF");
    EXPECT_EQ(plan.SentenciaTabla, "CREATE TABLE dbo.TEMP000042_fPEDILCNF (CodigoTemporal INTEGER DEFAULT 0, Linea "
                                   "SMALLINT DEFAULT 0, CONSTRAINT TEMP000042_fPEDILCNF_Clave1 PRIMARY KEY "
                                   "(CodigoTemporal, Linea))");
    EXPECT_TRUE(plan.SentenciasIndices.isEmpty());
    EXPECT_EQ(InstanciaTablaTemporal("Tabla Temporal\r\n/C/1/A/ftInteger/0/*"), 0);
    EXPECT_EQ(InstanciaTablaTemporal("Tabla Temporal x\r\n"), 0);
}

TEST(CreacionTablas, MissingTableErrors)
{
    for (const char *texto :
         {"Table does not exist", "El nombre de objeto 'PEDIDO' no es válido.", "File or directory does not exist"})
        EXPECT_TRUE(EsErrorAperturaTablaInexistente(texto)) << texto;
    EXPECT_FALSE(EsErrorAperturaTablaInexistente("El nombre de columna 'X' no es válido."));
}

TEST(CreacionTablas, TablesNamedByAStatement)
{
    EXPECT_EQ(TablasSentenciaSQL("SELECT * FROM PEDIDO P\r\nJOIN LPEDIDO L ON L.N = P.N"),
              QStringList({"PEDIDO", "LPEDIDO"}));
    EXPECT_EQ(TablasSentenciaSQL("DELETE FROM QVNMODELO1.dbo.REGACCES WHERE Fecha < 1"),
              QStringList{"QVNMODELO1.dbo.REGACCES"});
    EXPECT_EQ(TablasSentenciaSQL("INSERT INTO NOMBTTEM VALUES (1)"), QStringList{"NOMBTTEM"});
    EXPECT_EQ(TablasSentenciaSQL("UPDATE T SET A = 1 FROM T JOIN U ON 1=1"), QStringList({"T", "U"}));
    EXPECT_TRUE(TablasSentenciaSQL("SELECT 1").isEmpty());
}

TEST(CreacionTablas, StructureLinesFromTheCatalogue)
{
    EXPECT_TRUE(SentenciaIndicesCatalogo("X; DROP TABLE Y").isEmpty());
    EXPECT_TRUE(SentenciaColumnasCatalogo("O'X").contains("WHERE O.Name = 'O''X'  ORDER BY C.id"));
    const QString lineas = ScriptCfgTablaDesdeCatalogo(
        "PEDIDO",
        {{"NumeroPedido", "int", "4"},
         {"Linea", "smallint", "2"},
         {"Cambio", "decimal", "17"},
         {"Notas", "text", "16"},
         {"Nombre", "varchar", "40"},
         {"Texto", "nvarchar", "x"},
         {"Fecha", "datetime", "8"},
         {"Foto", "image", "16"}},
        {{"PEDIDO_Clave1", "NumeroPedido, Linea"}, {"PEDIDO_Clave2", "Nombre"}, {"IX_Otro", "Fecha"}});
    EXPECT_EQ(lineas, QStringList({"PEDIDO/C/1/NumeroPedido/ftInteger/0/*", "PEDIDO/C/2/Linea/ftSmallint/0/*",
                                   "PEDIDO/C/3/Cambio/ftFloat/0/", "PEDIDO/C/4/Notas/ftMemo/10/",
                                   "PEDIDO/C/5/Nombre/ftString/40/", "PEDIDO/C/6/Texto/ftWideString/2/",
                                   "PEDIDO/C/7/Fecha/ftDateTime/0/", "PEDIDO/C/8/Foto/image/16/",
                                   "PEDIDO/I/1/<Primary>/NumeroPedido;Linea", "PEDIDO/I/2/Clave2/Nombre"})
                          .join("\r\n"));
}

TEST(CreacionTablas, AnOlderTableGainsItsMissingColumnsAndWiderTextsButNeverLosesOrNarrowsAny)
{
    const QStringList lineas{
        "CLIENTE/C/1/Codigo/ftInteger/0/*",     "CLIENTE/C/2/Nombre/ftString/40/",    "CLIENTE/C/3/Año/ftString/4/",
        "CLIENTE/C/4/Alta/ftDateTime/0/",       "CLIENTE/C/5/Notas/ftMemo/10/",       "CLIENTE/C/6/Clave/ftString/30/*",
        "CLIENTE/C/7/Cifra/ftString/10/",       "CLIENTE/C/8/Alias/ftWideString/20/", "CLIENTE/C/9/Serie/ftAutoInc/0/",
        "CLIENTE/C/10/Mal nombre!/ftString/5/", "CLIENTE/C/11/Libre/ftString/50/",    "CLIENTE/C/12/Corto/ftString/5/"};
    const QList<ColumnaCatalogo> columnas{{"codigo", "int", "0", false},     {"Nombre", "varchar", "30", true},
                                          {"Clave", "varchar", "10", false}, {"Cifra", "int", "0", true},
                                          {"Alias", "nvarchar", "8", true},  {"Libre", "varchar", "-1", true},
                                          {"Corto", "varchar", "60", true},  {"Ajena", "varchar", "5", true}};
    EXPECT_EQ(SentenciasCompletarTabla("CLIENTE", lineas, columnas, FechaVacia),
              QStringList({"ALTER TABLE CLIENTE ALTER COLUMN Nombre VARCHAR(40)",
                           "ALTER TABLE CLIENTE ADD A_o VARCHAR(4) DEFAULT ''",
                           "ALTER TABLE CLIENTE ADD Alta DATETIME DEFAULT '12/30/1899 00:00:00'",
                           "ALTER TABLE CLIENTE ADD Notas TEXT DEFAULT ''",
                           "ALTER TABLE CLIENTE ALTER COLUMN Clave VARCHAR(30) NOT NULL",
                           "ALTER TABLE CLIENTE ALTER COLUMN Alias NVARCHAR(20)"}));
    EXPECT_TRUE(SentenciasCompletarTabla("CLIENTE", lineas.mid(0, 2),
                                         {{"Codigo", "int", "0", false}, {"Nombre", "varchar", "40", true}}, FechaVacia)
                    .isEmpty());
    EXPECT_TRUE(SentenciasCompletarTabla("MAL NOMBRE", lineas, {}, FechaVacia).isEmpty());
}

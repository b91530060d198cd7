#include <genew/core/ScriptTabla.h>

#include <support/ImprimirQString.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {
const QString FechaVaciaSQL = QStringLiteral("12/30/1899 00:00:00");
}

TEST(ScriptTabla, CreateTableFromColumnLinesWithKeyAndRenamedField)
{
    const SentenciaSQL s =
        SentenciaCreacionTabla("T", {"T/C/1/Codigo/ftInteger/0/*", "T/C/2/Año/ftString/40/"}, FechaVaciaSQL);
    ASSERT_TRUE(s.Ok()) << s.Error.toStdString();
    EXPECT_EQ(s.Texto, "CREATE TABLE dbo.T (Codigo INTEGER DEFAULT 0, A_o VARCHAR(40) DEFAULT '' NULL, "
                       "CONSTRAINT T_Clave1 PRIMARY KEY (Codigo))");
}

TEST(ScriptTabla, TableWithoutKeyHasNoConstraintAndCompositeKeysKeepTheirOrder)
{
    EXPECT_EQ(SentenciaCreacionTabla("T", {"T/C/1/A/ftSmallint/0/", "T/C/2/B/ftMemo/10/NO"}, FechaVaciaSQL).Texto,
              "CREATE TABLE dbo.T (A SMALLINT DEFAULT 0 NULL, B TEXT DEFAULT '' NULL)");
    EXPECT_EQ(SentenciaCreacionTabla(
                  "L",
                  {"L/C/1/Doc/ftInteger/0/*/|2026-01-01", "L/C/2/Linea/ftSmallint/0/*/", "L/C/3/Texto/ftString/20/"},
                  FechaVaciaSQL)
                  .Texto,
              "CREATE TABLE dbo.L (Doc INTEGER DEFAULT 0, Linea SMALLINT DEFAULT 0, Texto VARCHAR(20) DEFAULT '' "
              "NULL, CONSTRAINT L_Clave1 PRIMARY KEY (Doc, Linea))");
}

TEST(ScriptTabla, ColumnDefinitionsByFieldType)
{
    const struct
    {
        const char *linea;
        const char *definicion;
    } casos[] = {
        {"T/C/1/Nombre/ftString/40/", "Nombre VARCHAR(40) DEFAULT ''"},
        {"T/C/1/N/ftSmallint/0/", "N SMALLINT DEFAULT 0"},
        {"T/C/1/N/ftSmallInt/0/", "N SMALLINT DEFAULT 0"},
        {"T/C/1/N/ftInteger/0/", "N INTEGER DEFAULT 0"},
        {"T/C/1/TipoCambio/ftFloat/0/", "TipoCambio DECIMAL(28,8) DEFAULT 0"},
        {"T/C/1/Cambio/ftFloat/0/", "Cambio DECIMAL(28,12) DEFAULT 0"},
        {"T/C/1/FactorConversion/ftBCD/0/", "FactorConversion DECIMAL(28,12) DEFAULT 0"},
        {"T/C/1/Fecha/ftDateTime/0/", "Fecha DATETIME DEFAULT '12/30/1899 00:00:00'"},
        {"T/C/1/Id/ftAutoInc/0/", "Id INTEGER IDENTITY(1,1)"},
        {"T/C/1/Objeto/ftBlob/0/", "Objeto IMAGE "},
        {"T/C/1/Objeto/ftBlob/100/", "Objeto VARBINARY(100) "},
        {"T/C/1/Notas/ftMemo/10/", "Notas TEXT DEFAULT ''"},
        {"T/C/1/Foto/ftGraphic/0/", "Foto IMAGE"},
        {"T/C/1/Texto/ftWideString/50/", "Texto NVARCHAR(50) DEFAULT ''"},
        {"T/C/1/Cod-Postal/ftString/10/", "CodPostal VARCHAR(10) DEFAULT ''"},
        {"T/C/1/X/ftBoolean/0/", ""},
        {"T/I/1/Clave2/X", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(GetSQLColumnDefinition(c.linea, FechaVaciaSQL), c.definicion) << c.linea;
    EXPECT_EQ(GetSQLColumnDefinition("T/C/1/Fecha/ftDateTime/0/", "30/12/1899 00:00:00"),
              "Fecha DATETIME DEFAULT '30/12/1899 00:00:00'");
}

TEST(ScriptTabla, NamesThatCouldChangeTheStatementAreRefused)
{
    for (const QString &linea :
         {QStringLiteral("T/C/1/A) ; DROP TABLE X --/ftInteger/0/*"), QStringLiteral("T/C/1/Nombre'/ftString/10/"),
          QStringLiteral("T/C/1/1A/ftString/10/"), QStringLiteral("T/C/1/Dos palabras/ftString/10/")}) {
        const SentenciaSQL s = SentenciaCreacionTabla("T", {linea}, FechaVaciaSQL);
        EXPECT_FALSE(s.Ok()) << linea.toStdString();
        EXPECT_TRUE(s.Texto.isEmpty());
    }
    EXPECT_FALSE(SentenciaCreacionTabla("T;DROP", {"T/C/1/A/ftInteger/0/*"}, FechaVaciaSQL).Ok());
    // The length goes into the statement: only a whole number in range.
    for (const QString &linea : {QStringLiteral("T/C/1/A/ftString/10) DEFAULT ''); CREATE TABLE X (x INT); --/"),
                                 QStringLiteral("T/C/1/A/ftWideString/9999/"), QStringLiteral("T/C/1/A/ftBlob/ 1/")})
        EXPECT_FALSE(SentenciaCreacionTabla("T", {linea}, FechaVaciaSQL).Ok()) << linea.toStdString();
    EXPECT_TRUE(SentenciaCreacionTabla("T", {"T/C/1/Descripción/ftString/10/"}, FechaVaciaSQL).Ok());
    EXPECT_FALSE(SentenciaCreacionTabla("T", {"T/I/1/<Primary>/A"}, FechaVaciaSQL).Ok()) << "no columns";
    EXPECT_FALSE(SentenciasCreacionIndices("T", {"T/I/2/Clave2/A;B) --"}).Ok());
    EXPECT_FALSE(SentenciaBorradoTablaTemporal("X'); DROP TABLE Y; --").Ok());
    EXPECT_FALSE(SentenciasCreacionBaseDatos("B; DROP DATABASE C", "SQL_Latin1_General_Cp1_CI_AI", "").Ok());
    EXPECT_FALSE(SentenciasCreacionBaseDatos("B", "x COLLATE y", "").Ok());
}

TEST(ScriptTabla, IndexStatementsSkipThePrimaryKey)
{
    const SentenciasIndices s = SentenciasCreacionIndices(
        "PEDIDO", {"PEDIDO/I/1/<Primary>/NumeroPedido", "PEDIDO/I/2/Clave2/CodigoCliente;Fecha|2026-01-01"});
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(s.Textos, QStringList{"CREATE INDEX PEDIDO_Clave2 ON PEDIDO (CodigoCliente,Fecha) "});
}

TEST(ScriptTabla, ScriptOfAStructureWithOptions)
{
    const QStringList e{"T/C/1/Codigo/ftInteger/0/*", "T/C/2/Nombre/ftString/20/", "T/I/1/<Primary>/Codigo",
                        "T/I/2/Clave2/Nombre"};
    EXPECT_EQ(GetScriptTabla(e, "", FechaVaciaSQL),
              "CREATE TABLE dbo.T (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(20) DEFAULT '' NULL, "
              "CONSTRAINT T_Clave1 PRIMARY KEY (Codigo))CREATE INDEX T_Clave2  ON T (Nombre) ");
    EXPECT_EQ(GetScriptTabla(e, "Indices", FechaVaciaSQL), "CREATE INDEX T_Clave2  ON T (Nombre) ");
    EXPECT_TRUE(
        GetScriptTabla(e, "Tablas,Indices", FechaVaciaSQL).endsWith("Codigo)); CREATE INDEX T_Clave2  ON T (Nombre) "));
    EXPECT_EQ(GetScriptTabla({}, "", FechaVaciaSQL), "");
}

TEST(ScriptTabla, DatabaseCreationStatementsAndTheirErrors)
{
    const CreacionBaseDatos c = SentenciasCreacionBaseDatos("QVNMODELO1", "SQL_Latin1_General_Cp1_CI_AI", "");
    ASSERT_TRUE(c.Ok());
    ASSERT_EQ(c.Pasos.size(), 3);
    EXPECT_EQ(c.Pasos[0].Sentencia, "USE master CREATE DATABASE QVNMODELO1  COLLATE SQL_Latin1_General_Cp1_CI_AI");
    EXPECT_EQ(c.Pasos[0].PrefijoError, "¡Imposible crear la base de datos QVNMODELO1!. Motivo:");
    EXPECT_EQ(c.Pasos[1].Sentencia, "USE master EXEC sp_dbcmptlevel QVNMODELO1, 90");
    EXPECT_EQ(c.Pasos[2].Sentencia, "USE master ALTER DATABASE QVNMODELO1 SET RECOVERY SIMPLE");
    EXPECT_EQ(c.Pasos[2].PrefijoError, "¡Error configurando la base de datos QVNMODELO1!. Motivo:");
    EXPECT_EQ(SentenciasCreacionBaseDatos("B", "C", "Microsoft SQL Server 2000 - 8.00").Pasos[1].Sentencia,
              "USE master EXEC sp_dbcmptlevel B, 80");
    EXPECT_EQ(SentenciaBorradoTablaTemporal("TEMP000042_fPEDILCNF").Texto,
              "IF OBJECT_ID('TEMP000042_fPEDILCNF', 'U') IS NOT NULL DROP TABLE TEMP000042_fPEDILCNF");
}

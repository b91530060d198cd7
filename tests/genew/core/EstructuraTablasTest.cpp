#include <genew/core/EstructuraTablas.h>
#include <genew/core/ScriptTabla.h>

#include <support/TempFolder.h>

#include "ParametrosPrueba.h"
#include <support/ImprimirQString.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {
QString Texto(const QStringList &lineas)
{
    return lineas.join("\r\n");
}

const QString Base = Texto({
    "CLIENTE/C/1/Codigo/ftInteger/0/*/|2026-01-01",
    "CLIENTE/C/2/Nombre/ftString/40/",
    "CLIENTE/I/1/<Primary>/Codigo",
    "CLIENTE/I/2/Clave2/Nombre",
    "CLIENTE/SQL/1/UPDATE CLIENTE SET Nombre = ''",
    "PEDIDO/C/1/NumeroPedido/ftInteger/0/*/|2026-02-02",
    "PEDIDO/C/2/CodigoCliente/ftInteger/0/",
    "PEDIDO/I/1/<Primary>/NumeroPedido",
    "CLIENTE/C/3/Olvidado/ftString/1/|2026-03-03",
    "SINFECHA/C/1/A/ftInteger/0/*",
});
} // namespace

TEST(EstructuraTablas, TablesAreListedSortedOnlyWhenTheyHaveADatePart)
{
    EXPECT_EQ(GetTablasArchivoCfg(Base, ""), Texto({"CLIENTE", "PEDIDO"}));
    EXPECT_EQ(GetTablasArchivoCfg(Base, "IncluirFecha"), Texto({"CLIENTE|2026-01-01", "PEDIDO|2026-02-02"}));
    ParametrosPrueba p;
    p->AliasBaseDatosGeneral = "QVNGENERAL";
    const QString conGeneral = Base + "\r\nUSUARIO/C/1/Codigo/ftString/30/*/|d";
    EXPECT_EQ(GetTablasFromArchivoCfg(conGeneral, "ExcluirTablasBDGeneral"), QStringList({"CLIENTE", "PEDIDO"}));
    EXPECT_EQ(GetTablasFromArchivoCfg(conGeneral, "IncluirSoloTablasBDGeneral"), QStringList{"USUARIO"});
    EXPECT_EQ(GetTablasFromArchivoCfg(conGeneral, ""), QStringList({"CLIENTE", "PEDIDO", "USUARIO"}));
}

TEST(EstructuraTablas, TheFirstBlockOfATableIsItsDefinitionAndKindsComeInOrder)
{
    EXPECT_EQ(GetScriptCfgTabla("CLIENTE", Base, "Indices"),
              Texto({"CLIENTE/I/1/<Primary>/Codigo", "CLIENTE/I/2/Clave2/Nombre"}));
    const QList<CampoUsuario> usuario{{"CLIENTE", 1, "Zona", "Alfanumerico", "20"},
                                      {"CLIENTE", 2, "Raro", "Desconocido", "5"}};
    EXPECT_EQ(GetScriptCfgTabla("CLIENTE", Base, "", usuario),
              Texto({"CLIENTE/C/1/Codigo/ftInteger/0/*/|2026-01-01", "CLIENTE/C/2/Nombre/ftString/40/",
                     "CLIENTE/C/1001/Zona/ftString/20/", "CLIENTE/I/1/<Primary>/Codigo", "CLIENTE/I/2/Clave2/Nombre",
                     "CLIENTE/SQL/1/UPDATE CLIENTE SET Nombre = ''"}));
    EXPECT_EQ(GetCamposTablaFromScript("CLIENTE", GetScriptCfgTabla("CLIENTE", Base, ""), "IncluirTipo"),
              Texto({"Codigo/ftInteger", "Nombre/ftString"}));
    EXPECT_EQ(GetCamposTablaFromScript("CLIENTE", GetScriptCfgTabla("CLIENTE", Base, "", usuario),
                                       "IncluirTipo,IncluirLongitud"),
              Texto({"Codigo/ftInteger/0", "Nombre/ftString/40", "Zona/ftString/20"}));
    EXPECT_EQ(GetScriptCampo("PEDIDO", "CodigoCliente", Base, "TipoCampo"), "ftInteger");
    EXPECT_EQ(GetScriptCampo("CLIENTE", "Olvidado", Base, ""), "") << "lines after another table are ignored";
    EXPECT_EQ(GetCamposTablaFromScript("CLIENTE", Base, ""), Texto({"Codigo", "Nombre"}))
        << "lines after another table are ignored";
}

TEST(EstructuraTablas, UserTypesMapToFieldTypes)
{
    EXPECT_EQ(TipoCampoUsuario("Alfanumerico"), "ftString");
    EXPECT_EQ(TipoCampoUsuario("Numerico"), "ftFloat");
    EXPECT_EQ(TipoCampoUsuario("Entero"), "ftInteger");
    EXPECT_EQ(TipoCampoUsuario("Fecha"), "ftDateTime");
    EXPECT_EQ(TipoCampoUsuario("Texto"), "ftMemo");
    EXPECT_EQ(TipoCampoUsuario("texto"), "");
}

TEST(EstructuraTablas, ComplementaryFileReplacesAndExtendsDefinitions)
{
    const QString base =
        Texto({"A/C/1/Id/ftInteger/0/*/|d", "A/I/1/<Primary>/Id", "A/SQL/1/x", "B/C/1/Id/ftInteger/0/*/|d"});
    // Without markers everything is a new or substitute definition, placed first.
    const QString sustituye = CombinarArchivoCfg(base, "B/C/1/Otro/ftString/5/*/|d\r\n");
    EXPECT_EQ(GetScriptCfgTabla("B", sustituye, "Campos"), "B/C/1/Otro/ftString/5/*/|d");

    const QString complemento =
        Texto({"[Definiciones Complementarias]", "A/C/2/Extra/ftString/10/", "", "A/I/2/Clave2/Extra",
               "[Definiciones Nuevas o Sustitutivas]", "N/C/1/Id/ftInteger/0/*/|d", "[Definiciones Complementarias]",
               "Z/C/1/Solo/ftInteger/0/*"});
    const QString unido = CombinarArchivoCfg(base, complemento);
    EXPECT_EQ(GetScriptCfgTabla("A", unido, ""), Texto({"A/C/1/Id/ftInteger/0/*/|d", "A/C/2/Extra/ftString/10/",
                                                        "A/I/1/<Primary>/Id", "A/I/2/Clave2/Extra", "A/SQL/1/x"}));
    EXPECT_EQ(GetScriptCfgTabla("N", unido, ""), "N/C/1/Id/ftInteger/0/*/|d");
    EXPECT_EQ(GetScriptCfgTabla("Z", unido, ""), "Z/C/1/Solo/ftInteger/0/*") << "complement of a table the base lacks";
    EXPECT_EQ(GetScriptCfgTabla("B", unido, ""), "B/C/1/Id/ftInteger/0/*/|d");
    EXPECT_EQ(CombinarArchivoCfg(base, ""), base);
}

TEST(EstructuraTablas, FilesAreAssembledSpecialFirstThenMainThenComplementary)
{
    qvn::test::TempFolder carpeta;
    carpeta.Write("DATABASE.TXT",
                  "A/C/1/Id/ftInteger/0/*/|d\r\nA/C/2/Nombre/ftString/10/\r\nB/C/1/Año/ftInteger/0/*/|d\r\n");
    carpeta.Write("DATABASE.ESP", "A/C/1/Especial/ftInteger/0/*/|d\r\n");
    carpeta.Write("DATABASE.VRT", "[Definiciones Complementarias]\r\nB/C/2/Mas/ftString/3/\r\n");
    ParametrosPrueba p;
    p->PathBaseDatosGeneral = carpeta.Path();
    const ArchivoCfg cfg = GetArchivoCfgInstalacion();
    EXPECT_TRUE(cfg.Avisos.isEmpty());
    EXPECT_EQ(GetScriptCfgTabla("A", cfg.Texto, "Campos"), "A/C/1/Especial/ftInteger/0/*/|d");
    EXPECT_EQ(GetScriptCfgTabla("B", cfg.Texto, "Campos"),
              Texto({"B/C/1/Año/ftInteger/0/*/|d", "B/C/2/Mas/ftString/3/"}));

    const QString falta = carpeta.File("NOESTA.TXT");
    const ArchivoCfg sinArchivo = GetArchivoCfg(falta, carpeta.File("NOESTA.ESP"), "");
    EXPECT_EQ(sinArchivo.Avisos, QStringList{"No está disponible el archivo " + falta});
    EXPECT_TRUE(sinArchivo.Texto.trimmed().isEmpty());
}

TEST(EstructuraTablas, EveryFieldOfALineIsChecked)
{
    const struct
    {
        const char *linea;
        bool valida;
    } casos[] = {
        {"T/C/1/Codigo/ftInteger/0/*/|2026-01-01", true},
        {"T/C/2/Año/ftString/40/", true},
        {"T/C/3/Cod-Postal/ftWideString/10/NO", true},
        {"T/C/4/Objeto/ftBlob/8000", true},
        {"T/I/1/<Primary>/Codigo", true},
        {"T/I/2/Clave2/Año;Cod-Postal|2026-01-01", true},
        {"T/SQL/1/UPDATE T SET X = ''", true},
        {"", true},
        {"T/C/9/Nota/ftString/10) DEFAULT ''); CREATE TABLE INYECTADO (x INT); --/", false},
        {"T/C/9/Nota/ftString/8001/", false},
        {"T/C/9/Nota/ftString/-1/", false},
        {"T/C/9/Nota/ftString/1e3/", false},
        {"T/C/9/Nota/ftString//", false},
        {"T/C/9/Nota/ftCadena/10/", false},
        {"T/C/9/No ta/ftString/10/", false},
        {"T/C/9/Nota'/ftString/10/", false},
        {"T/C/x/Nota/ftString/10/", false},
        {"T/C/9/Nota/ftString/10/clave", false},
        {"T/C/9/Nota/ftString/10//extra", false},
        {"T/C/9/Nota/ftString", false},
        {"T X/C/1/Nota/ftString/10/", false},
        {"T/I/2/Clave 2/A", false},
        {"T/I/2/Clave2/A;B) --", false},
        {"T/I/2/Clave2/", false},
        {"T/X/1/A", false},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(ErrorLineaEstructura(QString::fromUtf8(caso.linea)).isEmpty(), caso.valida) << caso.linea;
}

TEST(EstructuraTablas, ABadLineIsReportedWithItsFileAndLineAndLeftOut)
{
    qvn::test::TempFolder carpeta;
    const QString principal = carpeta.Write("DATABASE.TXT", "MONEDA/C/1/Codigo/ftString/3/*/|d\r\n"
                                                            "MONEDA/C/2/Nombre/ftString/40/\r\n"
                                                            "MONEDA/I/1/<Primary>/Codigo\r\n");
    const QString complementario = carpeta.Write(
        "DATABASE.VRT", "[Definiciones Complementarias]\r\n"
                        "MONEDA/C/90/Nota/ftString/10) DEFAULT ''); CREATE TABLE INYECTADO (x INT); --/\r\n"
                        "MONEDA/C/91/Otra/ftString/10/\r\n");
    const ArchivoCfg cfg = GetArchivoCfg(principal, QString(), complementario);
    ASSERT_EQ(cfg.Avisos.size(), 1);
    EXPECT_TRUE(cfg.Avisos[0].startsWith("Se ignora la línea 2 del archivo de estructuras " + complementario + ": "))
        << cfg.Avisos[0].toStdString();
    EXPECT_FALSE(cfg.Texto.contains("INYECTADO"));
    // The rest of the file still counts, and the table keeps its key.
    const QStringList columnas = LineasDeTipo(BloqueTabla(LineasEstructura(cfg.Texto), "MONEDA"), "C");
    EXPECT_EQ(columnas.size(), 3);
    const SentenciaSQL crear = SentenciaCreacionTabla("MONEDA", columnas, "12/30/1899 00:00:00");
    ASSERT_TRUE(crear.Ok());
    EXPECT_EQ(crear.Texto, "CREATE TABLE dbo.MONEDA (Codigo VARCHAR(3) DEFAULT '', Nombre VARCHAR(40) DEFAULT '' "
                           "NULL, Otra VARCHAR(10) DEFAULT '' NULL, CONSTRAINT MONEDA_Clave1 PRIMARY KEY (Codigo))");
}

TEST(EstructuraTablas, WindowsEncodedFilesAreReadToo)
{
    qvn::test::TempFolder carpeta;
    const QString ruta = carpeta.Write("DATABASE.TXT", QString("B/C/1/Año/ftInteger/0/*/|d").toLatin1());
    QString texto;
    ASSERT_TRUE(LeerArchivoEstructura(ruta, texto));
    EXPECT_EQ(texto, "B/C/1/Año/ftInteger/0/*/|d");
}

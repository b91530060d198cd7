// Checks the assembled structure file and the side maps that the build puts
// into share/qvnpedidos: every table can be created as it stands.
#include <genew/core/EstructuraTablas.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/core/MapasServicio.h>
#include <genew/core/ScriptTabla.h>

#include "ParametrosPrueba.h"
#include <support/ImprimirQString.h>
#include <support/TempFolder.h>

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Tests run in the build folder.
QString CarpetaInstalacion()
{
    return QDir::current().filePath(QStringLiteral("share/qvnpedidos"));
}

QString TextoInstalado()
{
    ParametrosPrueba p;
    p->PathBaseDatosGeneral = CarpetaInstalacion();
    const ArchivoCfg cfg = GetArchivoCfgInstalacion();
    EXPECT_TRUE(cfg.Avisos.isEmpty()) << cfg.Avisos.join(' ').toStdString();
    return cfg.Texto;
}

const QSet<QString> TiposConocidos{"ftString",  "ftSmallint", "ftInteger", "ftFloat",   "ftBCD",       "ftDateTime",
                                   "ftAutoInc", "ftBlob",     "ftMemo",    "ftGraphic", "ftWideString"};

} // namespace

TEST(ArchivoEstructuras, EveryTableIsOneBlockWithAKeyAndValidLines)
{
    const QString texto = TextoInstalado();
    const QStringList tablas = LineasEstructura(GetTablasArchivoCfg(texto, ""));
    ASSERT_FALSE(tablas.isEmpty());
    QStringList lineasDeTablas;
    for (const QString &tabla : tablas) {
        SCOPED_TRACE(tabla.toStdString());
        const QStringList bloque = BloqueTabla(LineasEstructura(texto), tabla);
        lineasDeTablas << bloque;

        QStringList claves;
        QSet<QString> columnas;
        for (const QString &linea : LineasDeTipo(bloque, "C")) {
            const QStringList c = CamposLineaEstructura(linea);
            ASSERT_GE(c.size(), 7) << linea.toStdString();
            EXPECT_TRUE(TiposConocidos.contains(c[4])) << linea.toStdString();
            bool numero = false;
            c[5].toInt(&numero);
            EXPECT_TRUE(numero) << linea.toStdString();
            EXPECT_FALSE(columnas.contains(c[3].toUpper())) << "duplicate column " << linea.toStdString();
            columnas.insert(c[3].toUpper());
            if (c[6] == "*")
                claves << c[3];
        }
        EXPECT_FALSE(claves.isEmpty()) << "no key";

        QSet<QString> indices;
        QStringList primaria;
        for (const QString &linea : LineasDeTipo(bloque, "I")) {
            const QStringList c = CamposLineaEstructura(linea);
            ASSERT_EQ(c.size(), 5) << linea.toStdString();
            EXPECT_FALSE(indices.contains(c[3])) << "duplicate index " << linea.toStdString();
            indices.insert(c[3]);
            for (const QString &campo : c[4].split(';'))
                EXPECT_TRUE(columnas.contains(campo.toUpper())) << "index field missing " << linea.toStdString();
            if (c[3] == "<Primary>")
                primaria = c[4].split(';');
        }
        EXPECT_EQ(primaria, claves) << "the <Primary> index names the key columns in order";

        const SentenciaSQL tablaSQL = SentenciaCreacionTabla(tabla, LineasDeTipo(bloque, "C"), "12/30/1899 00:00:00");
        EXPECT_TRUE(tablaSQL.Ok()) << tablaSQL.Error.toStdString();
        EXPECT_TRUE(SentenciasCreacionIndices(tabla, LineasDeTipo(bloque, "I")).Ok());
    }
    // No line outside the tables' first blocks: a second block would be ignored.
    QStringList todas = LineasEstructura(texto);
    todas.removeAll(QString());
    EXPECT_EQ(todas.size(), lineasDeTablas.size());
}

TEST(ArchivoEstructuras, FrameworkTablesArePresent)
{
    const QStringList tablas = LineasEstructura(GetTablasArchivoCfg(TextoInstalado(), ""));
    for (const char *tabla :
         {"EMPRESA",  "USUARIO",  "CAMPOUSR", "CONFAPLI", "INCAPLIC", "NOMBTTEM", "IDIOMA",   "TXIDIOMA",
          "MENSAJE",  "MSESSION", "PARAGENE", "SERIE",    "MONEDA",   "FILTRO",   "RESPDOC",  "BLOBTAB",
          "DOCUTRON", "LOCKTAB",  "QMANAGER", "REGACCES", "IMPRESO",  "TEXTO",    "EMAILFMT", "CTRLIMPR",
          "QMIMPRES", "GRANALIS", "GRANTAB",  "CONFRESP", "PARAFACT", "OPERARIO"})
        EXPECT_TRUE(tablas.contains(tabla)) << tabla;
    // A salted hash with its salt fits the access key.
    EXPECT_GE(GetScriptCampo("USUARIO", "ClaveAcceso", TextoInstalado(), "").split('/').value(5).toInt(), 128);
}

TEST(ArchivoEstructuras, GeneralTablesAreDefinedInTheGeneralFileOnly)
{
    ParametrosPrueba p;
    p->AliasBaseDatosGeneral = "QVNGENERAL";
    QString general;
    QString genew;
    ASSERT_TRUE(LeerArchivoEstructura(qvn::test::SourceDir() + "/schema/general.txt", general));
    ASSERT_TRUE(LeerArchivoEstructura(qvn::test::SourceDir() + "/schema/genew.txt", genew));
    for (const QString &tabla : GetTablasFromArchivoCfg(general, "ExcluirTablasBDGeneral"))
        ADD_FAILURE() << "company table in general.txt: " << tabla.toStdString();
    for (const QString &tabla : GetTablasFromArchivoCfg(genew, "IncluirSoloTablasBDGeneral"))
        ADD_FAILURE() << "general table in genew.txt: " << tabla.toStdString();
}

TEST(ArchivoEstructuras, InstalledSideMapsLoadAndCopyIntoTheWorkingFolder)
{
    const MapaClavesForaneas mapa = CargarClavesForaneasDeCarpeta(CarpetaInstalacion());
    EXPECT_TRUE(mapa.ClavesForaneas.contains("*.CodigoImpreso=IMPRESO"));
    EXPECT_TRUE(mapa.OpcionesClavesForaneas.contains("*.CodigoImpreso=TfGENEIMPR"));
    const QStringList tablas = LineasEstructura(GetTablasArchivoCfg(TextoInstalado(), ""));
    for (const QString &entrada : mapa.ClavesForaneas)
        EXPECT_TRUE(tablas.contains(entrada.section('=', 1))) << entrada.toStdString();

    const QStringList ayuda = EntradasMapaAyuda(LeerLineasArchivo(QDir(CarpetaInstalacion()).filePath("QVNWIN.MAP")));
    EXPECT_TRUE(ayuda.contains("Dozazaz az Edovari=10"));

    qvn::test::TempFolder trabajo;
    trabajo.Write("QVNWIN.MAP", "#define propio 1");
    trabajo.Write("AskAIPrompt.md", "propias");
    EXPECT_EQ(CopiarArchivosLaterales(CarpetaInstalacion(), trabajo.Path()),
              (QStringList{"FORGKEYS.TXT", "IAHTMLTemplate.html", "Database.txt", "Forgkeys.txt", "DBFuncs.txt"}));
    EXPECT_EQ(trabajo.Read("QVNWIN.MAP"), "#define propio 1");
    EXPECT_EQ(trabajo.Read("AskAIPrompt.md"), "propias");
    EXPECT_TRUE(trabajo.Read("IAHTMLTemplate.html").contains("{{BODY_HTML}}"));
}

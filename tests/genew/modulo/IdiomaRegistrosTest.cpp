// Texts by language, the generic record read, the activity file and the
// caption path of menu items.
#include <support/datos/ModuloFixture.h>

#include <QFile>
#include <platform/os/Clock.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks the text, record, activity and menu functions by comparing their answers with rows and
// calls prepared in each test. The database tests share the fixture: they insert EN texts through
// Traduccion, set the session language and then ask the module. A cache of texts stands between
// the table and the answer, so the order of inserting, asking and deleting is part of what these
// tests prove. The cache trimming and menu caption tests work on plain values and do without the
// fixture.
class Idioma : public ModuloFixture
{
protected:
    // The row is stored under 'EN', so it counts only once IdiomaAplicacion is EN. It goes
    // straight to the table and leaves the cache alone: a text already asked for keeps its cached
    // answer.
    void Traduccion(const QString &clave, const QString &texto)
    {
        General(QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES ('EN', ?, ?)"), {clave, texto});
    }
};

} // namespace

TEST_F(Idioma, WithoutLanguageTextsComeBackWithTheirValuesPutIn)
{
    TModuloDatos &m = Modulo();
    // The test sets no language, so the & mark stays; with EN set, the same text loses it in the
    // next test.
    EXPECT_EQ(m.GetMsgIdioma(QStringLiteral("&Aceptar")), QStringLiteral("&Aceptar"));
    // Values arrive as Name=value lines split by CRLF, and each replaces the $Name in the text.
    EXPECT_EQ(m.GetMsgIdioma(QStringLiteral("Pedido $Num de $Cli"), QStringLiteral("Num=12\r\nCli=Ana")),
              QStringLiteral("Pedido 12 de Ana"));
}

TEST_F(Idioma, ExactWordByWordAndReservedKeys)
{
    TModuloDatos &m = Modulo();
    Traduccion(QStringLiteral("Maestro de Clientes"), QStringLiteral("Customer Master"));
    Traduccion(QStringLiteral("Cerrar"), QStringLiteral("Close"));
    Traduccion(QStringLiteral("ventana"), QStringLiteral("windowpane"));
    SesionAplicacion.IdiomaAplicacion = QStringLiteral("EN");
    // The first text matches its row once the & is ignored. "Cerrar ventana" has no row of its
    // own, so each word is looked up: "windowpane" is cut to the 7 letters of "ventana", while the
    // shorter "Close" is not padded. Keys starting with QR or LB come back untouched although
    // "Cerrar" has a translation.
    const struct
    {
        const char *clave;
        const char *esperado;
    } casos[] = {
        {"Maestro de &Clientes", "Customer Master"},
        {"&Aceptar", "Aceptar"},             // no translation: the marks go
        {"Cerrar ventana", "Close windowp"}, // each word keeps its length
        {"QRCerrar", "QRCerrar"},
        {"LBCerrar", "LBCerrar"},
        {"X", "X"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(m.GetMsgIdioma(QString::fromUtf8(caso.clave)), QString::fromUtf8(caso.esperado)) << caso.clave;
    // Answered from the cache afterwards, even when the table changes.
    General(QStringLiteral("DELETE FROM TXIDIOMA"));
    // The loop asked for this text with its & mark; the cached answer serves the unmarked spelling
    // too.
    EXPECT_EQ(m.GetMsgIdioma(QStringLiteral("Maestro de Clientes")), QStringLiteral("Customer Master"));
    // A list split by semicolons is translated part by part. The table is empty by now, so both
    // answers must come from the cache.
    EXPECT_EQ(m.GetCamposIdioma(QStringLiteral("Maestro de Clientes;Cerrar")), QStringLiteral("Customer Master;Close"));
}

TEST_F(Idioma, AMarkedCaptionWithoutTranslationIsCachedAndARefreshShowsALaterTranslation)
{
    TModuloDatos &m = Modulo();
    SesionAplicacion.IdiomaAplicacion = QStringLiteral("EN");
    EXPECT_EQ(m.GetMsgIdioma(QStringLiteral("&Grabar")), QStringLiteral("Grabar"));
    // A miss is cached as well, under the text without its & mark.
    EXPECT_TRUE(CacheTextosIdioma.Contiene(QStringLiteral("Grabar")));
    // Answered from the cache: a translation added meanwhile is not looked up...
    Traduccion(QStringLiteral("Grabar"), QStringLiteral("Save"));
    EXPECT_EQ(m.GetMsgIdioma(QStringLiteral("&Grabar")), QStringLiteral("Grabar"));
    // ...until a lookup asks the database, and from then on every call shows it.
    EXPECT_EQ(m.GetMsgIdiomaRecursivo(QStringLiteral("&Grabar"), {}, {}, QStringLiteral("BuscarEnBD")),
              QStringLiteral("Save"));
    EXPECT_EQ(m.GetMsgIdioma(QStringLiteral("&Grabar")), QStringLiteral("Save"));
    // Marked and plain spellings share one entry, so the lookup made with the mark renewed this
    // one too.
    EXPECT_EQ(m.GetMsgIdioma(QStringLiteral("Grabar")), QStringLiteral("Save"));
}

TEST_F(Idioma, PatternKeysCarryNumbersAndTranslateOtherParts)
{
    TModuloDatos &m = Modulo();
    // The literal holds one backslash: \X1 stands for the varying part in the key and shows where
    // it goes in the translation.
    Traduccion(QStringLiteral("El pedido \\X1 está bloqueado"), QStringLiteral("Order \\X1 is locked"));
    Traduccion(QStringLiteral("rojo"), QStringLiteral("red"));
    SesionAplicacion.IdiomaAplicacion = QStringLiteral("EN");
    EXPECT_EQ(m.GetMsgIdioma(QStringLiteral("El pedido 4711 está bloqueado")), QStringLiteral("Order 4711 is locked"));
    // The part is a word here and has its own row, so "rojo" goes in as "red"; 4711 above was
    // carried over as it was.
    EXPECT_EQ(m.GetMsgIdioma(QStringLiteral("El pedido rojo está bloqueado")), QStringLiteral("Order red is locked"));
}

TEST(CacheTextos, TheEntryAfterTenThousandDropsTheOldest)
{
    TCacheTextosIdioma cache;
    for (int i = 0; i < 10001; ++i)
        cache.Agregar(QStringLiteral("t%1").arg(i), QStringLiteral("v%1").arg(i));
    // Of the entries t0 to t10000, the 1001 oldest are gone, leaving 9000 with t1001 as the first
    // one kept.
    cache.Recortar();
    EXPECT_EQ(cache.Count(), 9000);
    EXPECT_FALSE(cache.Contiene(QStringLiteral("t1000")));
    // The capital T shows that keys are found whatever their case.
    EXPECT_TRUE(cache.Contiene(QStringLiteral("T1001")));
    // The lookup by translation must shrink together with the one by key: v0 left with t0.
    EXPECT_FALSE(cache.EsTraduccion(QStringLiteral("v0")));
    EXPECT_TRUE(cache.EsTraduccion(QStringLiteral("v10000")));
}

TEST_F(Idioma, MirarRegistroSinTablaReadsByKeyWithDatesAndEmptyParts)
{
    TModuloDatos &m = Modulo();
    General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (7, 'Siete O''Neil', 'S7')"));
    const QVariant fila =
        m.MirarRegistroSinTabla(QStringLiteral("EMPRESA"), QStringLiteral("7"), QStringLiteral("Nombre;Abreviatura"));
    EXPECT_EQ(fila.toList(), (QVariantList{QStringLiteral("Siete O'Neil"), QStringLiteral("S7")}));
    // No row gives an invalid QVariant, which callers can tell from a row with empty fields.
    EXPECT_FALSE(m.MirarRegistroSinTabla(QStringLiteral("EMPRESA"), QStringLiteral("8"), {}).isValid());
    // The whole text is compared as a key value. If its quote ended the literal, the OR would
    // match company 7 and a valid row would come back.
    EXPECT_FALSE(m.MirarRegistroSinTabla(QStringLiteral("EMPRESA"), QStringLiteral("7' OR '1'='1"), {}).isValid());
    // An owner prefix on the table and a trailing semicolon on the key are accepted, and an empty
    // field list yields six values.
    EXPECT_EQ(m.MirarRegistroSinTabla(QStringLiteral("dbo.EMPRESA"), QStringLiteral("7;"), {}).toList().size(), 6);
}

TEST_F(Idioma, ActivityFileKeepsTheLatest101EventsAndStartClearsIt)
{
    TModuloDatos &m = Modulo();
    const QString archivo = TModuloDatos::ArchivoActividadUsuario();
    m.RegistrarAccesoAPrograma(QStringLiteral("fPEDIPEDI"), QStringLiteral("Pedidos"), QStringLiteral("Start,Show"));
    // With monitoring off, not even a Start event creates the file.
    EXPECT_FALSE(QFile::exists(archivo));
    qvn::ParametrosAplicacion.MonitorizarActividadUsuario = true;
    // Events f0 to f149 are written; keeping 101 of them leaves f49 as the first line.
    for (int i = 0; i < 150; ++i)
        m.RegistrarAccesoAPrograma(QStringLiteral("f%1").arg(i), QStringLiteral("Programa"), QStringLiteral("Create"));
    QFile leer(archivo);
    ASSERT_TRUE(leer.open(QIODevice::ReadOnly));
    QStringList lineas = QString::fromUtf8(leer.readAll()).split('\n', Qt::SkipEmptyParts);
    // An open QFile cannot be opened again, so without this the second open would fail.
    leer.close();
    ASSERT_EQ(lineas.size(), 101);
    EXPECT_TRUE(lineas.first().contains(QStringLiteral(", Create, f49, Programa, ")));
    EXPECT_TRUE(lineas.last().contains(QStringLiteral(", f149, ")));
    m.RegistrarAccesoAPrograma(QStringLiteral("fPEDIMENU"), QStringLiteral("Menu"), QStringLiteral("Start,Show"));
    ASSERT_TRUE(leer.open(QIODevice::ReadOnly));
    lineas = QString::fromUtf8(leer.readAll()).split('\n', Qt::SkipEmptyParts);
    // Start empties the file and leaves no line of its own; the one that remains is for Show.
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_TRUE(lineas[0].contains(QStringLiteral(", Show, fPEDIMENU, Menu, ")));
}

TEST(CaptionArbol, TopLevelSecondLevelDeeperAndTags)
{
    // Each chain runs from the item up to its root. The root's caption is dropped unless it stands
    // alone, and the rest is joined from the top down. A link tagged 102 is skipped; one tagged
    // 101 is split at " > ", with "Sub" kept in the path and "Grupo" put in brackets at the end.
    const struct
    {
        QList<TEslabonMenu> cadena;
        const char *camino;
    } casos[] = {
        {{{"&Tablas", 0}}, "&Tablas"},
        {{{"Maestro de &Clientes", 0}, {"&Tablas", 0}}, "Maestro de &Clientes"},
        {{{"&Globales", 0}, {"&Parámetros", 0}, {"&Tablas", 0}}, "&Parámetros &Globales"},
        {{{"Hoja", 0}, {"Oculto", 102}, {"Medio", 0}, {"Raiz", 0}}, "Medio Hoja"},
        {{{"Hoja", 0}, {"Grupo > Sub", 101}, {"Raiz", 0}}, "Sub Hoja (Grupo)"},
        {{}, ""},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(CaptionDeArbol(caso.cadena), QString::fromUtf8(caso.camino));
}

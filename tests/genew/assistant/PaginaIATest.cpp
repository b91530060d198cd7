// The assistant's page from its Markdown: the model's HTML shown as text, the
// query toggles and maps with every value escaped, coordinates checked, the
// geocoder's answers cached only when found, the template, the removal of the
// last question and the token page's sums.
#include "EntornoIA.h"

#include <support/ImprimirQString.h>

#include <genew/assistant/PaginaIA.h>

#include <QUrl>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the Markdown conversion with a query formatter that just trims, so the tests can expect a
// query back exactly as they wrote it. Without a second argument the geocoder is an empty
// function, which suits texts that hold no address marker.
QString Html(const QString &Markdown, const TGeocodificador &Geocodificar = {})
{
    return MarkdownToHtml(
        Markdown, [](const QString &Sql) { return Sql.trimmed(); }, Geocodificar);
}

TEST(PaginaIA, CoordinatesAreCheckedAndWrittenShort)
{
    struct Caso
    {
        QString Texto;
        std::optional<QString> Esperado;
    };
    // The limits are passed upper first and are inclusive: "90" passes and "90.0001" does not. A
    // decimal comma and outer spaces are accepted, trailing zeros are dropped, and the result is
    // rounded to six decimals, so 1.1234567 gives 1.123457. Text with a stray letter and empty
    // text both give no value.
    const Caso casos[] = {{"43.2630", "43.263"}, {" 43,26 ", "43.26"},      {"-2.9350", "-2.935"},
                          {"90", "90"},          {"90.0001", std::nullopt}, {"100", std::nullopt},
                          {"4x", std::nullopt},  {"", std::nullopt},        {"1.1234567", "1.123457"}};
    for (const Caso &c : casos)
        EXPECT_EQ(TryParseCoordinate(c.Texto, 90, -90), c.Esperado) << c.Texto;
}

TEST(PaginaIA, AMapShowsItsMarkerAndBoxAndBadCoordinatesAreRemoved)
{
    // The first marker is valid and its label carries tags and quotes. The second has latitude
    // 100, beyond the limit of 90, so the whole marker has to go.
    const QString html = Html(QStringLiteral("Sede:\r\n\r\n[[MAP|43.2630|-2.9350|Bilbao <b>\"centro\"</b>]]\r\n\r\n"
                                             "Otra: [[MAP|100|-2.9|Nada]] fin"));
    EXPECT_TRUE(html.contains(QStringLiteral("marker=43.263%2C-2.935"))) << html;
    // The box lists longitude before latitude and is wider than it is high: -2.935 plus and minus
    // 0.015 gives -2.95 and -2.92, and 43.263 plus and minus 0.01 gives 43.253 and 43.273. The
    // separator is written &amp; because the address sits inside an attribute.
    EXPECT_TRUE(html.contains(QStringLiteral("bbox=-2.95%2C43.253%2C-2.92%2C43.273&amp;layer=mapnik"))) << html;
    EXPECT_TRUE(html.contains(QStringLiteral("title=\"Bilbao &lt;b&gt;&quot;centro&quot;&lt;/b&gt;\""))) << html;
    EXPECT_TRUE(html.contains(QStringLiteral("/?mlat=43.263&amp;mlon=-2.935#map=16/43.263/-2.935"))) << html;
    EXPECT_FALSE(html.contains(QStringLiteral("Nada")));
    // The two spaces are the ones that stood on either side of the removed marker; the text around
    // it is not altered.
    EXPECT_TRUE(html.contains(QStringLiteral("Otra:  fin")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
}

TEST(PaginaIA, TheModelsHtmlShowsAsTextAndTheQuestionHeadingStays)
{
    // Mixes the program's own heading with a tag typed in the question, and with a script, an
    // image and a script link in the answer, to show that just the markup made by MarcaPregunta
    // survives as markup.
    const QString html = Html(MarcaPregunta(3, QStringLiteral("¿Y <i>esto</i>?")) +
                              QStringLiteral("\r\n\r\n<script>alert(1)</script>\r\n\r\nUn <img src=x onerror=y> "
                                             "y [enlace](javascript:alert(2))"));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<h3><div class=\"ai-question\" data-question-id=\"question-3\">¿Y &lt;i&gt;esto&lt;/i&gt;?</div></h3>")))
        << html;
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;"))) << html;
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x onerror=y&gt;"))) << html;
    // The escaped forms begin with &lt;, so these searches match only a real tag that got through.
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    // The link's target has to vanish altogether; finding it as plain text would fail here too.
    EXPECT_FALSE(html.contains(QStringLiteral("javascript:")));
}

TEST(PaginaIA, AQueryToggleHoldsTheFormattedQueryEscaped)
{
    // The query holds both kinds of quotes and a tag. Percent-encoding also hides any | or ] that
    // a query may contain, characters that would otherwise be taken for the marker's own
    // separators.
    const QString consulta = QStringLiteral("SELECT '<b>' AS X FROM PEDIDO WHERE A = \"1\"");
    for (const QString &tipo : {QStringLiteral("SQLTOGGLE"), QStringLiteral("SQLTOGGLEBLOCK")}) {
        const QString html = Html(QStringLiteral("<b>Id dataset: @1</b> [[") + tipo + QStringLiteral("|ai-sql-7|") +
                                  QString::fromLatin1(QUrl::toPercentEncoding(consulta)) + QStringLiteral("]]"));
        // Counting instead of searching also catches a button written twice for one marker.
        EXPECT_EQ(
            html.count(QStringLiteral("<button type=\"button\" class=\"ai-sql-toggle\" data-target=\"ai-sql-7\"")), 1)
            << html;
        // The query is decoded first and escaped afterwards, quotes included: '<b>' ends as
        // &#39;&lt;b&gt;&#39;. Escaping before decoding would let the tag through.
        EXPECT_TRUE(html.contains(
            QStringLiteral(">SELECT &#39;&lt;b&gt;&#39; AS X FROM PEDIDO WHERE A = &quot;1&quot;</pre></div>")))
            << html;
        EXPECT_TRUE(html.contains(QStringLiteral("Mostrar SQL")));
        // The program's own dataset marker is bold, not text.
        EXPECT_TRUE(html.contains(QStringLiteral("<strong>Id dataset: @1</strong>"))) << html;
    }
    // In the model's words the same tags stay text.
    EXPECT_TRUE(Html(QStringLiteral("Mira <b>Id dataset: @1</b>")).contains("&lt;b&gt;Id dataset: @1&lt;/b&gt;"));
}

class GeocodificadorIA : public EntornoIA<>
{
};

TEST_F(GeocodificadorIA, AnAddressFoundIsCachedAndOneMissedIsRemovedAndAskedAgain)
{
    // Two scripted answers, used in order: a hit for the first address and an empty result list
    // for the second.
    servidor.Guion({{QStringLiteral("GET /search"),
                     QJsonArray{Respuesta(200, QJsonArray{QJsonObject{{"lat", "43.2630"}, {"lon", "-2.9350"}}}),
                                Respuesta(200, QJsonArray{})}}});
    // The cache lives outside the lambda and is captured by reference, so what the first pass
    // finds is still there in the second.
    TUbicaciones ubicaciones;
    const TGeocodificador geocodificar = [&ubicaciones](const QString &D, QString &Lat, QString &Lon) {
        return GeocodeAddress(D, Lat, Lon, ubicaciones);
    };
    // The spaces around the address are deliberate: the title, the request and the cache key below
    // all show it trimmed.
    const QString encontrada = QStringLiteral("[[MAPADDRESS| Gran Vía 1, Bilbao ]]");
    const QString perdida = QStringLiteral("[[MAPADDRESS|Calle Sin Nombre]]");
    // Two passes over two addresses make four lookups but three requests. The found address is
    // answered from the cache the second time, while the missed one is asked for again.
    for (int vez = 0; vez < 2; ++vez) {
        const QString html = Html(encontrada + QStringLiteral("\r\n\r\n") + perdida, geocodificar);
        EXPECT_TRUE(html.contains(QStringLiteral("marker=43.263%2C-2.935"))) << html;
        EXPECT_TRUE(html.contains(QStringLiteral("title=\"Gran Vía 1, Bilbao\""))) << html;
        EXPECT_FALSE(html.contains(QStringLiteral("Sin Nombre"))) << html;
    }
    const QList<QJsonObject> peticiones = servidor.PeticionesA(QStringLiteral("GET /search"));
    QStringList rutas;
    for (const QJsonObject &p : peticiones)
        rutas << p.value("ruta").toString();
    EXPECT_EQ(rutas, (QStringList{"/search?format=jsonv2&limit=1&q=Gran%20V%C3%ADa%201%2C%20Bilbao",
                                  "/search?format=jsonv2&limit=1&q=Calle%20Sin%20Nombre",
                                  "/search?format=jsonv2&limit=1&q=Calle%20Sin%20Nombre"}));
    EXPECT_EQ(peticiones[0].value("cabeceras").toObject().value("Accept-Language").toString(), "es");
    // The entry is stored as latitude|longitude in the short form, so 43.2630 is kept as 43.263.
    EXPECT_EQ(ubicaciones.value(QStringLiteral("Gran Vía 1, Bilbao")), QStringLiteral("43.263|-2.935"));
}

TEST(PaginaIA, TheTemplateTakesWarningBodyAndFontAndHeadingsBecomeLevelThree)
{
    const QString plantilla = QStringLiteral("<style>body{font-family:'{{MAIN_FONT}}'}</style>{{WARNING_HTML}}"
                                             "<h2>T</h2>{{BODY_HTML}}<div id=\"final-documento\"></div>");
    // With the last argument true the warning block takes its placeholder. The h2 of the template
    // and the h2 of the body both become h3.
    const QString con = ApplyTemplate(plantilla, QStringLiteral("<h2>Cuerpo</h2>"), QStringLiteral("Tahoma"), true);
    EXPECT_TRUE(con.startsWith(QStringLiteral("<style>body{font-family:'Tahoma'}</style><div class=\"ai-warning\">"
                                              "Las respuestas generadas por la inteligencia artificial")));
    EXPECT_TRUE(con.endsWith(QStringLiteral("</div><h3>T</h3><h3>Cuerpo</h3><div id=\"final-documento\"></div>")));
    // With false the warning's placeholder leaves nothing behind, not even an empty block.
    EXPECT_EQ(ApplyTemplate(plantilla, QStringLiteral("x"), QStringLiteral("Tahoma"), false),
              QStringLiteral("<style>body{font-family:'Tahoma'}</style><h3>T</h3>x<div id=\"final-documento\"></div>"));
}

TEST(PaginaIA, DeletingAQuestionCutsFromItsSeparatorToTheNextQuestion)
{
    // Each block opens with two line breaks, four characters, before its --- line. The cuts
    // expected below depend on that length.
    const QString uno = QStringLiteral("\r\n\r\n---\r\n") + MarcaPregunta(1, QStringLiteral("¿Uno?")) +
                        QStringLiteral("\r\n\r\nRespuesta uno.");
    const QString dos = QStringLiteral("\r\n\r\n---\r\n") + MarcaPregunta(2, QStringLiteral("¿Dos?")) +
                        QStringLiteral("\r\n\r\nRespuesta dos.");
    // The cut starts at the --- line, so the two line breaks in front of it remain.
    EXPECT_EQ(DeleteQuestion(uno + dos, QStringLiteral("question-2")), uno + QStringLiteral("\r\n\r\n"));
    // Here the cut runs from the first --- to the second. One pair of line breaks is left instead
    // of two, which is why the second block loses its first four characters.
    EXPECT_EQ(DeleteQuestion(uno + dos, QStringLiteral("question-1")), QStringLiteral("\r\n\r\n") + dos.mid(4));
    // An unknown question leaves the text exactly as it was.
    EXPECT_EQ(DeleteQuestion(uno + dos, QStringLiteral("question-9")), uno + dos);
    EXPECT_FALSE(Html(DeleteQuestion(uno + dos, QStringLiteral("question-2"))).contains(QStringLiteral("Dos")));
}

TEST(PaginaIA, TheTokenPageSumsEveryConversationAndEachOne)
{
    // Each row gives the conversation, the question, the input tokens and the output tokens. The
    // first question has a line break and a tag to check how the cell is written.
    const QList<TTokenUsage> filas{{1, QStringLiteral("¿Cuántos\r\n<pedidos>?"), 250, 50},
                                   {1, QStringLiteral("¿Y clientes?"), 10, 5},
                                   {2, QStringLiteral("Otra"), 1, 2}};
    const QString html = PaginaTokens(filas, 2);
    // Builds the tail of a table row as the page should write it; the last cell is the sum of the
    // other two numbers, for example 261 + 57 = 318.
    const auto fila = [](const QString &Primera, qint64 E, qint64 S) {
        return QStringLiteral("<td>%1</td><td style=\"text-align:right\">%2</td><td style=\"text-align:right\">%3</td>"
                              "<td style=\"text-align:right\">%4</td></tr>")
            .arg(Primera)
            .arg(E)
            .arg(S)
            .arg(E + S);
    };
    // The general row adds the three questions: 250 + 10 + 1 = 261 in and 50 + 5 + 2 = 57 out.
    // Conversation 1 alone gives 260 and 55.
    EXPECT_TRUE(html.contains(fila(QStringLiteral("Todas las conversaciones"), 261, 57))) << html;
    EXPECT_TRUE(html.contains(fila(QStringLiteral("¿Cuántos<br>&lt;pedidos&gt;?"), 250, 50))) << html;
    EXPECT_TRUE(html.contains(fila(QStringLiteral("Total"), 260, 55))) << html;
    EXPECT_TRUE(html.contains(fila(QStringLiteral("Total"), 1, 2))) << html;
    EXPECT_TRUE(html.contains(QStringLiteral("<h3>Conversación N.2</h3>")));
}

} // namespace

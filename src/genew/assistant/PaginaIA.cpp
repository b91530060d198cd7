/*
 * Turns a conversation kept as Markdown into the assistant's HTML, and builds the token-cost page
 * beside it. Text passes through CommonMark with raw HTML neutralised; bracketed markers such as
 * [[MAP|...]] survive as plain text and are then swapped for buttons and map frames. Values
 * captured from that HTML are unescaped, worked on and escaped again on the way back in. The order
 * of the passes matters, since address markers become coordinate markers that a later pass draws.
 * The only state kept between calls is the table of locations that the caller hands to the
 * geocoding.
 */
#include "PaginaIA.h"

#include "OpenAIClient.h"

#include <platform/net/ClienteHTTP.h>
#include <platform/rtl/Textos.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <cmark.h>
#include <cstdlib>

namespace qvn {

namespace {

// Goes into the page as it stands, without escaping, so it has to remain valid HTML text.
const QString AvisoIA =
    QStringLiteral("Las respuestas generadas por la inteligencia artificial generativa pueden contener errores, "
                   "omisiones o información inexacta. Se recomienda revisar y verificar la información antes de "
                   "utilizarla para la toma de decisiones.");

// The question heading travels through CommonMark as plain text between
// these markers and becomes its div again afterwards: raw HTML is left out.
const QString InicioPregunta = QStringLiteral("[[AIQ|");
const QString FinPregunta = QStringLiteral("[[/AIQ]]");

// Percent-encodes everything but letters, digits and "-._~", so the result is plain ASCII and can
// stand in a query value or an HTML attribute with no further escaping: "40.4,-3.7" gives
// "40.4%2C-3.7".
QString Cadena(const QString &Texto)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(Texto));
}

// The entities CommonMark writes in text, back to characters, so that a
// value taken from the HTML is escaped once when it goes in again.
QString HtmlUnescape(QString Texto)
{
    // The ampersand is left for last: "&amp;lt;" must come back as the text "&lt;", and undoing
    // "&amp;" first would turn it into "<".
    for (const auto &[entidad, caracter] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}})
        Texto.replace(QLatin1String(entidad), QLatin1String(caracter));
    return Texto.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Writes a number with a decimal point, at most six decimals and no padding, whatever the locale:
// 40.4 gives "40.4" and 100 gives "100".
QString Numero(double Valor)
{
    QString texto = QString::number(Valor, 'f', 6);
    // The point halts this loop, so zeros of the whole part survive: "100.000000" shrinks to
    // "100." and then loses the point.
    while (texto.endsWith(u'0'))
        texto.chop(1);
    if (texto.endsWith(u'.'))
        texto.chop(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and arrives here as "-0".
    return texto == u"-0" ? QStringLiteral("0") : texto;
}

// Each match of Patron replaced by what Sustituto gives for it (every occurrence of the matched text).
QString Sustituir(QString Html, const QRegularExpression &Patron,
                  const std::function<QString(const QRegularExpressionMatch &)> &Sustituto)
{
    // The iterator keeps its own copy of the subject text, so changing Html inside the loop does
    // not disturb the matches still to come.
    for (auto it = Patron.globalMatch(Html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A marker that appears twice is replaced in both places on its first match; the second
        // match calls Sustituto again but finds nothing left to replace.
        Html.replace(m.captured(0), Sustituto(m));
    }
    return Html;
}

// CommonMark with the raw HTML of the text shown as text: the model's answer
// can carry no markup or script into the page.
QString Comonmark(const QString &Markdown)
{
    const QByteArray texto = Markdown.toUtf8();
    cmark_node *documento = cmark_parse_document(texto.constData(), size_t(texto.size()), CMARK_OPT_DEFAULT);
    // The raw HTML nodes are only gathered here and replaced after the iterator is freed, because
    // altering the tree under a running iterator could leave it pointing at a removed node.
    QList<cmark_node *> crudos;
    cmark_iter *it = cmark_iter_new(documento);
    for (cmark_event_type e; (e = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
        cmark_node *nodo = cmark_iter_get_node(it);
        const cmark_node_type tipo = cmark_node_get_type(nodo);
        if (e == CMARK_EVENT_ENTER && (tipo == CMARK_NODE_HTML_INLINE || tipo == CMARK_NODE_HTML_BLOCK))
            crudos.append(nodo);
    }
    cmark_iter_free(it);
    for (cmark_node *crudo : crudos) {
        // As a text node the literal is escaped by the renderer, so "<b>" is shown as characters
        // instead of acting as a tag.
        cmark_node *literal = cmark_node_new(CMARK_NODE_TEXT);
        cmark_node_set_literal(literal, cmark_node_get_literal(crudo));
        cmark_node *sustituto = literal;
        // A block stands where CommonMark expects another block, and a text node is inline, so it
        // needs a paragraph around it.
        if (cmark_node_get_type(crudo) == CMARK_NODE_HTML_BLOCK) {
            sustituto = cmark_node_new(CMARK_NODE_PARAGRAPH);
            cmark_node_append_child(sustituto, literal);
        }
        cmark_node_replace(crudo, sustituto);
        // Replacing only unlinks the old node; it no longer belongs to the document and has to be
        // freed apart.
        cmark_node_free(crudo);
    }
    char *html = cmark_render_html(documento, CMARK_OPT_DEFAULT);
    cmark_node_free(documento);
    const QString resultado = QString::fromUtf8(html);
    // The rendered string comes from the C allocator and belongs to the caller, hence free and not
    // delete.
    std::free(html);
    return resultado;
}

// Replaces [[SQLTOGGLE|id|query]] and its BLOCK form with a button and a hidden pre that share the
// id. The query must arrive percent-encoded, because a "]" ends the match: [Ventas] travels as
// %5BVentas%5D. FormatearSQL is called unchecked, so it must be set whenever a marker can appear.
QString RenderSqlToggles(const QString &Html, const std::function<QString(const QString &)> &FormatearSQL)
{
    // The optional paragraph tags are swallowed with the marker, since CommonMark wraps a marker
    // standing alone in a paragraph and a div may not sit inside one.
    static const QRegularExpression patron(
        QStringLiteral("(?:<p>)?\\[\\[(SQLTOGGLE|SQLTOGGLEBLOCK)\\|([^|\\]]+)\\|([^\\]]*)\\]\\](?:</p>)?"),
        QRegularExpression::CaseInsensitiveOption);
    return Sustituir(Html, patron, [&FormatearSQL](const QRegularExpressionMatch &m) {
        // Unescaping first keeps an "&amp;" already written by CommonMark from being escaped a
        // second time.
        const QString id = HtmlEscape(HtmlUnescape(m.captured(2)));
        const QString consulta =
            HtmlEscape(FormatearSQL(QUrl::fromPercentEncoding(HtmlUnescape(m.captured(3)).toUtf8())));
        return QStringLiteral("<button type=\"button\" class=\"ai-sql-toggle\" data-target=\"%1\" "
                              "style=\"display:inline-block; margin-left:8px; vertical-align:middle;\" "
                              "onclick=\"window.ZembroERPGeneciagScripts.toggleSql(this)\">Mostrar SQL</button>"
                              "<div style=\"display:none; width:100%; box-sizing:border-box; clear:both; "
                              "padding-top:1em;\"><pre id=\"%1\" style=\"display:none; width:100%; "
                              "box-sizing:border-box; margin:0; white-space:pre-wrap; font-family:Consolas, "
                              "monospace; background:#f7f7f7; border:1px solid #ddd; padding:10px; "
                              "border-radius:6px;\">%2</pre></div>")
            .arg(id, consulta);
    });
}

// Rewrites each [[MAPADDRESS|address]] as a [[MAP|latitude|longitude|address]] marker, which
// RenderMaps then draws. With no geocoder, or when it fails, the marker disappears from the page.
QString ResolveMapAddresses(const QString &Html, const TGeocodificador &Geocodificar)
{
    static const QRegularExpression patron(QStringLiteral("(?:<p>)?\\[\\[MAPADDRESS\\|([^\\]]+)\\]\\](?:</p>)?"),
                                           QRegularExpression::CaseInsensitiveOption);
    return Sustituir(Html, patron, [&Geocodificar](const QRegularExpressionMatch &m) {
        const QString direccion = HtmlUnescape(m.captured(1)).trimmed();
        QString latitud, longitud;
        if (!Geocodificar || !Geocodificar(direccion, latitud, longitud))
            return QString();
        // The label is escaped again because RenderMaps unescapes what it captures.
        return QStringLiteral("[[MAP|%1|%2|%3]]").arg(latitud, longitud, HtmlEscape(direccion));
    });
}

// Draws each [[MAP|latitude|longitude|label]] as an embedded map with a link. Coordinates are
// parsed again here because the text can carry such markers itself, not only those made from
// addresses; an unreadable or out-of-range one removes the marker.
QString RenderMaps(const QString &Html)
{
    static const QRegularExpression patron(
        QStringLiteral("(?:<p>)?\\[\\[MAP\\|([^|\\]]+)\\|([^|\\]]+)\\|([^\\]]*)\\]\\](?:</p>)?"),
        QRegularExpression::CaseInsensitiveOption);
    const QString mapas = URLMapasIA();
    return Sustituir(Html, patron, [&mapas](const QRegularExpressionMatch &m) {
        const std::optional<QString> latitud = TryParseCoordinate(HtmlUnescape(m.captured(1)), 90, -90);
        const std::optional<QString> longitud = TryParseCoordinate(HtmlUnescape(m.captured(2)), 180, -180);
        if (!latitud || !longitud)
            return QString();
        QString etiqueta = HtmlUnescape(m.captured(3)).trimmed();
        if (etiqueta.isEmpty())
            etiqueta = QStringLiteral("Ubicación");
        const double lat = latitud->toDouble();
        const double lon = longitud->toDouble();
        // The box runs west, south, east, north around the point: latitude 40.4 and longitude -3.7
        // give "-3.715,40.39,-3.685,40.41".
        const QString caja =
            QStringList{Numero(lon - 0.015), Numero(lat - 0.01), Numero(lon + 0.015), Numero(lat + 0.01)}.join(u',');
        const QString enlace = mapas + QStringLiteral("/?mlat=%1&mlon=%2#map=16/%1/%2").arg(*latitud, *longitud);
        // All five values go in through a single arg call. Chained calls would take the "%2C" of
        // an encoded comma for a place marker and spoil the address.
        return QStringLiteral("<div class=\"ai-map\"><iframe title=\"%1\" loading=\"lazy\" "
                              "src=\"%2/export/embed.html?bbox=%3&amp;layer=mapnik&amp;marker=%4\"></iframe>"
                              "<a href=\"%5\" target=\"_blank\" rel=\"noopener\">Abrir en OpenStreetMap</a></div>")
            .arg(HtmlEscape(etiqueta), HtmlEscape(mapas), Cadena(caja), Cadena(*latitud + u',' + *longitud),
                 HtmlEscape(enlace));
    });
}

// Runs before CommonMark, which would otherwise show the program's own heading div as text. A
// heading for "Ventas" becomes "### [[AIQ|question-3]]Ventas[[/AIQ]]", and TextoAMarcasPregunta
// undoes it in the HTML.
QString MarcasPreguntaATexto(const QString &Markdown)
{
    static const QRegularExpression marca(
        QStringLiteral("^### <div class=\"ai-question\" data-question-id=\"(question-\\d+)\">(.*)</div>[ \\t\\r]*$"),
        QRegularExpression::MultilineOption);
    // The dataset marker the program writes before a query's toggle is bold text of its own.
    static const QRegularExpression conjunto(QStringLiteral("^<b>(Id dataset: @\\d+)</b>"),
                                             QRegularExpression::MultilineOption);
    QString texto = Markdown;
    texto.replace(conjunto, QStringLiteral("**\\1**"));
    return texto.replace(marca, QStringLiteral("### ") + InicioPregunta + QStringLiteral("\\1]]\\2") + FinPregunta);
}

QString TextoAMarcasPregunta(const QString &Html)
{
    // Repeats the text of InicioPregunta and FinPregunta in escaped form, so a change to those
    // constants has to be made here too.
    static const QRegularExpression marca(
        QStringLiteral("<h3>\\[\\[AIQ\\|(question-\\d+)\\]\\](.*?)\\[\\[/AIQ\\]\\]</h3>"));
    QString html = Html;
    return html.replace(marca,
                        QStringLiteral("<h3><div class=\"ai-question\" data-question-id=\"\\1\">\\2</div></h3>"));
}

// One table row, the first cell left-aligned and the rest to the right. Cells are inserted as
// HTML, so callers escape any free text beforehand.
QString Fila(const QStringList &Celdas, const QString &Estilo = {})
{
    QString fila =
        QStringLiteral("<tr%1>").arg(Estilo.isEmpty() ? QString() : QStringLiteral(" style=\"%1\"").arg(Estilo));
    for (qsizetype i = 0; i < Celdas.size(); ++i)
        fila += (i == 0 ? QStringLiteral("<td>") : QStringLiteral("<td style=\"text-align:right\">")) + Celdas[i] +
                QStringLiteral("</td>");
    return fila + QStringLiteral("</tr>");
}

// Both values are filled in one arg call, so a "%1" or "%2" typed in a question stays as it is.
QString Tabla(const QString &Primera, const QString &Filas)
{
    return QStringLiteral("<table style=\"width:100%\"><colgroup><col style=\"width:64%\"><col style=\"width:12%\">"
                          "<col style=\"width:12%\"><col style=\"width:12%\"></colgroup><tr><th>%1</th>"
                          "<th style=\"text-align:right\">Entrada</th><th style=\"text-align:right\">Salida</th>"
                          "<th style=\"text-align:right\">Total</th></tr>%2</table>")
        .arg(Primera, Filas);
}

} // namespace

QString HtmlEscape(const QString &Texto)
{
    QString texto = Texto;
    // The ampersand goes first; later it would also hit the entities just written, making "&lt;"
    // into "&amp;lt;".
    texto.replace(u'&', QLatin1String("&amp;"));
    texto.replace(u'<', QLatin1String("&lt;"));
    texto.replace(u'>', QLatin1String("&gt;"));
    texto.replace(u'"', QLatin1String("&quot;"));
    return texto.replace(u'\'', QLatin1String("&#39;"));
}

// Accepts a plain decimal with comma or point and returns it in the form of Numero: " 40,4168 "
// gives "40.4168". Exponents, thousands separators and values outside the limits yield nothing;
// the limits themselves are allowed. Note that the maximum comes before the minimum.
std::optional<QString> TryParseCoordinate(const QString &Texto, double Maximo, double Minimo)
{
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString texto = Texto.trimmed().replace(u',', u'.');
    if (!numero.match(texto).hasMatch())
        return std::nullopt;
    const double valor = texto.toDouble();
    if (valor < Minimo || valor > Maximo)
        return std::nullopt;
    return Numero(valor);
}

// The exact text of this div is matched by MarcasPreguntaATexto and DeleteQuestion, so the three
// must change together.
QString MarcaPregunta(int Numero, const QString &Pregunta)
{
    return QStringLiteral("### <div class=\"ai-question\" data-question-id=\"question-%1\">").arg(Numero) + Pregunta +
           QStringLiteral("</div>");
}

// Looks the trimmed address up in Ubicaciones and asks the service only when it is absent. The two
// output values are written only on success; every failure, an exception included, is reported as
// false.
bool GeocodeAddress(const QString &Direccion, QString &Latitud, QString &Longitud, TUbicaciones &Ubicaciones)
{
    const QString direccion = Direccion.trimmed();
    if (direccion.isEmpty())
        return false;
    if (const auto it = Ubicaciones.constFind(direccion); it != Ubicaciones.constEnd()) {
        // Entries are stored as "latitude|longitude"; parsed coordinates hold only digits, sign
        // and point, so the bar cannot occur inside them.
        Latitud = it->section(u'|', 0, 0);
        Longitud = it->section(u'|', 1);
        return true;
    }
    try {
        TPeticionHTTP peticion;
        peticion.Metodo = "GET";
        peticion.Url = URLGeocodificacionIA() + QStringLiteral("/search?format=jsonv2&limit=1&q=") + Cadena(direccion);
        peticion.Cabeceras = {{"User-Agent", "ZembroERP/27"}, {"Accept-Language", "es"}};
        peticion.SegundosConexion = 5;
        peticion.SegundosEspera = 10;
        const TRespuestaHTTP respuesta = EnviarPeticionHTTP(peticion);
        const QJsonDocument documento = QJsonDocument::fromJson(respuesta.Cuerpo);
        if (respuesta.Estado != 200 || !documento.isArray() || documento.array().isEmpty())
            return false;
        const QJsonObject primero = documento.array().first().toObject();
        // The coordinates are read as JSON strings; a missing member or a JSON number gives an
        // empty string, which the parser rejects.
        const auto latitud = TryParseCoordinate(primero.value(QStringLiteral("lat")).toString(), 90, -90);
        const auto longitud = TryParseCoordinate(primero.value(QStringLiteral("lon")).toString(), 180, -180);
        if (!latitud || !longitud)
            return false;
        Latitud = *latitud;
        Longitud = *longitud;
        // Only successes are remembered, so an address that failed is asked for again next time.
        Ubicaciones.insert(direccion, Latitud + u'|' + Longitud);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString MarkdownToHtml(const QString &Markdown, const std::function<QString(const QString &)> &FormatearSQL,
                       const TGeocodificador &Geocodificar)
{
    // Question headings are hidden from CommonMark and restored right after it, before other
    // markers are replaced. Addresses must be resolved before RenderMaps, or the coordinate
    // markers they produce would stay in the page as text.
    QString html = TextoAMarcasPregunta(Comonmark(MarcasPreguntaATexto(Markdown)));
    html = RenderSqlToggles(html, FormatearSQL);
    html = ResolveMapAddresses(html, Geocodificar);
    return RenderMaps(html);
}

QString ApplyTemplate(const QString &Plantilla, const QString &Cuerpo, const QString &Fuente, bool ConAviso)
{
    QString pagina = Plantilla;
    pagina.replace(QLatin1String("{{WARNING_HTML}}"),
                   ConAviso ? QStringLiteral("<div class=\"ai-warning\">") + AvisoIA + QStringLiteral("</div>")
                            : QString());
    pagina.replace(QLatin1String("{{BODY_HTML}}"), Cuerpo);
    pagina.replace(QLatin1String("{{MAIN_FONT}}"), HtmlEscape(Fuente));
    // Applies to the whole page, template included, but only to h2 tags without attributes.
    pagina.replace(QLatin1String("<h2>"), QLatin1String("<h3>"));
    return pagina.replace(QLatin1String("</h2>"), QLatin1String("</h3>"));
}

// Removes one question with its answer, from the separator before its heading up to the separator
// before the next question, or to the end of the text for the last one. An unknown id returns the
// text unchanged.
QString DeleteQuestion(const QString &Markdown, const QString &QuestionId)
{
    const QString apertura = QStringLiteral("<div class=\"ai-question\" data-question-id=\"%1\">").arg(QuestionId);
    const qsizetype pregunta = Markdown.indexOf(apertura);
    if (pregunta < 0)
        return Markdown;
    const qsizetype separador = Markdown.lastIndexOf(QLatin1String("---"), pregunta);
    const qsizetype inicio = separador < 0 ? pregunta : separador;
    const qsizetype siguiente =
        Markdown.indexOf(QLatin1String("<div class=\"ai-question\" data-question-id=\""), pregunta + apertura.size());
    // The next question's heading keeps its own separator: the cut stops at that separator.
    qsizetype fin = siguiente < 0 ? Markdown.size() : Markdown.lastIndexOf(QLatin1String("---"), siguiente);
    // With no separator between the two questions, the backward search lands before the deleted
    // one or gives -1; cutting there would repeat text, so the next question's div is used
    // instead.
    if (fin < pregunta)
        fin = siguiente;
    return Markdown.left(inicio) + Markdown.mid(fin);
}

// The summary adds up every row, while the tables below cover conversations 1 to Conversaciones. A
// row numbered outside that range therefore counts only in the summary, and a conversation without
// rows still gets a table with a zero total.
QString PaginaTokens(const QList<TTokenUsage> &Filas, int Conversaciones)
{
    qint64 entrada = 0, salida = 0;
    for (const TTokenUsage &f : Filas) {
        entrada += f.InputTokens;
        salida += f.OutputTokens;
    }
    QString cuerpo =
        QStringLiteral("<h3 style=\"color:#5B9BD5\">Coste de las preguntas de la sesión actual (en tokens)</h3>"
                       "<h3>Resumen de todas las conversaciones de la sesión</h3>") +
        Tabla(QStringLiteral("Alcance"), Fila({QStringLiteral("Todas las conversaciones"), QString::number(entrada),
                                               QString::number(salida), QString::number(entrada + salida)},
                                              QStringLiteral("font-weight:bold; color:#c62828"))) +
        QStringLiteral("<hr>");
    for (int n = 1; n <= Conversaciones; ++n) {
        QString filas;
        qint64 e = 0, s = 0;
        for (const TTokenUsage &f : Filas) {
            if (f.ConversationId != n)
                continue;
            QString pregunta = f.Question;
            // CRLF is reduced first so that it yields one line break and not two.
            pregunta.replace(CRLF, QStringLiteral("\n")).replace(u'\r', u'\n');
            // Escaping precedes the br tags; the other way round they would be shown as text.
            filas += Fila({HtmlEscape(pregunta).replace(u'\n', QStringLiteral("<br>")), QString::number(f.InputTokens),
                           QString::number(f.OutputTokens), QString::number(f.InputTokens + f.OutputTokens)});
            e += f.InputTokens;
            s += f.OutputTokens;
        }
        filas += Fila({QStringLiteral("Total"), QString::number(e), QString::number(s), QString::number(e + s)},
                      QStringLiteral("font-weight:bold"));
        cuerpo += QStringLiteral("<h3>Conversación N.%1</h3>").arg(n) + Tabla(QStringLiteral("Pregunta"), filas);
    }
    return cuerpo;
}

} // namespace qvn

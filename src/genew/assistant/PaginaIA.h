// The assistant's page from its conversation Markdown, as pure functions:
// the Markdown rendered by CommonMark with its raw HTML shown as text (the
// model's text can never inject markup or script), then the program's own markers
// substituted in the rendered HTML (the query toggles, the maps, the question
// headings), every inserted value escaped; the page template; the token
// information page; and the removal of the last question from the Markdown.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qvn {

// "&", "<", ">", the double quote and "'" as entities.
QString HtmlEscape(const QString &Texto);

// The number in Texto (trimmed, "," read as ".") when it lies within Minimo
// and Maximo, written with at most six decimals and no trailing zeros.
std::optional<QString> TryParseCoordinate(const QString &Texto, double Maximo, double Minimo);

// The program's one-line question heading of the conversation Markdown:
// "### " + a div of class "ai-question" whose "data-question-id" is "question-" + Numero.
QString MarcaPregunta(int Numero, const QString &Pregunta);

// The address to its geocoded "latitude|longitude", successful look-ups only.
using TUbicaciones = QHash<QString, QString>;
// Asks the geocoder (its base address a setting) for an address: the first
// result's coordinates within range, cached in Ubicaciones; false on any
// failure, which is not cached.
bool GeocodeAddress(const QString &Direccion, QString &Latitud, QString &Longitud, TUbicaciones &Ubicaciones);

// The conversation's HTML body: CommonMark (raw HTML as text), then the query
// toggles (FormatearSQL formats their text), the address maps resolved
// through Geocodificar, and the coordinate maps.
using TGeocodificador = std::function<bool(const QString &Direccion, QString &Latitud, QString &Longitud)>;
QString MarkdownToHtml(const QString &Markdown, const std::function<QString(const QString &)> &FormatearSQL,
                       const TGeocodificador &Geocodificar);

// The template's "{{WARNING_HTML}}" (the generative-AI warning or nothing),
// "{{BODY_HTML}}" and "{{MAIN_FONT}}" filled; every h2 of the page made an h3.
QString ApplyTemplate(const QString &Plantilla, const QString &Cuerpo, const QString &Fuente, bool ConAviso);

// The conversation without the question of that id: from the last "---"
// before its heading to the next question's heading or the end. Unchanged
// when the question is not there.
QString DeleteQuestion(const QString &Markdown, const QString &QuestionId);

struct TTokenUsage
{
    int ConversationId = 0;
    QString Question;
    qint64 InputTokens = 0;
    qint64 OutputTokens = 0;
};
// The token information page's body: the sums of every row, then a table per
// conversation from 1 to Conversaciones with its rows and their total.
QString PaginaTokens(const QList<TTokenUsage> &Filas, int Conversaciones);

} // namespace qvn

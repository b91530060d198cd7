/*
 * Carries a question from typed text to an appended answer in three stages. PrepararPregunta
 * numbers it and builds a self-contained request, ExecuteRequest works on that request and fills a
 * result without touching the conversation, and CompletarPeticion writes the result back. The
 * stages are tied by the token row index and by the response id that chains one answer to the
 * next. A database question goes to the model twice, with the query run in between through the
 * caller's services.
 */
#include "ConversacionIA.h"

#include "OpenAIClient.h"

#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Textos.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <exception>

namespace qvn {

namespace {

const QLatin1String OrigenDataSets("Origen:DataSets");
// Origins are looked up by substring, so this one also matches
// "Origen:GetTransactSQL(FullAccess)".
const QLatin1String OrigenTransactSQL("Origen:GetTransactSQL");
const QLatin1String OrigenGeneral("Origen:General");

QString PresentarResultado(const QString &Pregunta, const QString &Resultado)
{
    // Quotes are doubled because the question is itself set between single quotes in the prompt.
    QString pregunta = Pregunta;
    return QStringLiteral("El resultado de la pregunta: '") + pregunta.replace(u'\'', QStringLiteral("''")) +
           QStringLiteral("' es el siguiente dataset: ") + Resultado + QStringLiteral(". ") +
           QStringLiteral("Muestra este resultado en el formato más adecuado posible.");
}

} // namespace

QString MarcaConsultaIA(qint64 Tick, const QString &Sql)
{
    // Percent-encoding keeps "|" and "]" of the query from being taken for the marker's own
    // delimiters: "a|b" travels as "a%7Cb".
    return QStringLiteral("[[SQLTOGGLE|ai-sql-") + QString::number(Tick) + u'|' +
           QString::fromLatin1(QUrl::toPercentEncoding(Sql)) + QStringLiteral("]]");
}

TResultadoPeticionIA ExecuteRequest(TOpenAIClient &Cliente, const TPeticionIA &Peticion,
                                    const TServiciosPeticionIA &Servicios)
{
    TResultadoPeticionIA r;
    r.MarcaPregunta = Peticion.MarcaPregunta;
    r.FilaTokens = Peticion.FilaTokens;
    r.Opciones = Peticion.Opciones;
    r.IdRespuesta = Peticion.RespuestaPrevia;
    // Both model calls go through here, so their tokens add up: 100 and 40 input tokens are
    // reported as 140. The response id in the result starts as the previous answer's and is the
    // one the conversation keeps afterwards.
    const auto preguntar = [&](const QString &Texto, const QString &Opciones) {
        const QString respuesta = Cliente.AskAI(Texto, r.IdRespuesta, Opciones);
        r.TokensEntrada += Cliente.LastInputTokens();
        r.TokensSalida += Cliente.LastOutputTokens();
        return respuesta;
    };
    try {
        const QString &opciones = Peticion.Opciones;
        // Dataset questions, and those with neither of the other two origins, need no query: one
        // call and done.
        if (opciones.contains(OrigenDataSets) ||
            (!opciones.contains(OrigenTransactSQL) && !opciones.contains(OrigenGeneral))) {
            r.Respuesta = preguntar(Peticion.Prompt, QString());
            return r;
        }
        Servicios.Estado(QStringLiteral("Construyendo sentencia Transact-SQL..."));
        const QString opcionIA = opciones.contains(QLatin1String("Origen:GetTransactSQL(FullAccess)"))
                                     ? QStringLiteral("GetTransactSQL(FullAccess)")
                                     : QStringLiteral("GetTransactSQL");
        const QString sql =
            CleanSqlText(NormalizeLineBreaks(preguntar(Peticion.Prompt, opcionIA)).replace(CRLF, QStringLiteral(" ")));
        // Only Origen:General goes on to run the query. A model error, an empty text or a request
        // for just the SQL ends here with that text as the answer.
        if (sql.startsWith(QLatin1String("Error:")) || sql.isEmpty() || !opciones.contains(OrigenGeneral)) {
            r.Respuesta = sql;
            return r;
        }
        // The markers are filled by the service, so they reach CompletarPeticion even when the
        // query gave no rows or failed.
        const QString resultado = Servicios.Consultar(sql, Peticion.Pregunta, r.MarcaConsulta, r.MarcaDataSet);
        if (resultado.isEmpty())
            r.Respuesta = QStringLiteral("No existen datos para su consulta. Pruebe a reformular la pregunta.");
        else if (resultado.startsWith(QLatin1String("Error")))
            r.Respuesta = QStringLiteral("Se ha producido un error al extraer los datos: ") + resultado;
        else {
            Servicios.Estado(QStringLiteral("Conformando una respuesta..."));
            r.Respuesta = preguntar(PresentarResultado(Peticion.Pregunta, resultado), QString());
        }
    } catch (const Exception &error) {
        // Tokens counted before the failure stay in the result, so a first call that succeeded is
        // still accounted for.
        r.MensajeError = error.Message();
    } catch (const std::exception &error) {
        r.MensajeError = QString::fromUtf8(error.what());
    }
    return r;
}

void TConversacionIA::Iniciar()
{
    // Token rows survive a new conversation and are told apart by this number. The dataset counter
    // and the stored sets must be reset together, as "@1" is handed out again.
    ++TokenConversationId;
    LastResponseId.clear();
    NextQuestionId = 0;
    NextDataSetId = 0;
    StoredDataSets.clear();
}

TPeticionIA TConversacionIA::PrepararPregunta(const QString &Texto, const QString &Params)
{
    static const QRegularExpression referencia(QStringLiteral("@\\d+"));
    TPeticionIA p;
    // Empty text uses up no question number and no token row.
    if (Texto.isEmpty())
        return p;
    p.Pregunta = Texto;
    p.Prompt = Texto;
    p.MarcaPregunta = MarcaPregunta(++NextQuestionId, Texto);
    // One @N in the text overrides whatever origin the caller chose.
    p.Opciones = referencia.match(Texto).hasMatch() ? QString(OrigenDataSets) : Params;
    if (!p.Opciones.contains(OrigenTransactSQL)) {
        TokenUsage.append({TokenConversationId, Texto, 0, 0});
        // The row is held by index, so rows must not be removed or reordered while the request is
        // under way. Without a row it stays -1.
        p.FilaTokens = static_cast<int>(TokenUsage.size()) - 1;
    }
    p.RespuestaPrevia = LastResponseId;
    if (p.Opciones == OrigenDataSets) {
        QString conjuntos = DataSetsForReferences(Texto, StoredDataSets);
        if (conjuntos.isEmpty())
            conjuntos = QStringLiteral("No se han encontrado datasets para los identificadores indicados.");
        p.Prompt = QStringLiteral("En base a los conjuntos de datos que te proporciono a continuación, responde a "
                                  "esta pregunta: ") +
                   Texto + QStringLiteral(". ") + QStringLiteral("Estos son los conjuntos de datos: ") + conjuntos;
    }
    return p;
}

QString TConversacionIA::StoreDataSet(const QString &Pregunta, const QString &Resultado)
{
    const QString id = u'@' + QString::number(++NextDataSetId);
    StoredDataSets.append({id, Pregunta.trimmed(), Resultado});
    return id;
}

QString TConversacionIA::EjecutarConsulta(const QString &Sql, const QString &Pregunta, QString &MarcaConsulta,
                                          QString &MarcaDataSet)
{
    const QString resultado = EjecutarConsultaIA(Sql);
    // The query marker is made for failed and empty runs too, so the query can still be shown; the
    // dataset marker is set only when rows were stored.
    MarcaConsulta = MarcaConsultaIA(QDateTime::currentMSecsSinceEpoch(), Sql);
    if (!resultado.isEmpty() && !resultado.startsWith(QLatin1String("Error")))
        MarcaDataSet = QStringLiteral("Id dataset: ") + StoreDataSet(Pregunta, resultado);
    return resultado;
}

void TConversacionIA::CompletarPeticion(const TResultadoPeticionIA &Resultado)
{
    // Tokens are written before the error check, as a failed request may have spent some. The
    // range check also leaves out the -1 of SQL requests.
    if (Resultado.FilaTokens >= 0 && Resultado.FilaTokens < TokenUsage.size()) {
        TokenUsage[Resultado.FilaTokens].InputTokens = Resultado.TokensEntrada;
        TokenUsage[Resultado.FilaTokens].OutputTokens = Resultado.TokensSalida;
    }
    if (!Resultado.MensajeError.isEmpty())
        return;
    LastResponseId = Resultado.IdRespuesta;
    // An SQL tool request moves the response chain forward but adds nothing to the conversation
    // text.
    if (Resultado.Opciones.contains(OrigenTransactSQL))
        return;
    QString respuesta = Resultado.Respuesta;
    if (!Resultado.MarcaDataSet.isEmpty())
        respuesta += CRLF + CRLF + QStringLiteral("<b>") + Resultado.MarcaDataSet + QStringLiteral("</b> ") +
                     Resultado.MarcaConsulta;
    else if (!Resultado.MarcaConsulta.isEmpty())
        respuesta +=
            CRLF + CRLF +
            QString(Resultado.MarcaConsulta).replace(QLatin1String("[[SQLTOGGLE|"), QLatin1String("[[SQLTOGGLEBLOCK|"));
    // The blank line before "---" matters: directly under a paragraph, Markdown would read it as a
    // heading underline instead of a rule.
    TheConversation = NormalizeLineBreaks(TheConversation + CRLF + CRLF + QStringLiteral("---") + CRLF +
                                          Resultado.MarcaPregunta + CRLF + CRLF + respuesta);
}

void TConversacionIA::EliminarPregunta(const QString &QuestionId)
{
    TheConversation = DeleteQuestion(TheConversation, QuestionId);
}

} // namespace qvn

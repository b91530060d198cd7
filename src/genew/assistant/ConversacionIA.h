// The assistant's conversation without its window: the question a user
// types turned into a request (dataset references, token row), the request
// worked out on a question thread (a database question asks for a query,
// has it run by the caller and asks again to present the rows), and the
// answer appended to the conversation's Markdown with its query markers.
#pragma once

#include "ConsultasIA.h"
#include "PaginaIA.h"

#include <QList>
#include <QString>
#include <functional>

namespace qvn {

class TOpenAIClient;

struct TPeticionIA
{
    QString Prompt;   // what is sent
    QString Pregunta; // what the user typed
    int FilaTokens = -1;
    QString RespuestaPrevia;
    QString Opciones;
    QString MarcaPregunta;
};

struct TResultadoPeticionIA
{
    QString MarcaPregunta;
    QString Respuesta;
    int FilaTokens = -1;
    qint64 TokensEntrada = 0;
    qint64 TokensSalida = 0;
    QString Opciones;
    QString MensajeError; // not empty: the question failed and nothing else changes
    QString IdRespuesta;
    QString MarcaConsulta;
    QString MarcaDataSet;
};

// What a question thread asks of the window: progress texts, and the run of
// a query on the user-interface thread, which answers the rows as text and
// fills the query marker and, for rows stored, the dataset marker.
struct TServiciosPeticionIA
{
    std::function<void(const QString &Texto)> Estado;
    std::function<QString(const QString &Sql, const QString &Pregunta, QString &MarcaConsulta, QString &MarcaDataSet)>
        Consultar;
};

// Runs on the question thread; every failure ends as MensajeError.
TResultadoPeticionIA ExecuteRequest(TOpenAIClient &Cliente, const TPeticionIA &Peticion,
                                    const TServiciosPeticionIA &Servicios);

// "[[SQLTOGGLE|ai-sql-" + the tick + "|" + the query URL-encoded + "]]".
QString MarcaConsultaIA(qint64 Tick, const QString &Sql);

class TConversacionIA
{
public:
    // A new conversation: the next conversation number, no datasets, questions or response chain.
    void Iniciar();
    // The request for a typed question (empty text: none); a token row is
    // added unless the origin is the SQL tool.
    TPeticionIA PrepararPregunta(const QString &Texto, const QString &Params);
    // Stores a query's rows: their id ("@" + number).
    QString StoreDataSet(const QString &Pregunta, const QString &Resultado);
    // Runs the model's query read-only (EjecutarConsultaIA): its rows as text
    // and the query marker; rows are stored and named in the dataset marker.
    QString EjecutarConsulta(const QString &Sql, const QString &Pregunta, QString &MarcaConsulta,
                             QString &MarcaDataSet);
    // The answer's tokens on its row and the answer appended to the Markdown
    // (a failed request changes neither the conversation nor the chain).
    void CompletarPeticion(const TResultadoPeticionIA &Resultado);
    // Without the question of that id.
    void EliminarPregunta(const QString &QuestionId);

    QString TheConversation;
    QList<TStoredDataSet> StoredDataSets;
    QList<TTokenUsage> TokenUsage;
    int TokenConversationId = 0;
    int NextDataSetId = 0;
    int NextQuestionId = 0;
    QString LastResponseId;
};

} // namespace qvn

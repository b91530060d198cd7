// A question's way through the conversation without its window: database
// questions whose query runs read-only and whose rows are asked about again,
// dataset references, failures that leave the conversation as it was, and
// the Markdown and token rows the answers leave.
#include "EntornoIA.h"

#include <support/ImprimirQString.h>
#include <support/datos/CarpetaDatos.h>

#include <genew/assistant/ConversacionIA.h>
#include <genew/core/ConexionInicial.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Stands in for the window: Preguntar takes a question through its whole course against the
// scripted server, and the two lists record what the window would have been told or asked to run
// on the way.
class ConversacionIA : public EntornoIA<>
{
protected:
    void SetUp() override
    {
        EntornoIA<>::SetUp();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("MONEDA")}));
        // Made once the service's address points at the stand-in.
        cliente = std::make_unique<TOpenAIClient>(Clave, QStringLiteral("gpt-prueba"));
    }

    // Runs one typed question as the window's thread would, the query run here.
    TResultadoPeticionIA Preguntar(const QString &Texto, const QString &Params = QStringLiteral("Origen:General"))
    {
        // The three steps keep this order: the request is prepared from the conversation, carried
        // out apart from it, and its result, failed or not, is handed back to CompletarPeticion,
        // which decides what the conversation keeps.
        const TPeticionIA peticion = conversacion.PrepararPregunta(Texto, Params);
        TServiciosPeticionIA servicios;
        servicios.Estado = [this](const QString &Texto) { estados.append(Texto); };
        // ExecuteRequest calls this when the model's answer holds a query. The last two arguments
        // are filled by EjecutarConsulta with the marks that go into the answer.
        servicios.Consultar = [this](const QString &Sql, const QString &Pregunta, QString &MarcaConsulta,
                                     QString &MarcaDataSet) {
            // Noted before the run, so a query that is refused counts as well.
            consultas.append(Sql);
            return conversacion.EjecutarConsulta(Sql, Pregunta, MarcaConsulta, MarcaDataSet);
        };
        const TResultadoPeticionIA resultado = ExecuteRequest(*cliente, peticion, servicios);
        conversacion.CompletarPeticion(resultado);
        return resultado;
    }
    // The input may be a plain text or a list of messages, and the kind that is absent converts to
    // nothing of use, so joining both serves either. In the JSON form line breaks are escaped, and
    // the tests look for them written that way.
    QString Entrada(int Indice) const
    {
        const QJsonObject cuerpo = Cuerpo(servidor.PeticionesA(QStringLiteral("POST /v1/responses")).value(Indice));
        return cuerpo.value(QStringLiteral("input")).toString() +
               QString::fromUtf8(QJsonDocument(cuerpo.value(QStringLiteral("input")).toArray()).toJson());
    }

    CarpetaDatos datos;
    std::unique_ptr<TOpenAIClient> cliente;
    TConversacionIA conversacion;
    QStringList estados;
    // Grows with each question of a test; a test that asks in a loop has to empty it.
    QStringList consultas;
};

TEST_F(ConversacionIA, ADatabaseQuestionRunsTheQueryAndAsksAgainAboutItsRows)
{
    datos.Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion) VALUES (1, 'Euro'), (2, 'Dólar')"));
    conversacion.Iniciar();
    // The two answers are given in turn, one for each request: first the query in a fenced block,
    // then the sentence about its rows.
    servidor.Guion({{"POST /v1/responses",
                     QJsonArray{ServidorIAPrueba::RespuestaTexto("```sql\nSELECT COUNT(*) AS Monedas\nFROM MONEDA "
                                                                 "WHERE Codigo > 0\n```",
                                                                 100, 20, "resp_a"),
                                ServidorIAPrueba::RespuestaTexto("Hay 2 monedas.", 150, 30, "resp_b")}}});
    const TResultadoPeticionIA r = Preguntar(QStringLiteral("¿Cuántas monedas hay?"));

    EXPECT_EQ(r.MensajeError, QString());
    // The query reaches the run without its fence and with its line break turned into a space.
    EXPECT_EQ(consultas, QStringList{"SELECT COUNT(*) AS Monedas FROM MONEDA WHERE Codigo > 0"});
    // One state for each of the two requests to the model.
    EXPECT_EQ(estados, (QStringList{"Construyendo sentencia Transact-SQL...", "Conformando una respuesta..."}));
    // The second question carries the rows and goes on from the first.
    const QList<QJsonObject> preguntas = servidor.PeticionesA(QStringLiteral("POST /v1/responses"));
    // Has to stop the test if it fails, since the second request is indexed below.
    ASSERT_EQ(preguntas.size(), 2);
    EXPECT_TRUE(Entrada(1).contains("El resultado de la pregunta: '¿Cuántas monedas hay?' es el siguiente dataset: "
                                    "Monedas\\r\\n2. Muestra este resultado"))
        << Entrada(1);
    // The second request names the first answer as its predecessor, and the conversation then
    // keeps the id of the second for the next question.
    EXPECT_EQ(Cuerpo(preguntas[1]).value("previous_response_id").toString(), "resp_a");
    EXPECT_EQ(conversacion.LastResponseId, "resp_b");
    // The answer, its dataset and the query behind its toggle.
    ASSERT_EQ(conversacion.StoredDataSets.size(), 1);
    EXPECT_EQ(conversacion.StoredDataSets[0].Id, "@1");
    EXPECT_TRUE(
        conversacion.TheConversation.contains("Hay 2 monedas.\r\n\r\n<b>Id dataset: @1</b> [[SQLTOGGLE|ai-sql-"));
    // The query travels inside the toggle mark percent-encoded, so its spaces and brackets cannot
    // be taken for part of the mark.
    EXPECT_TRUE(conversacion.TheConversation.contains("|SELECT%20COUNT%28%2A%29%20AS%20Monedas"));
    EXPECT_TRUE(conversacion.TheConversation.startsWith("\r\n\r\n---\r\n### <div class=\"ai-question\""));
    // Both calls' tokens on the question's row.
    ASSERT_EQ(conversacion.TokenUsage.size(), 1);
    // Input tokens are 100 + 150 = 250 and output tokens 20 + 30 = 50, summed on a single row.
    EXPECT_EQ(conversacion.TokenUsage[0].InputTokens, 250);
    EXPECT_EQ(conversacion.TokenUsage[0].OutputTokens, 50);
}

// In each of these cases the question ends after one request, as there are no rows to ask about
// again.
TEST_F(ConversacionIA, WhatTheQueryGivesDecidesTheAnswer)
{
    struct Caso
    {
        const char *Modelo;
        const char *Respuesta;
        // Whether the query was handed over to be run, even if the run then refused it.
        bool Ejecutada;
        // Null when the answer must carry no query mark.
        const char *Marca;
    };
    const Caso casos[] = {
        {"```sql\nSELECT Codigo FROM MONEDA WHERE Codigo = 9\n```",
         "No existen datos para su consulta. Pruebe a reformular la pregunta.", true, "[[SQLTOGGLEBLOCK|ai-sql-"},
        // The model's words cannot make the read-only run write.
        {"```sql\nUPDATE MONEDA SET Descripcion = 'X'\n```", "Se ha producido un error al extraer los datos: Error",
         true, "[[SQLTOGGLEBLOCK|ai-sql-"},
        {"Error: no puedo escribir datos.", "Error: no puedo escribir datos.", false, nullptr},
    };
    for (const Caso &c : casos) {
        // A new conversation for each case, so that the marks and sets of the one before cannot
        // satisfy or spoil the checks.
        conversacion = TConversacionIA();
        conversacion.Iniciar();
        consultas.clear();
        servidor.Guion({{"POST /v1/responses", QJsonArray{ServidorIAPrueba::RespuestaTexto(c.Modelo)}}});
        const TResultadoPeticionIA r = Preguntar(QStringLiteral("¿Y?"));
        EXPECT_TRUE(r.Respuesta.startsWith(c.Respuesta)) << c.Modelo << " → " << r.Respuesta;
        // The UPDATE counts as run: it is handed over like any query and refused only by the
        // read-only run.
        EXPECT_EQ(consultas.size(), c.Ejecutada ? 1 : 0) << c.Modelo;
        EXPECT_TRUE(conversacion.StoredDataSets.isEmpty());
        // Without a mark the common start of both kinds is searched for and must be absent; with
        // one, that very kind must be present.
        EXPECT_EQ(conversacion.TheConversation.contains(c.Marca ? c.Marca : "[[SQLTOGGLE"), c.Marca != nullptr)
            << c.Modelo;
    }
    EXPECT_EQ(datos.EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MONEDA WHERE Descripcion = 'X'")).toInt(), 0);
}

TEST_F(ConversacionIA, AReferenceToAMissingDatasetSaysSoAndAFailureLeavesTheConversation)
{
    conversacion.Iniciar();
    // The first set stored gets the id @1, so the @2 asked about below does not exist.
    conversacion.StoreDataSet(QStringLiteral(" ¿Monedas? "), QStringLiteral("Monedas\r\n2"));
    servidor.Guion({{"POST /v1/responses", QJsonArray{ServidorIAPrueba::RespuestaTexto("Nada.")}}});
    const TResultadoPeticionIA r = Preguntar(QStringLiteral("Compara @2"));
    // The question was sent as Origen:General; the reference in its text changes its origin, and
    // so no query is built for it.
    EXPECT_EQ(r.Opciones, "Origen:DataSets");
    EXPECT_TRUE(consultas.isEmpty());
    EXPECT_TRUE(Entrada(0).contains("Estos son los conjuntos de datos: No se han encontrado datasets para los "
                                    "identificadores indicados."))
        << Entrada(0);

    // Taken after a question that went well, so the failure below has both a text and an answer id
    // that it could damage.
    const QString antes = conversacion.TheConversation;
    const QString cadena = conversacion.LastResponseId;
    servidor.Guion({{"POST /v1/responses", QJsonArray{Respuesta(500, QJsonObject{{"error", "caído"}})}}});
    const TResultadoPeticionIA fallo = Preguntar(QStringLiteral("¿Otra?"));
    EXPECT_TRUE(fallo.MensajeError.startsWith("Error HTTP 500")) << fallo.MensajeError;
    EXPECT_EQ(conversacion.TheConversation, antes);
    EXPECT_EQ(conversacion.LastResponseId, cadena);
    // The failed question uses up no number, so the next one asked takes the 2.
    EXPECT_EQ(conversacion.NextQuestionId, 2);
}

TEST_F(ConversacionIA, TheSqlToolGetsTheQueryAloneAndNoTokenRow)
{
    conversacion.Iniciar();
    // The fence is removed, but the query keeps its small letters: it is given as the model wrote
    // it, neither formatted nor run.
    servidor.Guion({{"POST /v1/responses",
                     QJsonArray{ServidorIAPrueba::RespuestaTexto("```sql\nselect Codigo from MONEDA\n```")}}});
    const TResultadoPeticionIA r = Preguntar(QStringLiteral("Las monedas"), QStringLiteral("Origen:GetTransactSQL"));
    EXPECT_EQ(r.Respuesta, "select Codigo from MONEDA");
    EXPECT_TRUE(consultas.isEmpty());
    EXPECT_TRUE(conversacion.TokenUsage.isEmpty());
    // Nothing of this exchange is written into the conversation, although it went through the same
    // steps as any question.
    EXPECT_EQ(conversacion.TheConversation, QString());
}

} // namespace

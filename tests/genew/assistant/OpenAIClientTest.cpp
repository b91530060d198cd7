// The language-model client against the loopback service: the question's
// body, the store rebuilt once, the statement cut out of its fence, uploads
// by content, the core store's key and cache, the indexing poll, the reset
// of what this installation recorded, and the key kept out of every error.
#include "EntornoIA.h"

#include <support/ImprimirQString.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fixture for the client alone: the base is a plain test, so there is no company or module behind
// it. Tests script the service where its own answers will not do, call the client, and then
// compare either the error's text or the requests recorded by the service.
class ClienteIA : public EntornoIA<>
{
protected:
    // Turns the outcome of an action into text, so tables can compare success and failure in the
    // same way. Success has its own phrase, which keeps it apart from an exception with an empty
    // message.
    QString Mensaje(const std::function<void()> &Accion)
    {
        try {
            Accion();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("(sin error)");
    }
    // Returns the raw bytes, byte order mark included, and nothing when the file cannot be opened.
    QByteArray Cache(const QString &Archivo) const
    {
        QFile f(Archivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// Asks three questions with one client: a plain one, one with files sent whole, and one with a
// file to search. Each body is then compared with what that stage needs.
TEST_F(ClienteIA, AQuestionsBodyKeepsItsMembersInOrderAndSendsToolsOnlyWithAStore)
{
    TOpenAIClient cliente(Clave, QStringLiteral("gpt-prueba"));
    QString conversacion;
    EXPECT_EQ(cliente.AskAI(QStringLiteral("¿Cuántos?"), conversacion, {}), QStringLiteral("Respuesta 1."));
    // The argument goes both ways. It went in empty, for a new conversation, and comes back with
    // the answer's id, which the next question sends as previous_response_id.
    EXPECT_EQ(conversacion, QStringLiteral("resp_1"));
    EXPECT_EQ(cliente.LastInputTokens(), 10);
    EXPECT_EQ(cliente.LastOutputTokens(), 5);

    // Files sent whole go after the text; the conversation goes on from the last answer.
    cliente.AddDirectInputFile(QStringLiteral("file-a"));
    cliente.AddDirectInputFile(QStringLiteral("file-b"));
    // Added a second time on purpose; the body below must carry it only once and in its first
    // position.
    cliente.AddDirectInputFile(QStringLiteral("file-a"));
    cliente.AskAI(QStringLiteral("¿Y ahora?"), conversacion, {});
    // With a conversation file the store is made and indexed first, and searched.
    cliente.ClearConversationFiles();
    cliente.AddConversationFile(QStringLiteral("file-c"));
    cliente.AskAI(QStringLiteral("¿Y el archivo?"), conversacion, {});

    const QList<QJsonObject> preguntas = servidor.PeticionesA(QStringLiteral("POST /v1/responses"));
    ASSERT_EQ(preguntas.size(), 3);
    const QJsonObject primera = Cuerpo(preguntas[0]);
    EXPECT_EQ(preguntas[0].value("cabeceras").toObject().value("Authorization").toString(), "Bearer " + Clave);
    EXPECT_EQ(primera.value("model").toString(), "gpt-prueba");
    EXPECT_TRUE(primera.contains("instructions"));
    EXPECT_FALSE(primera.contains("tools"));
    EXPECT_FALSE(primera.contains("previous_response_id"));
    const QJsonArray contenido = primera.value("input").toArray()[0].toObject().value("content").toArray();
    ASSERT_EQ(contenido.size(), 1);
    EXPECT_EQ(contenido[0].toObject().value("text").toString(),
              QStringLiteral("Responde a la siguiente cuestión en base al contexto disponible, pero teniendo en cuenta "
                             "el contexto de la conversación completa. Si incluyes diagramas, devuélvelos como bloque "
                             "Markdown en formato ```mermaid ... ```: ¿Cuántos?"));

    const QJsonObject segunda = Cuerpo(preguntas[1]);
    EXPECT_EQ(segunda.value("previous_response_id").toString(), "resp_1");
    QStringList partes;
    for (const QJsonValue &p : segunda.value("input").toArray()[0].toObject().value("content").toArray())
        partes << p.toObject().value("type").toString() + u'=' + p.toObject().value("file_id").toString();
    EXPECT_EQ(partes, (QStringList{"input_text=", "input_file=file-a", "input_file=file-b"}));

    // The first two requests are the two earlier questions. The next three make the store, put the
    // file in it and ask whether it is indexed, all before the third question is sent.
    EXPECT_EQ(Rutas().mid(2, 3), (QStringList{"POST /v1/vector_stores", "POST /v1/vector_stores/vs_1/files",
                                              "GET /v1/vector_stores/vs_1/files/file-c"}));
    const QJsonObject tercera = Cuerpo(preguntas[2]);
    EXPECT_EQ(QJsonDocument(tercera.value("tools").toArray()).toJson(QJsonDocument::Compact),
              R"([{"type":"file_search","vector_store_ids":["vs_1"]}])");
}

TEST_F(ClienteIA, TheBodyIsAsciiWithItsMembersInTheDocumentedOrder)
{
    TOpenAIClient cliente(Clave, QStringLiteral("gpt-prueba"));
    // Hands the client a store it did not make, so the body has tools without any request to build
    // one. With a conversation id as well, all five members are present.
    cliente.SeedCoreVectorStore({}, QStringLiteral("vs_9"), {QStringLiteral("file-1")});
    QString conversacion = QStringLiteral("resp_0");
    servidor.Guion({{"POST /v1/responses", QJsonArray{ServidorIAPrueba::RespuestaTexto("ñ")}}});
    EXPECT_EQ(cliente.AskAI(QStringLiteral("¿Qué?"), conversacion, {}), QStringLiteral("ñ"));
    const QJsonObject peticion = servidor.PeticionesA(QStringLiteral("POST /v1/responses")).value(0);
    // The order comes from a list the service records, since a QJsonObject sorts its keys and
    // would hide a wrong order.
    EXPECT_EQ(peticion.value("miembros").toArray(),
              (QJsonArray{"model", "instructions", "previous_response_id", "tools", "input"}));
    // The question has an accent and an opening question mark, so they must have been sent as
    // escapes.
    EXPECT_TRUE(peticion.value("ascii").toBool());
    EXPECT_EQ(peticion.value("cabeceras").toObject().value("Content-Type").toString(), "application/json");
}

TEST_F(ClienteIA, AMissingStoreIsBuiltAgainOnceAndASecondRefusalIsTheError)
{
    const QJsonObject sinAlmacen =
        Respuesta(404, QJsonObject{{"error", QJsonObject{{"message", "vector_store vs_1 not found"}}}});
    struct Caso
    {
        QJsonArray respuestas;
        QString resultado;
    };
    // The error quotes the service's body as it was received, so the expected text is built from
    // the same object in compact form.
    const QString cuerpo404 =
        QString::fromUtf8(QJsonDocument(sinAlmacen.value("cuerpo").toObject()).toJson(QJsonDocument::Compact));
    // One refusal followed by an answer gives the answer; two refusals in a row give the error of
    // the second.
    const Caso casos[] = {
        {QJsonArray{sinAlmacen, ServidorIAPrueba::RespuestaTexto("Ya está.")}, "Ya está."},
        {QJsonArray{sinAlmacen, sinAlmacen}, "Error HTTP 404: " + cuerpo404},
    };
    for (const Caso &c : casos) {
        servidor.Guion({{"POST /v1/responses", c.respuestas}});
        // Puts the same store in the cache file and, below, in the client, so the test can see it
        // leave both.
        TOpenAIClient::WriteStoreCacheEntry(QStringLiteral("clave-nucleo"), QStringLiteral("vs_viejo"),
                                            {QStringLiteral("file-1")});
        TOpenAIClient cliente(Clave, QStringLiteral("gpt-prueba"));
        cliente.SeedCoreVectorStore(QStringLiteral("clave-nucleo"), QStringLiteral("vs_viejo"),
                                    {QStringLiteral("file-1")});
        QString conversacion = QStringLiteral("resp_7");
        QString resultado;
        try {
            resultado = cliente.AskAI(QStringLiteral("¿Y?"), conversacion, {});
        } catch (const EOpenAIError &e) {
            resultado = e.Message();
        }
        EXPECT_EQ(resultado, c.resultado);
        // The store came out of the cache and a new one holds the conversation's file.
        EXPECT_TRUE(TOpenAIClient::ReadStoreCache().isEmpty());
        // The new store's number depends on how many the service has made, so only its form and
        // its being different are checked.
        EXPECT_TRUE(cliente.VectorStoreId().startsWith("vs_") && cliente.VectorStoreId() != "vs_viejo");
    }
    const QList<QJsonObject> preguntas = servidor.PeticionesA(QStringLiteral("POST /v1/responses"));
    ASSERT_EQ(preguntas.size(), 4); // never more than two attempts
    // This is the second attempt of the first case: it keeps the conversation it belonged to
    // although the store has changed.
    EXPECT_EQ(Cuerpo(preguntas[1]).value("previous_response_id").toString(), "resp_7");
}

TEST_F(ClienteIA, AStatementIsCutOutOfItsSqlFenceAndAnErrorIsLeftAsItCame)
{
    struct Caso
    {
        const char *opciones;
        QJsonObject respuesta;
        QString resultado;
    };
    // A well-formed answer with no text in it, to tell that case apart from a damaged one.
    const QJsonObject soloImagen = Respuesta(
        200, QJsonObject{
                 {"id", "r"},
                 {"output", QJsonArray{QJsonObject{{"type", "message"},
                                                   {"content", QJsonArray{QJsonObject{{"type", "output_image"}}}}}}}});
    // Text around the fence is dropped and the statement trimmed. With no fence, or one that is
    // not closed, the result is empty. An answer that begins with "Error: " comes back whole, even
    // with a fence inside. The last three are answers without usable text, each with its own
    // error.
    const Caso casos[] = {
        {"GetTransactSQL", ServidorIAPrueba::RespuestaTexto("Aquí está:\n```sql\nSELECT 1\n```\nFin."), "SELECT 1"},
        {"GetTransactSQL(FullAccess)", ServidorIAPrueba::RespuestaTexto("```sql\n DELETE FROM PEDIDO \n```"),
         "DELETE FROM PEDIDO"},
        {"GetTransactSQL", ServidorIAPrueba::RespuestaTexto("SELECT 1"), ""},
        {"GetTransactSQL", ServidorIAPrueba::RespuestaTexto("```sql\nSELECT 1"), ""},
        {"GetTransactSQL", ServidorIAPrueba::RespuestaTexto("Error: en este contexto no. ```sql x```"),
         "Error: en este contexto no. ```sql x```"},
        {"", soloImagen, "OpenAI no ha devuelto una respuesta de texto."},
        {"", Respuesta(200, "no es JSON"), "La respuesta de OpenAI no contiene JSON válido."},
        {"", Respuesta(200, QJsonObject{{"id", "r"}}), "La respuesta no contiene el campo \"output\"."},
    };
    for (const Caso &c : casos) {
        servidor.Guion({{"POST /v1/responses", QJsonArray{c.respuesta}}});
        TOpenAIClient cliente(Clave, QStringLiteral("gpt-prueba"));
        QString conversacion, resultado;
        // A result and an error end up in the same variable, so the table need not say which of
        // the two a case gives.
        try {
            resultado = cliente.AskAI(QStringLiteral("¿Pedidos?"), conversacion, QLatin1String(c.opciones));
        } catch (const EOpenAIError &e) {
            resultado = e.Message();
        }
        EXPECT_EQ(resultado, c.resultado) << c.opciones;
    }
    // The statement questions carry their own instructions before the question.
    const QList<QJsonObject> preguntas = servidor.PeticionesA(QStringLiteral("POST /v1/responses"));
    // Each case makes one request, so n is also the position of its row in the table.
    const auto texto = [&](int n) {
        return Cuerpo(preguntas[n])
            .value("input")
            .toArray()[0]
            .toObject()
            .value("content")
            .toArray()[0]
            .toObject()
            .value("text")
            .toString();
    };
    EXPECT_TRUE(
        texto(0).contains("- Debe ser de solo lectura - Si no es de solo lectura debe devolver el texto \"Error: "
                          "en este contexto"));
    EXPECT_TRUE(texto(0).endsWith("La consulta SQL debe responder a la siguiente pregunta: ¿Pedidos?"));
    // Full access leaves out the read-only condition that the first case carries.
    EXPECT_FALSE(texto(1).contains("solo lectura"));
    EXPECT_TRUE(texto(1).startsWith("En base al archivo script adjunto"));
}

TEST_F(ClienteIA, TheSameBytesAreUploadedOnceAndTheCacheFileHoldsTheirKey)
{
    // The two files differ in name, folder and the capitals of the extension, but not in their
    // bytes.
    const QString informe = archivos.Write(QStringLiteral("Informe.PDF"), "%PDF-1.4 uno");
    const QString copia = archivos.Write(QStringLiteral("otra/copia.pdf"), "%PDF-1.4 uno");
    TOpenAIClient cliente(Clave, QStringLiteral("gpt-prueba"));
    const QString id = cliente.UploadFileCached(Clave, informe);
    EXPECT_EQ(id, QStringLiteral("file-1"));
    // Another client of the same user finds it in the file.
    TOpenAIClient otro(Clave, QStringLiteral("gpt-prueba"));
    // This client has not uploaded anything itself, so the id can only have come from the cache
    // file.
    EXPECT_EQ(otro.UploadFileCached(Clave, copia), id);
    ASSERT_EQ(servidor.PeticionesA(QStringLiteral("POST /v1/files")).size(), 1);

    const QJsonArray partes = servidor.PeticionesA(QStringLiteral("POST /v1/files"))[0].value("partes").toArray();
    ASSERT_EQ(partes.size(), 2);
    EXPECT_EQ(partes[0].toObject().value("nombre").toString(), "purpose");
    EXPECT_EQ(partes[0].toObject().value("valor").toString(), "user_data");
    EXPECT_EQ(partes[1].toObject().value("archivo").toString(), "Informe.PDF");
    // The type follows the extension whatever its capitals, while the name is sent as the user has
    // it.
    EXPECT_EQ(partes[1].toObject().value("tipo").toString(), "application/pdf");

    const QByteArray cache = Cache(TOpenAIClient::UploadCacheFileName());
    ASSERT_TRUE(cache.startsWith("\xEF\xBB\xBF")) << cache.toStdString();
    // Skips the three bytes of the UTF-8 byte order mark checked just above.
    const QJsonObject objeto = QJsonDocument::fromJson(cache.mid(3)).object();
    ASSERT_EQ(objeto.size(), 1);
    // The key is made of the extension in small letters and the content's SHA-256: 256 bits are 64
    // hexadecimal digits. The file's name and folder are not in it.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^sha256\\|\\.pdf\\|[0-9a-f]{64}$")).match(objeto.keys().first()).hasMatch())
        << objeto.keys().first();
    // An edited file is another upload.
    archivos.Write(QStringLiteral("Informe.PDF"), "%PDF-1.4 dos");
    // The path is the same but its bytes are not, so the key changes and the earlier id is not
    // used.
    EXPECT_EQ(cliente.UploadFileCached(Clave, informe), QStringLiteral("file-2"));
    EXPECT_EQ(Mensaje([&] { cliente.UploadFileCached(Clave, archivos.File("no.pdf")); }),
              "No se encuentra el archivo: " + archivos.File("no.pdf"));
}

TEST_F(ClienteIA, AnUnreadableCacheReadsEmptyAndIsOverwritten)
{
    // Nothing has been cached yet, so the folder may not exist and the files below could not be
    // written.
    QDir().mkpath(TOpenAIClient::CacheFolder());
    // Three ways of being unusable: not JSON, JSON that is not an object, and a byte order mark
    // followed only by blanks.
    for (const QByteArray &contenido : {QByteArray("no es json"), QByteArray("[1,2]"), QByteArray("\xEF\xBB\xBF  ")}) {
        EscribirArchivo(TOpenAIClient::UploadCacheFileName(), contenido);
        EscribirArchivo(TOpenAIClient::StoreCacheFileName(), contenido);
        EXPECT_TRUE(TOpenAIClient::ReadUploadCache().isEmpty());
        EXPECT_TRUE(TOpenAIClient::ReadStoreCache().isEmpty());
    }
    TOpenAIClient::WriteStoreCacheEntry(QStringLiteral("k"), QStringLiteral("vs_1"), {QStringLiteral("file-1")});
    const QByteArray escrito = Cache(TOpenAIClient::StoreCacheFileName());
    // The bytes are compared whole, so nothing of the old content is left and the byte order mark
    // and compact form are kept.
    EXPECT_EQ(escrito, QByteArray("\xEF\xBB\xBF{\"k\":{\"vectorStoreId\":\"vs_1\",\"fileIds\":[\"file-1\"]}}"));
}

TEST_F(ClienteIA, TheCoreKeyFollowsTheContentsAndTheKeyNotTheOrder)
{
    const QStringList nucleo{archivos.Write("Database.txt", "PEDIDO/C/1"), archivos.Write("Forgkeys.txt", "F"),
                             archivos.Write("DBFuncs.txt", "fn")};
    const QString clave = TOpenAIClient::ComputeCoreCacheKey(Clave, nucleo);
    EXPECT_EQ(clave.size(), 64);
    // The same three files in another order give the same key, so callers need not agree on an
    // order.
    EXPECT_EQ(TOpenAIClient::ComputeCoreCacheKey(Clave, {nucleo[2], nucleo[0], nucleo[1]}), clave);
    EXPECT_NE(TOpenAIClient::ComputeCoreCacheKey(QStringLiteral("sk-otra"), nucleo), clave);
    // The paths do not change here, only one file's bytes, so the key must come from reading the
    // files again.
    archivos.Write("DBFuncs.txt", "fn2");
    EXPECT_NE(TOpenAIClient::ComputeCoreCacheKey(Clave, nucleo), clave);
}

TEST_F(ClienteIA, TheWarmUpCachesTheCoreStoreAndReusesItWhileTheServiceHasIt)
{
    const QStringList nucleo{archivos.Write("Database.txt", "PEDIDO/C/1"), archivos.Write("Forgkeys.txt", "F"),
                             archivos.Write("DBFuncs.txt", "fn")};
    TOpenAIClient::WarmUpCoreVectorStore(Clave, QStringLiteral("gpt-prueba"), nucleo);
    QString almacen, clave;
    QStringList ids;
    // Fills in the store, its files and the cache key, and returns true only when the cache has an
    // entry for this key and these files.
    ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(Clave, nucleo, almacen, ids, clave));
    EXPECT_EQ(almacen, QStringLiteral("vs_1"));
    EXPECT_EQ(ids, (QStringList{"file-1", "file-2", "file-3"}));
    EXPECT_EQ(servidor.PeticionesA(QStringLiteral("POST /v1/vector_stores/vs_1/files")).size(), 3);

    // Still there: one question to the service and nothing else.
    const int antes = servidor.Peticiones();
    TOpenAIClient::WarmUpCoreVectorStore(Clave, QStringLiteral("gpt-prueba"), nucleo);
    // Leaves out the requests made before this warm-up, so anything beyond the single check would
    // appear in the list.
    EXPECT_EQ(Rutas().mid(antes), QStringList{"GET /v1/vector_stores/vs_1"});
    // Gone: a new store from the cached uploads.
    servidor.Guion({{"GET /v1/vector_stores/*", QJsonArray{Respuesta(404, QJsonObject{})}}});
    TOpenAIClient::WarmUpCoreVectorStore(Clave, QStringLiteral("gpt-prueba"), nucleo);
    ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(Clave, nucleo, almacen, ids, clave));
    EXPECT_EQ(almacen, QStringLiteral("vs_2"));
    // Still the three from the first warm-up: the new store vs_2 was filled with their cached ids.
    EXPECT_EQ(servidor.PeticionesA(QStringLiteral("POST /v1/files")).size(), 3);
    // A failure is swallowed.
    TOpenAIClient::WarmUpCoreVectorStore(Clave, QStringLiteral("gpt-prueba"), {archivos.File("falta.txt")});
}

TEST_F(ClienteIA, IndexingWaitsForCompletionAndReportsFailureAndTimeOut)
{
    const auto estado = [this](const char *Estado) {
        return Respuesta(200, QJsonObject{{"status", QLatin1String(Estado)}});
    };
    struct Caso
    {
        QJsonArray estados;
        QString error;
        int esperas;
    };
    // Three pending states give three waits before the fourth answer ends them, and the state is
    // accepted in capitals too. A single scripted answer is repeated for as long as it is asked
    // for, so the last case stays pending until the client gives up after 120 waits.
    const Caso casos[] = {
        {QJsonArray{estado("in_progress"), estado("in_progress"), estado("in_progress"), estado("COMPLETED")}, "", 3},
        {QJsonArray{estado("in_progress"),
                    Respuesta(200, QJsonObject{{"status", "failed"},
                                               {"last_error", QJsonObject{{"message", "formato no admitido"}}}})},
         "Falló la indexación del archivo en vector store: formato no admitido", 1},
        // Each case's client makes its own store, the third one.
        {QJsonArray{estado("in_progress")}, "Tiempo de espera agotado indexando archivo file-x en vector store vs_3.",
         120},
    };
    // An unusual value shows that the waits really use this setting. Nothing sleeps, as the
    // fixture only records them. At the usual 500 ms, 120 waits would be 60 seconds.
    TOpenAIClient::PollInterval() = 7;
    for (const Caso &c : casos) {
        servidor.Guion({{"GET /v1/vector_stores/*/files/*", c.estados}});
        // Emptied for each case, or the waits of the case before would be counted again.
        esperas.clear();
        TOpenAIClient cliente(Clave, QStringLiteral("gpt-prueba"));
        cliente.AddConversationFile(QStringLiteral("file-x"));
        QString conversacion;
        EXPECT_EQ(Mensaje([&] { cliente.AskAI(QStringLiteral("¿?"), conversacion, {}); }),
                  c.error.isEmpty() ? QStringLiteral("(sin error)") : c.error);
        // As many sevens as waits expected, so both the number and the length of the waits are
        // checked.
        EXPECT_EQ(esperas, QList<int>(c.esperas, 7));
    }
    // The interval is shared by every client in the program, so the usual value is put back.
    TOpenAIClient::PollInterval() = 500;
}

TEST_F(ClienteIA, DictatedAtSignsBecomeReferences)
{
    // Numbers may be words or digits, "uno" and "una" both give 1, and capitals do not matter. Ten
    // still becomes "@10", but "once" and 12 are left alone; in particular "arroba 12" must not
    // turn into "@1" followed by a 2. Without a number the word stays, and punctuation after it is
    // kept.
    const std::pair<const char *, const char *> casos[] = {
        {"compara arroba tres con Arroba 7", "compara @3 con @7"},
        {"arroba uno y arroba una", "@1 y @1"},
        {"arroba once", "arroba once"},
        {"arroba 12", "arroba 12"},
        {"ARROBA DIEZ.", "@10."},
        {"la arroba", "la arroba"},
    };
    for (const auto &[dictado, esperado] : casos)
        EXPECT_EQ(TOpenAIClient::NormalizeDictatedAtSigns(QString::fromUtf8(dictado)), QString::fromUtf8(esperado));
}

TEST_F(ClienteIA, TheResetDeletesOnlyWhatThisInstallationRecorded)
{
    const QString informe = archivos.Write(QStringLiteral("informe.pdf"), "%PDF");
    TOpenAIClient cliente(Clave, QStringLiteral("gpt-prueba"));
    // The first of three records the reset has to follow: an upload in the cache, a core store
    // with its own file in the other cache, and the conversation's store held by the client.
    ASSERT_EQ(cliente.UploadFileCached(Clave, informe), QStringLiteral("file-1"));
    TOpenAIClient::WriteStoreCacheEntry(QStringLiteral("k"), QStringLiteral("vs_nucleo"), {QStringLiteral("file-n")});
    cliente.AddConversationFile(QStringLiteral("file-1"));
    QString conversacion;
    cliente.AskAI(QStringLiteral("¿?"), conversacion, {}); // makes the conversation's store vs_1
    // Builds one page of the account's listing. When there is more, the client asks for the next
    // page after the last id of this one.
    const auto pagina = [this](QStringList Ids, bool Mas) {
        QJsonArray datos;
        for (const QString &id : Ids)
            datos.append(QJsonObject{{"id", id}});
        return Respuesta(200, QJsonObject{{"data", datos}, {"has_more", Mas}});
    };
    // The recorded files are spread over the first two pages, with "ajeno-" files between and
    // after them that must survive. In the store's listing the entry's id differs from its
    // file_id, and it is the file_id that the deletion has to use.
    servidor.Guion({{"GET /v1/files", QJsonArray{pagina({"file-1", "ajeno-1"}, true), pagina({"file-n"}, true),
                                                 pagina({"ajeno-2"}, false)}},
                    {"GET /v1/vector_stores/*/files",
                     QJsonArray{Respuesta(
                         200, QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "vsf"}, {"file_id", "file-1"}}}}})}}});
    const int antes = servidor.Peticiones();
    // The conversation's store is emptied first, then the account's files are listed and the
    // recorded ones deleted, and the two stores go last.
    cliente.ResetAllContext();
    // The whole account is listed before anything of it is deleted.
    EXPECT_EQ(Rutas().mid(antes),
              (QStringList{"GET /v1/vector_stores/vs_1/files?limit=100", "DELETE /v1/vector_stores/vs_1/files/file-1",
                           "GET /v1/files?limit=100", "GET /v1/files?limit=100&after=ajeno-1",
                           "GET /v1/files?limit=100&after=file-n", "DELETE /v1/files/file-1", "DELETE /v1/files/file-n",
                           "DELETE /v1/vector_stores/vs_1", "DELETE /v1/vector_stores/vs_nucleo"}));
    EXPECT_TRUE(cliente.VectorStoreId().isEmpty());
    EXPECT_TRUE(cliente.ConversationFileIds().isEmpty());
    // The two caches end differently: this one stays as an empty object, while the stores' file is
    // removed.
    EXPECT_EQ(Cache(TOpenAIClient::UploadCacheFileName()), QByteArray("\xEF\xBB\xBF{}"));
    EXPECT_FALSE(QFile::exists(TOpenAIClient::StoreCacheFileName()));

    // A listing refused keeps the caches as they were.
    TOpenAIClient::WriteStoreCacheEntry(QStringLiteral("k"), QStringLiteral("vs_2"), {});
    // The client has no store of its own left, so listing the account is its first step and the
    // refusal arrives before anything has been deleted.
    servidor.Guion({{"GET /v1/files", QJsonArray{Respuesta(500, "caído")}}});
    EXPECT_EQ(Mensaje([&] { cliente.ResetAllContext(); }),
              "Error listando archivos del Storage de OpenAI (500): caído");
    // The record must survive a failed reset; without it a later attempt would no longer know what
    // to delete.
    EXPECT_TRUE(QFile::exists(TOpenAIClient::StoreCacheFileName()));
}

TEST_F(ClienteIA, TheKeyNeverReachesAnError)
{
    // Not the key the service was started with, so it answers 401.
    TOpenAIClient cliente(QStringLiteral("sk-equivocada-987654"), QStringLiteral("gpt-prueba"));
    QString conversacion;
    const QString error = Mensaje([&] { cliente.AskAI(QStringLiteral("¿?"), conversacion, {}); });
    EXPECT_TRUE(error.startsWith("Error HTTP 401: ")) << error;
    EXPECT_FALSE(error.contains("sk-equivocada-987654")) << error;
    // The asterisks show that the key was masked in the message, and not merely that the message
    // had no details.
    EXPECT_TRUE(error.contains("***")) << error;
}

TEST(DireccionesIA, TheProductionDefaultsAreHttps)
{
    // Removed so that the addresses fall back to their defaults; the variables belong to the whole
    // process and could have been set outside this test.
    qunsetenv("QVN_URL_SERVICIO_IA");
    qunsetenv("QVN_URL_GEOCODIFICACION_IA");
    qunsetenv("QVN_URL_MAPAS_IA");
    for (const QString &url : {URLServicioIA(), URLGeocodificacionIA(), URLMapasIA()})
        EXPECT_TRUE(url.startsWith("https://")) << url;
    qputenv("QVN_URL_MAPAS_IA", "http://127.0.0.1:9/");
    // The final slash is dropped, so a path that begins with a slash can be added without doubling
    // it. The variable is read on each call, which is why setting it here takes effect at once.
    EXPECT_EQ(URLMapasIA(), "http://127.0.0.1:9");
    qunsetenv("QVN_URL_MAPAS_IA");
}

/*
 * Talks to the OpenAI service over HTTP: it uploads files, keeps them in a vector store for
 * searching, asks questions and transcribes audio. AskAI first makes sure the conversation's files
 * are indexed, then posts the question with the previous response's id, which chains the
 * conversation. Uploads and the store of the core files are recorded in caches on disk, so other
 * clients can reuse them. Requests go through Request, and failures surface as EOpenAIError with
 * the API key masked.
 */
#include "OpenAIClient.h"

#include <genew/data/ArchivosINI.h>
#include <platform/net/ClienteHTTP.h>
#include <platform/rtl/JSONOrdenado.h>
#include <platform/rtl/Textos.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace qvn {

namespace {

const QString SeccionAsistente = QStringLiteral("Asistente IA");
constexpr int PollsIndexacion = 120;
// Pages of the account's file list read at most by one reset.
constexpr int PaginasMaximas = 10000;

// The environment variable wins over the INI value, which wins over the default. Closing slashes
// are removed because the routes added to the address begin with one.
QString Direccion(const char *Variable, const QString &Clave, const QString &Defecto)
{
    const QByteArray entorno = qgetenv(Variable);
    QString valor = entorno.isEmpty() ? LeerValorArchivoINI(QString(), SeccionAsistente, Clave, Defecto)
                                      : QString::fromUtf8(entorno);
    valor = valor.trimmed();
    while (valor.endsWith(u'/'))
        valor.chop(1);
    return valor;
}

// A key spelled out in a body the service echoes is masked: it never reaches an exception.
QString SinClave(QString Texto, const QStringList &Claves)
{
    // Keys are searched trimmed. One under six characters is skipped, since replacing an empty or
    // very short text would scatter asterisks over the whole message.
    for (const QString &clave : Claves)
        if (clave.trimmed().size() >= 6)
            Texto.replace(clave.trimmed(), QStringLiteral("***"));
    return Texto;
}

// Ids go into the path encoded, so a character such as a slash cannot split the route: "a/b"
// becomes "a%2Fb".
QString Segmento(const QString &Id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(Id));
}

bool Correcto(int Estado)
{
    return Estado >= 200 && Estado <= 299;
}

// Formato is the error text, with %1 for the file name. A folder or a missing path fails in the
// same way as a file that cannot be opened.
QByteArray LeerArchivo(const QString &FileName, const QString &Formato)
{
    QFile archivo(FileName);
    if (!QFileInfo(FileName).isFile() || !archivo.open(QIODevice::ReadOnly))
        throw EInOutError(Formato.arg(FileName));
    return archivo.readAll();
}

// The text between the first Inicio and the next Fin after it, trimmed; empty when either is missing.
QString ExtractBetween(const QString &Texto, const QString &Inicio, const QString &Fin)
{
    const qsizetype desde = Texto.indexOf(Inicio);
    if (desde < 0)
        return {};
    const qsizetype inicio = desde + Inicio.size();
    // The search starts after the opening mark because the closing one can be part of it: "```sql"
    // itself begins with "```". For "```sql SELECT 1 ```" the result is "SELECT 1".
    const qsizetype hasta = Texto.indexOf(Fin, inicio);
    if (hasta < 0)
        return {};
    return Texto.mid(inicio, hasta - inicio).trimmed();
}

// Turns a spoken number from one to ten, or a text of digits, into digits. On false, Digitos keeps
// its earlier value.
bool NumberWordToDigits(const QString &Palabra, QString &Digitos)
{
    QString palabra = Palabra.trimmed().toLower();
    if (palabra.isEmpty())
        return false;
    static const QRegularExpression soloDigitos(QStringLiteral("^\\d+$"));
    if (soloDigitos.match(palabra).hasMatch()) {
        Digitos = palabra;
        return true;
    }
    // Accents are removed first, so the word list needs only the plain spelling.
    for (const auto &[acentuada, llana] :
         {std::pair{u'á', u'a'}, {u'é', u'e'}, {u'í', u'i'}, {u'ó', u'o'}, {u'ú', u'u'}})
        palabra.replace(QChar(acentuada), QChar(llana));
    static const QStringList palabras{QStringLiteral("dos"),   QStringLiteral("tres"),  QStringLiteral("cuatro"),
                                      QStringLiteral("cinco"), QStringLiteral("seis"),  QStringLiteral("siete"),
                                      QStringLiteral("ocho"),  QStringLiteral("nueve"), QStringLiteral("diez")};
    if (palabra == u"un" || palabra == u"uno" || palabra == u"una") {
        Digitos = QStringLiteral("1");
        return true;
    }
    const qsizetype indice = palabras.indexOf(palabra);
    if (indice < 0)
        return false;
    // The list starts at two, hence the offset: "dos" has index 0 and gives 2, "diez" has index 8
    // and gives 10.
    Digitos = QString::number(indice + 2);
    return true;
}

// A multipart/form-data body, its parts in the order added.
class TFormulario
{
public:
    // A random id makes the boundary very unlikely to occur inside the data, where it would end a
    // part too early.
    TFormulario() : limite_("----qvnpedidos" + QUuid::createUuid().toByteArray(QUuid::Id128)) {}
    void Campo(const QByteArray &Nombre, const QString &Valor)
    {
        Inicio(Nombre, {});
        cuerpo_ += "\r\n" + Valor.toUtf8() + "\r\n";
    }
    void Archivo(const QByteArray &Nombre, const QString &NombreArchivo, const QString &Tipo, const QByteArray &Datos)
    {
        Inicio(Nombre, QFileInfo(NombreArchivo).fileName());
        cuerpo_ += "Content-Type: " + Tipo.toLatin1() + "\r\n\r\n" + Datos + "\r\n";
    }
    // The closing boundary is added to a copy, so the form can be read without being altered.
    QByteArray Cuerpo() const { return cuerpo_ + "--" + limite_ + "--\r\n"; }
    QByteArray TipoContenido() const { return "multipart/form-data; boundary=" + limite_; }

private:
    void Inicio(const QByteArray &Nombre, const QString &NombreArchivo)
    {
        // Each part opens with two dashes before the boundary. The headers are left open here:
        // Campo adds the blank line, while Archivo first adds the content type.
        cuerpo_ += "--" + limite_ + "\r\nContent-Disposition: form-data; name=\"" + Nombre + '"';
        // Quotes and line breaks in the name are encoded because they would end the header value:
        // a"b.txt is sent as a%22b.txt.
        if (!NombreArchivo.isEmpty())
            cuerpo_ += "; filename=\"" +
                       NombreArchivo.toUtf8().replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A") + '"';
        cuerpo_ += "\r\n";
    }
    QByteArray limite_;
    QByteArray cuerpo_;
};

} // namespace

QString URLServicioIA()
{
    return Direccion("QVN_URL_SERVICIO_IA", QStringLiteral("URLServicioIA"), QStringLiteral("https://api.openai.com"));
}

QString URLGeocodificacionIA()
{
    return Direccion("QVN_URL_GEOCODIFICACION_IA", QStringLiteral("URLGeocodificacionIA"),
                     QStringLiteral("https://nominatim.openstreetmap.org"));
}

QString URLMapasIA()
{
    return Direccion("QVN_URL_MAPAS_IA", QStringLiteral("URLMapasIA"), QStringLiteral("https://www.openstreetmap.org"));
}

// Callers fill this by position in braces, so the order of the fields is part of its use; a new
// field belongs at the end.
struct TOpenAIClient::TPeticion
{
    QByteArray Metodo;
    QString Ruta;
    QByteArray Cuerpo;
    QByteArray TipoContenido;
    QString Clave; // empty: the client's own
    int SegundosConexion = 30;
    int SegundosEspera = 180;
};

// The service address and the upload cache are read once, when the client is built.
TOpenAIClient::TOpenAIClient(const QString &AApiKey, const QString &ALangModel)
    : FApiKey(AApiKey), FLangModel(ALangModel), FUploadCache(ReadUploadCache()), FBaseUrl(URLServicioIA())
{}

// Nothing is deleted on the service when a client goes away. WarmUpCoreVectorStore depends on
// this: its store outlives the local client that made it.
TOpenAIClient::~TOpenAIClient() = default;

// Returned by reference, so the value can be changed, and the change applies to all clients of the
// process. In milliseconds.
int &TOpenAIClient::PollInterval()
{
    static int intervalo = 500;
    return intervalo;
}

// Also replaceable through the reference, which lets the polling run without real waits.
std::function<void(int)> &TOpenAIClient::Sleep()
{
    static std::function<void(int)> esperar = [](int Milisegundos) { QThread::msleep(ulong(Milisegundos)); };
    return esperar;
}

// Returns the reply whatever its status, because callers judge it differently: the delete methods
// accept a 404. Only a failed transport throws here, turned into EOpenAIError.
TRespuestaHTTP TOpenAIClient::Request(const TPeticion &P) const
{
    TPeticionHTTP peticion;
    peticion.Url = FBaseUrl + P.Ruta;
    peticion.Metodo = P.Metodo;
    peticion.Cuerpo = P.Cuerpo;
    peticion.SegundosConexion = P.SegundosConexion;
    peticion.SegundosEspera = P.SegundosEspera;
    const QString clave = P.Clave.isEmpty() ? FApiKey : P.Clave;
    peticion.Cabeceras.append({"Authorization", "Bearer " + clave.toUtf8()});
    if (!P.TipoContenido.isEmpty())
        peticion.Cabeceras.append({"Content-Type", P.TipoContenido});
    try {
        return EnviarPeticionHTTP(peticion);
    } catch (const EHTTPError &error) {
        // Both keys are masked, since the request may have used another one than the client's own.
        throw EOpenAIError(SinClave(error.Message(), {FApiKey, clave}));
    }
}

// Never returns. ParseObject, the retry loop in AskAI and the polling count on that and have no
// code for going on after it.
void TOpenAIClient::Fail(const QString &Texto) const
{
    throw EOpenAIError(SinClave(Texto, {FApiKey}));
}

void TOpenAIClient::FailHTTP(const QString &Formato, const TRespuestaHTTP &Respuesta) const
{
    // The body goes in last, so a "%1" inside the service's reply is not taken for a place to
    // fill.
    Fail(Formato.arg(Respuesta.Estado).arg(QString::fromUtf8(Respuesta.Cuerpo)));
}

// A JSON array or malformed text counts as an error, with the text given by the caller.
QJsonObject TOpenAIClient::ParseObject(const QByteArray &Body, const QString &Error) const
{
    const QJsonDocument documento = QJsonDocument::fromJson(Body);
    if (!documento.isObject())
        Fail(Error);
    return documento.object();
}

QString LeerArchivoTextoIA(const QString &FileName)
{
    QFile archivo(FileName);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede abrir el archivo %1: %2").arg(FileName, archivo.errorString()));
    const QByteArray datos = archivo.readAll();
    // The encoding comes from the byte-order mark: FF FE selects UTF-16 little endian, and without
    // a mark the text is read as UTF-8. The decoder is told to keep the mark as a character, which
    // is then removed below.
    QStringDecoder decodificador(QStringDecoder::encodingForData(datos).value_or(QStringConverter::Utf8),
                                 QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString texto = decodificador.decode(datos);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    return texto;
}

void TOpenAIClient::LoadInstructions(const QString &FileName)
{
    FInstructions = LeerArchivoTextoIA(FileName);
}

// Empties only the lists of ids. The store id stays, and nothing is deleted on the service.
void TOpenAIClient::ClearConversationFiles()
{
    FConversationFileIds.clear();
    FDirectInputFileIds.clear();
    FIndexedFileIds.clear();
}

// Files added here are searched through the vector store, once EnsureConversationFilesIndexed has
// put them there. Blank and repeated ids are ignored.
void TOpenAIClient::AddConversationFile(const QString &FileId)
{
    if (!FileId.trimmed().isEmpty() && !FConversationFileIds.contains(FileId))
        FConversationFileIds.append(FileId);
}

// These files skip the store: BuildRequestBody attaches each of them to every question.
void TOpenAIClient::AddDirectInputFile(const QString &FileId)
{
    if (!FileId.trimmed().isEmpty() && !FDirectInputFileIds.contains(FileId))
        FDirectInputFileIds.append(FileId);
}

void TOpenAIClient::SetConversationFile(const QString &FileId)
{
    ClearConversationFiles();
    AddConversationFile(FileId);
}

bool TOpenAIClient::IsSupportedForRetrieval(const QString &FileName)
{
    static const QStringList admitidas{QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("md"),
                                       QStringLiteral("docx"), QStringLiteral("pptx")};
    // Only the last extension counts, in any case: "Informe.PDF" is accepted, while "datos.xlsx"
    // or a name without extension is not.
    return admitidas.contains(QFileInfo(FileName).suffix().toLower());
}

QString TOpenAIClient::FileToDataURI(const QString &FileName)
{
    return QStringLiteral("base64,") +
           QString::fromLatin1(LeerArchivo(FileName, QStringLiteral("No se encuentra el archivo: %1")).toBase64());
}

QString TOpenAIClient::MimeTypeOfFile(const QString &FileName)
{
    static const QList<QPair<QString, QString>> tipos{
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("docx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")}};
    const QString extension = QFileInfo(FileName).suffix().toLower();
    for (const auto &[ext, tipo] : tipos)
        if (ext == extension)
            return tipo;
    // Types outside the table, WAV recordings among them, are sent as plain binary.
    return QStringLiteral("application/octet-stream");
}

// The key comes from the content and the extension, not the name: a renamed copy finds the earlier
// upload, while an edited file or another extension gets a new key. A PDF gives "sha256|.pdf|" and
// the hash in hexadecimal.
QString TOpenAIClient::FileCacheKey(const QString &FileName)
{
    const QByteArray datos = LeerArchivo(FileName, QStringLiteral("No se encuentra el archivo: %1"));
    const QString sufijo = QFileInfo(FileName).suffix();
    return QStringLiteral("sha256|") + (sufijo.isEmpty() ? QString() : u'.' + sufijo.toLower()) + u'|' +
           QString::fromLatin1(QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex());
}

// Identifies a set of core files under one account. The API key takes part because the store ids
// belong to its account, and the final hash keeps that key out of the cache entry's name. A file
// that cannot be read throws.
QString TOpenAIClient::ComputeCoreCacheKey(const QString &AApiKey, const QStringList &ACoreFiles)
{
    QStringList claves;
    for (const QString &archivo : ACoreFiles)
        claves.append(FileCacheKey(archivo));
    // Sorting makes the result independent of the order in which the files are listed.
    std::sort(claves.begin(), claves.end());
    QString texto = AApiKey;
    for (const QString &clave : claves)
        texto += u'|' + clave;
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString TOpenAIClient::NormalizeDictatedAtSigns(const QString &Text)
{
    // Turns "arroba tres" into "@3". A number in figures must be a single digit: in "arroba 12"
    // the word boundary after the first digit is missing, so that text stays as it is.
    static const QRegularExpression arroba(
        QStringLiteral("\\barroba\\s+(\\d|(?:un|uno|una|dos|tres|cuatro|cinco|seis|siete|ocho|nueve|diez))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString resultado = Text;
    // Matches are read from Text while the replacements go to the copy, so the iterator's
    // positions stay valid.
    for (auto it = arroba.globalMatch(Text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString digitos;
        if (NumberWordToDigits(m.captured(1), digitos))
            resultado.replace(m.captured(0), u'@' + digitos, Qt::CaseInsensitive);
    }
    return resultado;
}

QByteArray TOpenAIClient::BuildRequestBody(const QString &Question, const QString &ConversationId,
                                           const QString &Options) const
{
    QString prefijo;
    // The longer option must be tested first, because it contains "GetTransactSQL" and would also
    // meet the second test. The read-only text asks for a reply starting with "Error:", which
    // AskAI recognises.
    if (Options.contains(QLatin1String("GetTransactSQL(FullAccess)")))
        prefijo = QStringLiteral("En base al archivo script adjunto, genera una consulta Transact-SQL de acuerdo a las "
                                 "siguientes intrucciones: - No debe utilizar la cláusula WITHIN - No debe incluir "
                                 "comentarios La consulta SQL debe responder a la siguiente pregunta: ");
    else if (Options.contains(QLatin1String("GetTransactSQL")))
        prefijo = QStringLiteral(
            "En base al archivo script adjunto, genera una consulta Transact-SQL de acuerdo a las siguientes "
            "intrucciones: - Debe ser de solo lectura - Si no es de solo lectura debe devolver el texto \"Error: en "
            "este contexto no es posible generar sentencias Transact-SQL de inserción, modificación o eliminación.\" "
            "- No debe utilizar la cláusula WITHIN - No debe incluir comentarios La consulta SQL debe responder a la "
            "siguiente pregunta: ");
    else
        prefijo = QStringLiteral("Responde a la siguiente cuestión en base al contexto disponible, pero teniendo en "
                                 "cuenta el contexto de la conversación completa. Si incluyes diagramas, devuélvelos "
                                 "como bloque Markdown en formato ```mermaid ... ```: ");
    TJSONOrdenado cuerpo = TJSONOrdenado::Objeto();
    cuerpo[QStringLiteral("model")] = FLangModel;
    // Sent with every question, because the service does not carry instructions over from the
    // previous response.
    cuerpo[QStringLiteral("instructions")] = FInstructions;
    // Left out on the first question, which starts a new chain on the service.
    if (!ConversationId.isEmpty())
        cuerpo[QStringLiteral("previous_response_id")] = ConversationId;
    // The search tool is offered only when there is a store for it to search.
    if (!FVectorStoreId.isEmpty()) {
        TJSONOrdenado herramienta = TJSONOrdenado::Objeto();
        herramienta[QStringLiteral("type")] = "file_search";
        herramienta[QStringLiteral("vector_store_ids")].Agregar(FVectorStoreId);
        cuerpo[QStringLiteral("tools")].Agregar(herramienta);
    }
    TJSONOrdenado mensaje = TJSONOrdenado::Objeto();
    mensaje[QStringLiteral("role")] = "user";
    // A reference into mensaje: the question and the attached files are written through it, and
    // mensaje is added to the input once it is complete.
    TJSONOrdenado &contenido = mensaje[QStringLiteral("content")];
    contenido = TJSONOrdenado::Lista();
    TJSONOrdenado texto = TJSONOrdenado::Objeto();
    texto[QStringLiteral("type")] = "input_text";
    texto[QStringLiteral("text")] = prefijo + Question;
    contenido.Agregar(texto);
    for (const QString &id : FDirectInputFileIds) {
        TJSONOrdenado archivo = TJSONOrdenado::Objeto();
        archivo[QStringLiteral("type")] = "input_file";
        archivo[QStringLiteral("file_id")] = id;
        contenido.Agregar(archivo);
    }
    cuerpo[QStringLiteral("input")].Agregar(mensaje);
    return cuerpo.ToJSON();
}

// Gathers the text parts of the reply in order. Output items without a content list, such as file
// search calls, are skipped; a call followed by a message with parts "A" and "B" gives the two
// texts on separate lines.
QString TOpenAIClient::ExtractOutputText(const QByteArray &Body) const
{
    const QJsonObject respuesta = ParseObject(Body, QStringLiteral("La respuesta de OpenAI no contiene JSON válido."));
    if (!respuesta.value(QStringLiteral("output")).isArray())
        Fail(QStringLiteral("La respuesta no contiene el campo \"output\"."));
    QStringList partes;
    for (const QJsonValue &salida : respuesta.value(QStringLiteral("output")).toArray()) {
        const QJsonValue contenido = salida.toObject().value(QStringLiteral("content"));
        if (!salida.isObject() || !contenido.isArray())
            continue;
        for (const QJsonValue &parte : contenido.toArray())
            if (parte.isObject() && parte.toObject()
                                            .value(QStringLiteral("type"))
                                            .toString()
                                            .compare(QLatin1String("output_text"), Qt::CaseInsensitive) == 0)
                partes.append(parte.toObject().value(QStringLiteral("text")).toString());
    }
    const QString texto = partes.join(CRLF);
    // A reply without text gives this sentence instead of an empty result.
    return texto.isEmpty() ? QStringLiteral("OpenAI no ha devuelto una respuesta de texto.") : texto;
}

// ConversationId goes in as the previous response and comes out as the new one. It changes only
// after a successful reply, so a question the service rejects leaves the conversation at its last
// good point.
QString TOpenAIClient::AskAI(const QString &Question, QString &ConversationId, const QString &Options)
{
    // Cleared first, so a failed question does not show the cost of the one before it.
    FLastInputTokens = 0;
    FLastOutputTokens = 0;
    EnsureConversationFilesIndexed();
    // Runs at most twice: the second pass either returns or ends in FailHTTP.
    for (int intento = 1;; ++intento) {
        // The body is built inside the loop, so the retry carries the id of the new store.
        const TRespuestaHTTP respuesta =
            Request({"POST", QStringLiteral("/v1/responses"), BuildRequestBody(Question, ConversationId, Options),
                     "application/json"});
        if (Correcto(respuesta.Estado)) {
            const QJsonObject objeto =
                ParseObject(respuesta.Cuerpo, QStringLiteral("La respuesta de OpenAI no contiene JSON válido."));
            ConversationId = objeto.value(QStringLiteral("id")).toString();
            const QJsonObject uso = objeto.value(QStringLiteral("usage")).toObject();
            FLastInputTokens = uso.value(QStringLiteral("input_tokens")).toInteger();
            FLastOutputTokens = uso.value(QStringLiteral("output_tokens")).toInteger();
            QString resultado = ExtractOutputText(respuesta.Cuerpo);
            // For a query only the SQL block is kept, and a reply without one becomes empty. A
            // refusal starting with "Error:" passes through whole, so the caller can show it.
            if (Options.contains(QLatin1String("GetTransactSQL")) && !resultado.startsWith(QLatin1String("Error:")))
                resultado = ExtractBetween(resultado, QStringLiteral("```sql"), QStringLiteral("```"));
            return resultado;
        }
        const QString cuerpo = QString::fromUtf8(respuesta.Cuerpo);
        // A store the service no longer has is built again once, with every conversation file.
        if (intento == 1 && !FVectorStoreId.isEmpty() &&
            (cuerpo.contains(QLatin1String("vector_store")) || cuerpo.contains(QLatin1String("Vector store")))) {
            // The cache entry goes too, or other clients would be given the store that no longer
            // works.
            if (!FCoreCacheKey.isEmpty())
                RemoveStoreCacheEntry(FCoreCacheKey);
            FCoreCacheKey.clear();
            FVectorStoreId.clear();
            // The new store starts empty, so all the conversation files count as pending again;
            // FConversationFileIds is kept and says which ones to add.
            FIndexedFileIds.clear();
            EnsureConversationFilesIndexed();
            continue;
        }
        FailHTTP(QStringLiteral("Error HTTP %1: %2"), respuesta);
    }
}

QString TOpenAIClient::TranscribeAudio(const QString &FileName, const QString &Model, const QString &Language)
{
    const QByteArray datos = LeerArchivo(FileName, QStringLiteral("No se encuentra el archivo de audio: %1"));
    TFormulario formulario;
    formulario.Campo("model", Model);
    // The field's name depends on the model, and a blank language is not sent at all.
    if (!Language.trimmed().isEmpty())
        formulario.Campo(Model.startsWith(QLatin1String("gpt-transcribe"), Qt::CaseInsensitive) ? "languages[]"
                                                                                                : "language",
                         Language);
    formulario.Archivo("file", FileName, MimeTypeOfFile(FileName), datos);
    const TRespuestaHTTP respuesta =
        Request({"POST", QStringLiteral("/v1/audio/transcriptions"), formulario.Cuerpo(), formulario.TipoContenido()});
    if (!Correcto(respuesta.Estado))
        FailHTTP(QStringLiteral("Error transcribiendo audio (%1): %2"), respuesta);
    const QJsonObject objeto =
        ParseObject(respuesta.Cuerpo, QStringLiteral("Respuesta JSON no válida en la transcripción de audio."));
    // Dictated references are rewritten here, so callers already receive "@3" in the text.
    return NormalizeDictatedAtSigns(objeto.value(QStringLiteral("text")).toString().trimmed());
}

// Uploads with the given key, or with the client's own if that is empty. The id comes back empty
// when the reply has none.
QString TOpenAIClient::UploadFile(const QString &APIKey, const QString &FileName)
{
    const QByteArray datos = LeerArchivo(FileName, QStringLiteral("No se encuentra el archivo: %1"));
    TFormulario formulario;
    formulario.Campo("purpose", QStringLiteral("user_data"));
    formulario.Archivo("file", FileName, MimeTypeOfFile(FileName), datos);
    TPeticion peticion{"POST", QStringLiteral("/v1/files"), formulario.Cuerpo(), formulario.TipoContenido(), APIKey};
    peticion.SegundosEspera = 60;
    const TRespuestaHTTP respuesta = Request(peticion);
    // Does not use FailHTTP, which masks only the client's own key; this request may have used
    // another.
    if (respuesta.Estado / 100 != 2)
        throw EOpenAIError(SinClave(QStringLiteral("Error al subir archivo: %1 - %2")
                                        .arg(respuesta.Estado)
                                        .arg(QString::fromUtf8(respuesta.Cuerpo)),
                                    {FApiKey, APIKey}));
    return ParseObject(respuesta.Cuerpo, QStringLiteral("Respuesta JSON no válida"))
        .value(QStringLiteral("id"))
        .toString();
}

QString TOpenAIClient::UploadFileCached(const QString &APIKey, const QString &FileName)
{
    const QString clave = FileCacheKey(FileName);
    // Another client of this user (the warm-up, another window) may have uploaded it meanwhile.
    for (const auto &cache : {FUploadCache, ReadUploadCache()})
        for (const auto &[nombre, id] : cache)
            if (nombre == clave && !id.isEmpty())
                return id;
    const QString id = UploadFile(APIKey, FileName);
    // Recorded in memory for this client and on disk for the others.
    FUploadCache.append({clave, id});
    AddUploadCacheEntry(clave, id);
    return id;
}

// Answers false on any failure, a timeout included, so the warm-up builds a new store in that
// case. Its limits are shorter than the usual ones.
bool TOpenAIClient::StoreExists(const QString &AApiKey, const QString &AStoreId) const
{
    try {
        TPeticion peticion{"GET", QStringLiteral("/v1/vector_stores/") + Segmento(AStoreId), {}, {}, AApiKey};
        peticion.SegundosConexion = 15;
        peticion.SegundosEspera = 30;
        return Correcto(Request(peticion).Estado);
    } catch (...) {
        return false;
    }
}

void TOpenAIClient::CreateConversationStore()
{
    TJSONOrdenado cuerpo = TJSONOrdenado::Objeto();
    cuerpo[QStringLiteral("name")] = "ZembroERP conversation store";
    const TRespuestaHTTP respuesta =
        Request({"POST", QStringLiteral("/v1/vector_stores"), cuerpo.ToJSON(), "application/json"});
    if (!Correcto(respuesta.Estado))
        FailHTTP(QStringLiteral("Error creando vector store (%1): %2"), respuesta);
    const QString id = ParseObject(respuesta.Cuerpo, QStringLiteral("Respuesta JSON no válida al crear vector store."))
                           .value(QStringLiteral("id"))
                           .toString();
    if (id.isEmpty())
        Fail(QStringLiteral("No se recibió id del vector store."));
    // Set only once the service has returned an id, so a failed creation leaves the client without
    // a store and the next question tries again.
    FVectorStoreId = id;
}

void TOpenAIClient::AddFileToStore(const QString &StoreId, const QString &FileId)
{
    TJSONOrdenado cuerpo = TJSONOrdenado::Objeto();
    cuerpo[QStringLiteral("file_id")] = FileId;
    const TRespuestaHTTP respuesta =
        Request({"POST", QStringLiteral("/v1/vector_stores/%1/files").arg(Segmento(StoreId)), cuerpo.ToJSON(),
                 "application/json"});
    if (!Correcto(respuesta.Estado))
        FailHTTP(QStringLiteral("Error indexando archivo en vector store (%1): %2"), respuesta);
    // The service indexes after answering, so without this wait a question could be asked before
    // the file can be searched.
    WaitForFileIndexed(StoreId, FileId);
}

void TOpenAIClient::WaitForFileIndexed(const QString &StoreId, const QString &FileId)
{
    const QString ruta = QStringLiteral("/v1/vector_stores/%1/files/%2").arg(Segmento(StoreId), Segmento(FileId));
    // With the default interval the pauses add up to 120 x 500 ms, one minute, besides the time of
    // the requests. A status other than completed or failed just leads to the next poll.
    for (int poll = 0; poll < PollsIndexacion; ++poll) {
        const TRespuestaHTTP respuesta = Request({"GET", ruta});
        if (!Correcto(respuesta.Estado))
            FailHTTP(QStringLiteral("Error consultando estado del archivo indexado (%1): %2"), respuesta);
        const QJsonObject objeto =
            ParseObject(respuesta.Cuerpo, QStringLiteral("Respuesta JSON no válida al consultar indexación."));
        const QString estado = objeto.value(QStringLiteral("status")).toString();
        if (estado.compare(QLatin1String("completed"), Qt::CaseInsensitive) == 0)
            return;
        if (estado.compare(QLatin1String("failed"), Qt::CaseInsensitive) == 0) {
            // The service's own reason is preferred; without one the whole reply goes into the
            // message.
            const QString motivo =
                objeto.value(QStringLiteral("last_error")).toObject().value(QStringLiteral("message")).toString();
            Fail(QStringLiteral("Falló la indexación del archivo en vector store: %1")
                     .arg(motivo.isEmpty() ? QString::fromUtf8(respuesta.Cuerpo) : motivo));
        }
        Sleep()(PollInterval());
    }
    Fail(QStringLiteral("Tiempo de espera agotado indexando archivo %1 en vector store %2.").arg(FileId, StoreId));
}

void TOpenAIClient::DeleteVectorStore(const QString &StoreId)
{
    const TRespuestaHTTP respuesta = Request({"DELETE", QStringLiteral("/v1/vector_stores/") + Segmento(StoreId)});
    // A 404 means the store is already gone, which is the wanted result. ResetAllContext relies on
    // this when the same store appears both in the client and in the cache.
    if (!Correcto(respuesta.Estado) && respuesta.Estado != 404)
        FailHTTP(QStringLiteral("Error eliminando vector store (%1): %2"), respuesta);
}

void TOpenAIClient::DeleteConversationStore()
{
    if (FVectorStoreId.isEmpty())
        return;
    DeleteVectorStore(FVectorStoreId);
    // Reached only if the deletion worked; after an exception the id is still there for another
    // attempt.
    FVectorStoreId.clear();
}

// Takes the file out of the current store only; the uploaded file stays in the account until
// DeleteUploadedFile.
void TOpenAIClient::DeleteStoreFile(const QString &FileId)
{
    if (FileId.trimmed().isEmpty() || FVectorStoreId.trimmed().isEmpty())
        return;
    const TRespuestaHTTP respuesta = Request(
        {"DELETE", QStringLiteral("/v1/vector_stores/%1/files/%2").arg(Segmento(FVectorStoreId), Segmento(FileId))});
    if (!Correcto(respuesta.Estado) && respuesta.Estado != 404)
        FailHTTP(QStringLiteral("Error eliminando archivo del vector store (%1): %2"), respuesta);
}

void TOpenAIClient::DeleteUploadedFile(const QString &FileId)
{
    if (FileId.trimmed().isEmpty())
        return;
    const TRespuestaHTTP respuesta = Request({"DELETE", QStringLiteral("/v1/files/") + Segmento(FileId)});
    if (!Correcto(respuesta.Estado) && respuesta.Estado != 404)
        FailHTTP(QStringLiteral("Error eliminando archivo subido en OpenAI (%1): %2"), respuesta);
}

// Brings the store up to date with the conversation files, creating it on first need. With no
// files it does nothing, so no empty store is made.
void TOpenAIClient::EnsureConversationFilesIndexed()
{
    if (FConversationFileIds.isEmpty())
        return;
    if (FVectorStoreId.isEmpty())
        CreateConversationStore();
    for (const QString &id : QStringList(FConversationFileIds)) {
        if (FIndexedFileIds.contains(id))
            continue;
        AddFileToStore(FVectorStoreId, id);
        // Noted one by one after each success: if A and B are indexed and C fails, the next call
        // takes up only C.
        FIndexedFileIds.append(id);
    }
}

// An error status or an unreadable reply gives an empty list instead of an exception, unlike
// AccountFileIds; a failed transport still throws.
QStringList TOpenAIClient::StoreFileIds(const QString &StoreId) const
{
    QStringList ids;
    const TRespuestaHTTP respuesta =
        Request({"GET", QStringLiteral("/v1/vector_stores/%1/files?limit=100").arg(Segmento(StoreId))});
    const QJsonDocument documento = QJsonDocument::fromJson(respuesta.Cuerpo);
    if (!Correcto(respuesta.Estado) || !documento.isObject())
        return ids;
    for (const QJsonValue &archivo : documento.object().value(QStringLiteral("data")).toArray()) {
        const QJsonObject objeto = archivo.toObject();
        // Uses "file_id" where the entry has one and "id" otherwise.
        const QString id = objeto.contains(QStringLiteral("file_id"))
                               ? objeto.value(QStringLiteral("file_id")).toString()
                               : objeto.value(QStringLiteral("id")).toString();
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

// Reads the list page by page, each starting after the last id of the one before: 250 files take
// pages of 100, 100 and 50. An error throws, so a partial list is never returned as complete.
QStringList TOpenAIClient::AccountFileIds() const
{
    QStringList ids;
    QString despues;
    for (int pagina = 0; pagina < PaginasMaximas; ++pagina) {
        const QString ruta = despues.isEmpty() ? QStringLiteral("/v1/files?limit=100")
                                               : QStringLiteral("/v1/files?limit=100&after=") + Segmento(despues);
        const TRespuestaHTTP respuesta = Request({"GET", ruta});
        if (!Correcto(respuesta.Estado))
            FailHTTP(QStringLiteral("Error listando archivos del Storage de OpenAI (%1): %2"), respuesta);
        const QJsonObject objeto = ParseObject(
            respuesta.Cuerpo, QStringLiteral("Respuesta JSON no válida al listar archivos del Storage de OpenAI."));
        QString ultimo;
        for (const QJsonValue &archivo : objeto.value(QStringLiteral("data")).toArray()) {
            const QString id = archivo.toObject().value(QStringLiteral("id")).toString();
            if (id.isEmpty())
                continue;
            ids.append(id);
            ultimo = id;
        }
        // A page that gives nothing new ends the listing, as its end does.
        if (!objeto.value(QStringLiteral("has_more")).toBool() || ultimo.isEmpty() || ultimo == despues)
            break;
        despues = ultimo;
    }
    return ids;
}

// Collects the known ids first, then deletes on the service, and clears the local records last. If
// a deletion throws, the caches on disk still hold the ids and the reset can be repeated.
void TOpenAIClient::ResetAllContext()
{
    // What this installation put on the service: the files and stores its caches and this client recorded.
    QSet<QString> propios;
    QStringList almacenes;
    for (const auto &cache : {FUploadCache, ReadUploadCache()})
        for (const auto &entrada : cache)
            propios.insert(entrada.second);
    const QJsonObject almacenesCache = ReadStoreCache();
    for (const QJsonValue &entrada : almacenesCache) {
        const QJsonObject objeto = entrada.toObject();
        almacenes.append(objeto.value(QStringLiteral("vectorStoreId")).toString());
        for (const QJsonValue &id : objeto.value(QStringLiteral("fileIds")).toArray())
            propios.insert(id.toString());
    }
    for (const QStringList *lista : {&FConversationFileIds, &FDirectInputFileIds, &FIndexedFileIds})
        for (const QString &id : *lista)
            propios.insert(id);
    if (!FVectorStoreId.trimmed().isEmpty()) {
        // Done while the store still exists. Files found in it count as own even if no cache
        // mentions them.
        for (const QString &id : StoreFileIds(FVectorStoreId)) {
            DeleteStoreFile(id);
            propios.insert(id);
        }
    }
    // Only ids that are both in the account and among the recorded ones are deleted; other files
    // of the same account stay.
    for (const QString &id : AccountFileIds())
        if (propios.contains(id))
            DeleteUploadedFile(id);
    // The current store may also be in the cached list; its second deletion then gets a 404, which
    // is accepted.
    DeleteConversationStore();
    for (const QString &almacen : almacenes)
        if (!almacen.trimmed().isEmpty())
            DeleteVectorStore(almacen);
    FVectorStoreId.clear();
    FCoreCacheKey.clear();
    ClearConversationFiles();
    FUploadCache.clear();
    WriteUploadCache({});
    ClearVectorStoreCacheFile();
}

// Adopts a store that is already filled. The ids go into both lists: as indexed, so they are not
// added again, and as conversation files, so AskAI can rebuild the store if it has disappeared.
// The cache key lets it remove the stale entry then.
void TOpenAIClient::SeedCoreVectorStore(const QString &ACacheKey, const QString &AVectorStoreId,
                                        const QStringList &AFileIds)
{
    FCoreCacheKey = ACacheKey;
    FVectorStoreId = AVectorStoreId;
    for (const QString &id : AFileIds) {
        AddConversationFile(id);
        if (!id.trimmed().isEmpty() && !FIndexedFileIds.contains(id))
            FIndexedFileIds.append(id);
    }
}

bool TOpenAIClient::TryGetCoreVectorStore(const QString &AApiKey, const QStringList &ACoreFiles,
                                          QString &AVectorStoreId, QStringList &AFileIds, QString &ACacheKey)
{
    // Filled even when the result is false, because the warm-up uses it to write the new entry.
    // The other two outputs change only on success.
    ACacheKey = ComputeCoreCacheKey(AApiKey, ACoreFiles);
    const QJsonObject entrada = ReadStoreCache().value(ACacheKey).toObject();
    // Looks only at the cache on disk; whether the store still exists is for StoreExists to say.
    const QString id = entrada.value(QStringLiteral("vectorStoreId")).toString();
    if (id.isEmpty())
        return false;
    AVectorStoreId = id;
    AFileIds.clear();
    for (const QJsonValue &archivo : entrada.value(QStringLiteral("fileIds")).toArray())
        AFileIds.append(archivo.toString());
    return true;
}

// Prepares the store of the core files ahead of the first question. It returns early if the cached
// store still exists; otherwise it drops that entry, uploads the files, or reuses earlier uploads,
// and indexes them.
void TOpenAIClient::WarmUpCoreVectorStore(const QString &AApiKey, const QString &ALangModel,
                                          const QStringList &ACoreFiles)
{
    if (AApiKey.trimmed().isEmpty() || ACoreFiles.isEmpty())
        return;
    try {
        QString almacen, clave;
        QStringList archivos;
        TOpenAIClient cliente(AApiKey, ALangModel);
        if (TryGetCoreVectorStore(AApiKey, ACoreFiles, almacen, archivos, clave)) {
            if (cliente.StoreExists(AApiKey, almacen))
                return;
            RemoveStoreCacheEntry(clave);
        }
        QStringList ids;
        for (const QString &archivo : ACoreFiles) {
            ids.append(cliente.UploadFileCached(AApiKey, archivo));
            cliente.AddConversationFile(ids.last());
        }
        cliente.EnsureConversationFilesIndexed();
        // Written only after all the files are indexed, so TryGetCoreVectorStore does not find a
        // half-filled store from this run.
        if (!cliente.FVectorStoreId.isEmpty())
            WriteStoreCacheEntry(clave, cliente.FVectorStoreId, ids);
    } catch (...) {
    }
}

} // namespace qvn

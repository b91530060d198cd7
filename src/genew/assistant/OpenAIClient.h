// The program's one client of the language-model service's REST interface:
// questions through its responses endpoint (instructions, files searched
// through a retrieval store or sent whole, the conversation continued by the
// previous response's id), uploads kept by content in a local cache so that
// the same bytes go up once, the retrieval store of the core context files
// kept from one run to the next, audio transcription, and the reset of what
// this installation left on the service.
//
// The service's and the geocoder's base addresses are settings of section
// [Asistente IA] of the INI file (URLServicioIA, URLGeocodificacionIA,
// URLMapasIA); the variables QVN_URL_SERVICIO_IA, QVN_URL_GEOCODIFICACION_IA
// and QVN_URL_MAPAS_IA override them (tests point them at a loopback stub).
// The defaults are the public HTTPS services, their peers verified.
//
// Every call blocks the calling thread; a client is used by one thread at a
// time. Failures are exceptions whose text quotes the status and the body;
// the API key never appears in one (nor in any message built from them).
// JSON bodies keep their members in the documented order and are plain ASCII
// (\u escapes). The two cache files (CacheOpenAI.cpp) live in the folder
// ".zembroerp" of the user's configuration folder (XDG_CONFIG_HOME); they
// are written whole to a temporary file and renamed, under one lock of the
// process, so that the warm-up thread, the forms and a second instance never
// leave half a file.
#pragma once

#include <platform/rtl/Exceptions.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

struct TRespuestaHTTP;

// A failure of the service (status and body) or of its answer.
class EOpenAIError : public Exception
{
public:
    using Exception::Exception;
};

// The base addresses, without a final "/".
QString URLServicioIA();
QString URLGeocodificacionIA();
QString URLMapasIA();

// A text file the assistant reads whole (its instructions, its page
// template): UTF-8 unless a byte-order mark says otherwise, the mark
// dropped; a file that cannot be opened raises EInOutError.
QString LeerArchivoTextoIA(const QString &FileName);

class TOpenAIClient
{
public:
    TOpenAIClient(const QString &AApiKey, const QString &ALangModel);
    ~TOpenAIClient();
    TOpenAIClient(const TOpenAIClient &) = delete;
    TOpenAIClient &operator=(const TOpenAIClient &) = delete;

    qint64 LastInputTokens() const { return FLastInputTokens; }
    qint64 LastOutputTokens() const { return FLastOutputTokens; }
    QString VectorStoreId() const { return FVectorStoreId; }
    const QStringList &ConversationFileIds() const { return FConversationFileIds; }
    const QStringList &DirectInputFileIds() const { return FDirectInputFileIds; }

    // The whole file (UTF-8 unless a byte-order mark says otherwise); a missing file raises EInOutError.
    void LoadInstructions(const QString &FileName);
    // Forgets the file ids; the store stays, so files added later join it.
    void ClearConversationFiles();
    // Blank or repeated ids are not added.
    void AddConversationFile(const QString &FileId);
    void AddDirectInputFile(const QString &FileId);
    void SetConversationFile(const QString &FileId);
    static bool IsSupportedForRetrieval(const QString &FileName);
    // "base64," + the file's bytes in Base64.
    static QString FileToDataURI(const QString &FileName);

    // One question. Options: "GetTransactSQL(FullAccess)" or "GetTransactSQL"
    // ask for a Transact-SQL statement (cut out of its sql fence unless the
    // answer begins "Error:"); anything else asks for a plain answer.
    // ConversationId continues a conversation and receives the new one.
    QString AskAI(const QString &Question, QString &ConversationId, const QString &Options);
    // The text of an audio file, dictated arroba numbers made "@N".
    QString TranscribeAudio(const QString &FileName, const QString &Model, const QString &Language);
    QString UploadFile(const QString &APIKey, const QString &FileName);
    // The cached id of the same bytes, or an upload recorded in the cache.
    QString UploadFileCached(const QString &APIKey, const QString &FileName);
    // Deletes on the service what this installation recorded (the files of
    // both caches and of this client, the conversation store and its files,
    // the cached core stores), whatever else the account holds stays; then
    // empties this client and both caches.
    void ResetAllContext();
    // Adopts a cached core store.
    void SeedCoreVectorStore(const QString &ACacheKey, const QString &AVectorStoreId, const QStringList &AFileIds);

    // The cached core store of these files for this key, without asking the
    // service; ACacheKey receives the core cache key also on a miss.
    static bool TryGetCoreVectorStore(const QString &AApiKey, const QStringList &ACoreFiles, QString &AVectorStoreId,
                                      QStringList &AFileIds, QString &ACacheKey);
    // Makes sure a usable core store exists and is cached; every failure is swallowed.
    static void WarmUpCoreVectorStore(const QString &AApiKey, const QString &ALangModel, const QStringList &ACoreFiles);
    static void ClearVectorStoreCacheFile();

    // "sha256|" + lower-case extension with its dot + "|" + the bytes' SHA-256
    // in lower-case hex; a missing file raises EInOutError.
    static QString FileCacheKey(const QString &FileName);
    // Independent of the files' order; changes with the key and with any file's content.
    static QString ComputeCoreCacheKey(const QString &AApiKey, const QStringList &ACoreFiles);
    // "arroba tres" and "Arroba 7" become "@3" and "@7" (one digit or a number word up to diez).
    static QString NormalizeDictatedAtSigns(const QString &Text);
    static QString MimeTypeOfFile(const QString &FileName);

    // The cache files (CacheOpenAI.cpp).
    static QString CacheFolder();
    static QString UploadCacheFileName();
    static QString StoreCacheFileName();
    // The upload cache as read from its file, in its order; empty when missing or unreadable.
    static QList<QPair<QString, QString>> ReadUploadCache();
    // The store cache: core cache key to {"vectorStoreId", "fileIds"}.
    static QJsonObject ReadStoreCache();
    static void WriteStoreCacheEntry(const QString &ACacheKey, const QString &AVectorStoreId,
                                     const QStringList &AFileIds);
    static void RemoveStoreCacheEntry(const QString &ACacheKey);

    // The waits of the indexing poll: 120 polls, each followed by a wait of
    // PollInterval milliseconds through Sleep (tests make both instant).
    static int &PollInterval();
    static std::function<void(int Milliseconds)> &Sleep();

private:
    struct TPeticion;
    TRespuestaHTTP Request(const TPeticion &Peticion) const;
    [[noreturn]] void Fail(const QString &Texto) const;
    [[noreturn]] void FailHTTP(const QString &Formato, const TRespuestaHTTP &Respuesta) const;
    QJsonObject ParseObject(const QByteArray &Body, const QString &Error) const;
    QByteArray BuildRequestBody(const QString &Question, const QString &ConversationId, const QString &Options) const;
    QString ExtractOutputText(const QByteArray &Body) const;
    bool StoreExists(const QString &AApiKey, const QString &AStoreId) const;
    void CreateConversationStore();
    void AddFileToStore(const QString &StoreId, const QString &FileId);
    void WaitForFileIndexed(const QString &StoreId, const QString &FileId);
    void DeleteVectorStore(const QString &StoreId);
    void DeleteConversationStore();
    void DeleteStoreFile(const QString &FileId);
    void DeleteUploadedFile(const QString &FileId);
    void EnsureConversationFilesIndexed();
    QStringList StoreFileIds(const QString &StoreId) const;
    QStringList AccountFileIds() const;
    static void WriteUploadCache(const QList<QPair<QString, QString>> &Cache);
    static void AddUploadCacheEntry(const QString &Key, const QString &FileId);

    QString FApiKey;
    QString FLangModel;
    QString FInstructions;
    QStringList FConversationFileIds;
    QStringList FDirectInputFileIds;
    QString FVectorStoreId;
    QStringList FIndexedFileIds;
    QList<QPair<QString, QString>> FUploadCache;
    QString FCoreCacheKey;
    qint64 FLastInputTokens = 0;
    qint64 FLastOutputTokens = 0;
    QString FBaseUrl;
};

} // namespace qvn

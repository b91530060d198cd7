// The two cache files of the language-model client: uploads by content and
// the retrieval stores of the core context files.
#include "OpenAIClient.h"

#include <platform/rtl/JSONOrdenado.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace qvn {

namespace {

// One lock for every read and write of both files in this process; the
// writes replace the file at once, so another instance reads a whole file.
QMutex &CerrojoCache()
{
    static QMutex cerrojo;
    return cerrojo;
}

// A missing or empty file, or one that is no JSON object, is an empty cache.
QJsonObject LeerObjeto(const QString &Archivo)
{
    QFile archivo(Archivo);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray datos = archivo.readAll();
    QStringDecoder decodificador(QStringDecoder::encodingForData(datos).value_or(QStringConverter::Utf8),
                                 QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString texto = decodificador.decode(datos);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    if (texto.trimmed().isEmpty())
        return {};
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8());
    return documento.isObject() ? documento.object() : QJsonObject();
}

TJSONOrdenado Ordenado(const QJsonValue &Valor)
{
    switch (Valor.type()) {
    case QJsonValue::Bool:
        return TJSONOrdenado(Valor.toBool());
    case QJsonValue::Double:
        return TJSONOrdenado::Numero(QString::number(Valor.toDouble(), 'g', 17));
    case QJsonValue::String:
        return TJSONOrdenado(Valor.toString());
    case QJsonValue::Array: {
        TJSONOrdenado lista = TJSONOrdenado::Lista();
        for (const QJsonValue &elemento : Valor.toArray())
            lista.Agregar(Ordenado(elemento));
        return lista;
    }
    case QJsonValue::Object: {
        TJSONOrdenado objeto = TJSONOrdenado::Objeto();
        const QJsonObject origen = Valor.toObject();
        for (auto it = origen.begin(); it != origen.end(); ++it)
            objeto.Miembro(it.key(), Ordenado(it.value()));
        return objeto;
    }
    default:
        return {};
    }
}

// UTF-8 with a byte-order mark, written to a temporary file and renamed over
// the old one. A file that cannot be written only costs uploads later.
void Escribir(const QString &Archivo, const TJSONOrdenado &Contenido)
{
    QDir().mkpath(QFileInfo(Archivo).absolutePath());
    QSaveFile archivo(Archivo);
    if (!archivo.open(QIODevice::WriteOnly))
        return;
    archivo.write("\xEF\xBB\xBF");
    archivo.write(Contenido.ToJSON());
    archivo.commit();
}

TJSONOrdenado ObjetoCacheSubidas(const QList<QPair<QString, QString>> &Cache)
{
    TJSONOrdenado objeto = TJSONOrdenado::Objeto();
    for (const auto &[clave, id] : Cache)
        objeto.Miembro(clave, id);
    return objeto;
}

QList<QPair<QString, QString>> ParesDe(const QJsonObject &Objeto)
{
    QList<QPair<QString, QString>> pares;
    for (auto it = Objeto.begin(); it != Objeto.end(); ++it)
        if (it.value().isString())
            pares.append({it.key(), it.value().toString()});
    return pares;
}

} // namespace

QString TOpenAIClient::CacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral(".zembroerp"));
}

QString TOpenAIClient::UploadCacheFileName()
{
    return QDir(CacheFolder()).filePath(QStringLiteral("openai_upload_cache.json"));
}

QString TOpenAIClient::StoreCacheFileName()
{
    return QDir(CacheFolder()).filePath(QStringLiteral("openai_vectorstore_cache.json"));
}

QList<QPair<QString, QString>> TOpenAIClient::ReadUploadCache()
{
    QMutexLocker cerrojo(&CerrojoCache());
    return ParesDe(LeerObjeto(UploadCacheFileName()));
}

void TOpenAIClient::WriteUploadCache(const QList<QPair<QString, QString>> &Cache)
{
    QMutexLocker cerrojo(&CerrojoCache());
    Escribir(UploadCacheFileName(), ObjetoCacheSubidas(Cache));
}

void TOpenAIClient::AddUploadCacheEntry(const QString &Key, const QString &FileId)
{
    QMutexLocker cerrojo(&CerrojoCache());
    // The file's entries as they are now: another client may have added its own since this one read it.
    QList<QPair<QString, QString>> cache = ParesDe(LeerObjeto(UploadCacheFileName()));
    cache.removeIf([&Key](const QPair<QString, QString> &Entrada) { return Entrada.first == Key; });
    cache.append({Key, FileId});
    Escribir(UploadCacheFileName(), ObjetoCacheSubidas(cache));
}

QJsonObject TOpenAIClient::ReadStoreCache()
{
    QMutexLocker cerrojo(&CerrojoCache());
    return LeerObjeto(StoreCacheFileName());
}

void TOpenAIClient::WriteStoreCacheEntry(const QString &ACacheKey, const QString &AVectorStoreId,
                                         const QStringList &AFileIds)
{
    QMutexLocker cerrojo(&CerrojoCache());
    TJSONOrdenado cache = Ordenado(LeerObjeto(StoreCacheFileName()));
    TJSONOrdenado entrada = TJSONOrdenado::Objeto();
    entrada[QStringLiteral("vectorStoreId")] = AVectorStoreId;
    TJSONOrdenado &ids = entrada[QStringLiteral("fileIds")];
    ids = TJSONOrdenado::Lista();
    for (const QString &id : AFileIds)
        ids.Agregar(id);
    cache.Miembro(ACacheKey, entrada);
    Escribir(StoreCacheFileName(), cache);
}

void TOpenAIClient::RemoveStoreCacheEntry(const QString &ACacheKey)
{
    QMutexLocker cerrojo(&CerrojoCache());
    QJsonObject cache = LeerObjeto(StoreCacheFileName());
    if (!cache.contains(ACacheKey))
        return;
    cache.remove(ACacheKey);
    Escribir(StoreCacheFileName(), Ordenado(cache));
}

void TOpenAIClient::ClearVectorStoreCacheFile()
{
    QMutexLocker cerrojo(&CerrojoCache());
    QFile::remove(StoreCacheFileName());
}

} // namespace qvn

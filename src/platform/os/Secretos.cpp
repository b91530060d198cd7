/*
 * Encrypts and decrypts short settings values with OpenSSL's AES-256-GCM, under a key stored as
 * hex text in a file. Encrypting makes the key file when there is none; decrypting only reads it,
 * as a new key could not open an older value. An encrypted value is the mark followed by the
 * Base64 of nonce, ciphertext and tag, and both directions rely on that layout. Encrypting reports
 * failure by exception, decrypting by an empty text and Ok.
 */
#include "Secretos.h"

#include <QByteArray>
#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {

namespace {

// Lengths in bytes. Stored values do not record them, so changing the nonce or tag length would
// make existing values unreadable.
constexpr int LongitudClave = 32;
constexpr int LongitudNonce = 12;
constexpr int LongitudEtiqueta = 16;

// Frees the cipher context on every way out, exceptions included. ctx is null when the allocation
// failed, so it is tested before use.
struct Contexto
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~Contexto() { EVP_CIPHER_CTX_free(ctx); }
};

// The file must hold 64 hex digits, which give the 32 bytes of the key; surrounding blanks and the
// final line break are trimmed. A missing, unreadable or wrongly sized key comes back empty,
// without distinction.
QByteArray LeerClave(const QString &ArchivoClave)
{
    QFile archivo(ArchivoClave);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray clave = QByteArray::fromHex(archivo.readAll().trimmed());
    return clave.size() == LongitudClave ? clave : QByteArray();
}

// The key is written whole beside the file and linked under its name, which
// fails when the name is taken: two programs starting together agree on one
// key (the loser reads the winner's file), and a program stopped half-way
// leaves no key file, or an empty one from an older version, which holds no
// key and is made again.
QByteArray ClaveInstalacion(const QString &ArchivoClave, bool Crear)
{
    QByteArray clave = LeerClave(ArchivoClave);
    if (!clave.isEmpty() || !Crear)
        return clave;
    const QByteArray ruta = QFile::encodeName(ArchivoClave);
    struct stat estado
    {
    };
    // Only an empty file is removed. One with unusable content stays, so the link below fails and
    // the function throws rather than replace a key that stored values may depend on.
    if (::stat(ruta.constData(), &estado) == 0 && estado.st_size == 0)
        ::unlink(ruta.constData());
    QByteArray nueva(LongitudClave, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nueva.data()), LongitudClave) != 1)
        throw std::runtime_error("No hay bytes aleatorios para la clave de la instalación");
    // mkstemp replaces the six X in this buffer with the name it chose and creates the file for
    // its owner only. It lies in the key's own folder because a hard link cannot cross file
    // systems.
    QByteArray temporal = ruta + ".XXXXXX";
    const int fd = ::mkstemp(temporal.data());
    if (fd < 0)
        throw std::runtime_error("No se puede crear el archivo de la clave de la instalación " + ruta.toStdString());
    const QByteArray texto = nueva.toHex() + '\n';
    // The data is forced to disk before the link, so the final name never appears ahead of its
    // content.
    const bool escrito = ::write(fd, texto.constData(), texto.size()) == texto.size() && ::fsync(fd) == 0;
    ::close(fd);
    const bool enlazado = escrito && ::link(temporal.constData(), ruta.constData()) == 0;
    ::unlink(temporal.constData());
    if (enlazado)
        return nueva;
    // Reached when the write or the link failed; if another program has put its key there
    // meanwhile, that key is the one to use.
    clave = LeerClave(ArchivoClave);
    if (clave.isEmpty())
        throw std::runtime_error("No se puede crear ni leer el archivo de la clave de la instalación " +
                                 ruta.toStdString());
    return clave;
}

} // namespace

bool EsSecretoCifrado(const QString &Valor)
{
    return Valor.startsWith(QLatin1String(MarcaSecretoCifrado));
}

QString CifrarSecreto(const QString &Texto, const QString &ArchivoClave)
{
    // A value that already carries the mark is returned unchanged, so encrypting twice does not
    // wrap it again.
    if (Texto.isEmpty() || EsSecretoCifrado(Texto))
        return Texto;
    const QByteArray clave = ClaveInstalacion(ArchivoClave, true);
    const QByteArray claro = Texto.toUtf8();
    // GCM ciphertext is as long as the clear text. For "abc" the buffer has 12 + 3 + 16 = 31
    // bytes: nonce at 0, ciphertext at 12, tag at 15.
    QByteArray salida(LongitudNonce + claro.size() + LongitudEtiqueta, '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(salida.data());
    // Each value needs a fresh nonce, since GCM loses its protection when one repeats under the
    // same key. The same text therefore encrypts differently each time.
    if (RAND_bytes(nonce, LongitudNonce) != 1)
        throw std::runtime_error("No hay bytes aleatorios para cifrar el secreto");
    Contexto c;
    int escritos = 0;
    int finales = 0;
    // The order matters: the nonce length is set after the cipher is chosen and before the nonce
    // is given, and the tag can be fetched only after the final step.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, LongitudNonce, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(clave.constData()),
                           nonce) != 1 ||
        EVP_EncryptUpdate(c.ctx, nonce + LongitudNonce, &escritos,
                          reinterpret_cast<const unsigned char *>(claro.constData()), claro.size()) != 1 ||
        EVP_EncryptFinal_ex(c.ctx, nonce + LongitudNonce + escritos, &finales) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, LongitudEtiqueta, nonce + LongitudNonce + claro.size()) != 1)
        throw std::runtime_error("No se ha podido cifrar el secreto");
    return QLatin1String(MarcaSecretoCifrado) + QString::fromLatin1(salida.toBase64());
}

QString DescifrarSecreto(const QString &Valor, const QString &ArchivoClave, bool *Ok)
{
    if (Ok)
        *Ok = true;
    if (!EsSecretoCifrado(Valor))
        return Valor;
    // sizeof counts the terminating zero, so 9 - 1 = 8 characters of mark are skipped.
    const QByteArray datos = QByteArray::fromBase64(Valor.mid(int(sizeof(MarcaSecretoCifrado) - 1)).toLatin1());
    QByteArray clave;
    try {
        clave = ClaveInstalacion(ArchivoClave, false);
    } catch (const std::exception &) {
    }
    // With 31 bytes of data this leaves 3 of text. A negative result means the data is too short
    // to hold even a nonce and a tag.
    const int longitud = int(datos.size()) - LongitudNonce - LongitudEtiqueta;
    if (clave.isEmpty() || longitud < 0) {
        if (Ok)
            *Ok = false;
        return {};
    }
    const auto *nonce = reinterpret_cast<const unsigned char *>(datos.constData());
    QByteArray claro(longitud, '\0');
    Contexto c;
    int escritos = 0;
    int finales = 0;
    QByteArray etiqueta = datos.right(LongitudEtiqueta);
    const bool bien =
        c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, LongitudNonce, nullptr) == 1 &&
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(clave.constData()),
                           nonce) == 1 &&
        EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(claro.data()), &escritos, nonce + LongitudNonce,
                          longitud) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, LongitudEtiqueta, etiqueta.data()) == 1 &&
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(claro.data()) + escritos, &finales) == 1;
    // The tag is verified only in the final step; until then claro holds unverified bytes, which
    // is why a failure returns none of them.
    if (!bien) {
        if (Ok)
            *Ok = false;
        return {};
    }
    return QString::fromUtf8(claro);
}

} // namespace qvn

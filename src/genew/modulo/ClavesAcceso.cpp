#include "ClavesAcceso.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace qvn {

namespace {

const QString kPrefijo = QStringLiteral("$pbkdf2-sha256$");
// The iterations current guidance asks of PBKDF2-HMAC-SHA256.
constexpr int kIteracionesGuia = 600000;
int iteraciones_ = kIteracionesGuia;
constexpr int kBytesSal = 16;
constexpr int kBytesHash = 32;

QByteArray Derivar(const QString &Clave, const QByteArray &Sal, int Iteraciones)
{
    const QByteArray clave = Clave.toUtf8();
    QByteArray hash(kBytesHash, '\0');
    if (PKCS5_PBKDF2_HMAC(clave.constData(), clave.size(), reinterpret_cast<const unsigned char *>(Sal.constData()),
                          Sal.size(), Iteraciones, EVP_sha256(), hash.size(),
                          reinterpret_cast<unsigned char *>(hash.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return hash;
}

} // namespace

QString CifrarClaveAcceso(const QString &Clave)
{
    QByteArray sal(kBytesSal, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(sal.data()), sal.size()) != 1)
        throw std::runtime_error("no random bytes for the key's salt");
    return kPrefijo + QString::number(iteraciones_) + QLatin1Char('$') + QString::fromLatin1(sal.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(Derivar(Clave, sal, iteraciones_).toBase64());
}

bool EsClaveCifrada(const QString &Almacenada)
{
    return Almacenada.startsWith(kPrefijo);
}

namespace {

// The iterations a stored hash was made with; 0 when its text is not a hash.
int IteracionesClave(const QString &Almacenada, QStringList &Partes)
{
    if (!EsClaveCifrada(Almacenada))
        return 0;
    Partes = Almacenada.mid(kPrefijo.size()).split(QLatin1Char('$'));
    if (Partes.size() != 3)
        return 0;
    bool ok = false;
    const int iteraciones = Partes[0].toInt(&ok);
    return ok && iteraciones > 0 ? iteraciones : 0;
}

} // namespace

bool ClaveAccesoARecifrar(const QString &Almacenada)
{
    QStringList partes;
    return IteracionesClave(Almacenada, partes) < iteraciones_;
}

bool VerificarClaveAcceso(const QString &Clave, const QString &Almacenada)
{
    if (!EsClaveCifrada(Almacenada))
        return Clave == Almacenada;
    QStringList partes;
    const int iteraciones = IteracionesClave(Almacenada, partes);
    if (iteraciones == 0)
        return false;
    const QByteArray sal = QByteArray::fromBase64(partes[1].toLatin1());
    const QByteArray esperado = QByteArray::fromBase64(partes[2].toLatin1());
    if (sal.isEmpty() || esperado.size() != kBytesHash)
        return false;
    const QByteArray calculado = Derivar(Clave, sal, iteraciones);
    return CRYPTO_memcmp(calculado.constData(), esperado.constData(), kBytesHash) == 0;
}

int IteracionesClaveAcceso()
{
    return iteraciones_;
}

void FijarIteracionesClaveAcceso(int Iteraciones)
{
    iteraciones_ = Iteraciones;
}

} // namespace qvn

#include "AlmacenCertificados.h"

#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace qvn {

namespace {

template <typename T, void (*Liberar)(T *)> struct TPuntero
{
    T *p = nullptr;
    ~TPuntero() { Liberar(p); }
};

QString ErrorOpenSSLAlmacen()
{
    const unsigned long codigo = ERR_get_error();
    ERR_clear_error();
    if (!codigo)
        return QStringLiteral("formato no reconocido");
    char texto[256] = {};
    ERR_error_string_n(codigo, texto, sizeof(texto));
    return QString::fromLatin1(texto);
}

QByteArray DER(X509 *Certificado)
{
    const int n = i2d_X509(Certificado, nullptr);
    QByteArray der(n > 0 ? n : 0, '\0');
    auto *p = reinterpret_cast<unsigned char *>(der.data());
    if (n > 0)
        i2d_X509(Certificado, &p);
    return der;
}

void Describir(X509 *Certificado, TCertificadoDigital &C)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    X509_digest(Certificado, EVP_sha1(), md, &n);
    C.Huella = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(md), int(n)).toHex().toUpper());
    TPuntero<BIGNUM, BN_free> serie{ASN1_INTEGER_to_BN(X509_get_serialNumber(Certificado), nullptr)};
    if (serie.p) {
        C.NumeroSerie = QByteArray(BN_num_bytes(serie.p), '\0');
        BN_bn2bin(serie.p, reinterpret_cast<unsigned char *>(C.NumeroSerie.data()));
    }
    char sujeto[512] = {};
    X509_NAME_oneline(X509_get_subject_name(Certificado), sujeto, sizeof(sujeto));
    C.Sujeto = QString::fromUtf8(sujeto);
    C.CertificadoDER = DER(Certificado);
}

QByteArray ClavePEM(EVP_PKEY *Clave)
{
    if (!Clave)
        return {};
    TPuntero<BIO, BIO_free_all> bio{BIO_new(BIO_s_mem())};
    if (!PEM_write_bio_PrivateKey(bio.p, Clave, nullptr, nullptr, 0, nullptr, nullptr))
        return {};
    char *datos = nullptr;
    const long n = BIO_get_mem_data(bio.p, &datos);
    return QByteArray(datos, int(n));
}

void LiberarPilaAlmacen(STACK_OF(X509) * Pila)
{
    sk_X509_pop_free(Pila, X509_free);
}

} // namespace

TAlmacenCertificados::TAlmacenCertificados(QString Carpeta, TPedirClave PedirClave)
    : carpeta_(std::move(Carpeta)), pedirClave_(std::move(PedirClave))
{}

QString TAlmacenCertificados::NormalizarHuella(const QString &Huella)
{
    QString limpia;
    for (const QChar c : Huella)
        if (c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F'))
            limpia += c.toUpper();
    return limpia;
}

TCertificadoDigital TAlmacenCertificados::Leer(const QString &Archivo)
{
    QFile f(Archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ECertificadoError(QStringLiteral("No se puede leer el archivo ") + Archivo);
    const QByteArray datos = f.readAll();
    TCertificadoDigital c;
    c.Archivo = Archivo;
    const QString extension = Archivo.section(u'.', -1).toLower();
    if (extension == QStringLiteral("p12") || extension == QStringLiteral("pfx")) {
        TPuntero<BIO, BIO_free_all> bio{BIO_new_mem_buf(datos.constData(), int(datos.size()))};
        TPuntero<PKCS12, PKCS12_free> p12{d2i_PKCS12_bio(bio.p, nullptr)};
        if (!p12.p)
            throw ECertificadoError(Archivo + QStringLiteral(": ") + ErrorOpenSSLAlmacen());
        // A file without a passphrase opens with the empty one; otherwise
        // the passphrase is asked, once more when the first is wrong.
        for (int intento = 0;; ++intento) {
            const QByteArray clave = intento == 0 ? QByteArray() : pedirClave_(Archivo, intento > 1).toUtf8();
            EVP_PKEY *pkey = nullptr;
            X509 *cert = nullptr;
            STACK_OF(X509) *ca = nullptr;
            if (PKCS12_parse(p12.p, clave.constData(), &pkey, &cert, &ca) == 1) {
                TPuntero<EVP_PKEY, EVP_PKEY_free> k{pkey};
                TPuntero<X509, X509_free> x{cert};
                TPuntero<STACK_OF(X509), LiberarPilaAlmacen> pila{ca};
                if (!cert)
                    throw ECertificadoError(Archivo + QStringLiteral(": sin certificado"));
                Describir(cert, c);
                for (int i = 0; ca && i < sk_X509_num(ca); ++i)
                    c.CadenaDER.append(DER(sk_X509_value(ca, i)));
                c.ClavePrivadaPEM = ClavePEM(pkey);
                return c;
            }
            const QString motivo = ErrorOpenSSLAlmacen();
            if (intento >= 2 || !pedirClave_)
                throw ECertificadoError(Archivo + QStringLiteral(": clave incorrecta (") + motivo + u')');
        }
    }
    TPuntero<BIO, BIO_free_all> bio{BIO_new_mem_buf(datos.constData(), int(datos.size()))};
    bool primero = true;
    while (X509 *cert = PEM_read_bio_X509(bio.p, nullptr, nullptr, nullptr)) {
        TPuntero<X509, X509_free> x{cert};
        if (primero)
            Describir(cert, c);
        else
            c.CadenaDER.append(DER(cert));
        primero = false;
    }
    ERR_clear_error();
    if (primero)
        throw ECertificadoError(Archivo + QStringLiteral(": no contiene ningún certificado"));
    TPuntero<BIO, BIO_free_all> claves{BIO_new_mem_buf(datos.constData(), int(datos.size()))};
    auto sinClave = [](char *, int, int, void *) { return 0; };
    TPuntero<EVP_PKEY, EVP_PKEY_free> pkey{PEM_read_bio_PrivateKey(claves.p, nullptr, sinClave, nullptr)};
    ERR_clear_error();
    c.ClavePrivadaPEM = ClavePEM(pkey.p);
    return c;
}

void TAlmacenCertificados::Indexar()
{
    if (indexado_)
        return;
    indexado_ = true;
    const QStringList filtros{QStringLiteral("*.p12"), QStringLiteral("*.pfx"), QStringLiteral("*.pem"),
                              QStringLiteral("*.crt"), QStringLiteral("*.cer")};
    for (const QFileInfo &archivo : QDir(carpeta_).entryInfoList(filtros, QDir::Files, QDir::Name)) {
        try {
            TCertificadoDigital c = Leer(archivo.filePath());
            indice_.insert(c.Huella, std::move(c));
        } catch (const ECertificadoError &error) {
            errores_.append(error.Message());
        }
    }
}

std::optional<TCertificadoDigital> TAlmacenCertificados::Buscar(const QString &Huella)
{
    Indexar();
    const auto encontrado = indice_.constFind(NormalizarHuella(Huella));
    if (encontrado != indice_.constEnd())
        return *encontrado;
    // Not found while some file could not be read: that file may hold it.
    if (!errores_.isEmpty())
        throw ECertificadoError(errores_.join(QStringLiteral("; ")));
    return std::nullopt;
}

QString InvertirParesHex(const QString &Texto)
{
    QString resultado;
    for (qsizetype i = Texto.size(); i > 0; i -= 2)
        resultado += i >= 2 ? Texto.mid(i - 2, 2) : Texto.left(1);
    return resultado;
}

} // namespace qvn

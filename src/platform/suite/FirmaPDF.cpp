/*
 * Signs a PDF by appending an incremental update, leaving the source's own bytes unchanged, and
 * checks the signatures of a signed one. FirmarArchivoPDF first builds the whole update in memory,
 * with gaps of fixed size for /ByteRange and /Contents, because every offset must be known before
 * hashing starts. TFirmaCMS takes the bytes in file order: the source through CopiarFirmando, then
 * the update on both sides of /Contents. The signature fills its gap last, and only the commit
 * replaces the target, so an earlier exception leaves an existing file alone.
 */
#include "FirmaPDF.h"

#include "FuentePDF.h"

#include <platform/os/CopiaArchivos.h>
#include <platform/os/TextEncoding.h>
#include <platform/rtl/ScopeGuard.h>

#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <thread>

namespace qvn {

namespace {

// Room for the CMS signature in /Contents: the certificate chain and the
// signed attributes fit with plenty to spare.
constexpr qsizetype BytesFirmaReservados = 16384;

// Turns an OpenSSL free function into a deleter type. The function is a template argument, so the
// deleter holds no data and the pointer needs no function stored beside it.
template <class T, void (*Liberar)(T *)> struct TLiberador
{
    void operator()(T *p) const { Liberar(p); }
};
template <class T, void (*Liberar)(T *)> using TPuntero = std::unique_ptr<T, TLiberador<T, Liberar>>;

// Frees the certificates as well as the stack, so it suits only stacks that own a reference to
// each item.
void LiberarPila(STACK_OF(X509) * Pila)
{
    sk_X509_pop_free(Pila, X509_free);
}

// Takes the oldest queued error, usually the root cause, and empties the queue so that a later
// failure does not report this one.
QString ErrorOpenSSL()
{
    char texto[256] = {};
    const unsigned long codigo = ERR_get_error();
    ERR_clear_error();
    if (!codigo)
        return QStringLiteral("error de OpenSSL");
    ERR_error_string_n(codigo, texto, sizeof(texto));
    return QString::fromLatin1(texto);
}

TPuntero<X509, X509_free> LeerX509(const QByteArray &DER)
{
    // d2i_X509 moves the pointer it is given past what it read, hence the local copy. Bytes that
    // do not parse give a null pointer.
    const auto *p = reinterpret_cast<const unsigned char *>(DER.constData());
    return TPuntero<X509, X509_free>(d2i_X509(nullptr, &p, DER.size()));
}

QString NombreComun(const X509_NAME *Nombre)
{
    // The search starts after index -1, so the first common name wins; a name without one gives an
    // empty text.
    const int i = X509_NAME_get_index_by_NID(Nombre, NID_commonName, -1);
    if (i < 0)
        return {};
    unsigned char *utf8 = nullptr;
    // Converts whichever string type the certificate uses to UTF-8 in a buffer OpenSSL allocates,
    // which must go back through OPENSSL_free.
    const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(Nombre, i)));
    if (n < 0)
        return {};
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(utf8), n);
    OPENSSL_free(utf8);
    return texto;
}

// A PDF literal string in Windows-1252 (characters it lacks as "?").
QByteArray CadenaPDF(const QString &Texto)
{
    QByteArray r = "(";
    for (const char32_t c : Texto.toUcs4()) {
        const char b = EncodeWindows1252(c);
        // Parentheses delimit the string and the backslash escapes, so a(b becomes (a\(b).
        if (b == '(' || b == ')' || b == '\\')
            r += '\\';
        r += b;
    }
    return r + ')';
}

// A text string of a dictionary (a name, a title): printable ASCII as it is,
// anything else as UTF-16BE after its byte-order mark.
QByteArray TextoPDF(const QString &Texto)
{
    if (std::all_of(Texto.cbegin(), Texto.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; }))
        return CadenaPDF(Texto);
    // Four hexadecimal digits for each UTF-16 unit: "Ñ" gives <FEFF00D1>. A character outside the
    // basic plane goes out as its two surrogates, as UTF-16BE wants.
    QByteArray r = "<FEFF";
    for (const QChar c : Texto)
        r += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
    return r + '>';
}

QByteArray Numero(qint64 n)
{
    return QByteArray::number(n);
}

// An indirect reference as PDF writes it: object 12 gives "12 0 R".
QByteArray Referencia(int Objeto, int Generacion = 0)
{
    return Numero(Objeto) + ' ' + Numero(Generacion) + " R";
}

// A dictionary's text with some keys replaced or added; the other values as
// qpdf writes them (indirect objects as references).
QByteArray TextoDiccionario(QPDFObjectHandle Diccionario, const std::map<std::string, QByteArray> &Cambios)
{
    // Keys named in Cambios are skipped in the first loop and written in the second, so none
    // appears twice. The new values go in as raw PDF text and must already be escaped.
    QByteArray r = "<<";
    for (const std::string &clave : Diccionario.getKeys())
        if (!Cambios.count(clave))
            r += ' ' + QByteArray::fromStdString(clave) + ' ' +
                 QByteArray::fromStdString(Diccionario.getKey(clave).unparse());
    for (const auto &[clave, valor] : Cambios)
        r += ' ' + QByteArray::fromStdString(clave) + ' ' + valor;
    return r + " >>";
}

// An array's text with one more item.
QByteArray TextoMatrizCon(QPDFObjectHandle Matriz, const QByteArray &Elemento)
{
    // Anything but an array, such as the null of a missing key, counts as empty: the result then
    // holds just the new item.
    QByteArray r = "[";
    if (Matriz.isArray())
        for (int i = 0; i < Matriz.getArrayNItems(); ++i)
            r += ' ' + QByteArray::fromStdString(Matriz.getArrayItem(i).unparse());
    return r + ' ' + Elemento + " ]";
}

// The offset after the last "startxref" and whether the section there is a table.
struct TUltimaReferencia
{
    // Stays -1 when no usable offset is found, which the caller must test before using EsTabla.
    qint64 Desplazamiento = -1;
    bool EsTabla = true;
};

// A failed seek gives an empty array, and near the end of the file fewer bytes than asked for may
// come back.
QByteArray LeerEn(QFile &Archivo, qint64 Posicion, qint64 Bytes)
{
    return Archivo.seek(Posicion) ? Archivo.read(Bytes) : QByteArray();
}

qsizetype SaltarEspacios(const QByteArray &Texto, qsizetype i)
{
    // The cast matters: isspace is undefined for negative values, which bytes above 127 are where
    // char is signed.
    while (i < Texto.size() && std::isspace(static_cast<unsigned char>(Texto[i])))
        ++i;
    return i;
}

// Read from the file's end backwards: only the trailer's few bytes, never the
// whole file. Blocks overlap by the keyword's length less one.
TUltimaReferencia UltimaReferencia(QFile &Archivo)
{
    constexpr qint64 Bloque = 65536;
    const QByteArray clave = "startxref";
    TUltimaReferencia r;
    const qint64 longitud = Archivo.size();
    qint64 posicion = -1;
    // For 100000 bytes the first block starts at 34464, and the second covers 0 to 34464 plus 8
    // more bytes, so a keyword lying across the boundary is found whole. Going backwards and
    // taking the last match in the block gives the last one in the file, that of the newest
    // update.
    for (qint64 fin = longitud; posicion < 0 && fin > 0; fin -= Bloque) {
        const qint64 inicio = std::max<qint64>(0, fin - Bloque);
        const qsizetype i = LeerEn(Archivo, inicio, fin - inicio + clave.size() - 1).lastIndexOf(clave);
        if (i >= 0)
            posicion = inicio + i;
    }
    if (posicion < 0)
        return r;
    const QByteArray resto = LeerEn(Archivo, posicion + clave.size(), 256);
    const qsizetype i = SaltarEspacios(resto, 0);
    qsizetype fin = i;
    while (fin < resto.size() && std::isdigit(static_cast<unsigned char>(resto[fin])))
        ++fin;
    bool ok = false;
    r.Desplazamiento = resto.mid(i, fin - i).toLongLong(&ok);
    // No digits, a number too large or an offset outside the file all count as not found.
    if (!ok || r.Desplazamiento < 0 || r.Desplazamiento >= longitud) {
        r.Desplazamiento = -1;
        return r;
    }
    const QByteArray seccion = LeerEn(Archivo, r.Desplazamiento, 256);
    // A table starts with the keyword itself; otherwise the section is taken to be a
    // cross-reference stream, which starts with an object header.
    r.EsTabla = seccion.mid(SaltarEspacios(seccion, 0), 4) == "xref";
    return r;
}

QByteArray FechaPDF(const QDateTime &Momento)
{
    // Written in UTC so that the suffix is a plain Z; the visible text shows the same moment in
    // local time.
    const QDateTime utc = Momento.toUTC();
    return "D:" + utc.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z";
}

// The lines the visible signature shows.
QStringList LineasFirma(const QString &Firmante, const QDateTime &Momento)
{
    return {QStringLiteral("Firmado digitalmente por:"), Firmante,
            QStringLiteral("Fecha: ") + Momento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))};
}

// The visible signature's font: DejaVu Sans (fonts-dejavu-core), cut down to
// the letters shown, so a name outside Windows-1252 shows as it is written.
QString ArchivoFuenteFirma()
{
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                  QStringLiteral("fonts/truetype/dejavu/DejaVuSans.ttf"));
}

// The widget's appearance: its lines in the embedded font, as large as the
// box lets the widest be (at most 10 points); in Helvetica where no font
// file was found.
QByteArray Apariencia(const QStringList &Lineas, const TFuenteSubconjuntoPDF &Fuente, int Ancho, int Alto)
{
    // A quarter of the height leaves room for three lines and their spacing. The width may lower
    // it: in a box 200 wide, a line measuring 28 at size 1 allows (200 - 4) / 28 = 7 points. The
    // 2-point floor applies even where the text then does not fit.
    double tamano = Alto / 4.0;
    if (Fuente.Valida())
        for (const QString &linea : Lineas)
            if (const double a = Fuente.Ancho(linea); a > 0)
                tamano = std::min(tamano, (Ancho - 4) / a);
    tamano = std::clamp(tamano, 2.0, 10.0);
    // TL sets the line step that each T* moves down. With a height of 40 and 10 points the
    // baselines fall at 29, 17 and 5.
    QByteArray c = "q 0 0 0 rg BT /F1 " + QByteArray::number(tamano, 'f', 2) + " Tf " +
                   QByteArray::number(tamano * 1.2, 'f', 2) + " TL 2 " + QByteArray::number(Alto - tamano - 1, 'f', 2) +
                   " Td";
    // The strings must match the font object written under /F1: Fuente's own encoding when it is
    // valid, Windows-1252 for Helvetica.
    for (const QString &linea : Lineas)
        c += ' ' + (Fuente.Valida() ? Fuente.Cadena(linea) : CadenaPDF(linea)) + " Tj T*";
    return c + " ET Q";
}

// A detached CMS signature (SHA-256, a signed signing time) of bytes given in
// pieces as they are written, so a large file is read once.
class TFirmaCMS
{
public:
    TFirmaCMS(X509 *Certificado, EVP_PKEY *Clave, STACK_OF(X509) * Cadena, const QDateTime &Momento)
    {
        // CMS_PARTIAL leaves the structure open, so the signer, the time and the content can be
        // added before CMS_dataFinal signs. CMS_BINARY keeps line endings from being translated,
        // which would change the digest.
        constexpr unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
        // Created without a signer, it just takes the chain's certificates; the next call adds the
        // signer with its own certificate and SHA-256.
        cms_.reset(CMS_sign(nullptr, nullptr, Cadena, nullptr, flags));
        CMS_SignerInfo *firmante =
            cms_ ? CMS_add1_signer(cms_.get(), Certificado, Clave, EVP_sha256(), flags) : nullptr;
        TPuntero<ASN1_TIME, ASN1_TIME_free> momento(ASN1_TIME_set(nullptr, time_t(Momento.toSecsSinceEpoch())));
        // The time is a signed attribute, so it has to be in place before Terminar. It is the same
        // moment that goes into /M and the visible text.
        if (!firmante || !momento ||
            !CMS_signed_add1_attr_by_NID(firmante, NID_pkcs9_signingTime, momento->type, momento.get(), -1))
            throw EFirmaPDFError(QStringLiteral("No se ha podido preparar la firma: ") + ErrorOpenSSL());
        // With no content BIO given and a detached signature, what is written here is digested and
        // then discarded.
        contenido_.reset(CMS_dataInit(cms_.get(), nullptr));
        if (!contenido_)
            throw EFirmaPDFError(QStringLiteral("No se ha podido preparar la firma: ") + ErrorOpenSSL());
    }

    void Agregar(QByteArrayView Trozo)
    {
        const char *p = Trozo.data();
        // BIO_write takes an int length, so a longer piece goes in steps of at most 1 GiB. An
        // empty piece writes nothing.
        for (qsizetype n = Trozo.size(); n > 0;) {
            const int parte = int(std::min<qsizetype>(n, 1 << 30));
            if (BIO_write(contenido_.get(), p, parte) != parte)
                throw EFirmaPDFError(QStringLiteral("No se ha podido firmar: ") + ErrorOpenSSL());
            p += parte;
            n -= parte;
        }
    }

    // The signature's DER bytes.
    QByteArray Terminar()
    {
        // The flush pushes the last bytes through the digest before CMS_dataFinal reads it and
        // signs. Nothing may be added after this call.
        if (BIO_flush(contenido_.get()) != 1 || !CMS_dataFinal(cms_.get(), contenido_.get()))
            throw EFirmaPDFError(QStringLiteral("No se ha podido firmar: ") + ErrorOpenSSL());
        // The first call only measures. The second writes and advances the pointer it gets, so p
        // is a separate variable and der keeps its start.
        const int n = i2d_CMS_ContentInfo(cms_.get(), nullptr);
        QByteArray der(n, '\0');
        auto *p = reinterpret_cast<unsigned char *>(der.data());
        i2d_CMS_ContentInfo(cms_.get(), &p);
        return der;
    }

private:
    TPuntero<CMS_ContentInfo, CMS_ContentInfo_free> cms_;
    // Declared after cms_, so it is destroyed first, while the structure it was made from still
    // exists.
    TPuntero<BIO, BIO_free_all> contenido_;
};

QByteArray LeerArchivo(const QString &Archivo)
{
    QFile f(Archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EFirmaPDFError(QStringLiteral("No se puede leer el archivo ") + Archivo + QStringLiteral(": ") +
                             f.errorString());
    return f.readAll();
}

// The PDF's object structure, read from the file as it is needed; encrypted
// files are refused.
void AbrirPDF(QPDF &Pdf, const QString &Archivo)
{
    try {
        Pdf.setSuppressWarnings(true);
        Pdf.processFile(QFile::encodeName(Archivo).constData());
    } catch (const QPDFExc &e) {
        // A file that needs a password fails while opening and gets its own message instead of
        // being called an invalid PDF.
        if (e.getErrorCode() == qpdf_e_password)
            throw EFirmaPDFError(QStringLiteral("El archivo PDF está cifrado y no se puede firmar."));
        throw EFirmaPDFError(QStringLiteral("El archivo no es un PDF válido: ") + QString::fromStdString(e.what()));
    } catch (const std::exception &e) {
        throw EFirmaPDFError(QStringLiteral("El archivo no es un PDF válido: ") + QString::fromStdString(e.what()));
    }
    // An encrypted file that opens without asking for a password gets this far. It is refused as
    // well, since the update's strings and streams are written unencrypted.
    if (Pdf.isEncrypted())
        throw EFirmaPDFError(QStringLiteral("El archivo PDF está cifrado y no se puede firmar."));
}

QString ErrorEscritura(const QString &Destino, const QFileDevice &Salida)
{
    return QStringLiteral("No se puede escribir el archivo ") + Destino + QStringLiteral(": ") + Salida.errorString();
}

QString ErrorLectura(const QFile &Origen)
{
    return QStringLiteral("No se puede leer el archivo ") + Origen.fileName() + QStringLiteral(": ") +
           Origen.errorString();
}

// Reads the source from Desde to Hasta through one reused buffer into the
// signature and into the output at the same offsets (either may be absent),
// starting the write-back of each piece written.
void Recorrer(QFile &Origen, qint64 Desde, qint64 Hasta, TFirmaCMS *Firma, QSaveFile *Salida, const QString &Destino)
{
    constexpr qint64 Trozo = 1 << 20;
    QByteArray bufer(Trozo, Qt::Uninitialized);
    // Both files are positioned explicitly because earlier passes or the probe may have left them
    // elsewhere.
    if (!Origen.seek(Desde))
        throw EFirmaPDFError(ErrorLectura(Origen));
    if (Salida && !Salida->seek(Desde))
        throw EFirmaPDFError(ErrorEscritura(Destino, *Salida));
    for (qint64 posicion = Desde; posicion < Hasta;) {
        const qint64 n = Origen.read(bufer.data(), std::min(Trozo, Hasta - posicion));
        if (n < 0)
            throw EFirmaPDFError(ErrorLectura(Origen));
        // The source ended before Hasta. The loop just stops here; CopiarFirmando's check of the
        // lengths reports the change.
        if (n == 0)
            break;
        if (Firma)
            Firma->Agregar(QByteArrayView(bufer.constData(), n));
        if (Salida) {
            if (Salida->write(bufer.constData(), n) != n)
                throw EFirmaPDFError(ErrorEscritura(Destino, *Salida));
            AdelantarEscritura(Salida->handle(), posicion, n);
        }
        posicion += n;
    }
}

// The source's bytes into the output and into the signature. Where the
// kernel copies between the two files, it does so on a second thread (no
// pass through this process; a reflink where the file system shares blocks)
// while this one reads and hashes; otherwise one pass through one buffer both
// hashes and writes. The source must keep the length its update was made for.
void CopiarFirmando(QFile &Origen, qint64 Longitud, QSaveFile &Salida, const QString &Destino, TFirmaCMS &Firma,
                    TCopiaFirma Copia)
{
    // A first copy of up to 1 MiB finds out whether the kernel can do it. Nothing copied and no
    // error means it cannot, and the single pass does everything; an error skips both ways and is
    // thrown below.
    constexpr qint64 Sonda = 1 << 20;
    const int entrada = Origen.handle(), salida = Salida.handle();
    qint64 enNucleo = 0;
    QString error;
    if (Copia == TCopiaFirma::Automatica)
        enNucleo = CopiarEnNucleo(entrada, salida, 0, std::min(Sonda, Longitud), error);
    if (enNucleo == 0 && error.isEmpty()) {
        Recorrer(Origen, 0, Longitud, &Firma, &Salida, Destino);
    } else if (error.isEmpty()) {
        // The thread writes enNucleo and error, so this one must not touch either until the join
        // at the end of the block. For 5 MiB with 1 MiB probed, it is asked for the 4 MiB from
        // offset 1 MiB.
        std::thread copia([&] { enNucleo += CopiarEnNucleo(entrada, salida, enNucleo, Longitud - enNucleo, error); });
        // Joined also when hashing fails.
        const auto esperar = OnScopeExit([&] { copia.join(); });
        // No output is passed: this pass feeds the signature from byte 0, including the part the
        // probe has already copied.
        Recorrer(Origen, 0, Longitud, &Firma, nullptr, Destino);
    }
    if (!error.isEmpty())
        throw EFirmaPDFError(QStringLiteral("No se puede escribir el archivo ") + Destino + QStringLiteral(": ") +
                             error);
    // The kernel stopped short: the rest by reading.
    if (enNucleo > 0 && enNucleo < Longitud)
        Recorrer(Origen, enNucleo, Longitud, nullptr, &Salida, Destino);
    // The caller appends its update at the current position, so the output has to be left exactly
    // at the end of the source's bytes.
    if (!Salida.seek(Longitud))
        throw EFirmaPDFError(ErrorEscritura(Destino, Salida));
    // Every offset in the update is based on Longitud; a source that grew or shrank would make
    // them all wrong.
    if (Salida.size() != Longitud || Origen.size() != Longitud)
        throw EFirmaPDFError(QStringLiteral("El archivo ") + Origen.fileName() +
                             QStringLiteral(" ha cambiado mientras se firmaba."));
}

} // namespace

void FirmarArchivoPDF(const QString &Origen, const QString &Destino, const TCertificadoDigital &Certificado,
                      const TRectanguloFirma &Rectangulo, const QDateTime &Momento, TCopiaFirma Copia)
{
    if (Certificado.ClavePrivadaPEM.isEmpty())
        throw EFirmaPDFError(QStringLiteral("El certificado ") + Certificado.Sujeto +
                             QStringLiteral(" no tiene clave privada."));
    TPuntero<X509, X509_free> x509 = LeerX509(Certificado.CertificadoDER);
    // The BIO reads the PEM bytes in place without copying them, so Certificado must outlive it.
    TPuntero<BIO, BIO_free_all> bioClave(
        BIO_new_mem_buf(Certificado.ClavePrivadaPEM.constData(), int(Certificado.ClavePrivadaPEM.size())));
    TPuntero<EVP_PKEY, EVP_PKEY_free> clave(PEM_read_bio_PrivateKey(bioClave.get(), nullptr, nullptr, nullptr));
    if (!x509 || !clave)
        throw EFirmaPDFError(QStringLiteral("El certificado no se puede leer: ") + ErrorOpenSSL());
    TPuntero<STACK_OF(X509), LiberarPila> cadena(sk_X509_new_null());
    // A chain certificate that does not parse is left out. release() hands the others to the
    // stack, which frees them.
    for (const QByteArray &der : Certificado.CadenaDER)
        if (X509 *emisor = LeerX509(der).release())
            sk_X509_push(cadena.get(), emisor);
    const QString firmante = NombreComun(X509_get_subject_name(x509.get()));

    QFile fuente(Origen);
    if (!fuente.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EFirmaPDFError(QStringLiteral("No se puede leer el archivo ") + Origen + QStringLiteral(": ") +
                             fuente.errorString());
    // The base of all offsets below: a position in the file is this length plus a position in
    // actualizacion.
    const qint64 longitudOrigen = fuente.size();
    QPDF pdf;
    AbrirPDF(pdf, Origen);
    const TUltimaReferencia ultima = UltimaReferencia(fuente);
    if (ultima.Desplazamiento < 0)
        throw EFirmaPDFError(QStringLiteral("El archivo PDF no tiene una tabla de referencias válida."));

    QByteArray actualizacion;
    std::map<int, std::pair<int, qint64>> desplazamientos; // object -> (generation, offset)
    auto objeto = [&](int Numero_, int Generacion, const QByteArray &Cuerpo) {
        // The offset must be noted before the text is appended, since it points at the object's
        // header. With a source of 5000 bytes and one newline added, the first object is at 5001.
        desplazamientos[Numero_] = {Generacion, longitudOrigen + actualizacion.size()};
        actualizacion += Numero(Numero_) + ' ' + Numero(Generacion) + " obj\n" + Cuerpo + "\nendobj\n";
    };
    // The first object header must start on a line of its own, so a newline is added when the
    // source does not end in one.
    if (const QByteArray ultimo = LeerEn(fuente, longitudOrigen - 1, 1); ultimo != "\n" && ultimo != "\r")
        actualizacion += '\n';

    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle raiz = pdf.getRoot();
    const std::vector<QPDFObjectHandle> paginas = pdf.getAllPages();
    if (paginas.empty() || !raiz.isIndirect())
        throw EFirmaPDFError(QStringLiteral("El archivo PDF no tiene páginas."));
    QPDFObjectHandle pagina = paginas.front();
    // /Size is one more than the highest object number, so it is the first free one. With /Size 50
    // the signature is 50, the widget 51, the appearance 52 and the font starts at 53.
    const int tamano = trailer.getKey("/Size").isInteger() ? trailer.getKey("/Size").getIntValueAsInt() : 0;
    if (tamano <= 0)
        throw EFirmaPDFError(QStringLiteral("El archivo PDF no indica su número de objetos."));
    // An invisible signature still needs a widget, which gets an empty rectangle and no text.
    const TRectanguloFirma r = Rectangulo.Visible ? Rectangulo : TRectanguloFirma{false, 0, 0, 0, 0};
    const QStringList lineas = r.Visible ? LineasFirma(firmante, Momento) : QStringList();
    const TFuenteSubconjuntoPDF fuenteFirma(ArchivoFuenteFirma(), lineas);
    const int nFirma = tamano, nWidget = tamano + 1, nApariencia = tamano + 2, nFuente = tamano + 3;
    const std::vector<QByteArray> objetosFuente =
        fuenteFirma.Valida() ? fuenteFirma.Objetos(nFuente)
                             : std::vector<QByteArray>{"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                                       "/Encoding /WinAnsiEncoding >>"};
    // The next free number, which becomes the new /Size; a font of one object at 53 gives 54.
    int siguiente = nFuente + int(objetosFuente.size());

    // The signature dictionary: /ByteRange and /Contents are filled in at the end.
    const QByteArray rangoVacio = "[0 0000000000 0000000000 0000000000]";
    // Two hexadecimal digits per reserved byte make 32768 zeros. Both gaps keep their length when
    // filled, so no offset noted afterwards moves.
    QByteArray firma = "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange " + rangoVacio +
                       " /Contents <" + QByteArray(BytesFirmaReservados * 2, '0') + "> /M (" + FechaPDF(Momento) +
                       ") /Name " + TextoPDF(firmante) + " >>";
    objeto(nFirma, 0, firma);
    const qint64 inicioFirma = desplazamientos[nFirma].second - longitudOrigen;
    const qint64 posRango = longitudOrigen + inicioFirma + actualizacion.mid(inicioFirma).indexOf(rangoVacio);
    // "/Contents <" has 11 characters, so adding 10 lands on the "<". The end lies just past the
    // ">", 32770 bytes later: the delimiters belong to the unsigned gap.
    const qint64 inicioContenido =
        longitudOrigen + inicioFirma + actualizacion.mid(inicioFirma).indexOf("/Contents <") + 10;
    const qint64 finContenido = inicioContenido + BytesFirmaReservados * 2 + 2;

    // At least 1 each way, so that an empty or inverted rectangle still gives the appearance a box
    // with an area.
    const int ancho = std::max(r.X2 - r.X1, 1), alto = std::max(r.Y2 - r.Y1, 1);
    const QByteArray rect = '[' + Numero(r.X1) + ' ' + Numero(r.Y1) + ' ' + Numero(r.X2) + ' ' + Numero(r.Y2) + ']';
    // Field and widget share one dictionary. The name carries the object number, and since each
    // signing raises /Size, signing the result again gives another name.
    objeto(nWidget, 0,
           "<< /Type /Annot /Subtype /Widget /FT /Sig /T " +
               CadenaPDF(QStringLiteral("Firma") + QString::number(nFirma)) + " /V " + Referencia(nFirma) +
               " /F 132 /P " + Referencia(pagina.getObjectID(), pagina.getGeneration()) + " /Rect " + rect +
               " /AP << /N " + Referencia(nApariencia) + " >> >>");
    const QByteArray contenido = r.Visible ? Apariencia(lineas, fuenteFirma, ancho, alto) : QByteArray();
    objeto(nApariencia, 0,
           "<< /Type /XObject /Subtype /Form /BBox [0 0 " + Numero(ancho) + ' ' + Numero(alto) +
               "] /Resources << /Font << /F1 " + Referencia(nFuente) + " >> >> /Length " + Numero(contenido.size()) +
               " >>\nstream\n" + contenido + "\nendstream");
    for (size_t i = 0; i < objetosFuente.size(); ++i)
        objeto(nFuente + int(i), 0, objetosFuente[i]);

    // Page 1 lists the widget among its annotations.
    const QByteArray widget = Referencia(nWidget);
    QPDFObjectHandle anotaciones = pagina.getKey("/Annots");
    // An array that is an object of its own is rewritten alone under its old number, which is
    // enough for the page to see it. Otherwise the page is rewritten with the array inside, also
    // when it had no annotations.
    if (anotaciones.isIndirect() && anotaciones.isArray())
        objeto(anotaciones.getObjectID(), anotaciones.getGeneration(), TextoMatrizCon(anotaciones, widget));
    else
        objeto(pagina.getObjectID(), pagina.getGeneration(),
               TextoDiccionario(pagina, {{"/Annots", TextoMatrizCon(anotaciones, widget)}}));

    // The form lists the field; /SigFlags 3: signatures exist, append only.
    QPDFObjectHandle formulario = raiz.getKey("/AcroForm");
    // Whatever holds the form directly has to be rewritten: the form itself if it is an object,
    // else the catalog. /SigFlags changes in either case, so the form is written even when its
    // field list is a separate object. Without a form, the catalog gets a new one.
    if (formulario.isDictionary()) {
        std::map<std::string, QByteArray> cambios{{"/SigFlags", "3"}};
        QPDFObjectHandle campos = formulario.getKey("/Fields");
        if (campos.isIndirect() && campos.isArray())
            objeto(campos.getObjectID(), campos.getGeneration(), TextoMatrizCon(campos, widget));
        else
            cambios["/Fields"] = TextoMatrizCon(campos, widget);
        if (formulario.isIndirect())
            objeto(formulario.getObjectID(), formulario.getGeneration(), TextoDiccionario(formulario, cambios));
        else
            objeto(raiz.getObjectID(), raiz.getGeneration(),
                   TextoDiccionario(raiz, {{"/AcroForm", TextoDiccionario(formulario, cambios)}}));
    } else {
        objeto(raiz.getObjectID(), raiz.getGeneration(),
               TextoDiccionario(raiz, {{"/AcroForm", "<< /Fields [ " + widget + " ] /SigFlags 3 >>"}}));
    }

    // The cross-reference section, of the kind of the file's last one.
    QByteArray trailerComun =
        "/Root " + Referencia(raiz.getObjectID(), raiz.getGeneration()) + " /Prev " + Numero(ultima.Desplazamiento);
    // The newest trailer is the one readers use, so these entries are carried over; /Prev leads
    // back to the older objects.
    for (const char *clave : {"/Info", "/ID"})
        if (trailer.hasKey(clave))
            trailerComun += ' ' + QByteArray(clave) + ' ' + QByteArray::fromStdString(trailer.getKey(clave).unparse());
    // Runs of consecutive object numbers.
    std::vector<std::pair<int, int>> tramos;
    // The map is in ascending order, so one pass is enough: objects 1, 3, 50, 51, 52 and 53 give
    // the runs (1,1), (3,1) and (50,4).
    for (const auto &[n, _] : desplazamientos)
        if (!tramos.empty() && tramos.back().first + tramos.back().second == n)
            ++tramos.back().second;
        else
            tramos.push_back({n, 1});
    const qint64 inicioReferencias = longitudOrigen + actualizacion.size();
    if (ultima.EsTabla) {
        actualizacion += "xref\n";
        for (const auto &[primero, cuenta] : tramos) {
            actualizacion += Numero(primero) + ' ' + Numero(cuenta) + '\n';
            for (int n = primero; n < primero + cuenta; ++n) {
                const auto &[generacion, desplazamiento] = desplazamientos[n];
                // Each entry must be exactly 20 bytes, as readers locate them by multiplication:
                // 10 digits, a space, 5 digits and the 4 characters of " n" and the line end.
                actualizacion += QByteArray::number(desplazamiento).rightJustified(10, '0') + ' ' +
                                 QByteArray::number(generacion).rightJustified(5, '0') + " n\r\n";
            }
        }
        actualizacion += "trailer\n<< /Size " + Numero(siguiente) + ' ' + trailerComun + " >>\n";
    } else {
        // A cross-reference stream is itself an object: it takes the next number, raises /Size by
        // one and lists its own offset, which is where it is about to be written.
        const int nReferencias = siguiente++;
        desplazamientos[nReferencias] = {0, inicioReferencias};
        if (!tramos.empty() && tramos.back().first + tramos.back().second == nReferencias)
            ++tramos.back().second;
        else
            tramos.push_back({nReferencias, 1});
        QByteArray filas, indice;
        for (const auto &[primero, cuenta] : tramos) {
            indice += ' ' + Numero(primero) + ' ' + Numero(cuenta);
            for (int n = primero; n < primero + cuenta; ++n) {
                const auto &[generacion, desplazamiento] = desplazamientos[n];
                // A row has 11 bytes, as /W states: the type 1 for an object stored directly in
                // the file, the offset in 8 and the generation in 2, high byte first. Offset 5001
                // ends in the bytes 13 89.
                filas += char(1);
                for (int b = 7; b >= 0; --b)
                    filas += char((desplazamiento >> (8 * b)) & 0xFF);
                filas += char((generacion >> 8) & 0xFF);
                filas += char(generacion & 0xFF);
            }
        }
        actualizacion += Numero(nReferencias) + " 0 obj\n<< /Type /XRef /Size " + Numero(siguiente) +
                         " /W [1 8 2] /Index [" + indice + " ] " + trailerComun + " /Length " + Numero(filas.size()) +
                         " >>\nstream\n" + filas + "\nendstream\nendobj\n";
    }
    actualizacion += "startxref\n" + Numero(inicioReferencias) + "\n%%EOF\n";

    // The byte range, then the signature of everything but /Contents, in the update.
    const qint64 total = longitudOrigen + actualizacion.size();
    // If /Contents runs from 5200 to 37970 in a result of 40000 bytes, the range is [0 0000005200
    // 0000037970 0000002030]. The zero padding keeps the length of the placeholder.
    const QByteArray rango = "[0 " + QByteArray::number(inicioContenido).rightJustified(10, '0') + ' ' +
                             QByteArray::number(finContenido).rightJustified(10, '0') + ' ' +
                             QByteArray::number(total - finContenido).rightJustified(10, '0') + ']';
    Q_ASSERT(rango.size() == rangoVacio.size());
    // This has to happen before hashing, because /ByteRange lies within the signed bytes.
    actualizacion.replace(posRango - longitudOrigen, rango.size(), rango);
    TFirmaCMS cms(x509.get(), clave.get(), cadena.get(), Momento);
    // QSaveFile writes to a temporary file and discards it unless commit is reached, so the
    // exceptions below leave Destino as it was.
    QSaveFile salida(Destino);
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFirmaPDFError(ErrorEscritura(Destino, salida));
    // Nothing keeps the source open when the output takes its name.
    pdf.closeInputSource();
    CopiarFirmando(fuente, longitudOrigen, salida, Destino, cms, Copia);
    fuente.close();
    const QByteArrayView vista(actualizacion);
    // These two pieces follow the source in file order and leave out the gap from "<" to ">", just
    // as /ByteRange says.
    cms.Agregar(vista.first(inicioContenido - longitudOrigen));
    cms.Agregar(vista.sliced(finContenido - longitudOrigen));
    const QByteArray der = cms.Terminar();
    if (der.size() > BytesFirmaReservados)
        throw EFirmaPDFError(QStringLiteral("La firma no cabe en el espacio reservado del archivo PDF."));
    const QByteArray hex = der.toHex().toUpper();
    // One past the "<". The zeros that remain after the signature are padding, and filling the gap
    // after hashing is possible because it is outside the range.
    actualizacion.replace(inicioContenido - longitudOrigen + 1, hex.size(), hex);
    // The file replaced, if any, is freed after this returns.
    const TArchivoReemplazado anterior(Destino);
    // Appended where CopiarFirmando left the output. A short write or a failed commit is reported
    // as a write error.
    if (salida.write(actualizacion) != actualizacion.size() || !salida.commit())
        throw EFirmaPDFError(ErrorEscritura(Destino, salida));
}

QList<TVerificacionFirmaPDF> VerificarFirmasPDF(const QString &Archivo)
{
    // qpdf reads from this buffer without copying it. Declared before pdf, it also outlives it.
    const QByteArray datos = LeerArchivo(Archivo);
    QPDF pdf;
    try {
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile(Archivo.toStdString().c_str(), datos.constData(), size_t(datos.size()));
    } catch (const std::exception &e) {
        throw EFirmaPDFError(QStringLiteral("El archivo no es un PDF válido: ") + QString::fromStdString(e.what()));
    }
    QList<TVerificacionFirmaPDF> firmas;
    QPDFObjectHandle campos = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    for (int i = 0; campos.isArray() && i < campos.getArrayNItems(); ++i) {
        QPDFObjectHandle campo = campos.getArrayItem(i);
        QPDFObjectHandle valor = campo.getKey("/V");
        // Other kinds of field, and signature fields not signed yet, give no entry in the result.
        if (campo.getKey("/FT").unparse() != "/Sig" || !valor.isDictionary())
            continue;
        TVerificacionFirmaPDF v;
        QPDFObjectHandle rango = valor.getKey("/ByteRange");
        const std::string contenido =
            valor.getKey("/Contents").isString() ? valor.getKey("/Contents").getStringValue() : std::string();
        std::vector<qint64> r;
        // Items that are not integers become -1, which fails the check below in any of the four
        // places.
        for (int k = 0; rango.isArray() && k < rango.getArrayNItems(); ++k)
            r.push_back(rango.getArrayItem(k).isInteger() ? rango.getArrayItem(k).getIntValue() : -1);
        const bool rangoValido =
            r.size() == 4 && r[0] == 0 && r[1] >= 0 && r[2] >= r[1] && r[3] >= 0 && r[2] + r[3] <= datos.size();
        // Integra can hold while this does not: if 500 bytes were appended to a signed file of
        // 40000, the range still ends at 40000, short of the 40500 the file now has.
        v.CubreDocumento = rangoValido && r[2] + r[3] == datos.size();
        const auto *p = reinterpret_cast<const unsigned char *>(contenido.data());
        // The parser stops at the length the DER itself declares, so the zeros that pad /Contents
        // do no harm.
        TPuntero<CMS_ContentInfo, CMS_ContentInfo_free> cms(d2i_CMS_ContentInfo(nullptr, &p, long(contenido.size())));
        if (!cms) {
            v.Error = QStringLiteral("La firma no es un CMS válido.");
            firmas.append(v);
            continue;
        }
        STACK_OF(CMS_SignerInfo) *firmantes = CMS_get0_SignerInfos(cms.get());
        // CMS_get1_certs returns a stack the caller owns, unlike the signer list above. firmante
        // points into it and must not be freed on its own.
        TPuntero<STACK_OF(X509), LiberarPila> certificados(CMS_get1_certs(cms.get()));
        X509 *firmante = nullptr;
        if (firmantes && sk_CMS_SignerInfo_num(firmantes) > 0) {
            CMS_SignerInfo *si = sk_CMS_SignerInfo_value(firmantes, 0);
            // The CMS names its signer by an identifier, not by position, so each embedded
            // certificate is compared; 0 is a match. The details shown are those of the first
            // signer.
            for (int k = 0; certificados && k < sk_X509_num(certificados.get()); ++k)
                if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(certificados.get(), k)) == 0)
                    firmante = sk_X509_value(certificados.get(), k);
            const int pos = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
            if (pos >= 0) {
                ASN1_TYPE *tipo = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(si, pos), 0);
                // struct tm counts years from 1900 and months from 0, hence the additions. Without
                // a readable signing time, Momento is not set.
                struct tm t = {};
                if (tipo && (tipo->type == V_ASN1_UTCTIME || tipo->type == V_ASN1_GENERALIZEDTIME) &&
                    ASN1_TIME_to_tm(reinterpret_cast<ASN1_TIME *>(tipo->value.asn1_string), &t))
                    v.Momento = QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                                          QTime(t.tm_hour, t.tm_min, t.tm_sec), QTimeZone::utc());
            }
        }
        if (firmante) {
            v.Firmante = NombreComun(X509_get_subject_name(firmante));
            v.Emisor = NombreComun(X509_get_issuer_name(firmante));
            const ASN1_INTEGER *serie = X509_get0_serialNumber(firmante);
            TPuntero<BIGNUM, BN_free> bn(ASN1_INTEGER_to_BN(serie, nullptr));
            // The serial number can be longer than any built-in integer, so it goes through a
            // BIGNUM to hexadecimal text, which OpenSSL allocates.
            if (char *hex = bn ? BN_bn2hex(bn.get()) : nullptr) {
                v.NumeroSerie = QString::fromLatin1(hex);
                OPENSSL_free(hex);
            }
        }
        if (!rangoValido) {
            v.Error = QStringLiteral("El rango firmado (/ByteRange) no es válido.");
        } else {
            // Joins the bytes before and after /Contents, the same sequence that was hashed when
            // signing.
            QByteArray firmado = datos.left(r[1]) + datos.mid(r[2], r[3]);
            TPuntero<BIO, BIO_free_all> bio(BIO_new_mem_buf(firmado.constData(), int(firmado.size())));
            // The certificate's chain is not checked: Integra tells whether the signature matches
            // the bytes, not whether its issuer is trusted.
            v.Integra = CMS_verify(cms.get(), nullptr, nullptr, bio.get(), nullptr,
                                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1;
            if (!v.Integra)
                v.Error = QStringLiteral("El documento ha sido modificado después de firmarlo: ") + ErrorOpenSSL();
        }
        firmas.append(v);
    }
    return firmas;
}

} // namespace qvn

/*
 * Builds an enveloped signature as a template inside the parsed document, has libxmlsec1 compute
 * and fill it, and separately checks XML files against schemas with libxml2. FirmarXMLXAdES and
 * ValidarXMLConEsquema both call IniciarXmlSec first. Signing takes its own copy of the cached key
 * from ClaveFirma, attaches the template to the root, signs it and only then serialises with
 * Guardar. Validation looks the schema up in EsquemasLeidos and, when it has to read it,
 * LeerEsquema swaps libxml2's process-wide entity loader for CargarLocal during the read. The
 * cached key and the cached schemas each have their own mutex.
 */
#include "FirmaXAdES.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <memory>
#include <mutex>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace qvn {

namespace {

// The cast changes only the type: the text must already be UTF-8 and live until the call that
// reads it returns.
const xmlChar *X(const char *Texto)
{
    return reinterpret_cast<const xmlChar *>(Texto);
}

const char *EspacioXAdES = "http://uri.etsi.org/01903/v1.3.2#";
const char *TipoPropiedadesFirmadas = "http://uri.etsi.org/01903#SignedProperties";
const char *AlgoritmoSHA256 = "http://www.w3.org/2001/04/xmlenc#sha256";

// Start-up runs once per process, libxml2 first, then the xmlsec core, then its OpenSSL side. A
// failure stays in iniciada, so later calls raise the error again without another attempt.
// Concurrent first callers wait in call_once until the result is set.
void IniciarXmlSec()
{
    static std::once_flag una;
    static bool iniciada = false;
    std::call_once(una, [] {
        xmlInitParser();
        iniciada = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 &&
                   xmlSecCryptoInit() >= 0;
    });
    if (!iniciada)
        throw EFirmaXMLError(QStringLiteral("No se pudo iniciar la biblioteca de firma XML"));
}

// These deleters let unique_ptr release the C objects on an early throw. Freeing a document frees
// its whole node tree, including the signature once it is attached.
struct LiberarDoc
{
    void operator()(xmlDoc *Doc) const { xmlFreeDoc(Doc); }
};
struct LiberarClave
{
    void operator()(xmlSecKey *Clave) const { xmlSecKeyDestroy(Clave); }
};
// Destroying the context also destroys the key in its signKey, so that key must have no other
// owner.
struct LiberarCtx
{
    void operator()(xmlSecDSigCtx *Ctx) const { xmlSecDSigCtxDestroy(Ctx); }
};
struct LiberarX509
{
    void operator()(X509 *C) const { X509_free(C); }
};

// The key of the last certificate that signed, ready to be copied: a run
// signs invoice after invoice with one certificate, and reading its key and
// certificate anew each time costs more than the signature.
xmlSecKey *ClaveFirma(const TCertificadoDigital &Certificado)
{
    // Held while comparing, reloading and duplicating, so one thread cannot copy the key while
    // another replaces it.
    static std::mutex cerrojo;
    static QByteArray pem, der;
    static std::unique_ptr<xmlSecKey, LiberarClave> clave;
    const std::lock_guard<std::mutex> bloqueo(cerrojo);
    // Both parts are compared: a renewed certificate over the same private key must reload too,
    // because the certificate is stored with the key and goes from there into KeyInfo.
    if (!clave || pem != Certificado.ClavePrivadaPEM || der != Certificado.CertificadoDER) {
        clave.reset(
            xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte *>(Certificado.ClavePrivadaPEM.constData()),
                                         static_cast<xmlSecSize>(Certificado.ClavePrivadaPEM.size()),
                                         xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr));
        // A key whose certificate does not load is dropped, as it would have nothing to put in
        // KeyInfo. With clave null, the next call tries again even for the same bytes.
        if (clave && xmlSecCryptoAppKeyCertLoadMemory(
                         clave.get(), reinterpret_cast<const xmlSecByte *>(Certificado.CertificadoDER.constData()),
                         static_cast<xmlSecSize>(Certificado.CertificadoDER.size()), xmlSecKeyDataFormatDer) < 0)
            clave.reset();
        pem = Certificado.ClavePrivadaPEM;
        der = Certificado.CertificadoDER;
    }
    // The caller owns a duplicate, since the signing context destroys its key; handing out the
    // cached one would leave clave dangling.
    return clave ? xmlSecKeyDuplicate(clave.get()) : nullptr;
}

// Serialises without a formatting option: indentation added after signing would put new whitespace
// in the signed content and break its digest.
QByteArray Guardar(xmlDoc *Doc)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr guardado = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveDoc(guardado, Doc);
    // Closing flushes pending output into the buffer, so it must come before the contents are
    // read.
    xmlSaveClose(guardado);
    QByteArray texto(reinterpret_cast<const char *>(xmlBufferContent(buffer)), int(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    while (texto.endsWith('\n'))
        texto.chop(1);
    return texto;
}

// The issuer (RFC 2253) and the serial (decimal) of a DER certificate.
std::pair<QByteArray, QByteArray> EmisorYSerie(const QByteArray &DER)
{
    // d2i_X509 advances the pointer it receives, hence a separate variable.
    const auto *p = reinterpret_cast<const unsigned char *>(DER.constData());
    std::unique_ptr<X509, LiberarX509> cert(d2i_X509(nullptr, &p, DER.size()));
    if (!cert)
        throw EFirmaXMLError(QStringLiteral("El certificado no se puede leer"));
    QByteArray emisor;
    if (BIO *bio = BIO_new(BIO_s_mem())) {
        X509_NAME_print_ex(bio, X509_get_issuer_name(cert.get()), 0, XN_FLAG_RFC2253);
        char *datos = nullptr;
        // datos points into the BIO's own memory and has to be copied before BIO_free.
        const long n = BIO_get_mem_data(bio, &datos);
        emisor = QByteArray(datos, int(n));
        BIO_free(bio);
    }
    QByteArray serie;
    // A serial may exceed 64 bits, so it goes through a BIGNUM. Serial bytes 01 00 become "256".
    if (BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get_serialNumber(cert.get()), nullptr)) {
        char *dec = BN_bn2dec(bn);
        serie = dec;
        OPENSSL_free(dec);
        BN_free(bn);
    }
    return {emisor, serie};
}

// A null Texto makes an element without content. Other text goes through xmlNewTextChild, which
// escapes it, so an issuer holding "A & B" stays intact; xmlNewChild would take the ampersand as
// the start of an entity.
xmlNode *Hijo(xmlNode *Padre, xmlNs *Ns, const char *Nombre, const QByteArray &Texto = {})
{
    return Texto.isNull() ? xmlNewChild(Padre, Ns, X(Nombre), nullptr)
                          : xmlNewTextChild(Padre, Ns, X(Nombre), X(Texto.constData()));
}

// Valor must already be Base64. DigestMethod goes before DigestValue, the order the signature
// schema fixes for this pair.
void Resumen(xmlNode *Padre, xmlNs *Ds, const QByteArray &Valor, const char *Algoritmo = AlgoritmoSHA256)
{
    xmlNode *metodo = Hijo(Padre, Ds, "DigestMethod");
    xmlSetProp(metodo, X("Algorithm"), X(Algoritmo));
    Hijo(Padre, Ds, "DigestValue", Valor);
}

} // namespace

QByteArray FirmarXMLXAdES(const QByteArray &Documento, const TCertificadoDigital &Certificado,
                          const TPoliticaFirma &Politica, const QDateTime &Momento)
{
    IniciarXmlSec();
    if (Certificado.ClavePrivadaPEM.isEmpty())
        throw EFirmaXMLError(QStringLiteral("El certificado ") + Certificado.Huella +
                             QStringLiteral(" no tiene clave privada"));
    // XML_PARSE_NONET keeps the parser off the network. Blank text nodes are kept, as they are
    // part of what gets signed.
    std::unique_ptr<xmlDoc, LiberarDoc> doc(
        xmlReadMemory(Documento.constData(), int(Documento.size()), "documento.xml", "UTF-8", XML_PARSE_NONET));
    xmlNode *raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!raiz)
        throw EFirmaXMLError(QStringLiteral("El documento a firmar no es XML"));

    std::unique_ptr<xmlSecKey, LiberarClave> clave(ClaveFirma(Certificado));
    if (!clave)
        throw EFirmaXMLError(QStringLiteral("La clave del certificado ") + Certificado.Huella +
                             QStringLiteral(" no se puede usar para firmar"));
    // The signature transform must match the key type; a key that is not ECDSA is given the RSA
    // one.
    const bool ecdsa = xmlSecKeyDataCheckId(xmlSecKeyGetValue(clave.get()), xmlSecOpenSSLKeyDataEcdsaId);
    const xmlSecTransformId algoritmo = ecdsa ? xmlSecOpenSSLTransformEcdsaSha256Id : xmlSecOpenSSLTransformRsaSha256Id;

    // One random id is shared by the signature's parts, so the "#..." references below match their
    // targets and do not clash with another signature in the document.
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const QByteArray idFirma = "Signature-" + id;
    const QByteArray idPropiedades = "SignedProperties-" + id;
    xmlNode *firma = xmlSecTmplSignatureCreateNsPref(doc.get(), xmlSecTransformInclC14NId, algoritmo,
                                                     X(idFirma.constData()), X("ds"));
    if (!firma)
        throw EFirmaXMLError(QStringLiteral("No se pudo preparar la firma"));
    // From here the document owns the template. It must be attached before signing, because the
    // empty URI below refers to the document that contains it.
    xmlAddChild(raiz, firma);
    xmlNs *ds = xmlSearchNsByHref(doc.get(), firma, xmlSecDSigNs);
    // URI "" covers the whole document, and the enveloped transform leaves this Signature element
    // out; without it the digest would have to include itself.
    xmlNode *documento = xmlSecTmplSignatureAddReference(firma, xmlSecTransformSha256Id,
                                                         X(QByteArray("Reference-" + id).constData()), X(""), nullptr);
    xmlSecTmplReferenceAddTransform(documento, xmlSecTransformEnvelopedId);
    // The second reference signs the properties on their own, since the enveloped transform
    // removes them from the first along with the rest of the signature.
    xmlSecTmplSignatureAddReference(firma, xmlSecTransformSha256Id, nullptr,
                                    X(QByteArray('#' + idPropiedades).constData()), X(TipoPropiedadesFirmadas));
    xmlNode *infoClave = xmlSecTmplSignatureEnsureKeyInfo(firma, X(QByteArray("KeyInfo-" + id).constData()));
    // Adds an empty certificate node, which libxmlsec1 fills while signing from the certificate
    // loaded with the key.
    xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(infoClave));

    xmlNode *objeto = xmlSecTmplSignatureAddObject(firma, nullptr, nullptr, nullptr);
    // The node is created first and given its namespace afterwards, because the xades declaration
    // has to sit on an existing element.
    xmlNode *cualificantes = xmlNewChild(objeto, nullptr, X("QualifyingProperties"), nullptr);
    xmlNs *xades = xmlNewNs(cualificantes, X(EspacioXAdES), X("xades"));
    xmlSetNs(cualificantes, xades);
    xmlSetProp(cualificantes, X("Target"), X(QByteArray('#' + idFirma).constData()));
    xmlNode *propiedades = Hijo(cualificantes, xades, "SignedProperties");
    xmlAttr *atributoId = xmlSetProp(propiedades, X("Id"), X(idPropiedades.constData()));
    // Without a DTD, libxml2 does not know that this "Id" is an identifier. Registering it lets
    // the "#SignedProperties-..." reference be resolved; otherwise signing would fail.
    xmlAddID(nullptr, doc.get(), X(idPropiedades.constData()), atributoId);
    xmlNode *deFirma = Hijo(propiedades, xades, "SignedSignatureProperties");
    // Converted to UTC so the text ends in Z: 10:30:00 at two hours ahead of UTC is written
    // T08:30:00Z.
    Hijo(deFirma, xades, "SigningTime", Momento.toUTC().toString(Qt::ISODate).toUtf8());
    xmlNode *cert = Hijo(Hijo(deFirma, xades, "SigningCertificate"), xades, "Cert");
    // The digest is taken over the DER bytes: 32 bytes of SHA-256 become 44 Base64 characters.
    Resumen(Hijo(cert, xades, "CertDigest"), ds,
            QCryptographicHash::hash(Certificado.CertificadoDER, QCryptographicHash::Sha256).toBase64());
    const auto [emisor, serie] = EmisorYSerie(Certificado.CertificadoDER);
    xmlNode *emisorSerie = Hijo(cert, xades, "IssuerSerial");
    Hijo(emisorSerie, ds, "X509IssuerName", emisor);
    Hijo(emisorSerie, ds, "X509SerialNumber", serie);
    xmlNode *politica = Hijo(Hijo(deFirma, xades, "SignaturePolicyIdentifier"), xades, "SignaturePolicyId");
    Hijo(Hijo(politica, xades, "SigPolicyId"), xades, "Identifier", Politica.Identificador.toUtf8());
    // The policy's digest is copied as given, not computed here, so it must belong to the
    // algorithm named beside it.
    Resumen(Hijo(politica, xades, "SigPolicyHash"), ds, Politica.Huella.toUtf8(),
            Politica.AlgoritmoHuella.toUtf8().constData());

    std::unique_ptr<xmlSecDSigCtx, LiberarCtx> contexto(xmlSecDSigCtxCreate(nullptr));
    if (!contexto)
        throw EFirmaXMLError(QStringLiteral("No se pudo preparar la firma"));
    // Ownership passes to the context, hence release(); keeping it in clave too would free the key
    // twice. All properties must be in place by now, as a later change would invalidate their
    // digest.
    contexto->signKey = clave.release();
    if (xmlSecDSigCtxSign(contexto.get(), firma) < 0)
        throw EFirmaXMLError(QStringLiteral("No se pudo firmar el documento con el certificado ") + Certificado.Huella);
    return Guardar(doc.get());
}

namespace {

// The folder the schema check reads imports from while it runs.
struct TCargaLocal
{
    // Mensajes is borrowed from the caller of LeerEsquema. Anterior holds the loader to put back
    // afterwards.
    QString Base;
    QStringList *Mensajes = nullptr;
    xmlCatalogPtr Catalogo = nullptr;
    xmlExternalEntityLoader Anterior = nullptr;
};
// libxml2's loader callback takes no user data, so the current load is passed through this global.
// It is null outside LeerEsquema, whose caller holds the cache mutex, so two loads cannot overlap.
TCargaLocal *cargaActual = nullptr;

// Turns the requested address into a local file. A remote one is tried through the catalog, then
// by its last path part in Base: an address ending in "/v1/tipos.xsd" becomes Base/tipos.xsd.
// Local paths are used as they are.
xmlParserInputPtr CargarLocal(const char *URL, const char *ID, xmlParserCtxtPtr Ctxt)
{
    Q_UNUSED(ID);
    if (!URL || !cargaActual)
        return nullptr;
    QString ruta = QString::fromUtf8(URL);
    const bool remota = ruta.contains(QLatin1String("://")) && !ruta.startsWith(QLatin1String("file:"));
    if (remota) {
        QString local;
        if (cargaActual->Catalogo)
            if (xmlChar *resuelta = xmlACatalogResolveURI(cargaActual->Catalogo, X(URL))) {
                local = QString::fromUtf8(reinterpret_cast<const char *>(resuelta));
                xmlFree(resuelta);
            }
        if (local.startsWith(QLatin1String("file://")))
            local = local.mid(7);
        ruta = local.isEmpty() || !QFileInfo::exists(local) ? QDir(cargaActual->Base).filePath(ruta.section(u'/', -1))
                                                            : local;
    } else if (ruta.startsWith(QLatin1String("file://"))) {
        ruta = ruta.mid(7);
    }
    // The message matters as much as the null: LeerEsquema rejects a schema that left any message,
    // even if libxml2 carried on without the import.
    if (!QFileInfo::exists(ruta)) {
        cargaActual->Mensajes->append(QStringLiteral("No hay copia local de ") + QString::fromUtf8(URL));
        return nullptr;
    }
    return xmlNewInputFromFile(Ctxt, QFile::encodeName(ruta).constData());
}

// Shared by schema reading and validation; Datos must be the QStringList registered with the
// handler. Messages are trimmed because libxml2 ends them with a newline, and a line of 0 means
// none is known.
void AnotarError(void *Datos, xmlErrorPtr Error)
{
    auto *mensajes = static_cast<QStringList *>(Datos);
    QString texto = QString::fromUtf8(Error->message).trimmed();
    if (Error->line > 0)
        texto = QStringLiteral("Línea ") + QString::number(Error->line) + QStringLiteral(": ") + texto;
    mensajes->append(texto);
}

} // namespace

namespace {

// Schemas read once: a run checks invoice after invoice against one schema,
// and reading it (with its imports) costs more than the check. A schema is
// read again when its file changes; one that did not read cleanly is not kept.
struct TEsquemasLeidos
{
    struct TEsquema
    {
        QDateTime Modificado;
        qint64 Tamano = 0;
        xmlSchemaPtr Esquema = nullptr;
    };
    // Guards the map and the use of its schemas, not just the lookup.
    std::mutex Cerrojo;
    QHash<QString, TEsquema> Esquemas;
};

TEsquemasLeidos &EsquemasLeidos()
{
    static TEsquemasLeidos esquemas;
    return esquemas;
}

// The schema of the file, its imports read from the folder; nullptr with the reasons when it cannot be read.
xmlSchemaPtr LeerEsquema(const QString &PathXSD, const QString &BaseImportaciones, QStringList &Mensajes)
{
    TCargaLocal carga;
    carga.Base = BaseImportaciones;
    const QString catalogo = QDir(BaseImportaciones).filePath(QStringLiteral("catalog.xml"));
    if (QFileInfo::exists(catalogo))
        carga.Catalogo = xmlLoadACatalog(QFile::encodeName(catalogo).constData());
    // The loader is global to libxml2, so the earlier one is saved here and restored right after
    // the parse.
    carga.Anterior = xmlGetExternalEntityLoader();
    carga.Mensajes = &Mensajes;
    cargaActual = &carga;
    xmlSetExternalEntityLoader(&CargarLocal);
    xmlSchemaParserCtxtPtr lector = xmlSchemaNewParserCtxt(QFile::encodeName(PathXSD).constData());
    xmlSchemaSetParserStructuredErrors(lector, &AnotarError, &Mensajes);
    xmlSchemaPtr esquema = xmlSchemaParse(lector);
    xmlSchemaFreeParserCtxt(lector);
    xmlSetExternalEntityLoader(carga.Anterior);
    cargaActual = nullptr;
    if (carga.Catalogo)
        xmlFreeCatalog(carga.Catalogo);
    // Warnings count as well: any message means the schema is discarded, so an incomplete one does
    // not reach the cache.
    if (esquema && !Mensajes.isEmpty()) {
        xmlSchemaFree(esquema);
        esquema = nullptr;
    }
    // A null result needs a reason, because the caller returns the joined messages and an empty
    // text means valid.
    if (!esquema && Mensajes.isEmpty())
        Mensajes << QStringLiteral("El esquema ") + PathXSD + QStringLiteral(" no se puede leer");
    return esquema;
}

} // namespace

QString ValidarXMLConEsquema(const QString &PathXML, const QString &PathXSD, const QString &BaseImportaciones)
{
    IniciarXmlSec();
    const QFileInfo archivo(PathXSD);
    if (!archivo.exists())
        return QStringLiteral("No existe el esquema ") + PathXSD;
    TEsquemasLeidos &leidos = EsquemasLeidos();
    // Held to the end: leido refers into the hash, and another call could insert an entry or free
    // the schema during validation.
    const std::lock_guard<std::mutex> bloqueo(leidos.Cerrojo);
    // The import folder is part of the key, since the same XSD may resolve to different imports
    // from another folder.
    const QString clave = archivo.absoluteFilePath() + u'\n' + QDir(BaseImportaciones).absolutePath();
    // operator[] creates an empty entry on first use; a failed read removes it below, so the next
    // call tries again.
    TEsquemasLeidos::TEsquema &leido = leidos.Esquemas[clave];
    QStringList mensajes;
    if (!leido.Esquema || leido.Modificado != archivo.lastModified() || leido.Tamano != archivo.size()) {
        if (leido.Esquema)
            xmlSchemaFree(leido.Esquema);
        leido = {archivo.lastModified(), archivo.size(), LeerEsquema(PathXSD, BaseImportaciones, mensajes)};
        if (!leido.Esquema) {
            leidos.Esquemas.remove(clave);
            return mensajes.join(QStringLiteral("\r\n"));
        }
    }
    xmlSchemaValidCtxtPtr validacion = xmlSchemaNewValidCtxt(leido.Esquema);
    xmlSchemaSetValidStructuredErrors(validacion, &AnotarError, &mensajes);
    if (xmlDoc *doc = xmlReadFile(QFile::encodeName(PathXML).constData(), nullptr, XML_PARSE_NONET)) {
        // A nonzero result covers both an invalid document and an internal failure. The general
        // message keeps either from being returned as an empty text.
        if (xmlSchemaValidateDoc(validacion, doc) != 0 && mensajes.isEmpty())
            mensajes << QStringLiteral("El documento no es válido según el esquema");
        xmlFreeDoc(doc);
    } else {
        mensajes << QStringLiteral("El documento ") + PathXML + QStringLiteral(" no es XML");
    }
    xmlSchemaFreeValidCtxt(validacion);
    return mensajes.join(QStringLiteral("\r\n"));
}

} // namespace qvn

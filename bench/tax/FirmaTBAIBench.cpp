// 1,000 chained invoices of five lines each signed as TicketBAI documents by
// FirmarTicketBAI (the document written from the fiscal model, signed XAdES
// with the company's certificate, checked against the published schema and
// stored with the invoice, one unit of work each) against the same documents
// filled from a text template, signed through libxmlsec1's C API, checked
// by libxml2 against the schema read once and stored through SQLite's C API,
// one transaction each, in one run on one company file ("ratio", target at
// most 3). QVN_BENCH_ESCALA divides the number of invoices, for a quick try.
#include <accounting/MDContabilidad.h>
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Identity.h>
#include <platform/sql/Functions.h>
#include <sales/MDFacturacion.h>
#include <tax/MDCFactura.h>
#include <tax/MDTicketBAI.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

using namespace qvn;

namespace {

constexpr int kRondas = 3;
// The amounts in FACTURA are written out for this value: 5 lines of 10 x 10 make 500, with 105 of
// tax and 605 in total. Changing it means changing them too.
constexpr int kLineas = 5;

// Invoices to be signed in the measured work, not counting the first of the chain. Unset,
// non-numeric and negative values count as a scale of 1; a scale of 10 gives 100.
int Facturas()
{
    const int escala = qEnvironmentVariableIntValue("QVN_BENCH_ESCALA");
    return 1000 / (escala > 0 ? escala : 1);
}

// Gives an empty array when the file cannot be opened, the same as for an empty file.
QByteArray Leer(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both go into the [TBAI] section of PARAFACT below, as URLPoliticaFirma and HashPoliticaFirma.
const char *Politica = "https://politica.example/ticketbai/firma";
const char *HuellaPolitica = "Nq9ln8v9VlPlbW4mQpTb7mOwEZk3ZDTqTSQ4sEIQoTA=";

// An RSA certificate with its key, one PEM file, as a company's signing certificate is.
QString CrearCertificado(const QString &Carpeta)
{
    // Runs the openssl program, which has to be on the path. With -nodes the key is written
    // without a password, so the plain side can load it later without giving one.
    QProcess p;
    p.setWorkingDirectory(Carpeta);
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("clave.pem"), QStringLiteral("-out"),
             QStringLiteral("certificado.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Empresa Uno")});
    // Also false when openssl could not be started. Nothing can be signed without the certificate,
    // so the run ends here.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        std::abort();
    const QByteArray certificado = Leer(Carpeta + QStringLiteral("/certificado.pem"));
    // The engine's side gets certificate and key joined in one file in the Certificados folder;
    // the plain side reads the two separate files that openssl wrote.
    QDir().mkpath(Carpeta + QStringLiteral("/Certificados"));
    QFile f(Carpeta + QStringLiteral("/Certificados/empresa.pem"));
    f.open(QIODevice::WriteOnly);
    f.write(certificado + Leer(Carpeta + QStringLiteral("/clave.pem")));
    // 27 is the length of the opening PEM line, so the slice holds just the base64 text between
    // the two markers. Decoding skips its line breaks and gives the DER bytes. Their SHA-1 in
    // upper-case hexadecimal, 40 characters, is the thumbprint returned, which Firma writes to the
    // INI file to name the certificate.
    const qsizetype inicio = certificado.indexOf("-----BEGIN CERTIFICATE-----") + 27;
    const QByteArray der =
        QByteArray::fromBase64(certificado.mid(inicio, certificado.indexOf("-----END CERTIFICATE-----") - inicio));
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex().toUpper());
}

// The plain side: the document of invoice N as text, the signature's template
// within it, its nodes signed and checked by the libraries, the result stored.
class Plano
{
public:
    Plano(sqlite3 *Base, const QString &Carpeta, const QString &CarpetaXSD, const QByteArray &Documento,
          const QByteArray &Firmado, int Ejemplo)
        : base_(Base)
    {
        // The template: the example invoice's document with its number, its
        // predecessor's and the predecessor's signature as holes.
        const QByteArray numero = "<NumFactura>" + Numero(Ejemplo) + "</NumFactura>";
        const QByteArray anterior = "<NumFacturaAnterior>" + Numero(Ejemplo - 1) + "</NumFacturaAnterior>";
        // The predecessor's signature is not known beforehand, so it is taken from the document
        // itself and wrapped in its tags again, to find the whole element and its length.
        const QByteArray firma =
            "<SignatureValueFirmaFacturaAnterior>" +
            Entre(Documento, "<SignatureValueFirmaFacturaAnterior>", "</SignatureValueFirmaFacturaAnterior>") +
            "</SignatureValueFirmaFacturaAnterior>";
        const qsizetype a = Documento.indexOf(numero), b = Documento.indexOf(anterior), c = Documento.indexOf(firma);
        const qsizetype fin = Documento.lastIndexOf("</T:TicketBai>");
        // Checks presence and order together. A text that is not found gives -1, which is below
        // the position before it, so one missing element or one out of place stops the run instead
        // of producing a wrong template.
        if (a < 0 || b < a || c < b || fin < c) {
            std::fprintf(stderr, "La plantilla no se reconoce:\n%s\n", Documento.constData());
            std::abort();
        }
        // Four pieces around three holes. Firmar joins them as piece 0, number, piece 1, previous
        // number, piece 2, previous signature, piece 3. The tags next to a hole belong to the
        // pieces, so the bare values are put in. The last piece also carries the emptied
        // signature, just before the closing tag of the root element.
        trozos_ = {Documento.left(a) + "<NumFactura>",
                   "</NumFactura>" + Documento.mid(a + numero.size(), b - a - numero.size()) + "<NumFacturaAnterior>",
                   "</NumFacturaAnterior>" + Documento.mid(b + anterior.size(), c - b - anterior.size()) +
                       "<SignatureValueFirmaFacturaAnterior>",
                   "</SignatureValueFirmaFacturaAnterior>" + Documento.mid(c + firma.size(), fin - c - firma.size()) +
                       Firma(Firmado) + Documento.mid(fin)};

        // libxmlsec1 is initialised: the engine's side signed the example.
        const QByteArray pem = Leer(Carpeta + QStringLiteral("/clave.pem"));
        const QByteArray cert = Leer(Carpeta + QStringLiteral("/certificado.pem"));
        // The three null arguments are the password and its callback, not needed for a key written
        // without one.
        clave_ = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte *>(pem.constData()),
                                              static_cast<xmlSecSize>(pem.size()), xmlSecKeyDataFormatPem, nullptr,
                                              nullptr, nullptr);
        if (!clave_ ||
            xmlSecCryptoAppKeyCertLoadMemory(clave_, reinterpret_cast<const xmlSecByte *>(cert.constData()),
                                             static_cast<xmlSecSize>(cert.size()), xmlSecKeyDataFormatPem) < 0)
            std::abort();
        const QByteArray xsd = QFile::encodeName(CarpetaXSD + QStringLiteral("/ticketBaiV1-2.xsd"));
        const QByteArray catalogo = QFile::encodeName(CarpetaXSD + QStringLiteral("/catalog.xml"));
        // The catalogue must be loaded before the schema is parsed, for its entries to apply to
        // the other schemas that this one refers to.
        xmlLoadCatalog(catalogo.constData());
        xmlSchemaParserCtxtPtr lector = xmlSchemaNewParserCtxt(xsd.constData());
        esquema_ = xmlSchemaParse(lector);
        xmlSchemaFreeParserCtxt(lector);
        if (!esquema_)
            std::abort();
        // Schema and validation context are made once and used again for each document, so parsing
        // the schema is not part of the measured signing.
        validacion_ = xmlSchemaNewValidCtxt(esquema_);
        insertar_ =
            bench::Preparar(base_, "INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre, "
                                   "FechaCreacion, Descripcion, Objeto) VALUES ('FACTURA', ?, 'TBAI', 'XML', "
                                   "?, '2025-03-07T00:00:00', ?, ?)");
        actualizar_ = bench::Preparar(base_, "UPDATE FACTURA SET FirmaFactura = ?, SituacionTBAI = 'Pendiente' "
                                             "WHERE NumeroFactura = ?");
    }
    // The validation context refers to the schema and is freed before it. The connection is not
    // closed here, as it belongs to the caller.
    ~Plano()
    {
        sqlite3_finalize(insertar_);
        sqlite3_finalize(actualizar_);
        xmlSchemaFreeValidCtxt(validacion_);
        xmlSchemaFree(esquema_);
        xmlSecKeyDestroy(clave_);
    }

    static QByteArray Numero(int N) { return QByteArray::number(N); }
    // The text between the first Inicio and the first Fin after it, without the markers:
    // "<a>7</a>" with "<a>" and "</a>" gives "7". It is empty when either marker is missing, which
    // looks the same as an element without content.
    static QByteArray Entre(const QByteArray &Texto, const QByteArray &Inicio, const QByteArray &Fin)
    {
        const qsizetype a = Texto.indexOf(Inicio);
        const qsizetype b = Texto.indexOf(Fin, a);
        return a < 0 || b < 0 ? QByteArray() : Texto.mid(a + Inicio.size(), b - a - Inicio.size());
    }

    // Invoices Desde to Hasta, each chained to the one before.
    bool Firmar(int Desde, int Hasta)
    {
        // The chain starts from the stored signature of the invoice before Desde, so that one must
        // be signed already. From then on the signature is carried in memory from one round of the
        // loop to the next.
        QByteArray anterior = bench::Texto(base_, QByteArray("SELECT FirmaFactura FROM FACTURA WHERE NumeroFactura = " +
                                                             QByteArray::number(Desde - 1))
                                                      .constData())
                                  .toUtf8();
        for (int n = Desde; n <= Hasta; ++n) {
            const QByteArray texto =
                trozos_[0] + Numero(n) + trozos_[1] + Numero(n - 1) + trozos_[2] + anterior + trozos_[3];
            // XML_PARSE_NONET keeps the parser off the network. The file name given just labels
            // the document, for instance in error messages.
            xmlDoc *doc = xmlReadMemory(texto.constData(), int(texto.size()), "factura.xml", "UTF-8", XML_PARSE_NONET);
            if (!doc)
                return false;
            // A signature's references point to elements by their Id attribute. Without a DTD
            // libxml2 does not know that this attribute is an identifier, so it is registered
            // here; otherwise the references would not be found when signing. The list ends with a
            // null pointer.
            const xmlChar *ids[] = {reinterpret_cast<const xmlChar *>("Id"), nullptr};
            xmlSecAddIDs(doc, xmlDocGetRootElement(doc), ids);
            xmlNode *firma = xmlSecFindNode(xmlDocGetRootElement(doc), xmlSecNodeSignature, xmlSecDSigNs);
            xmlSecDSigCtxPtr contexto = xmlSecDSigCtxCreate(nullptr);
            // The context destroys its key when it is destroyed itself, so it gets a copy and
            // clave_ remains for the next invoice.
            contexto->signKey = xmlSecKeyDuplicate(clave_);
            // Signing fills in the digests, the signature value and the certificate that the
            // template left empty. A document without a signature node counts as not signed.
            const bool firmado = firma && xmlSecDSigCtxSign(contexto, firma) >= 0;
            xmlSecDSigCtxDestroy(contexto);
            // Validation comes after signing because the schema is checked against the completed
            // signature; 0 means valid. No transaction is open at this point, so a failure leaves
            // this invoice untouched and the earlier ones stored.
            if (!firmado || xmlSchemaValidateDoc(validacion_, doc) != 0) {
                xmlFreeDoc(doc);
                return false;
            }
            xmlBufferPtr buffer = xmlBufferCreate();
            xmlSaveCtxtPtr guardado = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
            xmlSaveDoc(guardado, doc);
            // Closing flushes the output into the buffer, so it has to come before the buffer is
            // read. The bytes are then copied into resultado, after which the buffer can be freed.
            xmlSaveClose(guardado);
            xmlFreeDoc(doc);
            const QByteArray resultado(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                                       int(xmlBufferLength(buffer)));
            xmlBufferFree(buffer);
            // The base64 text may be broken into lines, so the breaks are removed first and the
            // 100 characters kept are all signature. A 2048-bit RSA key gives 256 bytes, or 344
            // characters of base64. The shortened value is both the next document's link and this
            // invoice's FirmaFactura.
            anterior = Entre(resultado, "<ds:SignatureValue>", "</ds:SignatureValue>").replace('\n', "").left(100);

            const QByteArray clave = QByteArray::number(n), nombre = "TBAI_" + clave;
            // The document and the invoice's signature go into one transaction, so one is not
            // stored without the other.
            bench::Sql(base_, "BEGIN");
            sqlite3_bind_text(insertar_, 1, clave.constData(), int(clave.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insertar_, 2, nombre.constData(), int(nombre.size()), SQLITE_TRANSIENT);
            // SQLITE_STATIC makes SQLite use the bytes in place without a copy. That holds because
            // resultado lives until the end of this round, past the execution of the statement,
            // and the next round binds new values before running it again.
            sqlite3_bind_text(insertar_, 3, resultado.constData(), int(resultado.size()), SQLITE_STATIC);
            sqlite3_bind_blob(insertar_, 4, resultado.constData(), int(resultado.size()), SQLITE_STATIC);
            bench::Paso(base_, insertar_);
            sqlite3_bind_text(actualizar_, 1, anterior.constData(), int(anterior.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(actualizar_, 2, n);
            bench::Paso(base_, actualizar_);
            bench::Sql(base_, "COMMIT");
        }
        return true;
    }

private:
    // The signature's template: the example's signature with the digests of
    // its references, its value and its certificate emptied (the signed
    // properties' digests are values, not results, and stay).
    static QByteArray Firma(const QByteArray &Firmado)
    {
        // The space after the name matters: it keeps the search from stopping at longer names such
        // as ds:SignatureValue. The 15 below is the length of the closing tag, which is kept.
        QByteArray firma = Firmado.mid(Firmado.indexOf("<ds:Signature "));
        firma.truncate(firma.indexOf("</ds:Signature>") + 15);
        // Marks the end of the references. Digests beyond this point belong to the signed
        // properties and must keep their values.
        const qsizetype referencias = firma.indexOf("</ds:SignedInfo>");
        // Empties the elements of this name that begin before Hasta and leaves their tags. Hasta
        // is a copy and shrinks by what is removed, because the text behind moves forward: taking
        // out a digest of 44 characters lowers it by 44. Without that, the search would run past
        // the boundary into later elements.
        const auto vaciar = [&](const QByteArray &Elemento, qsizetype Hasta) {
            const QByteArray inicio = '<' + Elemento + '>', fin = "</" + Elemento + '>';
            for (qsizetype desde = 0; (desde = firma.indexOf(inicio, desde)) >= 0 && desde < Hasta;) {
                desde += inicio.size();
                const qsizetype hasta = firma.indexOf(fin, desde);
                Hasta -= hasta - desde;
                firma.remove(desde, hasta - desde);
            }
        };
        vaciar("ds:DigestValue", referencias);
        // The size is taken again for this call and the next, since the step before has shortened
        // the text. These two elements are emptied wherever they stand in the signature.
        vaciar("ds:SignatureValue", firma.size());
        vaciar("ds:X509Certificate", firma.size());
        return firma;
    }

    // Borrowed from the caller, as are the rows it works on; the key, the schema objects and the
    // statements below are owned and freed by the destructor.
    sqlite3 *base_;
    // The four fixed pieces of a document, in order, filled by the constructor and not changed
    // afterwards.
    QList<QByteArray> trozos_;
    xmlSecKeyPtr clave_ = nullptr;
    xmlSchemaPtr esquema_ = nullptr;
    xmlSchemaValidCtxtPtr validacion_ = nullptr;
    sqlite3_stmt *insertar_ = nullptr;
    sqlite3_stmt *actualizar_ = nullptr;
};

// The certificate, the settings and the rows have to be in place before the modules are created.
// The engine then signs invoices 1 and 2: the first heads the chain and the second gives the
// template for the plain side. After that both sides sign invoices 2 to the last.
void Firma(benchmark::State &state)
{
    QTemporaryDir carpeta;
    bench::EntornoModulo entorno(carpeta.path());
    ParametrosAplicacion.PathBaseDatos = carpeta.path();
    ParametrosAplicacion.DirectorioAplicacion = QCoreApplication::applicationDirPath() + u'/';
    ParametrosAplicacion.DirectorioTemporal = carpeta.path() + QStringLiteral("/temporal/");
    QDir().mkpath(ParametrosAplicacion.DirectorioTemporal);
    ParametrosAplicacion.ArchivoINI = carpeta.path() + QStringLiteral("/QVNWIN.INI");
    {
        QFile ini(ParametrosAplicacion.ArchivoINI);
        ini.open(QIODevice::WriteOnly);
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!ExistenciaTablasOK({QStringLiteral("EMPRESA"), QStringLiteral("PARAFACT"), QStringLiteral("PARAGENE"),
                             QStringLiteral("SERIE"), QStringLiteral("FACTURA"), QStringLiteral("LALBARAN"),
                             QStringLiteral("ALBARAN"), QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"),
                             QStringLiteral("MONEDA"), QStringLiteral("BLOBTAB"), QStringLiteral("FACTURA2"),
                             QStringLiteral("COBRO"), QStringLiteral("FPAGO")}))
        std::abort();
    SesionAplicacion.CodigoEmpresa = 1;
    const QString huella = CrearCertificado(carpeta.path());
    // The section's name ends in the login name, so the certificate is set for the user who runs
    // the benchmark.
    GrabarValorArchivoINI(QString(), SeccionConfiguracion + u' ' + LoginUserName(),
                          QStringLiteral("CertificadoFirmaElectronica"), huella);

    sql::FunctionHost anfitrionGeneral;
    sqlite3 *general = bench::AbrirPlano(QStringLiteral("QVNGENERAL"), anfitrionGeneral);
    // Key and value are encrypted separately, with the equals sign left plain between them. The
    // setting goes to company 1 in the general file, the same company that the session was set to
    // above.
    const QByteArray organismo = (EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' +
                                  EncriptarTextoQVN(QStringLiteral("Gipuzkoa")))
                                     .toUtf8();
    bench::Sql(general,
               QByteArray("UPDATE EMPRESA SET Configuracion = '" + organismo + "' WHERE Codigo = 1").constData());
    sqlite3_close_v2(general);

    sql::FunctionHost anfitrion;
    sqlite3 *base = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
    const int facturas = Facturas();
    // One more than the invoices to be signed, because invoice 1 is signed beforehand as the head
    // of the chain: 1,000 measured invoices end at number 1001.
    const QByteArray ultima = QByteArray::number(facturas + 1);
    // The lines are numbered i from 1 to ultima * 5 and dealt out by whole division: i from 1 to 5
    // gives (i - 1) / 5 + 1 = 1, and i = 6 gives 2, so five consecutive lines share one invoice
    // and one delivery note. The descriptions repeat from "Articulo 1" to "Articulo 5". Each
    // invoice names the one before it, with 0 for the first.
    bench::Sql(
        base,
        QByteArray("BEGIN;"
                   "INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales) VALUES (1, 'Euro', 'EUR', 2);"
                   "INSERT INTO PARAGENE (IdRegistro, CIF, RazonSocial, CodigoMonedaBase, IVA1) VALUES (1, "
                   "'B12345678', 'Empresa Uno, S.L.', 1, 21);"
                   "INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion, ModalidadIVA) VALUES (1, "
                   "'Normal', 6, 'Facturas Normales', 'Normal');"
                   "INSERT INTO PARAFACT (IdRegistro, CfgOrganismoTributario) VALUES (1, '[TBAI]\r\n"
                   "Modo=Pruebas\r\nURLPoliticaFirma=" +
                   QByteArray(Politica) + "\r\nHashPoliticaFirma=" + HuellaPolitica +
                   "\r\nVersion=1.2\r\nURLQRGipuzkoa=https://qr.example/qr/\r\n');"
                   "INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, CIF, Origen) VALUES (1, 'Cliente Uno', "
                   "'Cliente Uno, S.L.', 'B00000000', 'Nacional');"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   ultima +
                   ") INSERT INTO FACTURA (NumeroFactura, NumeroFacturaAnterior, Fecha, Hora, CodigoCliente, "
                   "CodigoMoneda, Cambio, Nombre, RazonSocial, CIF, Origen, ImporteBruto, BaseImponible1, "
                   "PorcentajeIVA1, ImporteIVA1, TotalFactura) SELECT i, i - 1, '2025-03-07T00:00:00', "
                   "'1899-12-30T10:30:00', 1, 1, 1, 'Cliente Uno', 'Cliente Uno, S.L.', 'B00000000', "
                   "'Nacional', 500, 500, 21, 105, 605 FROM n;"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   ultima +
                   ") INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoMoneda) SELECT i, "
                   "'2025-03-06T00:00:00', 1 FROM n;"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   ultima + " * " + QByteArray::number(kLineas) +
                   ") INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, "
                   "Importe, PorcentajeIVA, PorcentajeRgo, NumeroFactura) SELECT (i - 1) / " +
                   QByteArray::number(kLineas) + " + 1, i, 'A-00' || (i % " + QByteArray::number(kLineas) +
                   "), 'Articulo ' || ((i - 1) % " + QByteArray::number(kLineas) +
                   " + 1), 10, 10, 100, 21, 0, (i - 1) / " + QByteArray::number(kLineas) +
                   " + 1 FROM n;"
                   "COMMIT;")
            .constData());
    entorno.ReiniciarModulo();
    TMDFacturacion facturacion;
    TMDContabilidad contabilidad;
    TMDCFactura cfactura;
    TMDTicketBAI tbai;

    // Invoice 1 heads the chain on both sides; the example is invoice 2.
    if (!tbai.FirmarTicketBAI(1).isEmpty() || !tbai.FirmarTicketBAI(2).isEmpty())
        std::abort();
    // Read from the stored document of invoice 2, since the constructor of Plano takes the
    // signature from it and the rest from the unsigned text.
    const QByteArray firmado =
        bench::Texto(base, "SELECT Descripcion FROM BLOBTAB WHERE ClaveTabla = '2' AND IdObjeto = 'TBAI'").toUtf8();
    // The unsigned document as the writer wrote it, for the template.
    bench::Sql(base, "UPDATE FACTURA SET FirmaFactura = '' WHERE NumeroFactura = 2");
    const QByteArray documento = tbai.GetXMLTicketBAI(2).toUtf8();
    Plano plano(base, carpeta.path(), TMDTicketBAI::CarpetaXSD(QStringLiteral("ticketbai")), documento, firmado, 2);

    // Leaves invoice 1 with its document and signature, because both sides chain invoice 2 to it.
    // ClaveTabla is text, hence the quoted '1'.
    const QByteArray reiniciar = "BEGIN; DELETE FROM BLOBTAB WHERE ClaveTabla <> '1'; UPDATE FACTURA SET "
                                 "FirmaFactura = '', SituacionTBAI = '' WHERE NumeroFactura > 1; COMMIT;";
    // Both sides leave every invoice signed and the last one's document the same up to its signature.
    QByteArray referencia;
    // The first call keeps its document in referencia and the later ones are compared with it, so
    // a difference between the sides shows whichever of them ran first. The count includes invoice
    // 1 and must be facturas + 1.
    const auto iguales = [&] {
        const QString firmadas = bench::Texto(
            base, "SELECT COUNT(*) FROM FACTURA F JOIN BLOBTAB B ON B.ClaveTabla = CAST(F.NumeroFactura AS TEXT) "
                  "WHERE F.FirmaFactura <> '' AND F.SituacionTBAI = 'Pendiente' AND B.IdObjeto = 'TBAI'");
        QByteArray ultimo =
            bench::Texto(base,
                         QByteArray("SELECT Descripcion FROM BLOBTAB WHERE ClaveTabla = '" + ultima + "'").constData())
                .toUtf8();
        // The signature is cut off because it is not the same from one signing to the next; what
        // remains is the content of the invoice.
        ultimo.truncate(ultimo.indexOf("<ds:Signature "));
        // The chain carries the predecessor's signature, which each signing makes anew.
        const QByteArray anterior = Plano::Entre(ultimo, "<SignatureValueFirmaFacturaAnterior>", "</");
        ultimo.replace(anterior, QByteArray());
        if (referencia.isEmpty())
            referencia = ultimo;
        return firmadas.toInt() == facturas + 1 && !ultimo.isEmpty() && ultimo == referencia;
    };
    bench::CompararLados(
        state, "ratio", kRondas, [&] { bench::Sql(base, reiniciar.constData()); },
        [&] {
            // The order must be ascending, as each document carries the signature of the invoice
            // before it. An empty answer means success, and the first error ends this side as
            // failed.
            for (int n = 2; n <= facturas + 1; ++n)
                if (!tbai.FirmarTicketBAI(n).isEmpty())
                    return false;
            return true;
        },
        [&] {
            if (!plano.Firmar(2, facturas + 1))
                state.SkipWithError("the plain side failed");
        },
        iguales);
    state.counters["facturas"] = facturas;
    // The statements held by plano are still prepared here, because it is destroyed when the
    // function ends. sqlite3_close_v2 allows that and puts off the real closing until the last of
    // them is finalised, where sqlite3_close would refuse as busy. The function host was declared
    // earlier than plano and so outlives it.
    sqlite3_close_v2(base);
}

} // namespace

// A single iteration, as the rounds are run inside CompararLados.
BENCHMARK(Firma)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the exchange platform must know to deliver invoice PDFs: the bulk
// register of the customers it can address and the company's mail
// preferences, both XML written through the XML writer (names and texts may
// hold anything, "]]>" included) and uploaded through the EDI module.
#include "GanchosPlataforma.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>

namespace qvn {

namespace {

// The writer's lines ended by CR LF, with no line break after the last.
QString TextoXML(const std::function<void(QXmlStreamWriter &)> &Cuerpo)
{
    // Written as UTF-8, so that the declaration names its encoding.
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    // The caller's function writes the root element with its contents; the document's start and
    // end are written around it here.
    Cuerpo(xml);
    xml.writeEndDocument();
    // Trimming comes first: the writer ends the document with a line break, which would otherwise
    // become a last CR LF.
    return QString::fromUtf8(bytes).trimmed().replace(u'\n', CRLF);
}

// Qt's writer divides a "]]>" in the value over two sections, so callers pass names as they are,
// without escaping.
void ElementoCDATA(QXmlStreamWriter &Xml, const QString &Nombre, const QString &Valor)
{
    Xml.writeStartElement(Nombre);
    Xml.writeCDATA(Valor);
    Xml.writeEndElement();
}

// Writes the text as UTF-8 in place of the file; false (told) when it cannot.
bool EscribirArchivoUTF8(const QString &Ruta, const QString &Texto)
{
    // The flush is part of the test because write may only fill a buffer; a full disk can show
    // itself as late as that.
    QFile archivo(Ruta);
    if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) && archivo.write(Texto.toUtf8()) >= 0 &&
        archivo.flush())
        return true;
    // The user is told here, so callers only need to stop.
    MensajeAviso(QStringLiteral("¡No es posible escribir el archivo ") + Ruta + u'!');
    return false;
}

// The folder comes from a platform hook; with no hook set, the path is empty.
QString CarpetaGaiaNet()
{
    const auto &carpeta = GanchosPlataforma().CarpetaDocumentosGaiaNet;
    return carpeta ? carpeta() : QString();
}

// Hands the file to the platform's hook, with only protocol and path filled in. Callers get no
// result: a missing hook is told to the user and nothing else is signalled.
void SubirArchivoGaiaNet(const QString &Protocolo, const QString &Ruta)
{
    const auto &enviar = GanchosPlataforma().EnviarArchivoGaiaNet;
    if (enviar)
        enviar(Protocolo, Ruta, {}, {}, {}, {}, {});
    else
        MensajeAviso(QStringLiteral("No ha sido posible enviar el documento Gaia Net ") + Ruta + u'.');
}

} // namespace

// Checks the form only: nine or more characters with no point, dash, slash or blank. A code of
// nine letters and digits passes, the same code with a dash does not. The control character is not
// verified.
bool TMDFacturacion::EsCIFValido(const QString &CIF)
{
    return CIF.size() > 8 && !CIF.contains(u'.') && !CIF.contains(u'-') && !CIF.contains(u'/') && !CIF.contains(u' ');
}

// Builds the register for a range of customer codes, both ends included. The text is empty if an
// end is not a whole number or the query fails, and also when no customer passes the CIF check.
QString TMDFacturacion::GetDatosClienteGNE(const QString &DesdeCliente, const QString &HastaCliente)
{
    bool desdeOk = false, hastaOk = false;
    const qint64 desde = DesdeCliente.trimmed().toLongLong(&desdeOk);
    const qint64 hasta = HastaCliente.trimmed().toLongLong(&hastaOk);
    if (!desdeOk || !hastaOk)
        return {};
    QList<QVariantMap> clientes;
    try {
        clientes = bd::Filas(QStringLiteral("SELECT CIF, RazonSocial, CadenaConexionEDI, Nombre, Instrucciones "
                                            "FROM CLIENTE WHERE Codigo >= ? AND Codigo <= ? ORDER BY Codigo"),
                             {desde, hasta});
    } catch (const sql::SqlError &) {
        // A failed query gives the same empty text as a range without customers, and the error is
        // not shown.
        return {};
    }
    bool alguno = false;
    const QString texto = TextoXML([&](QXmlStreamWriter &xml) {
        xml.writeStartElement(QStringLiteral("gneBulkPartiesRegister"));
        for (const QVariantMap &c : clientes) {
            const QString cif = c.value(QStringLiteral("CIF")).toString();
            if (!EsCIFValido(cif))
                continue;
            alguno = true;
            const QStringList instrucciones = LineasDeTexto(c.value(QStringLiteral("Instrucciones")).toString());
            // The mail address is given only if the customer's instructions choose this way of
            // sending; otherwise the party goes out without one.
            const QString correo =
                ValorLista(QStringLiteral("TipoEmisionFactura"), instrucciones).contains(u"E-Mail GNE")
                    ? ValorLista(QStringLiteral("EMailEnvioFactura"), instrucciones)
                    : QString();
            const QString buzon = ValorLista(QStringLiteral("NumeroBuzonPVA"),
                                             LineasDeTexto(c.value(QStringLiteral("CadenaConexionEDI")).toString()));
            // The legal name is preferred and the plain name stands in for it; a customer with
            // neither gets no party element.
            QString nombre = c.value(QStringLiteral("RazonSocial")).toString();
            if (nombre.isEmpty())
                nombre = c.value(QStringLiteral("Nombre")).toString();
            if (nombre.isEmpty())
                continue;
            xml.writeStartElement(QStringLiteral("party"));
            xml.writeAttribute(QStringLiteral("id"), cif);
            ElementoCDATA(xml, QStringLiteral("name"), nombre);
            // Address and mailbox are left out when empty, so the register holds no empty elements
            // for them.
            if (!correo.isEmpty())
                xml.writeTextElement(QStringLiteral("emailAddress"), correo);
            if (!buzon.isEmpty())
                xml.writeTextElement(QStringLiteral("ean13"), buzon);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    });
    return alguno ? texto : QString();
}

// Expects the text made by GetDatosClienteGNE. The file name is fixed, so each call replaces the
// previous register, and the upload is skipped when writing fails.
void TMDFacturacion::EnviarDatosClienteGNE(const QString &Datos)
{
    const QString ruta = QDir(CarpetaGaiaNet()).filePath(QStringLiteral("BulkParties.xml"));
    if (EscribirArchivoUTF8(ruta, Datos))
        SubirArchivoGaiaNet(QStringLiteral("BULK_PARTIES"), ruta);
}

QString TMDFacturacion::GetDatosConfiguracionGNE(const TConfiguracionGNE &Datos)
{
    return TextoXML([&](QXmlStreamWriter &xml) {
        xml.writeStartElement(QStringLiteral("gnePreferences"));
        // Each preference is the same element: the key as an attribute, the text as CDATA.
        const auto variable = [&xml](const QString &Clave, const QString &Valor) {
            xml.writeStartElement(QStringLiteral("variable"));
            xml.writeAttribute(QStringLiteral("key"), Clave);
            xml.writeCDATA(Valor);
            xml.writeEndElement();
        };
        // The three default texts are written even when empty, unlike the values per language
        // below.
        variable(QStringLiteral("pdf_mail.from"), Datos.CorreoRemitenteDefecto);
        variable(QStringLiteral("pdf_mail.subject"), Datos.TituloMensajeDefecto);
        variable(QStringLiteral("pdf_mail.body"), Datos.CuerpoMensajeDefecto);
        // A language counts only when sender, title and body are all filled in, so a
        // half-translated message is never written. Its keys are the default ones plus "@" and the
        // language.
        for (const TConfiguracionGNE::TCorreoIdioma &idioma : Datos.Idiomas)
            if (!idioma.Remitente.isEmpty() && !idioma.Titulo.isEmpty() && !idioma.Cuerpo.isEmpty()) {
                variable(QStringLiteral("pdf_mail.from@") + idioma.Idioma, idioma.Remitente);
                variable(QStringLiteral("pdf_mail.subject@") + idioma.Idioma, idioma.Titulo);
                variable(QStringLiteral("pdf_mail.body@") + idioma.Idioma, idioma.Cuerpo);
            }
        variable(QStringLiteral("certificate.public_key"), Datos.ClavePublica);
        if (!Datos.InformacionWebRelaciones.isEmpty())
            variable(QStringLiteral("trafficlight.body"), Datos.InformacionWebRelaciones);
        if (!Datos.CodigoEAN.isEmpty())
            variable(QStringLiteral("ean13"), Datos.CodigoEAN);
        xml.writeEndElement();
    });
}

// Writes the preferences twice, under a fixed name that is uploaded and under a stamped name that
// stays as a record of what was sent.
void TMDFacturacion::EnviarDatosConfiguracionGNE(const QString &Datos)
{
    // The clock is read once, so date and time in the stamp belong to the same instant, even
    // around midnight.
    const QDateTime ahora = Clock::Now();
    const QString sello = ahora.toString(QStringLiteral("yyyy-MM-dd-")) + ahora.toString(QStringLiteral("HHmmss"));
    const QDir carpeta(CarpetaGaiaNet());
    const QString ruta = carpeta.filePath(QStringLiteral("Preferences.xml"));
    // Removed first, so that a failed write does not leave the old preferences under the name that
    // is uploaded.
    QFile::remove(ruta);
    // The upload needs both files: if the stamped copy cannot be written, nothing is sent.
    if (EscribirArchivoUTF8(ruta, Datos) &&
        EscribirArchivoUTF8(carpeta.filePath(QStringLiteral("Preferences-") + sello + QStringLiteral(".xml")), Datos))
        SubirArchivoGaiaNet(QStringLiteral("PREFERENCES"), ruta);
}

} // namespace qvn

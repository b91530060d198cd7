// Corrections of invoices and cancellations the TicketBAI service already
// holds, through the territory's Zuzendu service: the document checked
// against its schema, posted, the reply moving the invoice's state, logged
// and linked in one unit of work.
#include "MDCFactura.h"
#include "MDTicketBAI.h"
#include "RespuestaTBAI.h"
#include "ValoresTributarios.h"

#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/net/ClienteHTTP.h>
#include <platform/suite/SuiteTributaria.h>
#include <sales/SentenciasVentas.h>

#include <QDir>
#include <QFile>

namespace qvn {

using namespace ventas;
using namespace tributario;

namespace {

// Keeps the document in the temporary folder under a name made from the invoice number alone, so a
// later copy for the same invoice replaces the earlier one. The copy is an aid only: its outcome
// does not change what the callers return.
void GuardarZuzendu(int NumeroFactura, const QString &Documento)
{
    EscribirArchivoPrivado(ParametrosAplicacion.DirectorioTemporal + QStringLiteral("TBAI_ZUZENDU_") +
                               QString::number(NumeroFactura) + QStringLiteral(".xml"),
                           Documento.toUtf8());
}

// The children of a signed document's element after its Cabecera, up to its end tag.
QString CuerpoDocumento(const QString &Documento, const QString &Cierre)
{
    const qsizetype desde = Documento.indexOf(QLatin1String("</Cabecera>"));
    const qsizetype hasta = Documento.lastIndexOf(Cierre);
    // A missing header end leaves desde at -1 and a missing closing tag leaves hasta at -1; both
    // cases answer an empty text, which the XML builders pass on as no document.
    if (desde < 0 || hasta < desde)
        return {};
    // 11 is the length of the Cabecera end tag: with desde 40 and hasta 100, the text starts at 51
    // and takes 49 characters, stopping just before the closing tag.
    return Documento.mid(desde + 11, hasta - desde - 11);
}

} // namespace

// A configured version "1.2" becomes "1-2.xsd", the tail both Zuzendu schema names end with.
QString TMDTicketBAI::VersionEsquema() const
{
    return ValorConfiguracionTBAI(QStringLiteral("Version"), true).replace(u'.', u'-') + QStringLiteral(".xsd");
}

// Answers the document itself when it passes the schema, or a text starting with "Error: ".
// EnviarZUZENDU tests that exact prefix before posting, so the two must change together.
QString TMDTicketBAI::comprobarDocumento(int NumeroFactura, const QString &Documento, const QString &Esquema,
                                         bool Copia)
{
    const QString carpeta = CarpetaXSD(QStringLiteral("ticketbai"));
    const QString xsd = QDir(carpeta).filePath(Esquema);
    // The GUID keeps two checks of the same invoice from sharing a working file.
    const QString archivo = ParametrosAplicacion.DirectorioTemporal + NuevoGUID().remove(u'{').remove(u'}') + u'_' +
                            QString::number(NumeroFactura) + QStringLiteral(".xml");
    QString errores;
    if (!EscribirArchivoPrivado(archivo, Documento.toUtf8()))
        errores = QStringLiteral("No se puede escribir el archivo ") + archivo;
    else
        errores = TbcUtilidades::ValidarXMLConEsquema(archivo, xsd, carpeta);
    // Removed before the outcome is looked at, so neither return leaves the working file behind.
    QFile::remove(archivo);
    if (errores.isEmpty())
        return Documento;
    if (Copia)
        GuardarZuzendu(NumeroFactura, Documento);
    return QStringLiteral("Error: ") + errores;
}

// Builds the correction from the invoice's own TicketBAI document: its header is replaced by one
// carrying the action in capitals, and the stored FirmaFactura is added after the body to tie it
// to the invoice. Empty when GetXMLTicketBAI gives no document with the expected tags.
QString TMDTicketBAI::GetXMLZuzenduAlta(int NumeroFactura, const QString &Accion)
{
    const QString cuerpo = CuerpoDocumento(GetXMLTicketBAI(NumeroFactura), QStringLiteral("</T:TicketBai>"));
    if (cuerpo.isEmpty())
        return {};
    const QString firma =
        bd::Fila(QStringLiteral("SELECT FirmaFactura FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura})
            .value(QStringLiteral("FirmaFactura"))
            .toString();
    const QString documento =
        QStringLiteral("<ns2:SubsanacionModificacionTicketBAI xmlns:ns2=\"urn:ticketbai:zuzendu-alta\"><Cabecera>"
                       "<IDVersion>1.0</IDVersion><Accion>") +
        Accion.toUpper() + QStringLiteral("</Accion></Cabecera>") + cuerpo +
        QStringLiteral("<SignatureValueFirmaFactura>") + TMDCFactura::FormatearTexto(firma) +
        QStringLiteral("</SignatureValueFirmaFactura></ns2:SubsanacionModificacionTicketBAI>");
    return comprobarDocumento(NumeroFactura, documento, QStringLiteral("ZuzenduAlta_ticketBaiV") + VersionEsquema(),
                              true);
}

// Same rewrapping for a cancellation, with no action in the header. Line breaks are taken out of
// the stored signature before it is cut, so the 100 characters kept are all signature text.
QString TMDTicketBAI::GetXMLZuzenduAnula(int NumeroFactura)
{
    const QString cuerpo = CuerpoDocumento(GetXMLAnulaTicketBAI(NumeroFactura), QStringLiteral("</T:AnulaTicketBai>"));
    if (cuerpo.isEmpty())
        return {};
    // The signature of the cancellation as stored, cut as the invoice's is.
    const QString firma =
        ValorElementoXMLGuardado(QStringLiteral("TBAIAnulada"), QString::number(NumeroFactura),
                                 QStringLiteral("<ds:SignatureValue>"), QStringLiteral("</ds:SignatureValue>"))
            .remove(u'\n')
            .remove(u'\r')
            .left(100);
    const QString documento =
        QStringLiteral("<T:SubsanacionAnulacionTicketBAI xmlns:T=\"urn:ticketbai:zuzendu-baja\"><Cabecera>"
                       "<IDVersion>1.0</IDVersion></Cabecera>") +
        cuerpo + QStringLiteral("<SignatureValueFirmaAnulacion>") + firma +
        QStringLiteral("</SignatureValueFirmaAnulacion></T:SubsanacionAnulacionTicketBAI>");
    return comprobarDocumento(NumeroFactura, documento, QStringLiteral("ZuzenduAnula_ticketBaiV") + VersionEsquema(),
                              true);
}

// Situacion chooses between correcting the cancellation and correcting the invoice, while
// SituacionTBAI chooses the action and the state to move from. Answers an empty text when there is
// nothing to send, an "Error: " text when the document or the post fails, and otherwise the text
// of the service's reply.
QString TMDTicketBAI::EnviarZUZENDU(int NumeroFactura, const QString &Situacion, const QString &SituacionTBAI)
{
    const bool anulada = Situacion == u"Anulada";
    // An empty state counts as pending: such an invoice is sent, not corrected.
    if ((!anulada && (SituacionTBAI == u"Pendiente" || SituacionTBAI.isEmpty())) ||
        bd::Fila(QStringLiteral("SELECT NumeroFactura FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura})
            .isEmpty())
        return {};
    const QString direccion = ValorConfiguracionTBAI(
        anulada ? QStringLiteral("URLZuzenduAnulacion") : QStringLiteral("URLZuzenduAlta"), false);
    // "Enviado-Incorrecto" asks for Subsanar, "Enviado-Parcial" for Modificar. The action goes
    // only into invoice corrections, but the flag also matters below when the reply is a
    // rejection.
    const bool subsanar = SituacionTBAI == u"Enviado-Incorrecto" || SituacionTBAI == u"Anulado-Incorrecto";
    const QString accion = subsanar ? QStringLiteral("Subsanar") : QStringLiteral("Modificar");
    const QString base = anulada ? QStringLiteral("Anulado") : QStringLiteral("Modificado");
    const QString documento = anulada ? GetXMLZuzenduAnula(NumeroFactura) : GetXMLZuzenduAlta(NumeroFactura, accion);
    if (documento.isEmpty() || documento.startsWith(QLatin1String("Error: ")))
        return documento;

    QByteArray cuerpo;
    // A failed post returns from here with the document kept on disk; no log row is written and
    // the invoice's state stays as it was.
    try {
        TPeticionHTTP peticion = PrepararPeticionTBAI(direccion);
        peticion.Cuerpo = documento.toUtf8();
        cuerpo = EnviarPeticionHTTP(peticion).Cuerpo;
    } catch (const Exception &error) {
        GuardarZuzendu(NumeroFactura, documento);
        return QStringLiteral("Error: ") + error.Message();
    }
    const QString respuestaLog = SinPrefijo(QString::fromUtf8(cuerpo));
    // An empty body is given an Error of its own, so it follows the same path as a reply that
    // cannot be read.
    const TRespuestaTBAI respuesta =
        cuerpo.isEmpty() ? TRespuestaTBAI{{}, {}, {}, {}, QStringLiteral("vacía")} : LeerRespuestaTBAI(respuestaLog);
    // Starting from the current state means an invalid reply, or one with a retry code, writes
    // that same state back and the invoice can be sent again.
    QString resultado, situacion = SituacionTBAI;
    if (!respuesta.Error.isEmpty()) {
        resultado = QStringLiteral("Error: La respuesta del servicio no es válida. ") + respuesta.Error;
    } else {
        resultado = TextoRespuestaTBAI(respuesta);
        if (!EsCodigoReintento(respuesta)) {
            if (respuesta.Estado != u"00") {
                // A rejected Subsanar keeps its state, so "Enviado-Incorrecto" stays and the next
                // try is again a Subsanar. A rejected Modificar turns "Enviado-Correcto" into
                // "Modificado-Incorrecto".
                if (!subsanar)
                    situacion = base + QStringLiteral("-Incorrecto");
                GuardarZuzendu(NumeroFactura, documento);
            } else {
                // State "00" with validations still counts as accepted, but is recorded as
                // "-Parcial".
                situacion = base + (respuesta.Validaciones.isEmpty() ? QStringLiteral("-Correcto")
                                                                     : QStringLiteral("-Parcial"));
            }
        }
    }
    // The exchange is logged whatever the reply was, even an invalid one. Log row, link and state
    // go together, so a state never changes without its log entry. The post has already been made
    // by now; an error here replaces the reply's text in the answer.
    const QString error = EnUnidadDeTrabajo([&] {
        const int id = InsertarLogSII(
            {base, documento, respuestaLog, QStringLiteral("ZuzenduBAI"), QString::number(NumeroFactura), QString()});
        RelacionarConLogSII(QStringLiteral("FACTURA"), QString::number(NumeroFactura), id);
        bd::Ejecutar(QStringLiteral("UPDATE FACTURA SET SituacionTBAI = ? WHERE NumeroFactura = ?"),
                     {situacion, NumeroFactura});
        return QString();
    });
    return error.isEmpty() ? resultado : error;
}

} // namespace qvn

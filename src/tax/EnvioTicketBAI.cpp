// A signed invoice's TicketBAI record posted to the territory's service (or
// queued for the queue manager), the reply read, the invoice's state moved
// and the exchange logged, state, log and link in one unit of work after the
// call.
#include "MDCFactura.h"
#include "MDEnvioBatuz.h"
#include "MDSDH.h"
#include "MDTicketBAI.h"
#include "RespuestaTBAI.h"
#include "ValoresTributarios.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/ModuloDatosComandos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/net/ClienteHTTP.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

#include <QFile>
#include <QXmlStreamReader>

namespace qvn {

using namespace ventas;

namespace tributario {

// Reads the reply in one forward pass, with ruta holding the names of the open elements. A field
// is recognised by its depth and parent, so the Descripcion under Salida (depth 3) and the one
// under ResultadosValidacion (depth 4) are kept apart. Problems are returned in Error, not thrown;
// fields read before a syntax error stay filled, so callers check Error first.
TRespuestaTBAI LeerRespuestaTBAI(const QString &Texto)
{
    TRespuestaTBAI r;
    QXmlStreamReader xml(Texto);
    QStringList ruta;
    QString codigo;
    bool salida = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ruta << xml.name().toString();
            // A different root ends the reading at once, so an HTML error page, for example, is
            // not taken for a reply without results.
            if (ruta.size() == 1 && ruta.first() != u"TicketBaiResponse") {
                r.Error = QStringLiteral("La respuesta no es TicketBaiResponse");
                return r;
            }
            salida = salida || (ruta.size() == 2 && ruta[1] == u"Salida");
            if (!salida || ruta.size() < 3)
                continue;
            const QString nombre = ruta.last();
            if (ruta.size() == 3 && nombre == u"Estado") {
                r.Estado = xml.readElementText();
                // readElementText has already consumed the end tag, so the main loop will not see
                // it. The name must be removed here, or the depths of all the following elements
                // would be off by one.
                ruta.removeLast();
            } else if (ruta.size() == 3 && nombre == u"Descripcion") {
                r.Descripcion = xml.readElementText();
                ruta.removeLast();
            } else if (ruta.size() == 4 && ruta[2] == u"ResultadosValidacion" && nombre == u"Codigo") {
                codigo = xml.readElementText();
                ruta.removeLast();
            } else if (ruta.size() == 4 && ruta[2] == u"ResultadosValidacion" && nombre == u"Descripcion") {
                // The code is the one read just before, so within a result Codigo has to come
                // ahead of Descripcion. Codigos and Validaciones grow together, one entry each per
                // description.
                r.Codigos << codigo;
                r.Validaciones << codigo + QStringLiteral(": ") + xml.readElementText();
                ruta.removeLast();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            ruta.removeLast();
        }
    }
    if (xml.hasError())
        r.Error = xml.errorString();
    else if (ruta.isEmpty() && r.Estado.isEmpty() && r.Descripcion.isEmpty() && r.Validaciones.isEmpty())
        r.Error = QStringLiteral("La respuesta no contiene Salida");
    return r;
}

// Removes the namespace prefix declared first in the reply, if its value begins with urn:. With
// xmlns:ns2="urn:x" the prefix is ns2; deleting ":ns2" leaves xmlns="urn:x", and deleting "ns2:"
// turns ns2:Salida into Salida. Text without such a declaration is returned unchanged.
QString SinPrefijo(const QString &Respuesta)
{
    const qsizetype xmlns = Respuesta.indexOf(QLatin1String("xmlns:"));
    if (xmlns < 0)
        return Respuesta;
    const qsizetype igual = Respuesta.indexOf(u'=', xmlns);
    // Five characters are enough for the opening quote and "urn:".
    if (igual < 0 || !Respuesta.mid(igual + 1, 5).contains(QLatin1String("urn:")))
        return Respuesta;
    const QString prefijo = Respuesta.mid(xmlns + 6, igual - xmlns - 6);
    // An empty prefix would make the removals below delete every colon in the reply.
    if (prefijo.isEmpty())
        return Respuesta;
    QString t = Respuesta;
    t.remove(u':' + prefijo);
    t.remove(prefijo + u':');
    return t;
}

// Tells whether at least one validation carries a code for which the invoice stays pending,
// whatever the reply's Estado. Codes are compared as text, so the leading zeros count.
bool EsCodigoReintento(const TRespuestaTBAI &Respuesta)
{
    static const QStringList reintentar{QStringLiteral("001"), QStringLiteral("005"), QStringLiteral("006"),
                                        QStringLiteral("007")};
    return std::any_of(Respuesta.Codigos.cbegin(), Respuesta.Codigos.cend(),
                       [](const QString &c) { return reintentar.contains(c); });
}

// Joins the description and the validations with a bar, as in "Recibido|001: texto, 002: texto".
// Without validations there is no bar.
QString TextoRespuestaTBAI(const TRespuestaTBAI &Respuesta)
{
    QString texto = Respuesta.Descripcion;
    if (!Respuesta.Validaciones.isEmpty())
        texto += u'|' + Respuesta.Validaciones.join(QStringLiteral(", "));
    return texto;
}

} // namespace tributario

using namespace tributario;

namespace {

// The copy kept for inspection of a document not sent or rejected.
void GuardarRechazado(int NumeroFactura, const QString &Documento)
{
    tributario::EscribirArchivoPrivado(ParametrosAplicacion.DirectorioTemporal + QStringLiteral("TBAI_") +
                                           QString::number(NumeroFactura) + QStringLiteral(".xml"),
                                       Documento.toUtf8());
}

} // namespace

// Returns the body of the reply. The request is built anew on each attempt. Only a transient error
// is caught; others leave at once. UltimoError holds the text of the latest transient failure and
// is not cleared when a later attempt succeeds.
QByteArray TMDTicketBAI::publicarTBAI(const QString &Direccion, const QString &Documento, QString &UltimoError)
{
    // A transfer that broke after the request went out is tried again, a
    // bounded number of times and after a pause; any other failure ends here.
    for (int intento = 1;; ++intento) {
        try {
            TPeticionHTTP peticion = PrepararPeticionTBAI(Direccion);
            peticion.Cuerpo = Documento.toUtf8();
            return EnviarPeticionHTTP(peticion).Cuerpo;
        } catch (const EHTTPErrorTransitorio &error) {
            UltimoError = error.Message();
            // On the last permitted attempt the exception goes on to the caller, which treats it
            // like any other failed transfer.
            if (intento >= IntentosEnvio)
                throw;
            // The wait grows with the attempt: 1000 after the first failure, 2000 after the
            // second.
            Pausa()(1000 * intento);
        }
    }
}

// Sends or cancels one invoice and returns the text for the user, starting with "Error" when it
// could not be done. Demo mode and an unknown invoice number give an empty text without contacting
// the service. Bizkaia companies with BATUZ go through enviarLROE; the others post the signed
// document stored in BLOBTAB.
QString TMDTicketBAI::EnviarTicketBAI(int NumeroFactura, const QString &Accion)
{
    if (EsModoDemo() ||
        bd::Fila(QStringLiteral("SELECT NumeroFactura FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura})
            .isEmpty())
        return {};
    const bool enviar = Accion == u"Enviar";
    const QString direccion =
        ValorConfiguracionTBAI(enviar ? QStringLiteral("URLAlta") : QStringLiteral("URLAnulacion"), false);
    const QString tipoDocumento = Accion == u"Anular" ? QStringLiteral("TBAIAnulada") : QStringLiteral("TBAI");
    const QString base = enviar ? QStringLiteral("Enviado") : QStringLiteral("Anulado");
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    // This route ends here: enviarLROE builds its own XML, so the signed document and the state
    // handling below do not apply to it. The model is 240 when the authority's name contains that
    // number, and 140 otherwise.
    if (regimenes.OrganismoTributario.contains(QLatin1String("Bizkaia")) && regimenes.TieneBATUZEnFacturacion == u"SI")
        return enviarLROE(NumeroFactura, Accion, direccion,
                          regimenes.OrganismoTributario.contains(QLatin1String("240")) ? QStringLiteral("240")
                                                                                       : QStringLiteral("140"));

    const QString documento =
        bd::Fila(
            QStringLiteral(
                "SELECT Descripcion FROM BLOBTAB WHERE NombreTabla = 'FACTURA' AND IdObjeto = ? AND ClaveTabla = ?"),
            {tipoDocumento, QString::number(NumeroFactura)})
            .value(QStringLiteral("Descripcion"))
            .toString();
    // An invoice without its signed document (a proforma, one never signed) has
    // nothing to send; a cancellation the user asked for says why nothing went.
    if (documento.isEmpty())
        return Accion == u"Anular" ? QStringLiteral("Error: La factura no tiene su documento de anulación firmado.")
                                   : QString();

    // A transfer that broke after the request went out is tried again, a
    // bounded number of times and after a pause; any other failure ends here.
    QByteArray cuerpo;
    QString ultimoError;
    try {
        cuerpo = publicarTBAI(direccion, documento, ultimoError);
    } catch (const Exception &error) {
        // The transfer failed, so no state is changed and no exchange is logged; the document is
        // only left in the temporary directory.
        GuardarRechazado(NumeroFactura, documento);
        return QStringLiteral("Error: ") + error.Message();
    }

    QString resultado, situacion, respuestaLog;
    if (cuerpo.isEmpty()) {
        respuestaLog = ultimoError;
    } else {
        respuestaLog = SinPrefijo(QString::fromUtf8(cuerpo));
        const TRespuestaTBAI respuesta = LeerRespuestaTBAI(respuestaLog);
        // An unreadable reply leaves situacion empty, which keeps the invoice's state untouched,
        // but the exchange is still logged below.
        if (!respuesta.Error.isEmpty()) {
            resultado = QStringLiteral("Error: La respuesta del servicio no es válida. ") + respuesta.Error;
        } else {
            resultado = TextoRespuestaTBAI(respuesta);
            situacion = QStringLiteral("Pendiente");
            // The retry codes are looked at before Estado and win over it. Otherwise an "Enviar"
            // with "00" gives "Enviado-Correcto", or "Enviado-Parcial" if there are validations,
            // and another Estado gives "Enviado-Incorrecto". "Anular" does the same with "Anulado"
            // in front.
            if (!EsCodigoReintento(respuesta)) {
                if (respuesta.Estado != u"00") {
                    situacion = base + QStringLiteral("-Incorrecto");
                    GuardarRechazado(NumeroFactura, documento);
                } else {
                    situacion = base + (respuesta.Validaciones.isEmpty() ? QStringLiteral("-Correcto")
                                                                         : QStringLiteral("-Parcial"));
                }
            }
        }
    }

    // The call to the service is over by now, so the transaction does not stay open while waiting
    // for the network. The log entry is inserted first because its id is needed to link it to the
    // invoice.
    const QString error = EnUnidadDeTrabajo([&] {
        if (!situacion.isEmpty())
            bd::Ejecutar(QStringLiteral("UPDATE FACTURA SET SituacionTBAI = ? WHERE NumeroFactura = ?"),
                         {situacion, NumeroFactura});
        const int id = tributario::InsertarLogSII(
            {base, documento, respuestaLog, QStringLiteral("TicketBAI"), QString::number(NumeroFactura), QString()});
        tributario::RelacionarConLogSII(QStringLiteral("FACTURA"), QString::number(NumeroFactura), id);
        return QString();
    });
    // A failure of the unit of work takes precedence over the text of the reply.
    return error.isEmpty() ? resultado : error;
}

// Sends the invoice as a one-element list through the Batuz modules. The action decides the
// chapter, the book and the kind of operation, and the model chooses between the 140 and 240
// variant of the book and of the generator. The modules must exist, and processing the reply is
// left to MDCFactura.
QString TMDTicketBAI::enviarLROE(int NumeroFactura, const QString &Accion, const QString &Direccion,
                                 const QString &Modelo)
{
    if (!MDCFactura || !MDEnvioBatuz)
        return QStringLiteral("Error: El módulo de envío a Batuz no está activo.");
    const QString numero = QString::number(NumeroFactura);
    // The fiscal year comes from the invoice's own date, not from today, so an invoice of the past
    // year sent in January goes to the past year's book.
    const QString ejercicio = QString::number(
        tributario::FechaDeValor(
            bd::Fila(QStringLiteral("SELECT Fecha FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura})
                .value(QStringLiteral("Fecha")))
            .year());
    const bool es240 = Modelo == u"240";
    QString capitulo, libro, accionRespuesta;
    if (Accion == u"Enviar") {
        capitulo = QStringLiteral("1.1");
        libro = es240 ? QStringLiteral("FE_CSG") : QStringLiteral("FE_CF_CSG");
        accionRespuesta = QStringLiteral("Alta");
    } else if (Accion == u"Anular") {
        capitulo = QStringLiteral("1.1");
        libro = es240 ? QStringLiteral("FE_A_CSG") : QStringLiteral("FE_A_CF_CSG");
        accionRespuesta = QStringLiteral("Baja");
    } else {
        // Actions other than "Enviar" and "Anular" go to chapter 1.2. Those containing "/Alta" are
        // registered as new there, and the rest as modifications.
        capitulo = QStringLiteral("1.2");
        libro = es240 ? QStringLiteral("FE_SSG") : QStringLiteral("FE_CF_SSG");
        accionRespuesta =
            Accion.contains(QLatin1String("/Alta")) ? QStringLiteral("Alta") : QStringLiteral("Modificacion");
    }
    QStringList procesadas;
    QString documentos, xml;
    // The generators fill procesadas and documentos, which the reply processing needs later. Mind
    // the argument order: the cancellation variants take the list before the year, the others the
    // year first.
    try {
        const QStringList lista{numero};
        if (Accion == u"Enviar")
            xml = es240 ? MDCFactura->GetXML_CSG_240(ejercicio, lista, false, procesadas, documentos)
                        : MDCFactura->GetXML_CSG_140(TMDCFactura::SentenciaSQLFactura_140(), ejercicio, lista, false,
                                                     procesadas, documentos);
        else if (Accion == u"Anular")
            xml = es240 ? MDCFactura->GetXML_CSG_240_Anulada(lista, ejercicio, false, procesadas, documentos)
                        : MDCFactura->GetXML_CSG_140_Anulada(lista, ejercicio, false, procesadas, documentos);
        else
            xml = es240 ? MDCFactura->GetXML_SSG_240(ejercicio, lista, accionRespuesta, false, procesadas, documentos)
                        : MDCFactura->GetXML_SSG_140(TMDCFactura::SentenciaSQLFactura_140(), ejercicio, lista,
                                                     accionRespuesta, false, procesadas, documentos);
    } catch (const Exception &error) {
        return QStringLiteral("Error: ") + error.Message();
    }
    xml = TMDEnvioBatuz::FormatearXML(xml);
    const QString respuesta = MDEnvioBatuz->EnviarXML(xml, Modelo, libro, capitulo, ejercicio, Direccion);
    // EnviarXML returns either an error text or the path of the file with the reply, and the
    // prefix is what tells them apart.
    if (respuesta.startsWith(QLatin1String("Error")))
        return respuesta;
    // The file is deleted on leaving the function, after ProcesarRespuestaLROE has finished with
    // it, and also if that call throws.
    const auto borrar = OnScopeExit([&] { QFile::remove(respuesta); });
    return MDCFactura->ProcesarRespuestaLROE(Modelo, libro, respuesta, procesadas, accionRespuesta, xml, documentos,
                                             false);
}

void TMDTicketBAI::MostrarMsgEnviarTicketBAI(const QString &TextoMsg)
{
    TMDSDH::MostrarMsgEnviarSDH(TextoMsg, QStringLiteral("Ticket BAI"));
}

// Warns when signed invoices are still to be sent, and opens the sending list if the user may use
// it and its window is registered. The return value says that invoices are pending, not that the
// window was opened. Companies without TicketBAI, or in Bizkaia with BATUZ set to "NO", are not
// checked.
bool TMDTicketBAI::CheckFacturasTBAIPendientes()
{
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    if (regimenes.TieneTicketBAI != u"SI" || (regimenes.OrganismoTributario.contains(QLatin1String("Bizkaia")) &&
                                              regimenes.TieneBATUZEnFacturacion == u"NO"))
        return false;
    // The range on FirmaFactura selects invoices with a signature, since an empty or null one
    // falls outside it. Cancelled invoices count while their state still says sent, even
    // "Enviado-Correcto", because their cancellation has yet to go. Null is tested separately, as
    // IN does not match it.
    if (bd::Fila(
            QStringLiteral("SELECT TOP 1 NumeroFactura FROM FACTURA WHERE FirmaFactura >= '!' AND FirmaFactura <= ? "
                           "AND Origen <> 'Autofactura' AND (SituacionTBAI IN ('Pendiente', 'Enviado-Incorrecto', "
                           "'Anulado-Incorrecto', 'Enviado-Parcial') OR (SituacionTBAI LIKE '%Enviado-%' AND "
                           "Situacion = 'Anulada') OR SituacionTBAI IS NULL OR SituacionTBAI = '')"),
            {QString(100, u'z')})
            .isEmpty())
        return false;
    MensajeInformacion(
        QStringLiteral("Tiene facturas pendientes de enviar a TicketBAI. Debe realizar este proceso inmediatamente. "));
    if (ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                              QStringLiteral("Envío de Facturas a TicketBAI/BATUZ")))
        if (const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fTBAISRVE"))) {
            TForm *form = nullptr;
            LlamarPrograma(clase, form, QStringLiteral("fTBAISRVE"));
        }
    return true;
}

// Leaves the sending as a command for the queue manager instead of doing it now. The function is
// named by a string, so renaming it is not caught by the compiler. Parameters go one per line, as
// NumeroFactura=15 and then Accion=Enviar.
void TMDTicketBAI::EnviarTicketBAI_Async(int NumeroFactura, const QString &Accion)
{
    if (EsModoDemo())
        return;
    // The instance comes from the PARAFACT row with the highest IdRegistro; without rows it is an
    // empty text.
    const QString instancia =
        bd::Fila(QStringLiteral("SELECT TOP 1 IdInstanciaQMAsync FROM PARAFACT ORDER BY IdRegistro DESC"))
            .value(QStringLiteral("IdInstanciaQMAsync"))
            .toString();
    InsertarComando(*ModuloDatos, QStringLiteral("Funcion"), QStringLiteral("MDFacturacion.EnviarTicketBAI"),
                    QStringLiteral("NumeroFactura=") + QString::number(NumeroFactura) + QStringLiteral("\r\nAccion=") +
                        Accion,
                    QStringLiteral("MDFacturacion.EnviarTicketBAI_Async"), QString(), QString(), instancia);
}

} // namespace qvn

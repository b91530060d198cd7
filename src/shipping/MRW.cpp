// MRW over its SOAP service (TransmEnvio, EtiquetaEnvio, CancelarEnvio), every
// call with an AuthInfo header built afresh: the shipment with its parcels and
// notifications, the label as PDF or ZPL, and the cancellation.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/data/Funciones.h>
#include <platform/rtl/FormatSettings.h>
#include <platform/rtl/Textos.h>

#include <QXmlStreamWriter>

namespace qvn {

namespace {

// Writes (name, value) pairs as text elements, in order.
void Campos(QXmlStreamWriter &Xml, const QList<QPair<QString, QString>> &Lista)
{
    // List order becomes element order in the request, so the order of the pairs matters. A blank
    // value still writes its element, empty.
    for (const auto &[nombre, valor] : Lista)
        Xml.writeTextElement(nombre, valor);
}

// Calls an operation of MRWEnvio with a fresh AuthInfo; Peticion writes the operation's request's children.
TNodoXML LlamarMRW(TMDServiciosWeb &M, const QString &Configuracion, const QString &Operacion, const QString &URL,
                   const std::function<void(QXmlStreamWriter &Xml)> &Peticion)
{
    const TServicioSOAP &servicio = ServicioSOAP(QStringLiteral("HTTPRIO_MRW"), Operacion);
    const QString &ns = servicio.EspacioNombres;
    // The first writer fills the SOAP header and the second the body. The credentials are read
    // from the configuration text on each call, so nothing is kept between calls.
    return LlamarServicioSOAP(
        M, servicio, URL,
        [&](QXmlStreamWriter &Xml) {
            Xml.writeStartElement(QStringLiteral("AuthInfo"));
            // Header and body are separate branches of the document, so neither inherits the
            // other's default namespace and each has to declare it. The declaration applies to the
            // element just opened, so it must come before any child is written.
            Xml.writeDefaultNamespace(ns);
            Campos(Xml, {{QStringLiteral("CodigoFranquicia"), ValorCfg(Configuracion, "CodigoFranquicia")},
                         {QStringLiteral("CodigoAbonado"), ValorCfg(Configuracion, "CodigoAbonado")},
                         {QStringLiteral("CodigoDepartamento"), ValorCfg(Configuracion, "CodigoDepartamento")},
                         {QStringLiteral("UserName"), ValorCfg(Configuracion, "Usuario")},
                         {QStringLiteral("Password"), ValorCfg(Configuracion, "ClaveAcceso")}});
            Xml.writeEndElement();
        },
        [&](QXmlStreamWriter &Xml) {
            // The body element bears the operation's name except for the label: EtiquetaEnvio is
            // sent as GetEtiquetaEnvio, while CancelarEnvio goes out as CancelarEnvio.
            Xml.writeStartElement(Operacion == u"EtiquetaEnvio" ? QStringLiteral("GetEtiquetaEnvio") : Operacion);
            Xml.writeDefaultNamespace(ns);
            Xml.writeStartElement(QStringLiteral("request"));
            // Peticion writes inside the open request element and must close every element it
            // opens itself; otherwise the two closings below would end the wrong ones.
            Peticion(Xml);
            Xml.writeEndElement();
            Xml.writeEndElement();
        });
}

// The result element of a reply (TransmEnvioResult, ...): Estado, Mensaje and the rest.
const TNodoXML &ResultadoMRW(const TNodoXML &Respuesta)
{
    // Only direct children are searched and the first match wins. The reference returned points
    // into Respuesta, so a caller must keep the reply in a variable or copy the node within the
    // same statement.
    for (const TNodoXML &h : Respuesta.Hijos)
        if (h.Nombre.endsWith(QLatin1String("Result")))
            return h;
    // A reply without a result raises instead of returning an empty node, so callers read Estado
    // only from a node that was found.
    throw Exception(QStringLiteral("La respuesta de MRW no contiene el resultado de ") + Respuesta.Nombre);
}

} // namespace

void TMDServiciosWeb::ObtenerListaBultosMRW(int NumeroAlbaran, QList<TBultoMRW> &Bultos)
{
    if (MetodoExtImplementado(QStringLiteral("ObtenerListaBultosMRW")))
        return;
    // Medidas is stored as length, width, height, while the parcel record starts with the height,
    // hence the token order 2, 0, 1. For note 1234 and container 2 measuring "40x30x20" this gives
    // Alto 20, Largo 40, Ancho 30 and Referencia "1234-2". Parcels are added to whatever the list
    // already holds.
    for (const TBultoPacking &b : BultosPacking(NumeroAlbaran))
        Bultos.append({ObtenerToken(2, b.Medidas, QStringLiteral("x")), ObtenerToken(0, b.Medidas, QStringLiteral("x")),
                       ObtenerToken(1, b.Medidas, QStringLiteral("x")),
                       QString::number(NumeroAlbaran) + u'-' + b.Envase, b.Peso});
}

void TMDServiciosWeb::ObtenerNotificacionesMRW(const QString &Canal, const QString &Tipo,
                                               QList<TNotificacionMRW> &Notificaciones, const QString &Telefono,
                                               const QString &Email)
{
    if (MetodoExtImplementado(QStringLiteral("ObtenerNotificacionesMRW")))
        return;
    // Several addresses may be stored separated by semicolons, and only the text before the first
    // one is used: "first;second" gives "first". A blank address or telephone adds no
    // notification.
    if (Canal == u"1" && !Email.isEmpty())
        Notificaciones.append({Canal, Tipo, Email.section(u';', 0, 0)});
    else if (Canal == u"2" && !Telefono.isEmpty())
        Notificaciones.append({Canal, Tipo, Telefono});
}

void TMDServiciosWeb::ObtenerDatosEnvioMRW(const QString &CfgEtiqueta, int NumeroAlbaran, TPeticionMRW &Peticion)
{
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioMRW")))
        return;
    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    // These names are the XML element names, written later in this order by GenerarExpedicionMRW.
    Peticion.DatosEntrega = {{QStringLiteral("Nif"), e.Destinatario_CIF},
                             {QStringLiteral("Nombre"), e.Destinatario_Nombre},
                             {QStringLiteral("Telefono"), e.Destinatario_Telefono},
                             {QStringLiteral("ALaAtencionDe"), e.Destinatario_PersonaContacto}};
    // The address has its own list because it is written as a nested Direccion element inside
    // DatosEntrega.
    Peticion.Direccion = {{QStringLiteral("Via"), e.Destinatario_Direccion},
                          {QStringLiteral("CodigoPostal"), e.Destinatario_CodigoPostal},
                          {QStringLiteral("Poblacion"), e.Destinatario_Poblacion}};
    const QString servicio = ParametroEtiqueta(CfgEtiqueta, "TipoServicio");
    // Only the date part of the transport time is sent, so 5 March 2024 goes as "05/03/2024". The
    // service code stays text, which keeps its leading zeros.
    Peticion.DatosServicio = {
        {QStringLiteral("Fecha"), e.FechaTransporte.date().toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("Referencia"), QString::number(NumeroAlbaran)},
        {QStringLiteral("CodigoServicio"), servicio}};
    // Frecuencia is sent for these two service codes only. The comparison is on the exact text, so
    // "800" would not match.
    if (servicio == u"0005" || servicio == u"0800")
        Peticion.DatosServicio.append({QStringLiteral("Frecuencia"), ParametroEtiqueta(CfgEtiqueta, "Frecuencia")});
    // Without an exact "SI" the parcel list stays empty and the request carries no breakdown. The
    // parcel count and weight below come from the note itself in either case, not from this list.
    if (ParametroEtiqueta(CfgEtiqueta, "DesgloseBultos") == u"SI")
        ObtenerListaBultosMRW(NumeroAlbaran, Peticion.Bultos);
    Peticion.NumeroBultos = QString::number(e.Bultos);
    // QString::number writes a point whatever the locale, so it is replaced by the application's
    // decimal separator: 12.5 becomes "12,5" where that is a comma. Up to 15 significant digits
    // are kept, without trailing zeros.
    Peticion.Peso = QString::number(e.Peso, 'g', 15).replace(u'.', FormatSettings().DecimalSeparator);
    const QString canal = ParametroEtiqueta(CfgEtiqueta, "CanalNotificacion");
    const QString tipo = ParametroEtiqueta(CfgEtiqueta, "TipoNotificacion");
    // Both the channel and the type must be configured; with either one blank no notification is
    // requested.
    if (!canal.isEmpty() && !tipo.isEmpty())
        ObtenerNotificacionesMRW(canal, tipo, Peticion.Notificaciones, e.Destinatario_Telefono, e.Destinatario_Email);
}

void TMDServiciosWeb::GenerarExpedicionMRW(const QString &CfgEtiqueta, const QString &Configuracion, QString &Resultado,
                                           int NumeroAlbaran)
{
    const QString url = DireccionServicio(Configuracion, QStringLiteral("URL"));
    TPeticionMRW peticion;
    // The request is gathered before the log is opened, so a note that cannot be read raises
    // without leaving the log active.
    ObtenerDatosEnvioMRW(CfgEtiqueta, NumeroAlbaran, peticion);
    ActivarLog(Configuracion, QStringLiteral("MRW"),
               QStringLiteral("GenerarExpedicion_") + QString::number(NumeroAlbaran));
    const TNodoXML respuesta =
        LlamarMRW(*this, Configuracion, QStringLiteral("TransmEnvio"), url, [&](QXmlStreamWriter &Xml) {
            // DatosEntrega holds the nested address first and the consignee's own fields after it.
            Xml.writeStartElement(QStringLiteral("DatosEntrega"));
            Xml.writeStartElement(QStringLiteral("Direccion"));
            Campos(Xml, peticion.Direccion);
            Xml.writeEndElement();
            Campos(Xml, peticion.DatosEntrega);
            Xml.writeEndElement();
            Xml.writeStartElement(QStringLiteral("DatosServicio"));
            Campos(Xml, peticion.DatosServicio);
            // With no parcels the whole Bultos element is left out, not written empty.
            // Notificaciones below follows the same rule.
            if (!peticion.Bultos.isEmpty()) {
                Xml.writeStartElement(QStringLiteral("Bultos"));
                for (const TBultoMRW &b : peticion.Bultos) {
                    Xml.writeStartElement(QStringLiteral("BultoRequest"));
                    Campos(Xml, {{QStringLiteral("Alto"), b.Alto},
                                 {QStringLiteral("Largo"), b.Largo},
                                 {QStringLiteral("Ancho"), b.Ancho},
                                 {QStringLiteral("Referencia"), b.Referencia},
                                 {QStringLiteral("Peso"), b.Peso}});
                    Xml.writeEndElement();
                }
                Xml.writeEndElement();
            }
            Campos(Xml,
                   {{QStringLiteral("NumeroBultos"), peticion.NumeroBultos}, {QStringLiteral("Peso"), peticion.Peso}});
            if (!peticion.Notificaciones.isEmpty()) {
                Xml.writeStartElement(QStringLiteral("Notificaciones"));
                for (const TNotificacionMRW &n : peticion.Notificaciones) {
                    Xml.writeStartElement(QStringLiteral("NotificacionRequest"));
                    Campos(Xml, {{QStringLiteral("CanalNotificacion"), n.Canal},
                                 {QStringLiteral("TipoNotificacion"), n.Tipo},
                                 {QStringLiteral("MailSMS"), n.MailSMS}});
                    Xml.writeEndElement();
                }
                Xml.writeEndElement();
            }
            Xml.writeEndElement();
        });
    // The log is closed before the reply is examined, so the early return and a reply without a
    // result both leave it closed.
    DesactivarLog();
    const TNodoXML &envio = ResultadoMRW(respuesta);
    // Any Estado other than "1" counts as a refusal: MRW's message is passed on and nothing is
    // stored with the note.
    if (TextoHijo(envio, "Estado") != u"1") {
        Resultado = QStringLiteral("Error: ") + TextoHijo(envio, "Mensaje");
        return;
    }
    const QString numeroEnvio = TextoHijo(envio, "NumeroEnvio");
    // Accepted: the shipment is stored before its label, so that a label
    // that fails leaves it to be cancelled.
    GuardarExpedicionAlbaran(NumeroAlbaran, numeroEnvio, QString());
    const QString tipo = ParametroEtiqueta(CfgEtiqueta, "TipoEtiqueta");
    // The label call is not logged.
    const TNodoXML etiqueta =
        ResultadoMRW(LlamarMRW(*this, Configuracion, QStringLiteral("EtiquetaEnvio"), url, [&](QXmlStreamWriter &Xml) {
            Xml.writeTextElement(QStringLiteral("NumeroEnvio"), numeroEnvio);
            // The label type is named only for ZPL; for "PDF" the element is omitted.
            if (tipo == u"ZPL")
                Xml.writeTextElement(QStringLiteral("TipoEtiquetaEnvio"), QStringLiteral("3"));
        }));
    // A label MRW refuses was passed over in silence: the shipment stays, the user is told.
    if (TextoHijo(etiqueta, "Estado") != u"1") {
        Resultado = QStringLiteral("Error: ") + TextoHijo(etiqueta, "Mensaje");
        return;
    }
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    const bool pdf = tipo == u"PDF";
    // The two formats arrive in different elements. A PDF comes as base64 and is decoded to bytes,
    // while ZPL is plain text, split into lines and joined again before being encoded as UTF-8.
    const QByteArray datos = pdf ? DecodificarBase64(TextoHijo(etiqueta, "EtiquetaFile"))
                                 : TextoDeLineas(LineasDeTexto(TextoHijo(etiqueta, "EtiquetaFileZpl"))).toUtf8();
    // The label's stored name, such as "Etiqueta-555" for shipment 555, has no extension, unlike
    // the file name. EliminarExpedicionMRW builds the same text to find the label, so both must
    // change together. Resultado is not written on success.
    GuardarEImprimirEtiqueta(NumeroAlbaran, datos,
                             QStringLiteral("Etiqueta-") + numeroEnvio +
                                 (pdf ? QStringLiteral(".PDF") : QStringLiteral(".TXT")),
                             QStringLiteral("EtiquetaMRW"), pdf ? QStringLiteral("PDF") : QStringLiteral("TXT"),
                             QStringLiteral("Etiqueta-") + numeroEnvio, Configuracion, impresora);
}

void TMDServiciosWeb::EliminarExpedicionMRW(const QString &IdEnvio, const QString &Configuracion, QString &Resultado,
                                            int NumeroAlbaran)
{
    const QString url = DireccionServicio(Configuracion, QStringLiteral("URL"));
    ActivarLog(Configuracion, QStringLiteral("MRW"),
               QStringLiteral("EliminarExpedicion_") + QString::number(NumeroAlbaran));
    const TNodoXML respuesta =
        LlamarMRW(*this, Configuracion, QStringLiteral("CancelarEnvio"), url, [&](QXmlStreamWriter &Xml) {
            Xml.writeStartElement(QStringLiteral("CancelaEnvio"));
            Xml.writeTextElement(QStringLiteral("NumeroEnvioOriginal"), IdEnvio);
            Xml.writeEndElement();
        });
    DesactivarLog();
    const TNodoXML &anulacion = ResultadoMRW(respuesta);
    // A refused cancellation returns here, so the note keeps its shipment number and labels and
    // the request can be repeated.
    if (TextoHijo(anulacion, "Estado") != u"1") {
        Resultado = QStringLiteral("Error: ") + TextoHijo(anulacion, "Mensaje");
        return;
    }
    // The local data is cleared only once MRW has accepted the cancellation. An "Error: ..." from
    // this step therefore means that the shipment is cancelled at MRW but still recorded with the
    // note.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
}

} // namespace qvn

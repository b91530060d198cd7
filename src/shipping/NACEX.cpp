// NACEX over its SOAP service, whose operations take and give plain lists of
// texts: the shipment as 83 texts by position with its declared value, the
// label as printer text or PNG images, and the cancellation.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>

#include <QXmlStreamWriter>

namespace qvn {

namespace {

// "00000.000" with a point.
QString Cantidad3(QString Texto)
{
    // Texto is a copy, so the caller's text stays as it was. FormatFloat may give a decimal comma:
    // "00012,500" becomes "00012.500", and a text that already has a point passes unchanged.
    return Texto.replace(u',', u'.');
}

// Calls an operation with the user, the password, its other texts and, when
// not empty, its list of texts (the items of arrayOfString_3); answers the
// texts of the reply's list.
QStringList LlamarNACEX(TMDServiciosWeb &M, const QString &Configuracion, const QString &Operacion,
                        const QStringList &Textos, const QStringList &Lista)
{
    // The table entry for the operation supplies the namespace used both for the declaration and
    // for the operation's element.
    const TServicioSOAP &servicio = ServicioSOAP(QStringLiteral("HTTPRIO_NACEX"), Operacion);
    const TNodoXML respuesta = LlamarServicioSOAP(
        M, servicio, DireccionServicio(Configuracion, QStringLiteral("URL")), {}, [&](QXmlStreamWriter &Xml) {
            // Binds the prefix ns1 before the element is opened, so that the operation takes it
            // instead of a generated prefix. The parameters inside are written without a
            // namespace.
            Xml.writeNamespace(servicio.EspacioNombres, QStringLiteral("ns1"));
            Xml.writeStartElement(servicio.EspacioNombres, Operacion);
            Xml.writeTextElement(QStringLiteral("String_1"),
                                 TMDServiciosWeb::ValorConfiguracion(Configuracion, QStringLiteral("Usuario")));
            Xml.writeTextElement(QStringLiteral("String_2"),
                                 TMDServiciosWeb::ValorConfiguracion(Configuracion, QStringLiteral("ClaveAcceso")));
            // User and password hold numbers 1 and 2, so these texts start at 3: for getEtiqueta
            // the shipment code goes as String_3 and the label type as String_4.
            for (qsizetype i = 0; i < Textos.size(); ++i)
                Xml.writeTextElement(QStringLiteral("String_") + QString::number(i + 3), Textos[i]);
            // The list takes the third place itself, so its callers pass no Textos with it. Empty
            // texts inside the list are still written as items, because the meaning of an item
            // depends on its position.
            if (!Lista.isEmpty()) {
                Xml.writeStartElement(QStringLiteral("arrayOfString_3"));
                for (const QString &t : Lista)
                    Xml.writeTextElement(QStringLiteral("item"), t);
                Xml.writeEndElement();
            }
            Xml.writeEndElement();
        });
    QStringList textos;
    // The reply's first child is taken as the result and its children as the items, in order. An
    // empty item stays as an empty text, which keeps the positions that callers read by index. A
    // reply with no children gives an empty list, which the shipment and the cancellation report
    // as no answer.
    if (!respuesta.Hijos.isEmpty())
        for (const TNodoXML &h : respuesta.Hijos.first().Hijos)
            textos << h.Texto;
    return textos;
}

} // namespace

// Fills Lista by position for putExpedicion. A value set in the label's configuration goes before
// the one from the delivery note wherever both are consulted.
void TMDServiciosWeb::ObtenerDatosEnvioNACEX(const QString &CfgEtiqueta, int NumeroAlbaran, QStringList &Lista,
                                             const Decimal &Importe)
{
    // When this is true nothing below runs, and Lista goes back as it stands;
    // GenerarExpedicionNACEX still checks its package count.
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioNACEX")))
        return;
    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    // The list must have its full length before the assignments by index below, which would
    // otherwise fall outside it. Positions that get no value travel as empty texts.
    while (Lista.size() < 83)
        Lista << QString();
    Lista[0] = ParametroEtiqueta(CfgEtiqueta, "DelegacionDeCliente");
    Lista[1] = ParametroEtiqueta(CfgEtiqueta, "CodigoCliente", "NumeroAbonado");
    Lista[3] = e.FechaTransporte.date().toString(QStringLiteral("dd/MM/yyyy"));
    Lista[4] = ParametroEtiqueta(CfgEtiqueta, "TipoServicio");
    const QString portes = ParametroEtiqueta(CfgEtiqueta, "TipoPortes", "TipoCobro");
    // A configured kind of carriage wins; without one, "Debidos" gives D and everything else gives
    // O.
    Lista[5] = !portes.isEmpty() ? portes : e.TipoPortes == u"Debidos" ? QStringLiteral("D") : QStringLiteral("O");
    Lista[7] = QString::number(NumeroAlbaran);
    Lista[8] = ParametroEtiqueta(CfgEtiqueta, "TipoEnvio");
    const QString bultos = ParametroEtiqueta(CfgEtiqueta, "NumeroBultos");
    // Three digits with leading zeros on both paths: a count of 5 gives "005" and a configured
    // "12" gives "012". A count of zero gives "000", which the caller refuses.
    Lista[9] = bultos.isEmpty() ? QStringLiteral("%1").arg(e.Bultos, 3, 10, QChar(u'0'))
                                : bultos.rightJustified(3, u'0').left(3);
    const QString peso = ParametroEtiqueta(CfgEtiqueta, "Peso", "Kilos");
    // The configured weight, when present, replaces that of the delivery note: 12.5 is sent as
    // "00012.500".
    Lista[10] = Cantidad3(FormatFloat(QStringLiteral("00000.000"), peso.isEmpty() ? e.Peso : TextoAFloat(peso)));
    // Names, addresses, towns and telephones are cut to the length given for their position;
    // shorter texts are not padded. Postal codes and the country code go whole.
    Lista[11] = e.Emisor_Nombre.left(35);
    Lista[12] = e.Emisor_Direccion.left(45);
    Lista[13] = e.Emisor_CodigoPostal;
    Lista[14] = e.Emisor_Poblacion.left(30);
    Lista[15] = e.Emisor_Telefono.left(15);
    Lista[16] = e.Destinatario_Nombre.left(50);
    Lista[17] = e.Destinatario_PersonaContacto.left(35);
    Lista[18] = e.Destinatario_Direccion.left(45);
    Lista[19] = e.Destinatario_CodigoPais;
    Lista[20] = e.Destinatario_CodigoPostal;
    Lista[21] = e.Destinatario_Poblacion.left(40);
    Lista[22] = e.Destinatario_Telefono.left(20);
    // Without the parameter, position 29 stays empty, which is different from an N. With it, "si"
    // or "Si" in any case gives S, and any other text gives N.
    if (const QString retorno = ParametroEtiqueta(CfgEtiqueta, "Retorno"); !retorno.isEmpty())
        Lista[29] = retorno.toUpper() == u"SI" ? QStringLiteral("S") : QStringLiteral("N");
    Lista[40] = e.DescripcionMercancia.left(60);
    // The declared value has the same form as the weight: 150.5 gives "00150.500", and zero is
    // sent as "00000.000".
    Lista[41] = Cantidad3(FormatFloat(QStringLiteral("00000.000"), Importe));
}

// Works in a fixed order: build the list, send it, store the accepted shipment, then ask for its
// label. Refusals of the shipment come back in Resultado as a text starting with "Error:".
void TMDServiciosWeb::GenerarExpedicionNACEX(const QString &CfgEtiqueta, const QString &Configuracion,
                                             QString &Resultado, const Decimal &Importe, int NumeroAlbaran)
{
    DireccionServicio(Configuracion, QStringLiteral("URL"));
    QStringList lista;
    ObtenerDatosEnvioNACEX(CfgEtiqueta, NumeroAlbaran, lista, Importe);
    // Checked before the service is called, so that nothing is registered for a shipment without
    // packages. The use of value(9) also covers a list that was left short or empty, since it
    // gives an empty text there.
    if (lista.value(9).isEmpty() || lista.value(9) == u"000") {
        Resultado = QStringLiteral("Error: No se ha especificado la cantidad de Bultos.");
        return;
    }
    const QString numero = QString::number(NumeroAlbaran);
    ActivarLog(Configuracion, QStringLiteral("NACEX"), QStringLiteral("GenerarExpedidion_") + numero);
    const QStringList respuesta = LlamarNACEX(*this, Configuracion, QStringLiteral("putExpedicion"), {}, lista);
    DesactivarLog();
    // An empty reply is no acceptance: reported, nothing stored.
    if (respuesta.isEmpty()) {
        Resultado = QStringLiteral("Error: NACEX no ha devuelto ninguna respuesta al envío.");
        return;
    }
    // In a refusal the first text is the word ERROR and the second its message; value(1) gives an
    // empty message if there is no second text.
    if (respuesta.first() == u"ERROR") {
        Resultado = QStringLiteral("Error: ") + respuesta.value(1);
        return;
    }
    const QString codigo = respuesta.first();
    // Takes the part after the first slash: with code "777" and a second text "0801/123", the
    // expedition is "123" and the suffix "777-123". Without a slash the expedition is empty.
    const QString expedicion = respuesta.value(1).section(u'/', 1, 1);
    const QString sufijo = codigo + u'-' + expedicion;
    // Accepted: the shipment is stored before its labels, so that a label
    // that fails leaves it to be cancelled.
    GuardarExpedicionAlbaran(NumeroAlbaran, codigo,
                             respuesta.value(1) + CRLF + respuesta.value(9) + CRLF +
                                 QStringLiteral("NumeroExpedicion=") + expedicion);
    // The same text is sent to the service and then decides below how its answer is read, so both
    // must agree.
    const QString tipo = ValorParametro(QStringLiteral("TipoEtiqueta"), CfgEtiqueta);
    ActivarLog(Configuracion, QStringLiteral("NACEX"), QStringLiteral("GenerarEtiqueta_") + numero);
    const QStringList etiqueta = LlamarNACEX(*this, Configuracion, QStringLiteral("getEtiqueta"), {codigo, tipo}, {});
    DesactivarLog();
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    // Any type other than IMAGEN, an empty one included, is handled as printer text: the items are
    // the lines of one single label. If they join to an empty text no label is saved, but the
    // shipment remains stored.
    if (tipo != u"IMAGEN") {
        const QString texto = TextoDeLineas(etiqueta);
        if (!texto.isEmpty())
            GuardarEImprimirEtiqueta(NumeroAlbaran, texto.toUtf8(),
                                     QStringLiteral("Etiqueta-") + sufijo + QStringLiteral(".TXT"),
                                     QStringLiteral("EtiquetaNACEX"), QStringLiteral("TXT"),
                                     QStringLiteral("Etiqueta-") + sufijo, Configuracion, impresora);
        return;
    }
    // Here each item is a whole image in base64. The index goes into the file name and the label
    // name, so that several packages do not share one: "0Etiqueta-777-123", then
    // "1Etiqueta-777-123".
    for (qsizetype i = 0; i < etiqueta.size(); ++i) {
        const QString nombre = QString::number(i) + QStringLiteral("Etiqueta-") + sufijo;
        GuardarEImprimirEtiqueta(NumeroAlbaran, DecodificarBase64(etiqueta[i]), nombre + QStringLiteral(".PNG"),
                                 QStringLiteral("EtiquetaNACEX") + QString::number(i), QStringLiteral("PNG"), nombre,
                                 Configuracion, impresora);
    }
}

// IdEnvio is the shipment code that GenerarExpedicionNACEX stored, sent as a list of one item. The
// stored shipment is annulled only after the service has answered with something other than ERROR.
void TMDServiciosWeb::EliminarExpedicionNACEX(const QString &IdEnvio, const QString &Configuracion, QString &Resultado,
                                              int NumeroAlbaran)
{
    Resultado.clear();
    // The cancellation's own client: not logged.
    const QStringList respuesta = LlamarNACEX(*this, Configuracion, QStringLiteral("cancelExpedicion"), {}, {IdEnvio});
    // Silence is not taken as a cancellation: the stored shipment stays, and the cancellation can
    // be asked for again.
    if (respuesta.isEmpty()) {
        Resultado = QStringLiteral("Error: NACEX no ha devuelto ninguna respuesta a la anulación.");
        return;
    }
    if (respuesta.first() == u"ERROR") {
        Resultado = QStringLiteral("Error: ") + respuesta.value(1);
        return;
    }
    // The labels are named after the shipment code and the expedition number.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio,
                                        QStringLiteral("Etiqueta-") + IdEnvio + u'-');
}

} // namespace qvn

// SEUR over its SOAP services: a pickup booked with every shipment when the
// account books them on demand, the parcel labels from the label-printing
// service (printer trace or PDF), the pickup's cancellation and the service
// catalogue. Both requests are XML documents written by hand inside a CDATA
// wrapper, every value escaped.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/data/Funciones.h>
#include <platform/rtl/Textos.h>

#include <QXmlStreamWriter>

namespace qvn {

namespace {

// Opens both the pickup and the label document straight after the CDATA mark. XML allows its
// declaration only at the very start of a document, so nothing may be written before it.
const QString CabeceraXML = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
// What SEUR's pickup service expected in anularRecogida's in2 and in3 before
// it became the key ClaveAnulacionRecogida.
const QString ClaveAnulacionRecogidaDefecto = QStringLiteral("valseRumbo");

// SEUR's name and surname of a contact: 40 characters and the rest, "." when nothing is left.
QPair<QString, QString> NombreYApellidos(const QString &Contacto)
{
    // A contact of exactly 40 characters stays whole and takes "." as surname; one of 41 gives 40
    // characters and a surname of one. An empty contact gives an empty name, which the pickup
    // request then writes self-closed, and still the ".".
    if (Contacto.size() <= 40)
        return {Contacto, QStringLiteral(".")};
    return {Contacto.left(40), Contacto.mid(40)};
}

// Only the value is escaped; the name goes out as it is, so callers must pass valid element names.
// An empty value gives an opening and a closing tag, the form the label document uses.
QString Elemento(const QString &Nombre, const QString &Valor)
{
    return u'<' + Nombre + u'>' + TextoXML(Valor) + QStringLiteral("</") + Nombre + u'>';
}

// An element of the pickup request: an empty one self-closed.
QString ElementoRecogida(const QString &Nombre, const QString &Valor)
{
    return Valor.isEmpty() ? u'<' + Nombre + QStringLiteral("/>") : Elemento(Nombre, Valor);
}

// The label parameter NumeroBultos wins over the note's own count and is returned as typed,
// without a check that it is a number. With the parameter at 3 and a note of 1 parcel the result
// is "3".
QString Bultos(const QString &CfgEtiqueta, const TMDServiciosWeb_DatosExpedicion &E)
{
    const QString bultos = ParametroEtiqueta(CfgEtiqueta, "NumeroBultos");
    return bultos.isEmpty() ? QString::number(E.Bultos) : bultos;
}

// CodigoCliente comes first and CCCOrdenante stands in when it is empty. With neither set the
// result is an empty string and no error is raised, so the request goes out without an account.
QString CuentaCliente(const QString &CfgEtiqueta)
{
    const QString cuenta = ParametroEtiqueta(CfgEtiqueta, "CodigoCliente");
    return cuenta.isEmpty() ? ParametroEtiqueta(CfgEtiqueta, "CCCOrdenante") : cuenta;
}

// The text of the operation's result (out).
const TNodoXML &Salida(const TNodoXML &Respuesta)
{
    // The result is a reference and not a copy, so callers keep the reply in a named variable for
    // as long as they read from it. Passing the call's temporary result straight in would leave
    // the reference dangling.
    const TNodoXML *out = Respuesta.Hijo(QStringLiteral("out"));
    if (!out)
        throw Exception(QStringLiteral("La respuesta de SEUR no contiene el resultado de ") + Respuesta.Nombre);
    return *out;
}

// The texts of a list of strings: its children, or its own text when it has none.
QStringList Textos(const TNodoXML *Lista)
{
    // A null list gives an empty result, which lets callers pass the outcome of Hijo without
    // testing it: a missing ECB and an ECB with neither children nor text look the same to them.
    QStringList r;
    if (!Lista)
        return r;
    for (const TNodoXML &h : Lista->Hijos)
        r << h.Texto;
    if (Lista->Hijos.isEmpty() && !Lista->Texto.isEmpty())
        r << Lista->Texto;
    return r;
}

// Component and operation pick one service description, used both for the call and for writing its
// body, so the two cannot disagree. The arguments are handed on as pairs of name and value, named
// in0, in1 and so on by position.
TNodoXML Llamar(TMDServiciosWeb &M, const QString &Componente, const QString &Operacion, const QString &URL,
                const QList<QPair<QString, QString>> &Argumentos)
{
    const TServicioSOAP &servicio = ServicioSOAP(Componente, Operacion);
    return LlamarServicioSOAP(M, servicio, URL, {},
                              [&](QXmlStreamWriter &Xml) { EscribirOperacion(Xml, servicio, Argumentos); });
}

} // namespace

// Peticion carries two kinds of result: the finished document, which begins with the CDATA mark,
// or a text beginning with "Error:". GenerarExpedicionSEUR tells them apart by that prefix, so a
// new refusal here must begin the same way.
void TMDServiciosWeb::ObtenerDatosEnvioSEUR(const QString &CfgEtiqueta, const QString &Usuario, QString &Peticion,
                                            int NumeroAlbaran, const QString &ClaveAcceso)
{
    // Cleared before the first return, so that text left over from the caller is not taken for a
    // request or an error.
    Peticion.clear();
    // When an extension implements this method, none of the built-in document below is written.
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioSEUR")))
        return;
    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    // Zero parcels are refused only when the parameter does not give a count: with NumeroBultos at
    // 2 and none on the note, the pickup is asked for 2.
    if (ParametroEtiqueta(CfgEtiqueta, "NumeroBultos").isEmpty() && e.Bultos == 0) {
        Peticion = QStringLiteral("Error: No se ha especificado la cantidad de Bultos.");
        return;
    }
    // Each contact is split once; the sender's two halves serve twice, for the party that orders
    // the pickup and for its origin.
    const QPair<QString, QString> emisor = NombreYApellidos(e.Emisor_PersonaContacto);
    const QPair<QString, QString> destino = NombreYApellidos(e.Destinatario_PersonaContacto);
    const QString portes = ParametroEtiqueta(CfgEtiqueta, "TipoPortes");
    QString r = QStringLiteral("<![CDATA[") + CabeceraXML + QStringLiteral("<recogida>");
    // Appends one field to the document, self-closed when it has no value: an empty faxOrdenante
    // becomes <faxOrdenante/>. The order of the calls below is therefore the order of the elements
    // in the request.
    const auto el = [&r](const char *Nombre, const QString &Valor) {
        r += ElementoRecogida(QString::fromLatin1(Nombre), Valor);
    };
    el("usuario", Usuario);
    el("password", ClaveAcceso);
    el("razonSocial", e.Emisor_Nombre);
    r += u' ';
    el("nombreEmpresa", e.Emisor_Nombre);
    el("nombreContactoOrdenante", emisor.first);
    el("apellidosContactoOrdenante", emisor.second);
    // The sender is always declared Spanish: prefix 34 here, and ES for the country and the tax
    // number's country further down, whatever the note holds.
    el("prefijoTelefonoOrdenante", QStringLiteral("34"));
    el("telefonoOrdenante", e.Emisor_Telefono);
    el("prefijoFaxOrdenante", QString());
    el("faxOrdenante", QString());
    el("nifOrdenante", e.Emisor_CIF);
    el("paisNifOrdenante", QStringLiteral("ES"));
    el("mailOrdenante", e.Emisor_Email);
    // The note's address is a single text and goes whole into the street. The street type and the
    // number are constants, and stair, floor and door stay empty; the origin and destination
    // blocks do the same.
    el("tipoViaOrdenante", QStringLiteral("CL"));
    el("calleOrdenante", e.Emisor_Direccion);
    el("tipoNumeroOrdenante", QStringLiteral("N."));
    el("numeroOrdenante", QStringLiteral("1"));
    el("escaleraOrdenante", QString());
    el("pisoOrdenante", QString());
    el("puertaOrdenante", QString());
    el("codigoPostalOrdenante", e.Emisor_CodigoPostal);
    el("poblacionOrdenante", e.Emisor_Poblacion);
    el("provinciaOrdenante", e.Emisor_Provincia);
    el("paisOrdenante", QStringLiteral("ES"));
    // The transport date travels as three fields padded with zeros: 5 March 2024 gives 05, 03 and
    // 2024. An invalid date formats to empty text, so all three would go out self-closed.
    el("diaRecogida", e.FechaTransporte.date().toString(QStringLiteral("dd")));
    el("mesRecogida", e.FechaTransporte.date().toString(QStringLiteral("MM")));
    el("anioRecogida", e.FechaTransporte.date().toString(QStringLiteral("yyyy")));
    el("servicio", ParametroEtiqueta(CfgEtiqueta, "TipoServicio"));
    el("horaMananaDe", ParametroEtiqueta(CfgEtiqueta, "HoraMananaDe"));
    el("horaMananaA", ParametroEtiqueta(CfgEtiqueta, "HoraMananaA"));
    el("numeroBultos", Bultos(CfgEtiqueta, e));
    el("mercancia", ParametroEtiqueta(CfgEtiqueta, "Mercancia"));
    el("horaTardeDe", ParametroEtiqueta(CfgEtiqueta, "HoraTardeDe"));
    el("horaTardeA", ParametroEtiqueta(CfgEtiqueta, "HoraTardeA"));
    // Without the parameter, "Debidos" on the note gives D and anything else P. A parameter is
    // sent as configured, with a line break inside the element, which is why it is written by hand
    // and not through el.
    if (portes.isEmpty())
        el("tipoPorte", e.TipoPortes == u"Debidos" ? QStringLiteral("D") : QStringLiteral("P"));
    else
        r += QStringLiteral("<tipoPorte>") + TextoXML(portes) + CRLF + QStringLiteral("</tipoPorte>");
    // Written out because el would self-close an empty element, and this one goes as an opening
    // and a closing tag.
    r += QStringLiteral("<observaciones></observaciones>");
    el("tipoAviso", QStringLiteral("E"));
    el("idiomaContactoOrdenante", QStringLiteral("ES"));
    el("razonSocialDestino", e.Destinatario_Nombre);
    el("nombreContactoDestino", destino.first);
    el("apellidosContactoDestino", destino.second);
    el("telefonoDestino", e.Destinatario_Telefono);
    el("tipoViaDestino", QStringLiteral("CL"));
    el("calleDestino", e.Destinatario_Direccion);
    el("tipoNumeroDestino", QStringLiteral("N."));
    el("numeroDestino", QStringLiteral("1"));
    el("escaleraDestino", QString());
    el("pisoDestino", QString());
    el("puertaDestino", QString());
    el("codigoPostalDestino", e.Destinatario_CodigoPostal);
    el("poblacionDestino", e.Destinatario_Poblacion);
    el("provinciaDestino", e.Destinatario_Provincia);
    el("paisDestino", e.Destinatario_CodigoPais);
    el("prefijoTelefonoDestino", QStringLiteral("34"));
    // The origin repeats the sender's data: the parcels are picked up at the address of the party
    // that orders the pickup.
    el("razonSocialOrigen", e.Emisor_Nombre);
    el("nombreContactoOrigen", emisor.first);
    el("apellidosContactoOrigen", emisor.second);
    el("telefonoRecogidaOrigen", e.Emisor_Telefono);
    el("tipoViaOrigen", QStringLiteral("CL"));
    el("calleOrigen", e.Emisor_Direccion);
    el("tipoNumeroOrigen", QStringLiteral("N."));
    el("numeroOrigen", QStringLiteral("1"));
    el("escaleraOrigen", QString());
    el("pisoOrigen", QString());
    el("puertaOrigen", QString());
    el("codigoPostalOrigen", e.Emisor_CodigoPostal);
    el("poblacionOrigen", e.Emisor_Poblacion);
    el("provinciaOrigen", e.Emisor_Provincia);
    el("paisOrigen", QStringLiteral("ES"));
    el("prefijoTelefonoOrigen", QStringLiteral("34"));
    el("producto", ParametroEtiqueta(CfgEtiqueta, "Producto"));
    el("entregaSabado", QStringLiteral("N"));
    el("entregaNave", QStringLiteral("N"));
    el("tipoEnvio", ParametroEtiqueta(CfgEtiqueta, "TipoEnvio"));
    el("valorDeclarado", QStringLiteral("0"));
    el("listaBultos", QStringLiteral("1;1;1;1;1/"));
    // Account and service account travel as one value joined by a hyphen: account 12345 with
    // CCCServicio 7 gives 12345-7.
    el("cccOrdenante", CuentaCliente(CfgEtiqueta) + u'-' + ParametroEtiqueta(CfgEtiqueta, "CCCServicio"));
    el("numeroReferencia", QString::number(NumeroAlbaran));
    el("ultimaRecogidaDia", QString());
    el("nifOrigen", e.Emisor_CIF);
    el("paisNifOrigen", QStringLiteral("ES"));
    el("aviso", QStringLiteral("S"));
    el("cccDonde", QString());
    el("cccAdonde", QString());
    el("tipoRecogida", QStringLiteral("R"));
    Peticion = r + QStringLiteral("</recogida>]]>");
}

// Writes one bulto element for each parcel of E, all inside a single exp. The parcels differ only
// in ref_bulto: note 1500 with two parcels gives 1500_1 and 1500_2. Unlike the pickup request, it
// reads no data of the note itself; the caller passes it in.
void TMDServiciosWeb::ObtenerDatosEtiquetaSEUR(const QString &CfgEtiqueta, int NumeroAlbaran, QString &Peticion,
                                               const TMDServiciosWeb_DatosExpedicion &E)
{
    const QString numero = QString::number(NumeroAlbaran);
    QString kilos = ParametroEtiqueta(CfgEtiqueta, "Peso");
    // A configured weight may use a decimal comma, so "12,5" becomes "12.5". The note's weight
    // needs no replacement because QString::number writes a point whatever the locale.
    kilos = kilos.isEmpty() ? QString::number(E.Peso, 'g', 15) : kilos.replace(u',', u'.');
    const QString portes = ParametroEtiqueta(CfgEtiqueta, "TipoPortes");
    QString r = QStringLiteral("<![CDATA[") + CabeceraXML + CRLF + QStringLiteral("<root>") + CRLF +
                QStringLiteral("<exp>") + CRLF;
    const auto linea = [&r](const QString &Texto) { r += Texto + CRLF; };
    const auto el = [&](const char *Nombre, const QString &Valor) {
        linea(Elemento(QString::fromLatin1(Nombre), Valor));
    };
    // Empty fields take two forms in this document: self-closed through here, or a pair of tags
    // through el. Moving a field from one helper to the other changes what is sent.
    const auto cerrado = [&](const char *Nombre) { linea(u'<' + QString::fromLatin1(Nombre) + QStringLiteral(" />")); };
    for (int i = 1; i <= E.Bultos; ++i) {
        linea(QStringLiteral("<bulto>"));
        el("ci", ParametroEtiqueta(CfgEtiqueta, "CI"));
        el("nif", E.Emisor_CIF);
        el("ccc", CuentaCliente(CfgEtiqueta));
        el("servicio", ParametroEtiqueta(CfgEtiqueta, "TipoServicio"));
        el("producto", ParametroEtiqueta(CfgEtiqueta, "Producto"));
        el("total_bultos", Bultos(CfgEtiqueta, E));
        // The weight of the whole shipment, repeated in every parcel and not divided among them;
        // pesoBulto goes as 0.
        el("total_kilos", kilos);
        el("pesoBulto", QStringLiteral("0"));
        el("observaciones", QString());
        el("referencia_expedicion", numero);
        el("ref_bulto", numero + u'_' + QString::number(i));
        el("largo_bulto", QStringLiteral("1"));
        el("ancho_bulto", QStringLiteral("1"));
        el("alto_bulto", QStringLiteral("1"));
        // Here carriage that is not "Debidos" is F, where the pickup request sends P. A TipoPortes
        // parameter goes unchanged into both documents, so one value has to serve for the two.
        el("clavePortes",
           portes.isEmpty() ? (E.TipoPortes == u"Debidos" ? QStringLiteral("D") : QStringLiteral("F")) : portes);
        cerrado("clavePod");
        cerrado("claveReembolso");
        cerrado("valorReembolso");
        el("nombre_consignatario", E.Destinatario_Nombre);
        el("direccion_consignatario", E.Destinatario_Direccion);
        for (const char *vacio : {"tipoVia_consignatario", "tNumVia_consignatario", "numVia_consignatario",
                                  "escalera_consignatario", "piso_consignatario", "puerta_consignatario"})
            el(vacio, QString());
        el("poblacion_consignatario", E.Destinatario_Poblacion);
        el("codPostal_consignatario", E.Destinatario_CodigoPostal);
        el("pais_consignatario", E.Destinatario_CodigoPais);
        el("email_consignatario", E.Destinatario_Email);
        el("telefono_consignatario", E.Destinatario_Telefono);
        cerrado("cambio");
        cerrado("id_mercancia");
        el("test_preaviso", QStringLiteral("S"));
        el("test_reparto", QStringLiteral("N"));
        el("test_email", QStringLiteral("N"));
        el("telefono_fijo", E.Destinatario_Telefono);
        el("sms_consignatario", E.Destinatario_Telefono);
        el("atencion_de", E.Destinatario_PersonaContacto);
        linea(QStringLiteral("</bulto>"));
    }
    Peticion = r + QStringLiteral("</exp>") + CRLF + QStringLiteral("</root>]]>");
}

// Works in two stages, an optional pickup and then the label, and stores the shipment after each
// one that succeeds. Refusals from SEUR are returned in Resultado as "Error: ..." while a bad
// parameter or a reply without its result throws; on success this method leaves Resultado as it
// was.
void TMDServiciosWeb::GenerarExpedicionSEUR(const QString &CfgEtiqueta, const QString &Configuracion,
                                            QString &Resultado, int NumeroAlbaran)
{
    const QString usuario = ValorCfg(Configuracion, "Usuario");
    const QString clave = ValorCfg(Configuracion, "ClaveAcceso");
    // The label call takes CCCServicio as an integer: checked before a pickup is booked for nothing.
    bool entero = false;
    // Blanks around the number are accepted: " 7 " gives 7. An empty value or "7a" clears entero
    // and ends in the exception below.
    const int cccServicio = ParametroEtiqueta(CfgEtiqueta, "CCCServicio").trimmed().toInt(&entero);
    if (!entero)
        throw Exception(QStringLiteral("El parámetro CCCServicio no es un número entero: ") +
                        ParametroEtiqueta(CfgEtiqueta, "CCCServicio"));
    const QString numero = QString::number(NumeroAlbaran);
    QString idEnvio, idEtiquetas;
    // Any other value skips the pickup; idEnvio then stays empty until the first barcode of the
    // label reply takes its place.
    if (ValorCfg(Configuracion, "TipoRecogida") == u"Puntual") {
        QString peticion;
        ObtenerDatosEnvioSEUR(CfgEtiqueta, usuario, peticion, NumeroAlbaran, clave);
        if (peticion.startsWith(QLatin1String("Error:"))) {
            Resultado = peticion;
            return;
        }
        const QString url = DireccionServicio(Configuracion, QStringLiteral("URLRecogida"));
        ActivarLog(Configuracion, QStringLiteral("SEUR"), QStringLiteral("GenerarExpedicion_") + numero);
        const TNodoXML respuesta = Llamar(*this, QStringLiteral("HTTPRIO_SEURRecogidas"),
                                          QStringLiteral("crearRecogida"), url, {{QStringLiteral("in0"), peticion}});
        DesactivarLog();
        // The result is itself an XML document carried as text, so it has to be parsed a second
        // time before its fields can be read.
        const TNodoXML recogida = LeerXML(Salida(respuesta).Texto.toUtf8());
        // A rejected pickup returns here before anything is stored, and no label is requested.
        if (recogida.Nombre == u"ERROR") {
            Resultado = QStringLiteral("Error: ") + TextoHijo(recogida, QStringLiteral("CODIGO")) +
                        QStringLiteral(" - ") + TextoHijo(recogida, QStringLiteral("DESCRIPCION"));
            return;
        }
        // There is one pickup number, the last one read if it were repeated, while each locator is
        // added on a line of its own.
        for (const TNodoXML &h : recogida.Hijos) {
            if (h.Nombre == u"NUM_RECOGIDA")
                idEnvio = h.Texto;
            else if (h.Nombre == u"LOCALIZADOR")
                idEtiquetas += h.Texto + CRLF;
        }
        // The pickup is booked: kept on the note, so that a label that fails leaves it to be cancelled.
        if (!idEnvio.isEmpty())
            GuardarExpedicionAlbaran(NumeroAlbaran, idEnvio, idEtiquetas);
    }

    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    QString etiqueta;
    ObtenerDatosEtiquetaSEUR(CfgEtiqueta, NumeroAlbaran, etiqueta, e);
    const QString url = DireccionServicio(Configuracion, QStringLiteral("URL"));
    const QString tipo = ParametroEtiqueta(CfgEtiqueta, "TipoEtiqueta");
    // Only the exact text PDF selects the PDF operation. Any other type goes to the trace
    // operation, which also receives the type itself as in2.
    const bool pdf = tipo == u"PDF";
    const QString fichero = QStringLiteral("aa.xml");
    const QString invoker = ParametroEtiqueta(CfgEtiqueta, "Invoker");
    QList<QPair<QString, QString>> argumentos;
    // The two operations number their arguments differently. The trace one takes the type, the
    // printer model and the label model after the password, so the document moves from in2 to in5
    // and everything behind it shifts by three. Each list must keep its own numbering.
    if (pdf)
        argumentos = {{QStringLiteral("in0"), usuario},
                      {QStringLiteral("in1"), clave},
                      {QStringLiteral("in2"), etiqueta},
                      {QStringLiteral("in3"), fichero},
                      {QStringLiteral("in4"), e.Emisor_CIF},
                      {QStringLiteral("in5"), QString::number(cccServicio)},
                      {QStringLiteral("in6"), QStringLiteral("-1")},
                      {QStringLiteral("in7"), invoker}};
    else
        argumentos = {{QStringLiteral("in0"), usuario},
                      {QStringLiteral("in1"), clave},
                      {QStringLiteral("in2"), tipo},
                      {QStringLiteral("in3"), ParametroEtiqueta(CfgEtiqueta, "ModeloImpresora")},
                      {QStringLiteral("in4"), ParametroEtiqueta(CfgEtiqueta, "ModeloEtiqueta")},
                      {QStringLiteral("in5"), etiqueta},
                      {QStringLiteral("in6"), fichero},
                      {QStringLiteral("in7"), e.Emisor_CIF},
                      {QStringLiteral("in8"), QString::number(cccServicio)},
                      {QStringLiteral("in9"), QStringLiteral("-1")},
                      {QStringLiteral("in10"), invoker}};
    ActivarLog(Configuracion, QStringLiteral("SEUR"), QStringLiteral("GenerarEtiqueta_") + numero);
    const TNodoXML respuesta =
        Llamar(*this, QStringLiteral("HTTPRIO_SEUR"),
               pdf ? QStringLiteral("impresionIntegracionPDFConECBWS") : QStringLiteral("impresionIntegracionConECBWS"),
               url, argumentos);
    DesactivarLog();
    const TNodoXML &salida = Salida(respuesta);
    const QString mensaje = TextoHijo(salida, QStringLiteral("mensaje"));
    // An error is recognised by the word anywhere in the message, in upper or lower case. A pickup
    // booked above remains stored on the note when this returns.
    if (mensaje.toUpper().contains(QLatin1String("ERROR"))) {
        Resultado = QStringLiteral("Error: ") + mensaje;
        return;
    }
    // A reply without a barcode is no label: reported, nothing stored.
    const QStringList ecb = Textos(salida.Hijo(QStringLiteral("ECB")));
    // Only the first barcode is checked and kept, even when the reply brings one for each parcel.
    if (ecb.isEmpty() || ecb.first().isEmpty()) {
        Resultado = QStringLiteral("Error: La respuesta de SEUR no contiene ningún código de bulto (ECB). ") + mensaje;
        return;
    }
    // A booked pickup keeps its own number as the shipment's identifier, because that is what
    // EliminarExpedicionSEUR sends to anularRecogida. Pickup 555 with locator L1 and barcode B1
    // stores 555 with the lines L1 and B1; without a pickup it stores B1 with the line B1.
    if (idEnvio.isEmpty())
        idEnvio = ecb.first();
    idEtiquetas += ecb.first() + CRLF;
    // Accepted: the shipment is stored before its label, so that a label
    // that fails leaves it to be cancelled.
    GuardarExpedicionAlbaran(NumeroAlbaran, idEnvio, idEtiquetas);
    // The PDF arrives in base64 and is decoded to its bytes; the printer trace arrives as plain
    // text and is only encoded as UTF-8.
    const QByteArray datos = pdf ? DecodificarBase64(TextoHijo(salida, QStringLiteral("PDF")))
                                 : TextoHijo(salida, QStringLiteral("traza")).toUtf8();
    // EliminarExpedicionSEUR looks for "Etiqueta-" followed by the identifier, so the names given
    // here and the pattern built there must change together.
    GuardarEImprimirEtiqueta(NumeroAlbaran, datos,
                             QStringLiteral("Etiqueta-") + idEnvio +
                                 (pdf ? QStringLiteral(".PDF") : QStringLiteral(".TXT")),
                             QStringLiteral("EtiquetaSEUR"), pdf ? QStringLiteral("PDF") : QStringLiteral("TXT"),
                             QStringLiteral("Etiqueta-") + idEnvio, Configuracion, impresora);
}

// Follows the same TipoRecogida setting that decides whether a pickup is booked. With "Puntual"
// SEUR has to confirm the cancellation first; otherwise only the data of the note are cancelled
// and no service is called.
void TMDServiciosWeb::EliminarExpedicionSEUR(const QString &IdEnvio, const QString &Configuracion, QString &Resultado,
                                             int NumeroAlbaran)
{
    const QString patron = QStringLiteral("Etiqueta-") + IdEnvio;
    if (ValorCfg(Configuracion, "TipoRecogida") != u"Puntual") {
        Resultado = AnularExpedicionAlbaran(NumeroAlbaran, patron);
        // The reminder to phone SEUR replaces an empty result only; a text returned by
        // AnularExpedicionAlbaran reaches the user unchanged.
        if (Resultado.isEmpty())
            Resultado =
                QStringLiteral("Advertencia:Expedición eliminada correctamente de la Base de Datos. Recuerde en "
                               "llamar por teléfono a SEUR para confirmar la eliminación.");
        return;
    }
    const QString url = DireccionServicio(Configuracion, QStringLiteral("URLRecogida"));
    QString clave = ValorCfg(Configuracion, "ClaveAnulacionRecogida");
    if (clave.isEmpty())
        clave = ClaveAnulacionRecogidaDefecto;
    ActivarLog(Configuracion, QStringLiteral("SEUR"),
               QStringLiteral("EliminarExpedicion_") + QString::number(NumeroAlbaran));
    // The key travels twice in the request, as in2 and in3, so it is given to the log after the
    // log is opened and before the call is made.
    SecretoLog(clave);
    const TNodoXML respuesta = Llamar(*this, QStringLiteral("HTTPRIO_SEUR"), QStringLiteral("anularRecogida"), url,
                                      {{QStringLiteral("in0"), QString()},
                                       {QStringLiteral("in1"), IdEnvio},
                                       {QStringLiteral("in2"), clave},
                                       {QStringLiteral("in3"), clave}});
    DesactivarLog();
    const QString texto = Salida(respuesta).Texto;
    // Success is known only by these words, accents and case included. Any other answer is added
    // to Resultado as an error and the note keeps its shipment, so the cancellation can be tried
    // again.
    if (!texto.contains(QStringLiteral("anulada con éxito"))) {
        Resultado += QStringLiteral("Error: ") + texto + CRLF;
        return;
    }
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, patron);
}

// Each child of the result is one service, listed as its first two cells joined by a hyphen: cells
// 31 and X give the line "31-X". The list is added behind whatever Resultado already holds.
void TMDServiciosWeb::ConsultarTiposServicioSEUR(const QString &Configuracion, QString &Resultado)
{
    const QString url = DireccionServicio(Configuracion, QStringLiteral("URLConsultas"));
    ActivarLog(Configuracion, QStringLiteral("SEUR"), QStringLiteral("ConsultaTipoServicio"));
    const TNodoXML respuesta =
        Llamar(*this, QStringLiteral("HTTPRIO_SEURConsultas"), QStringLiteral("infoServicio"), url,
               {{QStringLiteral("in0"), QString()},
                {QStringLiteral("in1"), QString()},
                {QStringLiteral("in2"), ValorCfg(Configuracion, "Usuario")},
                {QStringLiteral("in3"), ValorCfg(Configuracion, "ClaveAcceso")}});
    DesactivarLog();
    QString lista;
    for (const TNodoXML &fila : Salida(respuesta).Hijos) {
        const QStringList celdas = Textos(&fila);
        // value() gives empty text for a cell that is not there, so a row with the single cell 31
        // is listed as "31-" and does not fail.
        lista += celdas.value(0) + u'-' + celdas.value(1) + CRLF;
    }
    Resultado += lista;
}

} // namespace qvn

// DHL Express over its SOAP interface (createShipmentRequest, getRateRequest,
// deleteShipmentRequest), every call with a fresh WS-Security token: the
// shipment with its labels and, for paperless trade, the note's customs PDF
// and export lines; the courier pickup's cancellation; the products the
// account can use for the note.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"
#include "WSSecurity.h"

#include <genew/data/Funciones.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/TempFolders.h>
#include <platform/rtl/FormatSettings.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

#include <QFile>
#include <QTimeZone>
#include <QXmlStreamWriter>

namespace qvn {

using namespace ventas;

namespace {

// Every token is created with this same identifier; what changes from call to call is the token
// built around it in LlamarDHL.
const QString IdTokenDHL = QStringLiteral("EyfumphlWlwml-8");

// An element under construction: children are built whole, then appended.
TNodoXML N(const QString &Nombre, const QString &Texto = {})
{
    TNodoXML n;
    n.Nombre = Nombre;
    n.Texto = Texto;
    return n;
}

// The children are copied in, so a node changed after being passed here does not change the tree.
// That is why PeticionEnvioDHL finishes info and mercancia before placing them in their parents.
TNodoXML N(const QString &Nombre, const QList<TNodoXML> &Hijos)
{
    TNodoXML n;
    n.Nombre = Nombre;
    n.Hijos = Hijos;
    return n;
}

// Writes the node and its descendants depth first, children in list order, so the order in which
// the builders append is the order sent.
void Escribir(QXmlStreamWriter &Xml, const TNodoXML &Nodo)
{
    Xml.writeStartElement(Nodo.Nombre);
    // Attributes have to follow the start element at once: QXmlStreamWriter accepts none after
    // text or a child has been written.
    for (auto it = Nodo.Atributos.cbegin(); it != Nodo.Atributos.cend(); ++it)
        Xml.writeAttribute(it.key(), it.value());
    // Text is written for a node without children; in a node that has both, the text is left out.
    if (Nodo.Hijos.isEmpty())
        Xml.writeCharacters(Nodo.Texto);
    for (const TNodoXML &h : Nodo.Hijos)
        Escribir(Xml, h);
    Xml.writeEndElement();
}

// A value of a reply: the attribute of that name, else the child's text.
QString Valor(const TNodoXML &Nodo, const QString &Nombre)
{
    if (Nodo.Atributos.contains(Nombre))
        return Nodo.Atributos.value(Nombre);
    if (const TNodoXML *h = Nodo.Hijo(Nombre))
        return h->Texto;
    // An absent value raises, while one that is present but empty comes back as an empty string.
    // Callers that read a code or an identifier therefore need no check for absence.
    throw Exception(QStringLiteral("La respuesta de DHL no contiene ") + Nodo.Nombre + u'.' + Nombre);
}

// "#.000" with a point: no leading zero, three decimals.
QString Importe3(const Decimal &Valor)
{
    // Rescaling comes first so that three decimals are there before the zero is cut: 0.5 gives
    // "0.500" and then ".500", -0.5 gives "-.500", 0 gives ".000", and 12.3 stays "12.300".
    QString t = Valor.Rescaled(3).ToString();
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    return t;
}

// Street lines: 35 characters, then five more in StreetLines2; the rest is dropped.
QList<TNodoXML> LineasCalle(const QString &Calle)
{
    QList<TNodoXML> r{N(QStringLiteral("StreetLines"), Calle.left(35))};
    if (Calle.size() > 35)
        r << N(QStringLiteral("StreetLines2"), Calle.mid(35, 5));
    return r;
}

// Alternativa is read when Clave has no value, so "TipoEnvio" wins over "ShipmentInfo.DropOffType"
// when both are filled in. With neither, the result is empty and the caller chooses the default.
QString Param(const QString &CfgEtiqueta, const char *Clave, const char *Alternativa = nullptr)
{
    QString v = ValorParametro(QString::fromLatin1(Clave), CfgEtiqueta);
    if (v.isEmpty() && Alternativa)
        v = ValorParametro(QString::fromLatin1(Alternativa), CfgEtiqueta);
    return v;
}

// Reads the service configuration (address, user, password), whereas Param reads the label's own
// parameters. The two texts are both QString, so the compiler will not notice if they are swapped.
QString Cfg(const QString &Cfg, const char *Clave)
{
    return TMDServiciosWeb::ValorConfiguracion(Cfg, QString::fromLatin1(Clave));
}

// Anything but the three exact names becomes PDF, including an empty value or "zpl" in lower case.
// The request's LabelType and the extension of the stored file both come from here and so agree.
QString TipoEtiquetaDHL(const QString &CfgEtiqueta)
{
    const QString tipo = Param(CfgEtiqueta, "TipoEtiqueta");
    return tipo == u"ZPL" || tipo == u"EPL" || tipo == u"LP2" ? tipo : QStringLiteral("PDF");
}

// The transport date and time with the offset the local clock had on that
// date ("GMT+02:00" in summer), not a fixed one.
QString MarcaTiempo(const TMDServiciosWeb_DatosExpedicion &E, const QTimeZone &Zona)
{
    const QDateTime momento(E.FechaTransporte.date(), E.HoraTransporte.time(), Zona);
    // The offset is asked for this very moment, so daylight saving follows the transport date and
    // not today's.
    const int segundos = Zona.offsetFromUtc(momento);
    // The sign is taken off before dividing and written separately. An offset of -12600 seconds is
    // 210 minutes, which gives 3 and 30 and is written "-03:30"; 7200 seconds gives "+02:00".
    const int minutos = std::abs(segundos) / 60;
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("GMT") +
           (segundos < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutos / 60, 2, 10, QChar(u'0')).arg(minutos % 60, 2, 10, QChar(u'0'));
}

// One package from the parameters, else one per container or packing-list line.
QList<TNodoXML> Bultos(int NumeroAlbaran, const QString &CfgEtiqueta, const TMDServiciosWeb_DatosExpedicion &E,
                       bool Tarifa)
{
    // Builds one package in either of two shapes. For a rate request (Tarifa) the weight is
    // wrapped in a Value element and there is no reference; for a shipment the weight is plain
    // text and CustomerReferences is added.
    const auto paquete = [&](int Numero, const QString &Peso, const QString &Largo, const QString &Ancho,
                             const QString &Alto, const QString &Referencia) {
        TNodoXML p =
            N(QStringLiteral("RequestedPackages"),
              {Tarifa ? N(QStringLiteral("Weight"), {N(QStringLiteral("Value"), Peso)})
                      : N(QStringLiteral("Weight"), Peso),
               N(QStringLiteral("Dimensions"), {N(QStringLiteral("Length"), Largo), N(QStringLiteral("Width"), Ancho),
                                                N(QStringLiteral("Height"), Alto)})});
        if (!Tarifa)
            p.Hijos << N(QStringLiteral("CustomerReferences"), Referencia);
        p.Atributos.insert(QStringLiteral("number"), QString::number(Numero));
        return p;
    };
    QList<TNodoXML> bultos;
    // The length parameter is the switch: when it is filled in, one package is built from the
    // parameters and the packing list is not consulted.
    const QString largo = Param(CfgEtiqueta, "Packages.RequestedPackages.Dimensions.Length");
    if (!largo.isEmpty()) {
        // Weight comes from "Peso", then from the package parameter, and last from the note,
        // written with the configured decimal separator.
        QString peso = Param(CfgEtiqueta, "Peso", "Packages.RequestedPackages.Weight");
        if (peso.isEmpty())
            peso = QString::number(E.Peso, 'g', 15).replace(u'.', FormatSettings().DecimalSeparator);
        bultos << paquete(1, peso, largo, Param(CfgEtiqueta, "Packages.RequestedPackages.Dimensions.Width"),
                          Param(CfgEtiqueta, "Packages.RequestedPackages.Dimensions.Height"),
                          QString::number(NumeroAlbaran) + QStringLiteral("-1"));
        return bultos;
    }
    QList<TBultoPacking> lista;
    // A database error while reading the packing list gives an empty list of packages instead of
    // stopping the request. Exceptions of other types pass through.
    try {
        lista = TMDServiciosWeb::BultosPacking(NumeroAlbaran);
    } catch (const sql::SqlError &) {
        return bultos;
    }
    // Packages are numbered from 1, because the counter is raised before use.
    int numero = 0;
    // Medidas holds the three dimensions joined by "x": "40x30x20" gives length 40, width 30 and
    // height 20. The reference joins the note number and the container, as in "1234-" plus Envase.
    for (const TBultoPacking &b : lista)
        bultos << paquete(++numero, b.Peso, ObtenerToken(0, b.Medidas, QStringLiteral("x")),
                          ObtenerToken(1, b.Medidas, QStringLiteral("x")),
                          ObtenerToken(2, b.Medidas, QStringLiteral("x")),
                          QString::number(NumeroAlbaran) + u'-' + b.Envase);
    return bultos;
}

// Name, company and e-mail are cut to 45, 35 and 50 characters. The telephone is not cut here; the
// caller does that for the recipient. With ConEmail false the element is left out altogether, not
// sent empty.
TNodoXML Contacto(const QString &Persona, const QString &Empresa, const QString &Telefono, const QString &Email,
                  bool ConEmail)
{
    TNodoXML c = N(QStringLiteral("Contact"),
                   {N(QStringLiteral("PersonName"), Persona.left(45)),
                    N(QStringLiteral("CompanyName"), Empresa.left(35)), N(QStringLiteral("PhoneNumber"), Telefono)});
    if (ConEmail)
        c.Hijos << N(QStringLiteral("EmailAddress"), Email.left(50));
    return c;
}

// An empty country leaves CountryCode out instead of sending it blank. The street is divided by
// LineasCalle, and the city is cut to 35 characters.
TNodoXML Direccion(const QString &Calle, const QString &Ciudad, const QString &CodigoPostal, const QString &Pais)
{
    TNodoXML d = N(QStringLiteral("Address"), LineasCalle(Calle));
    d.Hijos << N(QStringLiteral("City"), Ciudad.left(35)) << N(QStringLiteral("PostalCode"), CodigoPostal);
    if (!Pais.isEmpty())
        d.Hijos << N(QStringLiteral("CountryCode"), Pais);
    return d;
}

// Wraps a single VAT number in the list element. The issuing country is left out when it is not
// known, as can happen with the buyer.
TNodoXML Registro(const QString &Numero, const QString &Pais)
{
    TNodoXML r = N(QStringLiteral("RegistrationNumber"),
                   {N(QStringLiteral("Number"), Numero), N(QStringLiteral("NumberTypeCode"), QStringLiteral("VAT"))});
    if (!Pais.isEmpty())
        r.Hijos << N(QStringLiteral("NumberIssuerCountryCode"), Pais);
    return N(QStringLiteral("RegistrationNumbers"), {r});
}

// The principal customer of the consignee's purchasing central; none when it has no central.
std::optional<TNodoXML> Comprador(int CodigoCliente)
{
    const QString principal =
        bd::Fila(QStringLiteral("SELECT TOP 1 CENTRAL.CodigoClientePrincipal FROM LCENTRAL LEFT OUTER JOIN "
                                "CENTRAL ON LCENTRAL.Codigo = CENTRAL.Codigo WHERE LCENTRAL.CodigoCliente = ?"),
                 {CodigoCliente}, bd::SiHayTabla())
            .value(QStringLiteral("CodigoClientePrincipal"))
            .toString();
    // No row, or a central without a principal customer, reads as empty text here; both mean that
    // no Buyer is sent.
    if (principal.isEmpty())
        return std::nullopt;
    const QVariantMap c =
        bd::Fila(QStringLiteral("SELECT Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, CIF, "
                                "PersonaContacto, Telefono, DirecCorreoElectronico, CodigoPais FROM "
                                "CLIENTE WHERE Codigo = ?"),
                 {principal.toInt()});
    // Reads a column as text; a null or missing one gives "", so the fields below can be used
    // without further checks.
    const auto v = [&](const char *Campo) { return c.value(QString::fromLatin1(Campo)).toString(); };
    // Stays empty when the customer has no country or the country no ISO code. Direccion and
    // Registro then leave out their country elements.
    QString iso;
    if (!v("CodigoPais").isEmpty())
        iso = bd::Fila(QStringLiteral("SELECT CodigoPaisISO FROM PAIS WHERE Codigo = ?"), {v("CodigoPais")})
                  .value(QStringLiteral("CodigoPaisISO"))
                  .toString();
    // The company is the registered name, or the plain name when that is blank.
    return N(QStringLiteral("Buyer"),
             {Contacto(v("PersonaContacto"), v("RazonSocial").isEmpty() ? v("Nombre") : v("RazonSocial"), v("Telefono"),
                       v("DirecCorreoElectronico"), true),
              Direccion(v("Direccion"), v("Poblacion"), v("CodigoPostal"), iso), Registro(v("CIF"), iso)});
}

} // namespace

// Decides whether goods go as DOCUMENTS or NON_DOCUMENTS, and whether a shipment carries a customs
// value. For GB the postcode decides: "BT1 1AA" (Northern Ireland) counts as EU, "SW1A 1AA" does
// not. Letter case does not matter, but surrounding spaces are not removed.
bool TMDServiciosWeb::EsDestinoUE(const QString &CodigoPais, const QString &CodigoPostal)
{
    const QString pais = CodigoPais.toUpper();
    if (pais == u"GB")
        return CodigoPostal.toUpper().startsWith(QLatin1String("BT"));
    // Split once, on the first call. The two literals are joined by the compiler, so the comma
    // after RO is needed: without it RO and SE would merge into one entry and both countries would
    // drop out.
    static const QStringList ue = QStringLiteral("AT,BE,BG,DE,CY,CZ,DK,EE,FI,FR,GR,HU,IE,IT,LT,LU,LV,MT,NL,PL,PT,RO,"
                                                 "SE,SI,SK,HR,MC")
                                      .split(u',');
    return ue.contains(pais);
}

// Keeps what stands before the first parenthesis, so "CIF (Valencia)" gives "CIF". Codes outside
// the list, lower case ones included, become DDP.
QString TMDServiciosWeb::IncotermsDHL(const QString &Incoterms)
{
    const QString codigo = Incoterms.section(u'(', 0, 0).trimmed();
    static const QStringList propios = QStringLiteral("EXW,FCA,FAS,FOB,CFR,CIF,CPT,CIP,DDP,DAP").split(u',');
    return propios.contains(codigo) ? codigo : QStringLiteral("DDP");
}

// Produces the note's customs PDF by driving the delivery note listing form as a user would: set
// its fields, press its button, read the file it prints. The early exits leave ImagenBase64 empty,
// and PeticionEnvioDHL turns that into an error for the user.
void TMDServiciosWeb::ObtenerPDFAlbaranAduana(int NumeroAlbaran, QString &ImagenBase64)
{
    ImagenBase64.clear();
    const QVariantMap nota =
        bd::Fila(QStringLiteral("SELECT CodigoCliente FROM ALBARAN WHERE NumeroAlbaran = ?"), {NumeroAlbaran});
    const int cliente = nota.value(QStringLiteral("CodigoCliente")).toInt();
    // The listing's own permission applies here too: a user who may not open it gets no customs
    // document.
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, QStringLiteral("Listado de Albaranes")))
        return;
    // The form is found by its registered name, so this code does not depend on its class. If it
    // is not registered, the result stays empty.
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fFACTLALB"));
    if (!clase)
        return;
    TTempJobFolder carpeta(QStringLiteral("Aduana"));
    // The new GUID keeps two runs for the same note from writing to the same file.
    const QString archivo = carpeta.File(NuevoGUID() + u'_' + QString::number(NumeroAlbaran) + QStringLiteral(".pdf"));
    TForm *form = nullptr;
    LlamarPrograma(clase, form, QStringLiteral("fFACTLALB"), QStringLiteral("Create"));
    if (!form)
        return;
    // Equal lower and upper limits narrow the listing to this one note and its customer, while the
    // dates run from 1980 to 3000 so that they do not filter it out. The "PDF:" prefix on the
    // printer name carries the path of the output file.
    const QList<std::pair<const char *, QVariant>> parametros{
        {"NumeroAlbaranDesde", NumeroAlbaran},
        {"NumeroAlbaranHasta", NumeroAlbaran},
        {"ClienteAlbaranDesde", cliente},
        {"ClienteAlbaranHasta", cliente},
        {"FechaAlbaranDesde", QDateTime(QDate(1980, 1, 1), QTime(0, 0))},
        {"FechaAlbaranHasta", QDateTime(QDate(3000, 1, 1), QTime(0, 0))},
        {"ImpresionDirectaListado", false},
        {"ListadoAlbaranAduana", true},
        {"ImpresoraListadoAlbaran", QStringLiteral("PDF:") + archivo},
    };
    // A property the form does not have is skipped without notice, so renaming one in the form
    // raises no error here; the listing would simply run without that value.
    for (const auto &[nombre, valor] : parametros)
        if (form->HasProperty(QString::fromLatin1(nombre)))
            form->WriteProperty(QString::fromLatin1(nombre), valor);
    // The preview is switched off before the button is pressed, since the listing is meant to go
    // to the file.
    if (TComponent *previa = form->FindComponent(QStringLiteral("VisualizacionPrevia")))
        previa->WriteProperty(QStringLiteral("Checked"), false);
    form->InvokeMethod(QStringLiteral("pbListarClick"));
    form->Close();
    // The listing has written and closed its PDF when pbListarClick returns:
    // it is read then, whole, instead of after a fixed delay.
    QFile pdf(archivo);
    if (!pdf.open(QIODevice::ReadOnly))
        return;
    const QByteArray datos = pdf.readAll();
    // The file counts when it has both a PDF's opening mark and its end mark; trailing line breaks
    // are ignored. A truncated or foreign file gives an empty result instead of being sent as a
    // customs document.
    if (datos.startsWith("%PDF") && datos.trimmed().endsWith("%%EOF"))
        ImagenBase64 = QString::fromLatin1(datos.toBase64());
}

namespace {

// When Error is filled in, Solicitud is incomplete and must not be sent; callers look at Error
// first.
struct TPeticionDHL
{
    TNodoXML Solicitud; // RequestedShipment
    QString Error;      // why it cannot be sent
};

} // namespace

// The RequestedShipment of a shipment; raises on a note it cannot describe.
static TPeticionDHL PeticionEnvioDHL(TMDServiciosWeb &M, const QString &CfgEtiqueta, int NumeroAlbaran,
                                     const Decimal &ValorDeclarado, const QTimeZone &Zona)
{
    TPeticionDHL r;
    r.Solicitud = N(QStringLiteral("RequestedShipment"));
    if (M.MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioDHLExpress")))
        return r;
    const TMDServiciosWeb_DatosExpedicion e = M.DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    const QString especiales =
        ModuloDatos->GetValorInstruccionTabla(QStringLiteral("CLIENTE"), QString::number(e.Destinatario_CodigoCliente),
                                              QStringLiteral("ServicioEspecialTransporte"));
    // The WY service turns on paperless trade, which touches three places below that belong
    // together: the PDF in ShipmentInfo, the ExportDeclaration and the Buyer.
    const bool sinPapel = especiales.contains(QLatin1String("WY"));
    const bool ue = TMDServiciosWeb::EsDestinoUE(e.Destinatario_CodigoPais, e.Destinatario_CodigoPostal);

    // A value other than REQUEST_COURIER is sent as REGULAR_PICKUP. GenerarExpedicionDHLExpress
    // repeats this test on the same parameters to decide which number identifies the shipment.
    TNodoXML info = N(QStringLiteral("ShipmentInfo"));
    info.Hijos << N(QStringLiteral("DropOffType"),
                    Param(CfgEtiqueta, "TipoEnvio", "ShipmentInfo.DropOffType") == u"REQUEST_COURIER"
                        ? QStringLiteral("REQUEST_COURIER")
                        : QStringLiteral("REGULAR_PICKUP"))
               << N(QStringLiteral("ServiceType"), Param(CfgEtiqueta, "TipoServicio"))
               << N(QStringLiteral("Account"), Param(CfgEtiqueta, "CodigoCliente", "ShipmentInfo.Account"));
    // With no special services the SpecialServices element is left out, not sent empty.
    if (!especiales.isEmpty()) {
        TNodoXML servicios = N(QStringLiteral("SpecialServices"));
        // Commas are turned into line breaks, so the customer's codes may be separated by either:
        // "WY, DD" gives two services, WY and DD. Blank entries are skipped.
        for (const QString &s : LineasDeTexto(QString(especiales).replace(u',', CRLF)))
            if (!s.trimmed().isEmpty())
                servicios.Hijos << N(QStringLiteral("Service"), {N(QStringLiteral("ServiceType"), s.trimmed())});
        info.Hijos << servicios;
    }
    info.Hijos << N(QStringLiteral("Currency"), e.AbreviaturaMoneda)
               << N(QStringLiteral("UnitOfMeasurement"),
                    Param(CfgEtiqueta, "UnidadMedida", "ShipmentInfo.UnitOfMeasurement") == u"SU"
                        ? QStringLiteral("SU")
                        : QStringLiteral("SI"))
               << N(QStringLiteral("LabelType"), TipoEtiquetaDHL(CfgEtiqueta));
    // The PDF is produced while the request is still being built, so a failure stops here, before
    // DHL has been contacted and with nothing to cancel.
    if (sinPapel) {
        QString pdf;
        M.ObtenerPDFAlbaranAduana(NumeroAlbaran, pdf);
        if (pdf.isEmpty()) {
            r.Error = QStringLiteral("Error: No se ha podido generar el documento de aduana del albarán ") +
                      QString::number(NumeroAlbaran) + QStringLiteral(" para el envío sin papeles (WY).");
            return r;
        }
        info.Hijos << N(QStringLiteral("LabelOptions"),
                        {N(QStringLiteral("RequestDHLCustomsInvoice"), QStringLiteral("Y")),
                         N(QStringLiteral("DHLCustomsInvoiceType"), QStringLiteral("COMMERCIAL_INVOICE"))})
                   << N(QStringLiteral("PaperlessTradeEnabled"), QStringLiteral("true"))
                   << N(QStringLiteral("PaperlessTradeImage"), pdf);
    }
    // An empty term is sent as CFR and does not reach IncotermsDHL, whose own fallback for an
    // unknown code is DDP.
    r.Solicitud.Hijos << info << N(QStringLiteral("ShipTimestamp"), MarcaTiempo(e, Zona))
                      << N(QStringLiteral("PaymentInfo"),
                           e.Incoterms.isEmpty() ? QStringLiteral("CFR") : TMDServiciosWeb::IncotermsDHL(e.Incoterms));

    TNodoXML mercancia =
        N(QStringLiteral("Commodities"), {N(QStringLiteral("Description"), e.DescripcionMercancia.left(35))});
    // The customs value is left out for destinations that EsDestinoUE accepts. Elsewhere a
    // declared 150 is sent as "150.000".
    if (!ue)
        mercancia.Hijos << N(QStringLiteral("CustomsValue"), Importe3(ValorDeclarado));
    // Copies mercancia, so the customs value has to be in it by now.
    TNodoXML internacional = N(
        QStringLiteral("InternationalDetail"),
        {mercancia, N(QStringLiteral("Content"), ue ? QStringLiteral("DOCUMENTS") : QStringLiteral("NON_DOCUMENTS"))});
    // The export lines go with paperless trade. The note itself plays the part of the invoice: its
    // date and its number.
    if (sinPapel) {
        TTMDServiciosWeb_ListaLineasDetalleExpedicion lineas;
        M.ObtenerLineasDetalleExpedicionAlbaran(NumeroAlbaran, lineas);
        TNodoXML declaracion = N(QStringLiteral("ExportDeclaration"),
                                 {N(QStringLiteral("InvoiceDate"), e.FechaAlbaran.date().toString(Qt::ISODate)),
                                  N(QStringLiteral("InvoiceNumber"), QString::number(NumeroAlbaran))});
        // With no detail lines the declaration still goes, with date and number, but without an
        // empty ExportLineItems.
        if (!lineas.isEmpty()) {
            TNodoXML partidas = N(QStringLiteral("ExportLineItems"));
            // Units other than PCS are sent as UOM, and both weights are fixed at "0". The price
            // has the three decimals of Importe3, so 0.5 is sent as ".500".
            for (const TMDServiciosWeb_LineaDetalleExpedicion &l : lineas)
                partidas.Hijos << N(QStringLiteral("ExportLineItem"),
                                    {N(QStringLiteral("ItemNumber"), QString::number(l.Numero)),
                                     N(QStringLiteral("Quantity"), QString::number(qint64(l.Cantidad))),
                                     N(QStringLiteral("QuantityUnitOfMeasurement"),
                                       l.Medida == u"PCS" ? QStringLiteral("PCS") : QStringLiteral("UOM")),
                                     N(QStringLiteral("ItemDescription"), l.Descripcion),
                                     N(QStringLiteral("UnitPrice"), Importe3(l.Precio)),
                                     N(QStringLiteral("NetWeight"), QStringLiteral("0")),
                                     N(QStringLiteral("GrossWeight"), QStringLiteral("0")),
                                     N(QStringLiteral("ManufacturingCountryCode"), l.ISOCodigoPaisFabricacion)});
            declaracion.Hijos << partidas;
        }
        internacional.Hijos << declaracion;
    }
    r.Solicitud.Hijos << internacional;

    // The shipper's e-mail comes from the label's parameters and not from the note; without one,
    // Contacto leaves the element out.
    const QString email = Param(CfgEtiqueta, "Ship.Shipper.Contact.EmailAddress");
    // The shipper's address and tax registration are fixed to Spain, and the tax number comes from
    // the general parameters.
    TNodoXML envio =
        N(QStringLiteral("Ship"),
          {N(QStringLiteral("Shipper"),
             {Contacto(e.Emisor_PersonaContacto, e.Emisor_Nombre, e.Emisor_Telefono, email, !email.isEmpty()),
              Direccion(e.Emisor_Direccion, e.Emisor_Poblacion, e.Emisor_CodigoPostal, QStringLiteral("ES")),
              Registro(ModuloDatos->CampoParamGenerales(QStringLiteral("CIF")), QStringLiteral("ES"))})});
    // Buyer is placed between Shipper and Recipient, and left out when the customer has no
    // purchasing central.
    if (sinPapel)
        if (const std::optional<TNodoXML> comprador = Comprador(e.Destinatario_CodigoCliente))
            envio.Hijos << *comprador;
    // The telephone is cut to 25 characters here because Contacto does not do it, and no e-mail is
    // sent for the recipient.
    envio.Hijos << N(QStringLiteral("Recipient"), {Contacto(e.Destinatario_PersonaContacto, e.Destinatario_Nombre,
                                                            e.Destinatario_Telefono.left(25), QString(), false),
                                                   Direccion(e.Destinatario_Direccion, e.Destinatario_Poblacion,
                                                             e.Destinatario_CodigoPostal, e.Destinatario_CodigoPais)});
    // False asks Bultos for the shipment shape of the packages: plain weight plus a reference.
    r.Solicitud.Hijos << envio << N(QStringLiteral("Packages"), Bultos(NumeroAlbaran, CfgEtiqueta, e, false));
    return r;
}

namespace {

// Calls an operation of the DHL service with a fresh token.
TNodoXML LlamarDHL(TMDServiciosWeb &M, const QString &Configuracion, const QString &Operacion, const QString &URL,
                   const TNodoXML &Solicitud, const QString &Elemento)
{
    // Operacion finds the service entry, while Elemento names the body's root element. They
    // differ: createShipmentRequest, for instance, sends a ShipmentRequest.
    const TServicioSOAP &servicio = ServicioSOAP(QStringLiteral("HTTPRIO_DHL"), Operacion);
    const TUsernameToken token =
        NuevoUsernameToken(IdTokenDHL, Cfg(Configuracion, "Usuario"), Cfg(Configuracion, "ClaveAcceso"));
    return LlamarServicioSOAP(
        M, servicio, URL, [&](QXmlStreamWriter &Xml) { EscribirCabeceraSeguridad(Xml, EspacioSOAP11, token); },
        [&](QXmlStreamWriter &Xml) {
            // The namespace is bound to a prefix and not made the default. Escribir writes
            // unprefixed names, so the children stay outside the namespace; a default one would
            // pull them all in.
            Xml.writeNamespace(servicio.EspacioNombres, QStringLiteral("op"));
            Xml.writeStartElement(servicio.EspacioNombres, Elemento);
            // A request without a name is just a holder: its children go straight under the root
            // element, as the pickup cancellation needs. A named one is written as an element of
            // its own.
            if (Solicitud.Nombre.isEmpty())
                for (const TNodoXML &h : Solicitud.Hijos)
                    Escribir(Xml, h);
            else
                Escribir(Xml, Solicitud);
            Xml.writeEndElement();
        });
}

// "Error: code message" per notification when the first is not "0"; "" when it is.
QString ErroresNotificacion(const QList<const TNodoXML *> &Notificaciones)
{
    // The first notification decides alone: with code "0" the later ones are not looked at. An
    // empty list also gives "", so a caller that needs an explicit acceptance must check for that
    // first, as GenerarExpedicionDHLExpress does.
    if (Notificaciones.isEmpty() || Valor(*Notificaciones.first(), QStringLiteral("code")) == u"0")
        return {};
    // After a failure all notifications are listed, one per line. A notification without code or
    // message raises through Valor.
    QString r;
    for (const TNodoXML *n : Notificaciones)
        r += QStringLiteral("Error: ") + Valor(*n, QStringLiteral("code")) + u' ' +
             Valor(*n, QStringLiteral("Message")) + CRLF;
    return r;
}

} // namespace

// Builds the request, calls DHL, checks its notifications, stores the shipment and then handles
// the labels. Resultado is written on a refusal; after a success it keeps the caller's text.
void TMDServiciosWeb::GenerarExpedicionDHLExpress(const QString &CfgEtiqueta, const QString &Configuracion,
                                                  QString &Resultado, const Decimal &ValorDeclarado, int NumeroAlbaran)
{
    const TPeticionDHL peticion = PeticionEnvioDHL(*this, CfgEtiqueta, NumeroAlbaran, ValorDeclarado, ZonaHoraria);
    // Checked before the log is opened and DHL called, since Solicitud is unfinished when there is
    // an error.
    if (!peticion.Error.isEmpty()) {
        Resultado = peticion.Error;
        return;
    }
    ActivarLog(Configuracion, QStringLiteral("DHLExpress"),
               QStringLiteral("GenerarExpedicion_") + QString::number(NumeroAlbaran));
    const TNodoXML respuesta =
        LlamarDHL(*this, Configuracion, QStringLiteral("createShipmentRequest"), Cfg(Configuracion, "URL"),
                  peticion.Solicitud, QStringLiteral("ShipmentRequest"));
    DesactivarLog();
    // A reply without notification is no acceptance: reported, nothing stored.
    const QList<const TNodoXML *> notificaciones = respuesta.HijosLlamados(QStringLiteral("Notification"));
    if (notificaciones.isEmpty()) {
        Resultado = QStringLiteral("Error: La respuesta de DHL no contiene ninguna notificación.");
        return;
    }
    if (const QString errores = ErroresNotificacion(notificaciones); !errores.isEmpty()) {
        Resultado = errores;
        return;
    }
    // Text of "name=value" lines stored with the shipment: package 1 with tracking number T1 gives
    // "TrackingBulto1=T1".
    QString etiquetas;
    if (const TNodoXML *paquetes = respuesta.Hijo(QStringLiteral("PackagesResult")))
        for (const TNodoXML &p : paquetes->Hijos)
            etiquetas += QStringLiteral("TrackingBulto") + Valor(p, QStringLiteral("number")) + u'=' +
                         Valor(p, QStringLiteral("TrackingNumber")) + CRLF;
    const QString guia = Valor(respuesta, QStringLiteral("ShipmentIdentificationNumber"));
    // With a courier request the stored identifier is the pickup's confirmation number, because
    // EliminarExpedicionDHLExpress sends it back to DHL to cancel the pickup. The waybill number
    // is then kept as an IdentificacionEnvio line so that it is not lost.
    QString idEnvio = guia;
    if (Param(CfgEtiqueta, "TipoEnvio", "ShipmentInfo.DropOffType") == u"REQUEST_COURIER") {
        etiquetas += QStringLiteral("IdentificacionEnvio=") + guia + CRLF;
        idEnvio = Valor(respuesta, QStringLiteral("DispatchConfirmationNumber"));
    }
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    // Accepted: the shipment is stored before its labels, so that a label
    // that fails leaves it to be cancelled.
    GuardarExpedicionAlbaran(NumeroAlbaran, idEnvio, etiquetas);
    const bool pdf = TipoEtiquetaDHL(CfgEtiqueta) == u"PDF";
    int i = 0;
    // The index counts across the LabelImage elements from 0 and keeps names apart: "0Etiqueta-",
    // "1Etiqueta-" and so on, followed by the stored identifier.
    for (const TNodoXML *etiqueta : respuesta.HijosLlamados(QStringLiteral("LabelImage"))) {
        const QString indice = QString::number(i++);
        GuardarEImprimirEtiqueta(
            NumeroAlbaran, QByteArray::fromBase64(Valor(*etiqueta, QStringLiteral("GraphicImage")).toLatin1()),
            indice + QStringLiteral("Etiqueta-") + idEnvio + (pdf ? QStringLiteral(".PDF") : QStringLiteral(".TXT")),
            QStringLiteral("EtiquetaDHL") + indice, pdf ? QStringLiteral("PDF") : QStringLiteral("TXT"),
            indice + QStringLiteral("Etiqueta-") + idEnvio, Configuracion, impresora);
    }
}

// DHL is contacted when a courier had been requested, to cancel the pickup; for other shipments
// the cancellation is made on the note alone.
void TMDServiciosWeb::EliminarExpedicionDHLExpress(const QString &IdEnvio, const QString &Configuracion,
                                                   QString &Resultado, int NumeroAlbaran)
{
    Resultado.clear();
    // There is no label configuration among the arguments, so the drop-off type is read from
    // Configuracion under "Plantilla". The two keys and their order are those used when the
    // shipment was created.
    const QString tipo = [&] {
        const QString t = ValorConfiguracion(Configuracion, QStringLiteral("TipoEnvio"), QStringLiteral("Plantilla"));
        return t.isEmpty() ? ValorConfiguracion(Configuracion, QStringLiteral("ShipmentInfo.DropOffType"),
                                                QStringLiteral("Plantilla"))
                           : t;
    }();
    if (tipo == u"REQUEST_COURIER") {
        // The pickup is identified by its date as well as its number, and the date is read from
        // the note's transport date.
        const QDateTime fecha = TMDFacturacion::FechaDeTexto(
            bd::Fila(QStringLiteral("SELECT A.FechaTransporte FROM ALBARAN A WHERE A.NumeroAlbaran = ?"),
                     {NumeroAlbaran})
                .value(QStringLiteral("FechaTransporte"))
                .toString());
        // The name is left empty on purpose: LlamarDHL then writes these four elements directly
        // under DeleteRequest.
        const TNodoXML solicitud = N(
            QString(),
            {N(QStringLiteral("PickupDate"), fecha.date().toString(Qt::ISODate)),
             N(QStringLiteral("PickupCountry"), QStringLiteral("ES")),
             N(QStringLiteral("DispatchConfirmationNumber"), IdEnvio),
             N(QStringLiteral("RequestorName"), ModuloDatos->CampoParamGenerales(QStringLiteral("PersonaContacto")))});
        ActivarLog(Configuracion, QStringLiteral("DHLExpress"),
                   QStringLiteral("EliminarExpedicion_") + QString::number(NumeroAlbaran));
        const TNodoXML respuesta = LlamarDHL(*this, Configuracion, QStringLiteral("deleteShipmentRequest"),
                                             Cfg(Configuracion, "URL"), solicitud, QStringLiteral("DeleteRequest"));
        DesactivarLog();
        const QString errores = ErroresNotificacion(respuesta.HijosLlamados(QStringLiteral("Notification")));
        // When DHL refuses, the note keeps its shipment, so that the cancellation can be tried
        // again.
        if (!errores.isEmpty()) {
            Resultado = errores;
            return;
        }
    }
    // "Etiqueta-" plus the identifier is the part shared by the names of the labels that
    // GenerarExpedicionDHLExpress stored; the index in front of it varies.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
}

// Resultado comes back as one line per available product, as DHL's errors, or empty when the reply
// has no Provider. Nothing is stored on the note here.
void TMDServiciosWeb::ConsultarTiposServicioDHLExpress(const QString &CfgEtiqueta, const QString &Configuracion,
                                                       QString &Resultado, const Decimal &ValorDeclarado,
                                                       int NumeroAlbaran)
{
    Resultado.clear();
    TMDServiciosWeb_DatosExpedicion e;
    ObtenerDatosExpedicionAlbaran(NumeroAlbaran, e, QString());
    const QString unidad = Param(CfgEtiqueta, "UnidadMedida", "ShipmentInfo.UnitOfMeasurement");
    // A rate request has the address fields directly under Recipient, without the Contact and
    // Address wrappers of a shipment, so Contacto and Direccion cannot be reused here.
    TNodoXML destino = N(QStringLiteral("Recipient"), LineasCalle(e.Destinatario_Direccion));
    destino.Hijos << N(QStringLiteral("City"), e.Destinatario_Poblacion.left(35))
                  << N(QStringLiteral("PostalCode"), e.Destinatario_CodigoPostal)
                  << N(QStringLiteral("CountryCode"), e.Destinatario_CodigoPais);
    // The choices made for a shipment are repeated here so that the products offered fit it:
    // drop-off type, unit, timestamp and content type. Bultos gets true for the rate shape of the
    // packages, and the declared value goes for EU destinations too.
    const TNodoXML solicitud =
        N(QStringLiteral("RequestedShipment"),
          {N(QStringLiteral("DropOffType"),
             Param(CfgEtiqueta, "TipoEnvio", "ShipmentInfo.DropOffType") == u"REQUEST_COURIER"
                 ? QStringLiteral("REQUEST_COURIER")
                 : QStringLiteral("REGULAR_PICKUP")),
           N(QStringLiteral("Ship"),
             {N(QStringLiteral("Shipper"), {N(QStringLiteral("City"), e.Emisor_Poblacion.left(35)),
                                            N(QStringLiteral("PostalCode"), e.Emisor_CodigoPostal),
                                            N(QStringLiteral("CountryCode"), QStringLiteral("ES"))}),
              destino}),
           N(QStringLiteral("Packages"), Bultos(NumeroAlbaran, CfgEtiqueta, e, true)),
           N(QStringLiteral("ShipTimestamp"), MarcaTiempo(e, ZonaHoraria)),
           N(QStringLiteral("UnitOfMeasurement"), unidad == u"SU" ? QStringLiteral("SU") : QStringLiteral("SI")),
           N(QStringLiteral("Content"), EsDestinoUE(e.Destinatario_CodigoPais, e.Destinatario_CodigoPostal)
                                            ? QStringLiteral("DOCUMENTS")
                                            : QStringLiteral("NON_DOCUMENTS")),
           N(QStringLiteral("DeclaredValue"), Importe3(ValorDeclarado)),
           N(QStringLiteral("Account"), Param(CfgEtiqueta, "CodigoCliente", "ShipmentInfo.Account"))});
    // The address for rates is optional; without it the call goes to the shipment address.
    const QString tarifa = Cfg(Configuracion, "URLTarifa");
    ActivarLog(Configuracion, QStringLiteral("DHLExpress"),
               QStringLiteral("ConsultaTipoServicio_") + QString::number(NumeroAlbaran));
    const TNodoXML respuesta =
        LlamarDHL(*this, Configuracion, QStringLiteral("getRateRequest"),
                  tarifa.isEmpty() ? Cfg(Configuracion, "URL") : tarifa, solicitud, QStringLiteral("RateRequest"));
    DesactivarLog();
    const TNodoXML *proveedor = respuesta.Hijo(QStringLiteral("Provider"));
    if (!proveedor)
        return;
    // In this reply the notifications hang from Provider, not from the root as they do in the
    // shipment's reply.
    if (const QString errores = ErroresNotificacion(proveedor->HijosLlamados(QStringLiteral("Notification")));
        !errores.isEmpty()) {
        Resultado = errores;
        return;
    }
    QString lista;
    // A line is the product type followed by its charge types, joined by hyphens: type "P" with a
    // charge type "X" gives "P-X", and without charges just "P".
    for (const TNodoXML *servicio : proveedor->HijosLlamados(QStringLiteral("Service"))) {
        lista += Valor(*servicio, QStringLiteral("type"));
        for (const TNodoXML *cargos : servicio->HijosLlamados(QStringLiteral("Charges")))
            if (const TNodoXML *cargo = cargos->Hijo(QStringLiteral("Charge")))
                lista += u'-' + Valor(*cargo, QStringLiteral("ChargeType"));
        lista += CRLF;
    }
    // Each product ended in a line break; the last is removed so that the list does not end in an
    // empty line.
    Resultado = QuitarSaltoFinal(lista);
}

} // namespace qvn

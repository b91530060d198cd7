// LANGARRI over its integration service: the shipment as 58 texts by name and
// order (the note's total as cash on delivery when asked), LANGARRI's own
// delivery note number and barcode back, its PDF labels, the cancellation.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/data/Funciones.h>
#include <platform/rtl/Textos.h>

#include <QXmlStreamWriter>

namespace qvn {

namespace {

// GrabarEnvio's arguments, in the order the service takes them.
const QStringList &ArgumentosLANGARRI()
{
    // Built once, at the first call. Position is what counts: the values are a parallel list, so
    // index i here names value i there. The blank that ends each piece of the literal separates
    // its last name from the first of the next piece, and a doubled blank would add an argument
    // without a name.
    static const QStringList nombres =
        QStringLiteral("wCODCliente wCodDepartamento wArticulo wREFALB wFECALB wTIPALB wOBSALB "
                       "wNOMREM wCPREM wPOBREM wPROREM wPaisesREM wVIAREM wDIRREM wNUMREM wPISOREM "
                       "wTLFREM wMOVILREM wEMAILREM wOBSREM wNOMDES wCPDES wPOBDES wPRODES "
                       "wPaisesDES wVIADES wDIRDES wNUMDES wPISODES wTLFDES wMOVILDES wEMAILD "
                       "wDNIDES wBUL wKIL wPESOVOL wALTO wANCHO wLARGO wSABADO wCONRETORNO "
                       "wPDBIDO wANTICIPO wREEMB wVALMER wGESTDES wGESTREM wCOCLI wHORAINI "
                       "wHORAFIN wHORAINITARDES wHORAFINTARDES wNoApilable wDAC wTipoMercancia "
                       "wIgnorarErrores wUsuario wClave")
            .split(u' ');
    return nombres;
}

// The content of a reply's result: its one element when it holds a document, else the result itself.
const TNodoXML &Contenido(const TNodoXML &Respuesta, const QString &Operacion)
{
    // Returns a reference into Respuesta, not a copy, so the reply must outlive its use. A missing
    // result raises, which keeps a malformed reply from passing as one without labels.
    const TNodoXML *resultado = Respuesta.Hijo(Operacion + QStringLiteral("Result"));
    if (!resultado)
        throw Exception(QStringLiteral("La respuesta de LANGARRI no contiene el resultado de ") + Operacion);
    // Unwraps a single level, and only when the sole child has children of its own. A result
    // holding one document with two Imagen64 gives that document; a result holding one Imagen64
    // with plain text is returned itself, so a loop over its children still meets the label.
    if (resultado->Hijos.size() == 1 && !resultado->Hijos.first().Hijos.isEmpty())
        return resultado->Hijos.first();
    return *resultado;
}

// Common path of the three operations used here: the name picks the service description, the
// configuration gives the address. The arguments are a list of pairs, not a map, because a map
// would lose their order.
TNodoXML LlamarLANGARRI(TMDServiciosWeb &M, const QString &Configuracion, const QString &Operacion,
                        const QList<QPair<QString, QString>> &Argumentos)
{
    const TServicioSOAP &servicio = ServicioSOAP(QStringLiteral("HTTPRIO_LANGARRI"), Operacion);
    return LlamarServicioSOAP(M, servicio, DireccionServicio(Configuracion, QStringLiteral("URL")), {},
                              [&](QXmlStreamWriter &Xml) { EscribirOperacion(Xml, servicio, Argumentos); });
}

} // namespace

// Fills Argumentos in the order of ArgumentosLANGARRI. When an external implementation exists this
// code does nothing, and the caller works with whatever is in the list by then.
void TMDServiciosWeb::ObtenerDatosEnvioLANGARRI(const QString &CfgEtiqueta, const QString &Usuario,
                                                QStringList &Argumentos, const Decimal &Importe, int NumeroAlbaran,
                                                const QString &ClaveAcceso)
{
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioLANGARRI")))
        return;
    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    const QStringList &nombres = ArgumentosLANGARRI();
    // The list must reach full length before poner is used, because poner assigns by index and
    // does not append. Texts not set below stay as they arrived, or empty when added here.
    while (Argumentos.size() < nombres.size())
        Argumentos << QString();
    // Nombre must match an entry of ArgumentosLANGARRI exactly, case included. An unknown name
    // would give index -1, which is outside the list, so a renamed argument has to change in both
    // places.
    const auto poner = [&](const char *Nombre, const QString &Valor) {
        Argumentos[nombres.indexOf(QString::fromLatin1(Nombre))] = Valor;
    };
    poner("wCODCliente", ParametroEtiqueta(CfgEtiqueta, "CodigoCliente", "wCODCliente"));
    poner("wArticulo", ParametroEtiqueta(CfgEtiqueta, "TipoServicio"));
    poner("wREFALB", QString::number(NumeroAlbaran));
    poner("wFECALB", e.FechaTransporte.date().toString(QStringLiteral("dd/MM/yyyy")));
    // The address texts are cut to a maximum length per field; left() returns shorter ones
    // unchanged. Sender and recipient fields of the same kind share the same limit, for instance
    // 60 for names and 50 for streets.
    poner("wNOMREM", e.Emisor_Nombre.left(60));
    poner("wCPREM", e.Emisor_CodigoPostal.left(10));
    poner("wPOBREM", e.Emisor_Poblacion.left(60));
    poner("wDIRREM", e.Emisor_Direccion.left(50));
    poner("wTLFREM", e.Emisor_Telefono.left(15));
    poner("wNOMDES", e.Destinatario_Nombre.left(60));
    poner("wCPDES", e.Destinatario_CodigoPostal.left(10));
    poner("wPOBDES", e.Destinatario_Poblacion.left(60));
    poner("wDIRDES", e.Destinatario_Direccion.left(50));
    poner("wTLFDES", e.Destinatario_Telefono.left(15));
    // A count given in the label configuration wins over the one of the shipment data, and a
    // decimal comma in it becomes a point.
    const QString bultos = ParametroEtiqueta(CfgEtiqueta, "NumeroBultos", "wBUL");
    poner("wBUL", bultos.isEmpty() ? QString::number(e.Bultos) : QString(bultos).replace(u',', u'.'));
    // Same precedence as the parcels: "12,5" in the configuration is sent as "12.5". Without it
    // the shipment's weight is written with up to 15 significant digits, so 0.1 goes out as "0.1"
    // without binary rounding digits.
    const QString kilos = ParametroEtiqueta(CfgEtiqueta, "Peso", "wKIL");
    poner("wKIL", kilos.isEmpty() ? QString::number(e.Peso, 'g', 15) : QString(kilos).replace(u',', u'.'));
    poner("wCONRETORNO",
          ParametroEtiqueta(CfgEtiqueta, "Retorno") == u"SI" ? QStringLiteral("S") : QStringLiteral("N"));
    const QString portes = ParametroEtiqueta(CfgEtiqueta, "TipoPortes", "wPDBIDO");
    // A configured value is passed on untouched. Only without one does the shipment's own
    // TipoPortes decide: "Debidos" gives D and every other text, an empty one included, gives P.
    poner("wPDBIDO", !portes.isEmpty()            ? portes
                     : e.TipoPortes == u"Debidos" ? QStringLiteral("D")
                                                  : QStringLiteral("P"));
    // The amount is written only for the exact value TotalAlbaran; with any other setting wREEMB
    // keeps what the list already held, normally an empty text.
    if (ParametroEtiqueta(CfgEtiqueta, "Reembolso", "wREEMB") == u"TotalAlbaran")
        poner("wREEMB", Importe.Normalized().ToString());
    poner("wTipoMercancia", e.DescripcionMercancia.left(200));
    poner("wIgnorarErrores", QStringLiteral("S"));
    poner("wUsuario", Usuario);
    poner("wClave", ClaveAcceso);
}

// Two calls in a fixed order: GrabarEnvio registers the shipment and yields LANGARRI's number,
// then EtiquetaEnvio asks for the labels of that number. Refusals are returned in Resultado, while
// an unusable label reply raises from Contenido.
void TMDServiciosWeb::GenerarExpedicionLANGARRI(const QString &CfgEtiqueta, const QString &Configuracion,
                                                QString &Resultado, const Decimal &Importe, int NumeroAlbaran)
{
    DireccionServicio(Configuracion, QStringLiteral("URL"));
    const QString usuario = ValorConfiguracion(Configuracion, QStringLiteral("Usuario"));
    const QString clave = ValorConfiguracion(Configuracion, QStringLiteral("ClaveAcceso"));
    QStringList valores;
    ObtenerDatosEnvioLANGARRI(CfgEtiqueta, usuario, valores, Importe, NumeroAlbaran, clave);
    const QStringList &nombres = ArgumentosLANGARRI();
    // Read from the finished list, so the check covers the configured count, the shipment's own
    // and one set by an external implementation alike. With no configured count and 0 parcels in
    // the shipment data the text is "0", and nothing is sent.
    const QString bultos = valores.value(nombres.indexOf(QStringLiteral("wBUL")));
    if (bultos.isEmpty() || bultos == u"0") {
        Resultado = QStringLiteral("Error: No se ha especificado la cantidad de Bultos.");
        return;
    }
    // Pairs each name with the value at the same position. value(i) yields an empty text past the
    // end, so a list left short by an external implementation still sends every argument.
    QList<QPair<QString, QString>> argumentos;
    for (qsizetype i = 0; i < nombres.size(); ++i)
        argumentos.append({nombres[i], valores.value(i)});
    const QString numero = QString::number(NumeroAlbaran);
    ActivarLog(Configuracion, QStringLiteral("LANGARRI"), QStringLiteral("GenerarExpedicion_") + numero);
    const TNodoXML envio = LlamarLANGARRI(*this, Configuracion, QStringLiteral("GrabarEnvio"), argumentos);
    // Closed before the reply is examined, so the early returns below leave no log open. The label
    // call later opens a log of its own under another operation name.
    DesactivarLog();
    QString errores;
    // Collects the texts of all error blocks, one per CRLF. A ControlErrores without children adds
    // nothing and so is no error, whereas a child with an empty text still adds its CRLF and
    // counts as one.
    for (const TNodoXML *control : envio.BuscarTodos(QStringLiteral("ControlErrores")))
        for (const TNodoXML &e : control->Hijos)
            errores += e.Texto + CRLF;
    if (!errores.isEmpty()) {
        Resultado = QStringLiteral("Error: ") + errores;
        return;
    }
    const TNodoXML *datos = envio.Buscar(QStringLiteral("DatosAlbaran"));
    const QString albaran =
        datos && datos->Hijo(QStringLiteral("Albaran")) ? datos->Hijo(QStringLiteral("Albaran"))->Texto : QString();
    // A reply without LANGARRI's note number is no acceptance: reported, nothing stored.
    if (albaran.isEmpty()) {
        Resultado = QStringLiteral("Error: La respuesta de LANGARRI no contiene el número de albarán.");
        return;
    }
    // datos cannot be null here: the number above could only be non-empty through it. The barcode
    // is optional, and a reply without one stores an empty text.
    const QString barras =
        datos->Hijo(QStringLiteral("CodigoBarras")) ? datos->Hijo(QStringLiteral("CodigoBarras"))->Texto : QString();
    // Accepted: the shipment is stored before its labels, so that a label
    // that fails leaves it to be cancelled.
    GuardarExpedicionAlbaran(NumeroAlbaran, albaran, barras);
    // The label request carries both numbers, LANGARRI's and our own, together with the same
    // credentials as the registration.
    ActivarLog(Configuracion, QStringLiteral("LANGARRI"), QStringLiteral("GenerarEtiqueta_") + numero);
    const TNodoXML respuesta = LlamarLANGARRI(*this, Configuracion, QStringLiteral("EtiquetaEnvio"),
                                              {{QStringLiteral("wAlbaran"), albaran},
                                               {QStringLiteral("wReferenciaAlbaran"), numero},
                                               {QStringLiteral("wUsuario"), usuario},
                                               {QStringLiteral("wClave"), clave}});
    DesactivarLog();
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    const TNodoXML &etiquetas = Contenido(respuesta, QStringLiteral("EtiquetaEnvio"));
    // i counts all children, not only the labels. With another element first and two Imagen64
    // after it, the labels are named 1Etiqueta-… and 2Etiqueta-…; the index keeps the names of one
    // shipment distinct.
    for (qsizetype i = 0; i < etiquetas.Hijos.size(); ++i) {
        if (etiquetas.Hijos[i].Nombre != u"Imagen64")
            continue;
        const QString nombre = QString::number(i) + QStringLiteral("Etiqueta-") + albaran;
        GuardarEImprimirEtiqueta(NumeroAlbaran, DecodificarBase64(etiquetas.Hijos[i].Texto),
                                 nombre + QStringLiteral(".PDF"),
                                 QStringLiteral("EtiquetaLANGARRI") + QString::number(i), QStringLiteral("PDF"), nombre,
                                 Configuracion, impresora);
    }
}

// IdEnvio is the number LANGARRI gave when the shipment was registered; NumeroAlbaran is our own
// note. The service is asked first and the local record is annulled only after it agrees.
void TMDServiciosWeb::EliminarExpedicionLANGARRI(const QString &IdEnvio, const QString &Configuracion,
                                                 QString &Resultado, int NumeroAlbaran)
{
    ActivarLog(Configuracion, QStringLiteral("LANGARRI"),
               QStringLiteral("EliminarExpedicion_") + QString::number(NumeroAlbaran));
    const TNodoXML respuesta =
        LlamarLANGARRI(*this, Configuracion, QStringLiteral("BorrarEnvio"),
                       {{QStringLiteral("wAlbaran"), IdEnvio},
                        {QStringLiteral("wReferenciaAlbaran"), QString::number(NumeroAlbaran)},
                        {QStringLiteral("wUsuario"), ValorConfiguracion(Configuracion, QStringLiteral("Usuario"))},
                        {QStringLiteral("wClave"), ValorConfiguracion(Configuracion, QStringLiteral("ClaveAcceso"))}});
    DesactivarLog();
    const TNodoXML *resultado = respuesta.Hijo(QStringLiteral("BorrarEnvioResult"));
    // The comparison is exact, so a reply without the result element gives an empty text and
    // counts as a refusal. A refusal is appended to what Resultado already held, whereas success
    // replaces it.
    const QString texto = resultado ? resultado->Texto : QString();
    if (texto != u"OK") {
        Resultado += QStringLiteral("Error: ") + texto + CRLF;
        return;
    }
    // "Etiqueta-" plus the number is the part shared by all label names of the shipment; the
    // generation puts only an index before it.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
}

} // namespace qvn

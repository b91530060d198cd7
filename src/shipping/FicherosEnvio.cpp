// The carriers that collect a one-line shipment file from a folder: DACHSER
// (";"), ARGITRANS/RDA ("|") and DACHSER's integration service, which also
// takes the file, answers the shipment and its PDF label, and cancels it.
// The line's fields come from the note's template lines.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <platform/os/Clock.h>
#include <platform/os/Paths.h>
#include <platform/os/TextEncoding.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

namespace qvn {

namespace {

// Reads a template width, ignoring surrounding blanks. An empty or non-numeric width throws, so a
// faulty template stops the shipment before any file is written.
int Anchura(const QString &Longitud)
{
    bool ok = false;
    const int n = Longitud.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'") + Longitud + QStringLiteral("' no es un valor entero válido"));
    return n;
}

// The file record of the note: each template line's value, its separators
// turned into ",", followed by the separator; empty values add nothing.
QString RegistroFichero(TMDServiciosWeb &M, const QString &CfgEtiqueta, int NumeroAlbaran, QChar Separador)
{
    TMDServiciosWeb_DatosExpedicion e;
    // The shipment data is read once here and serves all the "C" lines of the template.
    M.ObtenerDatosExpedicionAlbaran(NumeroAlbaran, e, QString());
    QString registro;
    for (const QString &linea : LineasDeTexto(CfgEtiqueta)) {
        // Only the text after the first "=" counts, and it is split into class, source, type,
        // width and format. For example, "Campo=C|NumeroAlbaran|ftInteger|8" on note 1234 gives
        // class C, width 8 and an empty format, and produces "00001234". Parts left out at the end
        // read as empty text.
        const QStringList partes = linea.section(u'=', 1).split(u'|');
        const QString clase = partes.value(0), origen = partes.value(1), tipo = partes.value(2),
                      anchura = partes.value(3), formato = partes.value(4);
        QString valor;
        // "C" takes a property of the shipment and "X" evaluates an SQL expression on the note,
        // both formatted below; "D" copies its source literally. A line of any other class leaves
        // the value empty and is skipped.
        if (clase == u"C" || clase == u"X") {
            QVariant v;
            if (clase == u"X") {
                // The expression is the user's: one statement that cannot write.
                v = EjecutarSentenciaSQL(QStringLiteral("SELECT ") + origen +
                                             QStringLiteral(" FROM ALBARAN WHERE NumeroAlbaran = ") +
                                             QString::number(NumeroAlbaran),
                                         QStringLiteral("Database"), QStringLiteral("SoloLectura,Silenciosa"));
                // The query runs silently and reports failure as text starting with "Error". It is
                // turned into an exception here so that the message does not end up as a field of
                // the file.
                if (v.toString().startsWith(QLatin1String("Error")))
                    throw Exception(QStringLiteral("La expresión ") + origen + QStringLiteral(" del albarán ") +
                                    QString::number(NumeroAlbaran) + QStringLiteral(" no se puede leer: ") +
                                    v.toString());
            } else
                v = origen == u"NumeroAlbaran" ? QVariant(NumeroAlbaran)
                                               : TMDServiciosWeb::ValorPropiedadExpedicion(e, origen);
            // Dates and decimals become text in the regional format because FormatearCampoEnvio
            // parses them back with those same settings. With a decimal comma, 1234.5 becomes
            // "1234,5" here. An invalid date becomes empty text.
            QString texto;
            if (v.typeId() == QMetaType::QDateTime)
                texto = v.toDateTime().isValid() ? DateTimeToStr(TDateTime::FromQDateTime(v.toDateTime())) : QString();
            else if (v.typeId() == QMetaType::Double)
                texto = QString::number(v.toDouble(), 'g', 15).replace(u'.', FormatSettings().DecimalSeparator);
            else
                texto = v.toString();
            // Empty text skips the formatting, which would otherwise give an integer field of
            // width 5 the value "00000" instead of leaving it out.
            valor = texto.isEmpty() ? texto : TMDServiciosWeb::FormatearCampoEnvio(texto, tipo, formato, anchura);
        } else if (clase == u"D")
            valor = origen;
        if (valor.isEmpty())
            continue;
        // Done after formatting so that separators brought in by a format or a literal are
        // replaced too. With ";" as separator, "Mayor; 5" is added as "Mayor, 5;".
        valor.replace(Separador, u',');
        registro += valor + Separador;
    }
    return registro;
}

// Writes the record under a temporary name in the folder and gives it its
// name only when whole; a file of that name already there is never replaced.
QString EscribirFichero(const QString &Carpeta, int NumeroAlbaran, const QString &Extension, const QString &Registro)
{
    // The time down to the millisecond keeps files apart when the same note is sent again.
    const QString nombre =
        JoinPath(PortablePath(Carpeta), QString::number(NumeroAlbaran) + u'_' +
                                            Clock::Now().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + Extension);
    // Created in the destination folder itself, so that the later rename stays on one file system
    // and needs no copy.
    QTemporaryFile temporal(JoinPath(PortablePath(Carpeta), QStringLiteral(".envio-XXXXXX")));
    QByteArray bytes;
    // Walks whole code points, not UTF-16 units, so a character outside the basic plane is encoded
    // once and not as two halves.
    for (const char32_t c : Registro.toUcs4())
        bytes += EncodeWindows1252(c);
    // The flush matters: a write can succeed into the buffer alone, and a full disk would then
    // show up only after the file had its final name.
    if (!temporal.open() || temporal.write(bytes) != bytes.size() || !temporal.flush())
        throw Exception(QStringLiteral("No se puede escribir el fichero de envío en ") + Carpeta +
                        QStringLiteral(": ") + temporal.errorString());
    temporal.close();
    if (QFile::exists(nombre) || !temporal.rename(nombre))
        throw Exception(QStringLiteral("No se puede dar nombre al fichero de envío ") + nombre);
    // QTemporaryFile deletes its file on destruction even after a rename, so this keeps the
    // finished one. It is set only now so that each failure above still removes the partial file.
    temporal.setAutoRemove(false);
    return nombre;
}

const QString AvisoDACHSER = QStringLiteral("Advertencia:Expedición eliminada correctamente de la Base de Datos. "
                                            "Elimine la expedición desde el programa de DACHSER.");

// A DACHSER operation: an empty arg0 and arg1 with the account and the fields given.
TNodoXML LlamarDACHSER(TMDServiciosWeb &M, const QString &Configuracion, const QString &Componente,
                       const QString &Operacion, const QString &URL, const QList<QPair<QString, QString>> &Campos)
{
    const TServicioSOAP &servicio = ServicioSOAP(Componente, Operacion);
    // The operation element is qualified with the service's namespace, while arg0, arg1 and their
    // children are written without one. The extra fields follow the three account fields, in the
    // order of the list.
    return LlamarServicioSOAP(M, servicio, URL, {}, [&](QXmlStreamWriter &Xml) {
        Xml.writeNamespace(servicio.EspacioNombres, QStringLiteral("ws"));
        Xml.writeStartElement(servicio.EspacioNombres, Operacion);
        Xml.writeEmptyElement(QStringLiteral("arg0"));
        Xml.writeStartElement(QStringLiteral("arg1"));
        Xml.writeTextElement(QStringLiteral("usuario"), ValorCfg(Configuracion, "Usuario"));
        Xml.writeTextElement(QStringLiteral("password"), ValorCfg(Configuracion, "ClaveAcceso"));
        Xml.writeTextElement(QStringLiteral("clienteEtiqueta"), ValorCfg(Configuracion, "ClienteEtiqueta"));
        for (const auto &[nombre, valor] : Campos)
            Xml.writeTextElement(nombre, valor);
        Xml.writeEndElement();
        Xml.writeEndElement();
    });
}

// "Error: code description" CR LF when the operation's result is not 0; "" when it is.
QString ErrorDACHSER(const TNodoXML &Respuesta)
{
    const TNodoXML *retorno = Respuesta.Hijo(QStringLiteral("return"));
    const TNodoXML *resultado = retorno ? retorno->Hijo(QStringLiteral("resultadoOperacion")) : nullptr;
    // An answer without a result block says neither success nor failure, so it throws. Callers may
    // therefore rely on the "return" node existing once this function has returned.
    if (!resultado)
        throw Exception(QStringLiteral("La respuesta de DACHSER no contiene resultadoOperacion"));
    const TNodoXML *codigo = resultado->Hijo(QStringLiteral("codigoResultado"));
    const TNodoXML *descripcion = resultado->Hijo(QStringLiteral("descripcionResultado"));
    // Only the code 0, blanks ignored, is success. A missing code counts as an error, and code 12
    // with description "Cliente erróneo" gives "Error: 12 Cliente erróneo" and a line end.
    if (codigo && codigo->Texto.trimmed() == u"0")
        return {};
    return QStringLiteral("Error: ") + (codigo ? codigo->Texto : QString()) + u' ' +
           (descripcion ? descripcion->Texto : QString()) + CRLF;
}

} // namespace

// Formats the text of one field by its declared type. Width is read only for strings and integers,
// and the format only for decimals and dates; text of another type is returned unchanged.
QString TMDServiciosWeb::FormatearCampoEnvio(const QString &Valor, const QString &Tipo, const QString &Formato,
                                             const QString &Longitud)
{
    if (Tipo == u"ftString")
        return Valor.left(Anchura(Longitud));
    if (Tipo == u"ftInteger") {
        const int n = Anchura(Longitud);
        // Pads with zeros on the left and then caps the length: "57" with width 5 gives "00057".
        return Valor.rightJustified(n, u'0').left(n);
    }
    if (Tipo == u"ftFloat") {
        QString t = Valor;
        // Thousand separators must go before the decimal one is changed. With "." for thousands
        // and "," for decimals, "1.234,5" becomes "1234.5"; in the opposite order the new point
        // would be removed as well.
        t.remove(FormatSettings().ThousandSeparator).replace(FormatSettings().DecimalSeparator, u'.');
        bool ok = false;
        const double d = t.trimmed().toDouble(&ok);
        // A copy of the regional settings, so the output has a decimal point whatever the user's
        // region and the global settings stay as they are. Format "0.00" turns 1234.5 into
        // "1234.50"; text that is not a number is formatted as 0.
        TFormatSettings punto = FormatSettings();
        punto.DecimalSeparator = u'.';
        punto.ThousandSeparator = u',';
        return FormatFloat(Formato, ok ? d : 0, punto);
    }
    if (Tipo == u"ftDateTime")
        return FormatDateTime(Formato, StrToDateTime(Valor));
    return Valor;
}

void TMDServiciosWeb::ObtenerDatosEnvioDACHSER(const QString &CfgEtiqueta, int NumeroAlbaran, QString &Registro)
{
    // When MetodoExtImplementado answers true, the standard record is not built and Registro is
    // not set here. The SOAP shipment obtains its record through this method too, so the same rule
    // covers both DACHSER routes.
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioDACHSER")))
        return;
    Registro = RegistroFichero(*this, CfgEtiqueta, NumeroAlbaran, u';');
}

void TMDServiciosWeb::ObtenerDatosEnvioARGITRANSRDA(const QString &CfgEtiqueta, int NumeroAlbaran, QString &Registro)
{
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioARGITRANSRDA")))
        return;
    Registro = RegistroFichero(*this, CfgEtiqueta, NumeroAlbaran, u'|');
}

void TMDServiciosWeb::GenerarExpedicionDACHSER(const QString &CfgEtiqueta, const QString &Configuracion,
                                               int NumeroAlbaran)
{
    QString registro;
    ObtenerDatosEnvioDACHSER(CfgEtiqueta, NumeroAlbaran, registro);
    // "URL" holds the destination folder in this configuration. The file is written before the
    // shipment is saved, so a failed write throws and the note is not recorded as sent.
    EscribirFichero(ValorCfg(Configuracion, "URL"), NumeroAlbaran, QStringLiteral(".csv"), registro);
    // Both identifiers are empty because a file drop brings no answer from the carrier.
    GuardarExpedicionAlbaran(NumeroAlbaran, QString(), QString());
}

void TMDServiciosWeb::GenerarExpedicionARGITRANSRDA(const QString &CfgEtiqueta, const QString &Configuracion,
                                                    int NumeroAlbaran)
{
    QString registro;
    ObtenerDatosEnvioARGITRANSRDA(CfgEtiqueta, NumeroAlbaran, registro);
    // Same order as for DACHSER: the file first, the shipment record only once it is in the
    // folder.
    EscribirFichero(ValorCfg(Configuracion, "URL"), NumeroAlbaran, QStringLiteral(".txt"), registro);
    GuardarExpedicionAlbaran(NumeroAlbaran, QString(), QString());
}

void TMDServiciosWeb::EliminarExpedicionDACHSER(const QString &, const QString &, QString &Resultado, int NumeroAlbaran)
{
    // Text returned by the cancellation goes to the caller as it is; only an empty result is
    // replaced by the notice. No label name is passed because the file route stores no label.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QString());
    if (Resultado.isEmpty())
        Resultado = AvisoDACHSER;
}

void TMDServiciosWeb::EliminarExpedicionARGITRANSRDA(const QString &, const QString &, QString &Resultado,
                                                     int NumeroAlbaran)
{
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QString());
    if (Resultado.isEmpty())
        Resultado = QStringLiteral("Advertencia:Expedición eliminada correctamente de la Base de Datos. Elimine la "
                                   "expedición desde el programa de ARGITRANS/RDA.");
}

// Sends the note's file to DACHSER and fetches the shipment in a second call. The file is written
// to a folder, uploaded in base64, and the request identifier in the answer is used to ask for the
// shipment number and label. Nothing is stored for the note until both calls have succeeded, so an
// earlier error returns through Resultado or throws with the note unchanged, although the file
// stays in the folder.
void TMDServiciosWeb::GenerarExpedicionDACHSER_SOAP(const QString &CfgEtiqueta, const QString &Configuracion,
                                                    QString &Resultado, int NumeroAlbaran)
{
    QString registro;
    ObtenerDatosEnvioDACHSER(CfgEtiqueta, NumeroAlbaran, registro);
    const QString archivo =
        EscribirFichero(ValorCfg(Configuracion, "URLFichero"), NumeroAlbaran, QStringLiteral(".csv"), registro);

    ActivarLog(Configuracion, QStringLiteral("DACHSER"),
               QStringLiteral("GenerarExpedicion_") + QString::number(NumeroAlbaran));
    const TNodoXML carga = LlamarDACHSER(
        *this, Configuracion, QStringLiteral("HTTPRIO_DACHSER"), QStringLiteral("cargarFicheroExpediciones"),
        ValorCfg(Configuracion, "URLExpedicion"),
        {{QStringLiteral("nombreFichero"), archivo}, {QStringLiteral("fichero"), ArchivoEnBase64(archivo)}});
    DesactivarLog();
    // The error is appended, which keeps whatever text the caller already had in Resultado.
    if (const QString error = ErrorDACHSER(carga); !error.isEmpty()) {
        Resultado += error;
        return;
    }
    // This identifier is the only link between the upload and the query below, so its absence
    // stops the process.
    const TNodoXML *idPeticion = carga.Ruta(QStringLiteral("return/idPeticion"));
    if (!idPeticion)
        throw Exception(QStringLiteral("La respuesta de DACHSER no contiene idPeticion"));

    ActivarLog(Configuracion, QStringLiteral("DACHSER"),
               QStringLiteral("PedirEtiqueta_") + QString::number(NumeroAlbaran));
    // Leaves the service some time between upload and query. The query is made once, without
    // retries, so a shipment still absent from the answer is reported as an error further down.
    Esperar(1000);
    const TNodoXML integracion = LlamarDACHSER(
        *this, Configuracion, QStringLiteral("HTTPRIO_DACHSEREtiqueta"), QStringLiteral("consultaIntegracion"),
        ValorCfg(Configuracion, "URLEtiqueta"), {{QStringLiteral("idPeticion"), idPeticion->Texto}});
    DesactivarLog();
    if (const QString error = ErrorDACHSER(integracion); !error.isEmpty()) {
        Resultado += error;
        return;
    }
    // Used without a null check because ErrorDACHSER has already thrown if the node was missing.
    const TNodoXML *retorno = integracion.Hijo(QStringLiteral("return"));
    const TNodoXML *expedicion = retorno->Hijo(QStringLiteral("expediciones"));
    const TNodoXML *etiqueta = retorno->Hijo(QStringLiteral("etiquetas"));
    // Accepted without a shipment or a label: reported, nothing stored.
    if (!expedicion || !etiqueta || !expedicion->Hijo(QStringLiteral("numUnico"))) {
        // The description comes from a result that ErrorDACHSER accepted, so it may be the only
        // explanation available; if it is absent too, the message is just "Error: ".
        const TNodoXML *descripcion = retorno->Ruta(QStringLiteral("resultadoOperacion/descripcionResultado"));
        Resultado = QStringLiteral("Error: ") + (descripcion ? descripcion->Texto : QString());
        return;
    }
    const QString numUnico = expedicion->Hijo(QStringLiteral("numUnico"))->Texto;
    const TNodoXML *numExpedicion = expedicion->Hijo(QStringLiteral("numExpedicion"));
    QString impresora;
    // Obtained before anything is saved, so an exception while choosing the printer leaves the
    // note without a half-stored shipment.
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    // The shipment is saved before its label, so its numbers are already handed over for storage
    // if saving or printing the PDF throws. numExpedicion is optional and stored as empty text
    // when missing.
    GuardarExpedicionAlbaran(NumeroAlbaran, numUnico, numExpedicion ? numExpedicion->Texto : QString());
    // The name "Etiqueta-" plus numUnico must match the one built in
    // EliminarExpedicionDACHSER_SOAP, which cancels by that same name.
    GuardarEImprimirEtiqueta(NumeroAlbaran, QByteArray::fromBase64(etiqueta->Texto.toLatin1()),
                             QStringLiteral("EtiquetaDACHSER-") + numUnico + QStringLiteral(".PDF"),
                             QStringLiteral("EtiquetaDACHSER"), QStringLiteral("PDF"),
                             QStringLiteral("Etiqueta-") + numUnico, Configuracion, impresora);
}

void TMDServiciosWeb::EliminarExpedicionDACHSER_SOAP(const QString &IdEnvio, const QString &Configuracion,
                                                     QString &Resultado, int NumeroAlbaran)
{
    ActivarLog(Configuracion, QStringLiteral("DACHSER"),
               QStringLiteral("EliminarExpedicion_") + QString::number(NumeroAlbaran));
    // DACHSER is asked first and the local record is cancelled only if it accepts. The opposite
    // order could leave a live shipment at the carrier that the note no longer knows about.
    const TNodoXML respuesta = LlamarDACHSER(
        *this, Configuracion, QStringLiteral("HTTPRIO_DACHSEREliminar"), QStringLiteral("eliminarExpedicion"),
        ValorCfg(Configuracion, "URLEliminarExpedicion"), {{QStringLiteral("numUnico"), IdEnvio}});
    DesactivarLog();
    if (const QString error = ErrorDACHSER(respuesta); !error.isEmpty()) {
        Resultado += error;
        return;
    }
    // Its label goes with the shipment, as every other carrier's does.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
    // An empty text from the local cancellation means there is nothing to report, so the notice
    // takes its place; any other text reaches the caller unchanged.
    if (Resultado.isEmpty())
        Resultado = AvisoDACHSER;
}

} // namespace qvn

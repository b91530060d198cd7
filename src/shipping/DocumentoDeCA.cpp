/*
 * Prepares, checks, deletes and prints DeCA documents. A new document starts from the company's
 * data, then takes values from its auxiliary documents and its carrier, returned as maps keyed by
 * field name that the validation also reads. Deletion goes through the remote service first and
 * the local tables second, while printing needs a document already sent and the link stored for
 * it. The service call and the display of its result are function objects kept for the whole
 * process, which can be replaced before use.
 */
#include "DocumentoDeCA.h"

#include <genew/data/IdentificadoresFiscales.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosDocumentos.h>
#include <platform/base/Exception.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <sales/SentenciasVentas.h>
#include <tax/MDSDH.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

namespace qvn {

using namespace ventas;

namespace {

// A missing or null field reads as an empty text, so the checks below need only one test for "not
// filled in".
QString T(const QVariantMap &Fila, const char *Campo)
{
    return Fila.value(QString::fromLatin1(Campo)).toString();
}

// Works without the data module too, giving an empty text, so the defaults can be built at any
// time.
QString ParametroEmpresa(const char *Campo)
{
    return ModuloDatos ? ModuloDatos->CampoParamGenerales(QString::fromLatin1(Campo)).trimmed() : QString();
}

// The session's company name fills in when the parameters hold no RazonSocial.
QString NombreEmpresa()
{
    const QString razon = ParametroEmpresa("RazonSocial");
    return razon.isEmpty() ? SesionAplicacion.NombreEmpresa : razon;
}

// The words of the commonest HTTP statuses, for the download's warning.
QString TextoEstado(int Estado)
{
    switch (Estado) {
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    default:
        return {};
    }
}

} // namespace

// Finds a document type by its exact name, with upper and lower case distinguished; an unknown
// name gives nullopt.
std::optional<TTipoDocumentoAux> TipoDocumentoAux(const QString &Tipo)
{
    // Tabla and Clave are joined into SQL text by LineaDocumentoAux, which is why they come from
    // this fixed list and not from input. The last value, ConPeso, says whether the table's weight
    // and package columns are to be read.
    static const TTipoDocumentoAux tipos[] = {
        {QStringLiteral("Albaran"), QStringLiteral("ALBARAN"), QStringLiteral("NumeroAlbaran"), true},
        {QStringLiteral("Consignacion"), QStringLiteral("ALBACOP"), QStringLiteral("NumeroAlbaran"), false},
        {QStringLiteral("Compras"), QStringLiteral("PEDIDOC"), QStringLiteral("NumeroPedido"), false},
    };
    for (const TTipoDocumentoAux &t : tipos)
        if (t.Tipo == Tipo)
            return t;
    return std::nullopt;
}

// Searches for the type's name anywhere inside Modo, so "AltaCompras" gives Compras. If several
// names appear, the first in this list wins.
std::optional<TTipoDocumentoAux> TipoDocumentoAuxDeModo(const QString &Modo)
{
    for (const char *tipo : {"Albaran", "Consignacion", "Compras"})
        if (Modo.contains(QLatin1String(tipo)))
            return TipoDocumentoAux(QLatin1String(tipo));
    return std::nullopt;
}

// Proposes the values of a DeCA line from the document it refers to: origin from the company,
// destination from the document. An empty map means that the document was not found.
QVariantMap LineaDocumentoAux(const TTipoDocumentoAux &Tipo, qint64 Numero)
{
    // Weight and packages are requested only from the type that has them; for the rest they are
    // missing from the row and end up as 0 below.
    const QVariantMap documento = bd::Fila(
        QStringLiteral("SELECT Fecha, CodigoTransporte, Nombre, Direccion, CodigoPostal, Poblacion, Provincia") +
            (Tipo.ConPeso ? QStringLiteral(", PesoBruto, NumeroBultos") : QString()) + QStringLiteral(" FROM ") +
            Tipo.Tabla + QStringLiteral(" WHERE ") + Tipo.Clave + QStringLiteral(" = ?"),
        {Numero}, bd::SiHayTabla());
    if (documento.isEmpty())
        return {};
    // The detail table is the header's name with an L in front, ALBARAN giving LALBARAN. The first
    // line with a description, by line number, describes the goods.
    const QString naturaleza =
        T(bd::Fila(QStringLiteral("SELECT TOP 1 Descripcion FROM L") + Tipo.Tabla + QStringLiteral(" WHERE ") +
                       Tipo.Clave + QStringLiteral(" = ? AND Descripcion <> '' ORDER BY ") + Tipo.Clave +
                       QStringLiteral(", Linea"),
                   {Numero}, bd::SiHayTabla()),
          "Descripcion");
    bool ok = false;
    // Read as a double because a numeric column may come as "3.0", which toInt would reject; the
    // fraction is then dropped, and an unreadable value gives 0.
    const double bultos = T(documento, "NumeroBultos").toDouble(&ok);
    return {
        {QStringLiteral("Peso"), Importe(documento.value(QStringLiteral("PesoBruto"))).ToDouble()},
        {QStringLiteral("NumeroBultos"), ok ? int(bultos) : 0},
        {QStringLiteral("LugarOrigenEnvio"), NombreEmpresa() + QStringLiteral(", ") + ParametroEmpresa("Direccion") +
                                                 QStringLiteral(", ") + ParametroEmpresa("CodigoPostal") +
                                                 QStringLiteral(" - ") + ParametroEmpresa("Poblacion") +
                                                 QStringLiteral(" (") + ParametroEmpresa("Provincia") + u')'},
        {QStringLiteral("LugarDestinoEnvio"),
         T(documento, "Nombre") + QStringLiteral(", ") + T(documento, "Direccion") + QStringLiteral(", ") +
             T(documento, "CodigoPostal") + QStringLiteral(" - ") + T(documento, "Poblacion") + QStringLiteral(" (") +
             T(documento, "Provincia") + u')'},
        {QStringLiteral("NaturalezaMercancia"), naturaleza},
        {QStringLiteral("CodigoTransporte"), documento.value(QStringLiteral("CodigoTransporte"))},
    };
}

// The position in this list is the code that is stored: "0" is Email, "1" SMS and "2" WhatsApp.
// Reordering it or inserting in the middle would change the meaning of saved documents; new
// channels belong at the end.
const QStringList &CanalesNotificacionDeCA()
{
    static const QStringList canales{QStringLiteral("Email"), QStringLiteral("SMS"), QStringLiteral("WhatsApp")};
    return canales;
}

// Compares as text, so "1" or " 1 " gives SMS, while "01", an empty code or one outside the list
// gives an empty text.
QString TextoCanalDeCA(const QString &Canal)
{
    for (int i = 0; i < CanalesNotificacionDeCA().size(); ++i)
        if (Canal.trimmed() == QString::number(i))
            return CanalesNotificacionDeCA().at(i);
    return {};
}

// The inverse of TextoCanalDeCA: "SMS" gives "1". The name must match exactly, and an unknown one
// gives an empty code, which the validation reports as a missing channel.
QString CanalDeCA(const QString &Texto)
{
    const qsizetype canal = CanalesNotificacionDeCA().indexOf(Texto);
    return canal < 0 ? QString() : QString::number(canal);
}

// Values for a new document; nothing is stored here.
QVariantMap DefectosNuevoDeCA()
{
    // On an empty table MAX is null and reads as 0, so the first document gets number 1.
    const qint64 ultimo = bd::Fila(QStringLiteral("SELECT MAX(NumeroDocumento) AS Ultimo FROM DECA"))
                              .value(QStringLiteral("Ultimo"))
                              .toLongLong();
    // Kept apart so that a company without a province gets no empty brackets at the end of its
    // address.
    const QString provincia = ParametroEmpresa("Provincia");
    return {
        {QStringLiteral("NumeroDocumento"), ultimo + 1},
        {QStringLiteral("NombreCargador"), NombreEmpresa()},
        {QStringLiteral("DireccionCargador"),
         ParametroEmpresa("Direccion") + QStringLiteral("\r\n") + ParametroEmpresa("CodigoPostal") +
             QStringLiteral(" - ") + ParametroEmpresa("Poblacion") +
             (provincia.isEmpty() ? QString() : QStringLiteral(" (") + provincia + u')')},
        {QStringLiteral("CIFCargador"), ParametroEmpresa("CIF")},
        {QStringLiteral("FechaTransporte"), QDateTime(Clock::Today(), QTime(0, 0))},
        {QStringLiteral("CanalNotificacion"), QStringLiteral("0")},
        {QStringLiteral("Logo"), QStringLiteral("NO")},
    };
}

// Copies the carrier's data under the field names of the document's header. An unknown code gives
// an empty map, while a known carrier without a channel gets "0", Email.
QVariantMap TransportistaDeCA(const QVariant &CodigoTransporte)
{
    const QVariantMap t =
        bd::Fila(QStringLiteral("SELECT Nombre, CIF, MatriculaVehiculo, PermisoCirculacionEspecial, CanalNotificacion, "
                                "DireccionNotificacion, NombreNotificacion FROM TRANSPRT WHERE Codigo = ?"),
                 {CodigoTransporte}, bd::SiHayTabla());
    if (t.isEmpty())
        return {};
    return {
        {QStringLiteral("NombreTransportista"), t.value(QStringLiteral("Nombre"))},
        {QStringLiteral("CIFTransportista"), t.value(QStringLiteral("CIF"))},
        {QStringLiteral("MatriculaVehiculo"), t.value(QStringLiteral("MatriculaVehiculo"))},
        {QStringLiteral("PermisoCirculacionEspecial"), t.value(QStringLiteral("PermisoCirculacionEspecial"))},
        {QStringLiteral("CanalNotificacion"),
         T(t, "CanalNotificacion").isEmpty() ? QStringLiteral("0") : T(t, "CanalNotificacion")},
        {QStringLiteral("DireccionNotificacion"), t.value(QStringLiteral("DireccionNotificacion"))},
        {QStringLiteral("NombreNotificacion"), t.value(QStringLiteral("NombreNotificacion"))},
    };
}

// Gathers every finding instead of stopping at the first, so the user can correct them together.
// Each begins with $Error$ or $Warning$, which tells the caller how serious it is; an empty list
// means nothing was found. It only reads its arguments and the existence of the logo file.
QStringList ValidacionDeCA(const QVariantMap &Cabecera, const QList<QVariantMap> &Lineas, const QString &Logotipo)
{
    QStringList hallazgos;
    const auto c = [&Cabecera](const char *Campo) { return T(Cabecera, Campo); };
    const auto error = [&hallazgos](const QString &Texto) { hallazgos << QStringLiteral("$Error$ - ") + Texto; };
    if (c("NombreCargador").isEmpty() || c("DireccionCargador").isEmpty() || c("CIFCargador").isEmpty())
        error(QStringLiteral("Los datos del Cargador son obligatorios."));
    // Separate from the test for missing data, so a CIF that is filled in but malformed gets its
    // own message.
    if (!EsDocumentoNacionalValido(c("CIFCargador")))
        error(QStringLiteral("El CIF del Cargador no es válido."));
    // A missing logo is only a warning, and is looked for only when the document asks for one.
    if (c("Logo") == u"SI" && !QFileInfo::exists(Logotipo))
        hallazgos << QStringLiteral("$Warning$ - El Logotipo de la empresa no existe (") + Logotipo +
                         QStringLiteral(").");
    if (c("NombreTransportista").isEmpty() || c("CIFTransportista").isEmpty())
        error(QStringLiteral("Los datos del Transportista son obligatorios."));
    if (!EsDocumentoNacionalValido(c("CIFTransportista")))
        error(QStringLiteral("El CIF del Transportista no es válido."));
    if (c("CanalNotificacion").isEmpty())
        error(QStringLiteral("El Canal de Notificación es un dato obligatorio."));
    if (c("DireccionNotificacion").isEmpty())
        error(QStringLiteral("La Dirección de Notificación es un dato obligatorio."));
    const QDateTime fecha = Cabecera.value(QStringLiteral("FechaTransporte")).toDateTime();
    // A date up to 1 January 1890 is treated as not filled in, like an invalid one.
    if (!fecha.isValid() || fecha.date() <= QDate(1890, 1, 1))
        error(QStringLiteral("La Fecha del Envío es incorrecta."));
    if (c("MatriculaVehiculo").isEmpty())
        error(QStringLiteral("La Matrícula del Vehículo es un dato obligatorio."));
    // True when exactly one of the two is filled in; both or neither is accepted.
    if (c("MatriculaRemolque").isEmpty() != c("MatriculaSemiRemolque").isEmpty())
        error(QStringLiteral("Las matrículas de Remolque y SemiRemolque deben ser informadas ambas o ninguna."));
    for (const QVariantMap &l : Lineas) {
        // Ends each message of this line with its auxiliary document's number, since several lines
        // can fail the same check.
        const QString n = QStringLiteral(" (Documento Aux. N.") + T(l, "NumeroDocumentoAux") + QStringLiteral(").");
        if (T(l, "LugarOrigenEnvio").isEmpty())
            error(QStringLiteral("El Origen del Envío es un dato obligatorio") + n);
        if (T(l, "LugarDestinoEnvio").isEmpty())
            error(QStringLiteral("El Destino del Envío es un dato obligatorio") + n);
        if (T(l, "NaturalezaMercancia").isEmpty())
            error(QStringLiteral("La Naturaleza del Envío es un dato obligatorio") + n);
        if (l.value(QStringLiteral("NumeroBultos")).toInt() < 0)
            error(QStringLiteral("El valor del Número de Bultos no puede ser negativo") + n);
        // A weight of zero is accepted when MagnitudAlternativa is given, but a negative one is an
        // error in either case.
        const Decimal peso = Importe(l.value(QStringLiteral("Peso")));
        if (peso.IsZero() && T(l, "MagnitudAlternativa").isEmpty())
            error(QStringLiteral("Debe indicar el Peso o la Magnitud Alternativa") + n);
        if (peso.Sign() < 0)
            error(QStringLiteral("El valor del Peso no puede ser negativo") + n);
    }
    return hallazgos;
}

// Removes the document from the local tables only, lines before header so that none is left
// without its document, and both in one unit of work. An empty result means success.
QString EliminarDocumentoDeCA(int NumeroDocumento)
{
    return EnUnidadDeTrabajo([NumeroDocumento] {
        bd::Ejecutar(QStringLiteral("DELETE FROM LDECA WHERE NumeroDocumento = ?"), {NumeroDocumento});
        bd::Ejecutar(QStringLiteral("DELETE FROM DECA WHERE NumeroDocumento = ?"), {NumeroDocumento});
        return QString();
    });
}

// Returns a modifiable reference: assigning to it changes the service for every later deletion.
// The default looks at MDSDH on each call, so the module may be created after this function is
// first used.
TServicioDeCA &ServicioDeCA()
{
    static TServicioDeCA servicio = [](int NumeroDocumento, const QString &Accion) {
        return MDSDH ? MDSDH->EnviarDocumentoDeCA(NumeroDocumento, Accion)
                     : QStringLiteral("Error: El servicio del SDH no está disponible.");
    };
    return servicio;
}

// Replaceable in the same way as ServicioDeCA, so a deletion can run without the default display.
std::function<void(const QString &Resultado)> &MostrarResultadoDeCA()
{
    static std::function<void(const QString &)> mostrar = [](const QString &Resultado) {
        TMDSDH::MostrarMsgEnviarSDH(Resultado);
    };
    return mostrar;
}

// Deletes a document in the service, if it was ever sent there, and then locally. It returns true
// only when the local deletion succeeded.
bool EliminarDeCA(int NumeroDocumento, const QString &Id, const std::function<bool()> &Validar)
{
    try {
        // An empty Id means the document never reached the service, so the local deletion is
        // enough.
        if (!Id.isEmpty()) {
            // Validar is optional. When it refuses, the function leaves without a notice of its
            // own.
            if (Validar && !Validar())
                return false;
            QString resultado;
            {
                // The inner block ends the guard before the result is shown, so the cursor change
                // covers only the call.
                const TCursorGuard reloj;
                resultado = ServicioDeCA()(NumeroDocumento, QStringLiteral("Eliminar"));
            }
            // Shown for successes with a message as well as for errors; only a text beginning with
            // "Error" stops the deletion.
            if (!resultado.isEmpty())
                MostrarResultadoDeCA()(resultado);
            // A document the service still keeps stays here too: it would be orphaned there.
            if (resultado.startsWith(u"Error"))
                return false;
        }
        if (EliminarDocumentoDeCA(NumeroDocumento).isEmpty())
            return true;
    } catch (const std::exception &) {
    }
    // Reached by a local deletion that returned a message and by any standard exception above,
    // including one from the service call; its details are not shown.
    MensajeAviso(QStringLiteral("No se ha podido eliminar el registro."));
    return false;
}

// Reads the PDF's link as stored for the document and returns it only if it passes the checks
// below; otherwise the text is empty, just as when no link is stored.
QString EnlacePDFDeCA(int NumeroDocumento)
{
    const QString enlace = T(bd::Fila(QStringLiteral("SELECT Ubicacion FROM DOCUTRON WHERE NombreTabla = 'DECA' "
                                                     "AND ClaveTabla = ? AND Nombre = 'pdfURL'"),
                                      {QString::number(NumeroDocumento)}, bd::SiHayTabla()),
                             "Ubicacion")
                               .trimmed();
    // The link must use https and name the same host as the configured service, ignoring case. If
    // the service's URL is not configured its host is empty, so no link passes.
    const QUrl url(enlace), servicio(TMDSDH::GetParametroDeCA(QStringLiteral("URL")).trimmed());
    if (!url.isValid() || url.scheme().toLower() != u"https" || url.host().isEmpty() ||
        url.host().compare(servicio.host(), Qt::CaseInsensitive) != 0)
        return {};
    return enlace;
}

// Downloads the PDF to a temporary file, prints it and removes the file. Transporte performs the
// request, so the caller decides how it is sent. Each failure ends in a notice to the user, and
// standard exceptions from the download or the printing do not leave the function.
void ImprimirPDFDeCA(int NumeroDocumento, const QString &Id,
                     const std::function<TRespuestaHTTP(const TPeticionHTTP &)> &Transporte)
{
    if (Id.isEmpty()) {
        MensajeAviso(
            QStringLiteral("El documento DeCA no se ha enviado al servicio de SDH. Aún no se dispone de PDF."));
        return;
    }
    const QString enlace = EnlacePDFDeCA(NumeroDocumento);
    if (enlace.isEmpty()) {
        MensajeAviso(QStringLiteral("No se ha encontrado el enlace al PDF del documento DeCA."));
        return;
    }
    // The random part keeps two prints of the same document from sharing a file.
    const QString archivo = ParametrosAplicacion.DirectorioTemporal +
                            QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("_DeCA") +
                            QString::number(NumeroDocumento) + QStringLiteral(".pdf");
    // Declared before the try, so the file is removed on every way out, after the print call as
    // well as after an error. If it was never created, the removal simply has no effect.
    const auto borrar = OnScopeExit([&archivo] { QFile::remove(archivo); });
    try {
        TPeticionHTTP peticion;
        peticion.Url = enlace;
        peticion.Metodo = "GET";
        peticion.SegundosConexion = 15;
        peticion.SegundosEspera = 30;
        TRespuestaHTTP respuesta;
        {
            const TCursorGuard reloj;
            respuesta = Transporte(peticion);
        }
        // Anything but 200 is reported with its number, and the body is not written to disk.
        if (respuesta.Estado != 200) {
            MensajeAviso(QStringLiteral("No se ha podido descargar el PDF del documento DeCA (") +
                         QString::number(respuesta.Estado) + u' ' + TextoEstado(respuesta.Estado) +
                         QStringLiteral(")."));
            return;
        }
        QFile pdf(archivo);
        // The order matters: the file is limited to its owner before any content goes in.
        // Comparing the bytes written with the body's size also catches a partial write, which
        // would otherwise be printed as a damaged PDF.
        if (!pdf.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !pdf.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            pdf.write(respuesta.Cuerpo) != respuesta.Cuerpo.size())
            throw Exception(pdf.errorString());
        // Closing writes out what is still buffered, so the printing code finds the complete file.
        pdf.close();
        ImprimirPDF(archivo, QString());
    } catch (const std::exception &E) {
        MensajeAviso(QStringLiteral("No se ha podido imprimir el PDF del documento DeCA: ") +
                     QString::fromUtf8(E.what()));
    }
}

} // namespace qvn

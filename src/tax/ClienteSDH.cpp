// The invoice-record client's settings, request set-up, step log, reports
// and certificate check.
#include "MDSDH.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/data/TextoHTML.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/AspectoFormularios.h>
#include <platform/os/Clock.h>
#include <platform/suite/SuiteTributaria.h>
#include <sales/MDFacturacion.h>

#include <QDir>
#include <QFile>

namespace qvn {

// Gives the rest of the invoice-record client its common ground: settings, a prepared request, the
// step log, the HTML reports and the certificate check. A call starts with
// SetSDHRestClientParameters, which reads its headers through GetParametroSDH and replaces
// RESTRequestSDH whole, so a body has to be filled in afterwards. Reply texts then become a page
// in PaginaInformeRespuesta, which MostrarMsgEnviarSDH hands to the program's display hook. MDSDH,
// ListaLogSDH and avisoLog_ outlive a single call.
TMDSDH *MDSDH = nullptr;

const TMetaClass &TMDSDH::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDSDH"), &TDataModule::StaticMetaClass());
    return meta;
}

// The module created last becomes the one MDSDH points to.
TMDSDH::TMDSDH(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDSDH"));
    MDSDH = this;
}

TMDSDH::~TMDSDH()
{
    // With two modules alive, destroying the older one must leave MDSDH on the newer; an
    // unconditional reset would lose it.
    if (MDSDH == this)
        MDSDH = nullptr;
}

QString TMDSDH::GetParametroSDH(const QString &Clave)
{
    const QString cfg = MDFacturacion ? MDFacturacion->ParametrosCfgOrganismoTributario() : QString();
    // The [SDH] header counts only when a line break follows it. Without it the whole text is
    // searched as a plain list of keys, so a configuration without sections works too. Without
    // MDFacturacion the search runs over an empty text.
    const QString seccion = cfg.contains(QLatin1String("[SDH]\r\n")) || cfg.contains(QLatin1String("[SDH]\n"))
                                ? SeccionTexto(QStringLiteral("SDH"), cfg)
                                : cfg;
    return ValorParametro(Clave, seccion);
}

void TMDSDH::SetSDHRestClientParameters(const QString &URL)
{
    // Starting from an empty request drops the body and headers of the call before.
    RESTRequestSDH = TPeticionHTTP();
    RESTRequestSDH.Url = URL;
    RESTRequestSDH.Metodo = "POST";
    // Up to 10 seconds to connect and 60 to wait for the reply.
    RESTRequestSDH.SegundosConexion = 10;
    RESTRequestSDH.SegundosEspera = 60;
    RESTRequestSDH.ArchivoCA =
        LeerValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoCAServiciosWeb"), QString());
    RESTRequestSDH.Cabeceras = {{"Accept", "*/*"},
                                {"Content-Type", "application/json"},
                                {"CompanyId", GetParametroSDH(QStringLiteral("CompanyId")).toUtf8()},
                                {"InstallationId", GetParametroSDH(QStringLiteral("InstallationId")).toUtf8()}};
}

void TMDSDH::RegistrarLogSDH(const QString &Texto, const QString &Archivo)
{
    // Without ModuloDatos the switch is an empty text, which is not "SI", so nothing is logged.
    registrarLog(ModuloDatos ? ModuloDatos->RegimenesTributarios().TieneLOGSDH : QString(), ListaLogSDH, Texto,
                 Archivo);
}

// The switch must be exactly "SI"; any other text leaves both the list and the file untouched.
void TMDSDH::registrarLog(const QString &Interruptor, QStringList &Lista, const QString &Texto, const QString &Archivo)
{
    if (Interruptor != u"SI")
        return;
    const QString linea =
        u'(' + Clock::Now().toString(QStringLiteral("dd/MM/yyyy-HH:mm:ss")) + QStringLiteral(") - ") + Texto;
    // The list gets the line before the file is tried, so it keeps the step even when the disk
    // refuses it.
    Lista << linea;
    // The program's folder is not writable: the data folder's LOG folder, owner-only.
    const QString carpeta = QDir(ParametrosAplicacion.PathBaseDatos).filePath(QStringLiteral("LOG"));
    QFile archivo(QDir(carpeta).filePath(Archivo));
    // The order matters: the folder exists and is restricted before the file is opened, and the
    // file is restricted before the line is written. The first step that fails stops the rest and
    // leaves escrito false.
    const bool escrito = QDir().mkpath(carpeta) &&
                         QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
                         archivo.open(QIODevice::WriteOnly | QIODevice::Append) &&
                         archivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                         archivo.write((linea + QStringLiteral("\r\n")).toUtf8()) >= 0;
    // A log that cannot be written warns once and never ends the action.
    if (!escrito && !avisoLog_) {
        // The flag belongs to the module and not to one file, so a failure on one log also
        // silences the warning for another.
        avisoLog_ = true;
        MensajeAviso(QStringLiteral("No se puede escribir el registro ") + archivo.fileName());
    }
}

bool TMDSDH::EsSerieFacturaEncadenada(const QString &FuncionSerie)
{
    // The test lists the exceptions, so an empty or unknown series function counts as chained.
    return FuncionSerie != u"Facturas de Terceros" && FuncionSerie != u"Facturas Proforma" &&
           FuncionSerie != u"Facturas sin Encadenamiento";
}

QString TMDSDH::SeparadorSDH()
{
    // Just the first character of the parameter is used: ";x" gives ";", and an empty parameter
    // gives "|".
    const QString separador =
        ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("CaracterSeparadorASCII")).left(1) : QString();
    return separador.isEmpty() ? QStringLiteral("|") : separador;
}

// Each line is read as three pieces cut by the separator: state, detail and a closing text. With
// "|", the line "Correcto|Aviso: x|F1" becomes a bold "Correcto", a purple "Aviso: x" and " - F1".
QString TMDSDH::PaginaInformeRespuesta(const QString &TextoMsg, const QString &Servicio, const QString &Separador)
{
    QStringList lineas = TextoMsg.split(QStringLiteral("\r\n"));
    // A single piece means there was no CR LF, so the text is cut at plain line feeds instead.
    if (lineas.size() == 1)
        lineas = TextoMsg.split(u'\n');
    // A final line break leaves one empty piece at the end, which would show as a blank row. An
    // empty text ends up here with no lines at all and takes the success paragraph below.
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    for (QString &linea : lineas) {
        if (linea.isEmpty())
            continue;
        const QString color =
            linea.contains(QLatin1String("Aviso:")) ? QStringLiteral("Color=Morado") : QStringLiteral("Color=Rojo");
        // A blank between the state word and its details, which would otherwise read as one word.
        const QString detalle = ObtenerToken(1, linea, Separador);
        linea = QStringLiteral("<b>") + ObtenerToken(0, linea, Separador) + QStringLiteral("</b>") +
                (detalle.isEmpty() ? QString() : QStringLiteral(" ")) + FmtTextoHTML(color, detalle) +
                QStringLiteral(" - ") + ObtenerToken(2, linea, Separador);
        // Without a third piece the line would end in a loose dash; the three characters are " -
        // ".
        if (linea.endsWith(QLatin1String(" - ")))
            linea.chop(3);
    }
    const QString cuerpo = lineas.join(QStringLiteral("<br>"));
    // "Aviso:" is looked for in the whole text here, while the colour above was chosen line by
    // line.
    const QString parrafos =
        lineas.isEmpty() ? QStringLiteral("<p>El envío de datos al servicio ha sido correcto.</p>")
        : TextoMsg.contains(QLatin1String("Aviso:"))
            ? QStringLiteral("<p>El envío de datos al servicio ha sido correcto, pero tiene los siguientes "
                             "avisos:</p><p>") +
                  cuerpo + QStringLiteral("</p>")
            : QStringLiteral("<p>") + cuerpo + QStringLiteral("</p>");
    // The paragraphs are joined on after the arg calls, so a "%1" inside a reply is not taken for
    // a placeholder.
    return QStringLiteral("<body style=\"font-size: %1px; font-family: Segoe UI\"><p style=\"text-align: center; "
                          "color: blue; font-weight: 700; font-size: %2px\">Informe de respuesta del servicio "
                          "de<br>%3<br><hr></p>")
               .arg(ScaleValue(12))
               .arg(ScaleValue(13))
               .arg(Servicio) +
           parrafos + QStringLiteral("</body>");
}

void TMDSDH::MostrarMsgEnviarSDH(const QString &TextoMsg, const QString &Servicio, const QString &Separador)
{
    // The point-of-sale ticket forms, which hide "Recibido - ALTA" lines, are
    // not part of this program: every line is shown.
    const QString texto = TextoMsg;
    const TGanchosArranque &ganchos = GanchosArranque();
    // The stripped copy serves only to detect a text of blanks and line breaks, which opens no
    // window; the page is built from the untouched text.
    QString sinSaltos = texto;
    if (sinSaltos.remove(u'\r').remove(u'\n').trimmed().isEmpty())
        return;
    if (ganchos.VisualizarDetalleOpciones)
        ganchos.VisualizarDetalleOpciones(PaginaInformeRespuesta(texto, Servicio, Separador),
                                          QStringLiteral("Informe de Respuesta"),
                                          QStringLiteral("Interprete=HTML\r\nFormato=500,400"));
}

QString TMDSDH::CabeceraInformeRespuesta(const QString &Titulo)
{
    return QStringLiteral("<center><b><font color=\"blue\">") + Titulo + QStringLiteral("</font></b></center>");
}

QString TMDSDH::EntradaInformeRespuesta(const QString &Texto)
{
    return QStringLiteral("<hr><font color=\"red\"> ---> ") + Texto + QStringLiteral(" </font><hr>");
}

void TMDSDH::MostrarInformeErrores(const QString &Informe, const QString &Titulo)
{
    const TGanchosArranque &ganchos = GanchosArranque();
    // The hook is optional: when the program has not set it, the report is dropped silently.
    if (ganchos.VisualizarDetalleOpciones)
        ganchos.VisualizarDetalleOpciones(QStringLiteral("<font face=\"Segoe UI\" size=\" %1\">").arg(ScaleValue(2)) +
                                              Informe + QStringLiteral("</font>"),
                                          Titulo, QStringLiteral("Interprete=HTML\r\nFormato=500,400"));
}

void TMDSDH::AnadirError(QString &Resultado, const QString &Texto)
{
    // The prefix is repeated for each error: adding "A" and then "B" to an empty result gives
    // "Error: A - Error: B".
    Resultado += (Resultado.isEmpty() ? QStringLiteral("Error: ") : QStringLiteral(" - Error: ")) + Texto;
}

bool TMDSDH::EsCertificadoValido(const QString &HuellaDigital, QDateTime &FechaExpiracion, QString &Msg)
{
    // Msg is emptied first so that a text left by an earlier check cannot accompany a valid
    // certificate.
    Msg.clear();
    if (TbcUtilidades(&ModuloDatos->AlmacenCertificados()).EsCertificadoExpirado(HuellaDigital, FechaExpiracion)) {
        Msg = QStringLiteral("Certificado Expirado o No Válido");
        return false;
    }
    return true;
}

} // namespace qvn

#include "EnvioCorreo.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/net/ClienteSMTP.h>
#include <platform/os/Process.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qvn {

namespace {

const QString Masivo = QStringLiteral("(Masivo)");

// Addresses of a ";" list, trimmed of blanks and control characters, empty entries dropped.
QStringList Direcciones(const QString &Lista)
{
    QStringList direcciones;
    for (const QString &d : Lista.split(u';')) {
        const QString limpia = LimpiarDireccionCorreo(d);
        if (!limpia.isEmpty())
            direcciones.append(limpia);
    }
    return direcciones;
}

// The files handed to the desktop's mail program; they go at the end of the
// run, with the list itself (one object, so the list outlives the deletion).
struct TArchivosPendientes
{
    QStringList Archivos;
    ~TArchivosPendientes()
    {
        for (const QString &path : std::as_const(Archivos))
            QFile::remove(path);
    }
};

QStringList &ArchivosPendientes()
{
    static TArchivosPendientes pendientes;
    return pendientes.Archivos;
}

TMensajeCorreo MensajeConAdjuntos(const QString &ArchivosAdjuntos)
{
    TMensajeCorreo mensaje;
    for (const QString &path : ArchivosAdjuntosExistentes(ArchivosAdjuntos)) {
        QFile archivo(path);
        if (archivo.open(QIODevice::ReadOnly))
            mensaje.Adjuntos.append({QFileInfo(path).fileName(), archivo.readAll()});
    }
    return mensaje;
}

int EntregarAlEscritorio(const TDestinatariosEscritorio &Destinatarios, const QString &Asunto, const QString &Texto,
                         const QString &ArchivosAdjuntos)
{
    QStringList argumentos{QStringLiteral("--utf8")};
    // An address beginning with "-" would read as an option.
    const auto direccion = [](const QString &d) { return !d.startsWith(u'-'); };
    for (const QString &d : Destinatarios.Copia)
        if (direccion(d))
            argumentos << QStringLiteral("--cc") << d;
    for (const QString &d : Destinatarios.CopiaOculta)
        if (direccion(d))
            argumentos << QStringLiteral("--bcc") << d;
    argumentos << QStringLiteral("--subject") << Asunto << QStringLiteral("--body") << Texto;
    for (const QString &path : ArchivosAdjuntosExistentes(ArchivosAdjuntos))
        argumentos << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();
    for (const QString &d : Destinatarios.Para)
        if (direccion(d))
            argumentos << d;
    int codigo = -1;
    if (!RunAndWait(ProgramaCorreoEscritorio(), argumentos, &codigo))
        return -1;
    return codigo;
}

} // namespace

QString NombreArchivoSeguro(const QString &Nombre)
{
    QString nombre = Nombre;
    nombre.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (nombre == QStringLiteral(".") || nombre == QStringLiteral(".."))
        nombre = QStringLiteral("_");
    return nombre;
}

TDestinatariosEscritorio RepartirDestinatarios(const QString &DireccionEMail, const QString &EMailDestinatarioCC)
{
    QStringList lineas;
    for (const QString &d : DireccionEMail.split(u';'))
        if (!d.trimmed().isEmpty())
            lineas.append(d.trimmed());
    const QString copia = EMailDestinatarioCC.trimmed();
    if (!copia.isEmpty())
        lineas.append(copia);
    TDestinatariosEscritorio destinatarios;
    for (int i = 0; i < lineas.size(); ++i) {
        if (!copia.isEmpty() && (lineas.size() == 1 || i == lineas.size() - 1))
            destinatarios.CopiaOculta += Direcciones(lineas[i]);
        else if (i == 0)
            destinatarios.Para += Direcciones(lineas[i]);
        else
            destinatarios.Copia += Direcciones(lineas[i]);
    }
    return destinatarios;
}

QStringList ArchivosAdjuntosExistentes(const QString &ArchivosAdjuntos)
{
    QStringList archivos;
    if (ArchivosAdjuntos.isEmpty())
        return archivos;
    for (const QString &path : ArchivosAdjuntos.split(u'|')) {
        if (path.isEmpty())
            break;
        if (QFileInfo(path).isFile())
            archivos.append(path);
    }
    return archivos;
}

QString ProgramaCorreoEscritorio()
{
    return LeerValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ProgramaCorreoEscritorio"),
                               QStringLiteral("xdg-email"));
}

void BorrarAdjuntoEnviado(const QString &Archivo, bool EsSMTP)
{
    if (EsSMTP)
        QFile::remove(Archivo);
    else
        ArchivosPendientes().append(Archivo);
}

void BorrarArchivosCorreoPendientes()
{
    for (const QString &path : std::as_const(ArchivosPendientes()))
        QFile::remove(path);
    ArchivosPendientes().clear();
}

bool EnviarEMail(const QString &ConfiguracionSMTP, const QString &EMailDestinatario, const QString &Asunto,
                 const QString &Texto, const QString &ArchivoAdjunto, QString &ErrorEnvio, const QString &OtrosDatos,
                 const QString &Opciones)
{
    const bool esMasivo = ConfiguracionSMTP.contains(Masivo);
    const QString configuracion = QString(ConfiguracionSMTP).remove(Masivo);
    ErrorEnvio.clear();
    QString otros = OtrosDatos;
    if (ValorParametro(QStringLiteral("EMailDestinatarioCC"), otros).isEmpty()) {
        const QString copias = ValorParametro(QStringLiteral("CuentaSMTPCopiasDocumentos"), configuracion);
        AsignarValorParametro(QStringLiteral("EMailDestinatarioCC"), copias, otros);
        AsignarValorParametro(QStringLiteral("NombreDestinatarioCC"), copias, otros);
    }
    const QString copia = ValorParametro(QStringLiteral("EMailDestinatarioCC"), otros);
    if (configuracion.contains(QLatin1String("ClienteSMTP=Indy")))
        return EnviarEMailIndy(configuracion, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, copia);
    if (configuracion.contains(QLatin1String("ClienteSMTP=Outlook")))
        return EnviarEMailOutlook(configuracion, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, copia, esMasivo);
    const int codigo =
        EnviarEMailMAPI(Asunto, Texto, ArchivoAdjunto, ValorParametro(QStringLiteral("NombreRemitente"), otros),
                        ValorParametro(QStringLiteral("EMailRemitente"), otros),
                        ValorParametro(QStringLiteral("NombreDestinatario"), otros), EMailDestinatario,
                        ValorParametro(QStringLiteral("NombreDestinatarioCC"), otros), copia, Opciones);
    // A desktop program has no "cancelled" answer: only 0 is a hand-over.
    if (codigo == 0)
        return true;
    ErrorEnvio = QStringLiteral("Error en el envío (MAPI): ") + QString::number(codigo);
    return false;
}

bool EnviarEMailIndy(const QString &ConfiguracionSMTP, const QString &DireccionEMail, const QString &Asunto,
                     const QString &Texto, const QString &ArchivosAdjuntos, const QString &EMailDestinatarioCC)
{
    if (ConfiguracionSMTP.isEmpty() || DireccionEMail.isEmpty())
        return false;
    const auto valor = [&](const char *Clave) { return ValorParametro(QString::fromLatin1(Clave), ConfiguracionSMTP); };
    TCuentaSMTP cuenta;
    cuenta.Servidor = valor("ServidorSMTP").trimmed();
    cuenta.Usuario = valor("CodigoUsuarioSMTP");
    const QString claveGuardada = valor("ClaveAccesoSMTP");
    const bool conLogin = !cuenta.Usuario.isEmpty() || !claveGuardada.isEmpty();
    const QString nivel = valor("NivelSeguridad");
    if (nivel.contains(QLatin1String("SSL")))
        cuenta.Seguridad = TSeguridadSMTP::TLSImplicito;
    else if (nivel.contains(QLatin1String("TLS")) || conLogin)
        cuenta.Seguridad = TSeguridadSMTP::STARTTLS;
    const QString puerto = valor("PuertoSSL").trimmed();
    cuenta.Puerto = puerto.isEmpty() ? (cuenta.Seguridad == TSeguridadSMTP::TLSImplicito ? 465 : 25) : StrToInt(puerto);
    cuenta.ArchivoCA =
        LeerValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoCACorreo"), QString());

    TMensajeCorreo mensaje = MensajeConAdjuntos(ArchivosAdjuntos);
    mensaje.NombreRemitente = ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("RazonSocial")) : QString();
    const QString copias = valor("CuentaSMTPCopiasDocumentos");
    mensaje.Remitente = valor("CuentaFromSMTP");
    if (mensaje.Remitente.isEmpty())
        mensaje.Remitente = cuenta.Usuario.contains(u'@') ? cuenta.Usuario : copias;
    mensaje.Asunto = Asunto;
    const QStringList direcciones = Direcciones(DireccionEMail);
    mensaje.Para = direcciones.mid(0, 1);
    mensaje.Copia = direcciones.mid(1);
    mensaje.CopiaOculta = Direcciones(EMailDestinatarioCC.isEmpty() ? copias : EMailDestinatarioCC);
    mensaje.Texto = Texto;
    if (valor("SolicitarConfirmacionLectura") == QStringLiteral("SI"))
        mensaje.ConfirmacionLecturaA = mensaje.Remitente;
    if (mensaje.Destinatarios().isEmpty())
        return false;
    cuenta.Clave = DescifrarSecretoInstalacion(claveGuardada);
    const auto olvidarClave = OnScopeExit([&cuenta] { cuenta.Clave.fill(u'\0'); });
    EnviarCorreoSMTP(cuenta, mensaje);
    return true;
}

bool EnviarEMailOutlook(const QString &ConfiguracionSMTP, const QString &DireccionEMail, const QString &Asunto,
                        const QString &Texto, const QString &ArchivosAdjuntos, const QString &EMailDestinatarioCC,
                        bool /*EsMasivo: a desktop program always shows the mail*/)
{
    Q_UNUSED(ConfiguracionSMTP);
    const int codigo = EntregarAlEscritorio(RepartirDestinatarios(DireccionEMail, EMailDestinatarioCC), Asunto, Texto,
                                            ArchivosAdjuntos);
    if (codigo != 0)
        throw Exception(QStringLiteral("Error en el envío (Outlook): ") + QString::number(codigo));
    return true;
}

bool EnviarEMailOutlook(const QString &ConfiguracionSMTP, const QString &DireccionEMail, const QString &Asunto,
                        const QString &Texto, const QString &ArchivosAdjuntos, const QString &EMailDestinatarioCC,
                        const QString &EMailDestinatarioBCC, bool /*EsMasivo*/)
{
    Q_UNUSED(ConfiguracionSMTP);
    const TDestinatariosEscritorio destinatarios{Direcciones(DireccionEMail), Direcciones(EMailDestinatarioCC),
                                                 Direcciones(EMailDestinatarioBCC)};
    const int codigo = EntregarAlEscritorio(destinatarios, Asunto, Texto, ArchivosAdjuntos);
    if (codigo != 0)
        throw Exception(QStringLiteral("Error en el envío (Outlook): ") + QString::number(codigo));
    return true;
}

int EnviarEMailMAPI(const QString &Asunto, const QString &Texto, const QString &ArchivosAdjuntos,
                    const QString & /*NombreRemitente*/, const QString & /*EMailRemitente*/,
                    const QString & /*NombreDestinatario*/, const QString &EMailDestinatario,
                    const QString & /*NombreDestinatarioCC*/, const QString &EMailDestinatarioCC,
                    const QString & /*Opciones*/)
{
    // The desktop program writes the mail as its user's: names, the sender and
    // "SinDialogo" have no place in its command line.
    return EntregarAlEscritorio(RepartirDestinatarios(EMailDestinatario, EMailDestinatarioCC), Asunto,
                                QString(Texto).replace(QStringLiteral("·"), QStringLiteral("\r\n")), ArchivosAdjuntos);
}

bool EnviarEMailDocumento(const QString &Datos, QString &ErrorEnvio, const QString &OtrosDatos, const QString &Opciones)
{
    ErrorEnvio.clear();
    const auto dato = [&](const char *Clave) { return ValorParametro(QString::fromLatin1(Clave), Datos); };
    const QString modo = dato("Modo");
    const QString destinatario = dato("Destinatario");
    const QString codigo = dato("CodigoDestinatario");
    const QString documento = dato("Documento");
    QString tipoDocumento = documento;
    if (documento == QStringLiteral("Oferta") || documento == QStringLiteral("Pedido"))
        tipoDocumento += u' ' + destinatario;
    const bool masivo = modo == QStringLiteral("Masivo");
    if (!ModuloDatos)
        throw Exception(QStringLiteral("El módulo de datos no está activo"));
    const QString configuracion = ModuloDatos->GetCfgCorreoElectronico(SesionAplicacion.CodigoUsuario,
                                                                       masivo ? QStringLiteral("Masivo") : QString());
    const QString sinBlancos = QString(documento).remove(u' ');

    QString direccion;
    QString plantilla;
    QString contacto;
    QString idioma;
    // The suppliers' and the staff's tables come with modules the company may not have.
    if (destinatario == QStringLiteral("Cliente") || destinatario == QStringLiteral("Proveedor")) {
        const QString tabla =
            destinatario == QStringLiteral("Cliente") ? QStringLiteral("CLIENTE") : QStringLiteral("PROVEEDR");
        direccion = ModuloDatos->GetValorInstruccionTabla(tabla, codigo, QStringLiteral("EMailEnvio") + sinBlancos);
        if (direccion.isEmpty())
            direccion = bd::Valor(QStringLiteral("SELECT DirecCorreoElectronico FROM ") + tabla +
                                      QStringLiteral(" WHERE Codigo = ?"),
                                  {codigo}, bd::SiHayTabla())
                            .toString();
        plantilla = ModuloDatos->GetValorInstruccionTabla(tabla, codigo, QStringLiteral("FormatoEMail") + sinBlancos);
        contacto =
            bd::Valor(QStringLiteral("SELECT PersonaContacto FROM ") + tabla + QStringLiteral(" WHERE Codigo = ?"),
                      {codigo}, bd::SiHayTabla())
                .toString();
        if (plantilla.isEmpty())
            idioma = bd::Valor(QStringLiteral("SELECT Idioma FROM ") + tabla + QStringLiteral(" WHERE Codigo = ?"),
                               {codigo}, bd::SiHayTabla())
                         .toString();
    } else if (destinatario == QStringLiteral("Personal")) {
        direccion = bd::Valor(QStringLiteral("SELECT DirecCorreoElectronico FROM PERSONAL WHERE CodigoOperario = ?"),
                              {codigo}, bd::SiHayTabla())
                        .toString();
        plantilla = ModuloDatos->GetValorInstruccionTabla(QStringLiteral("PERSONAL"), codigo,
                                                          QStringLiteral("FormatoEMail") + sinBlancos);
        contacto = bd::Valor(QStringLiteral("SELECT Nombre FROM PERSONAL WHERE CodigoOperario = ?"), {codigo},
                             bd::SiHayTabla())
                       .toString();
        if (plantilla.isEmpty())
            idioma = bd::Valor(QStringLiteral("SELECT Idioma FROM PERSONAL WHERE CodigoOperario = ?"), {codigo},
                               bd::SiHayTabla())
                         .toString();
    }

    const QString sufijo = masivo ? Masivo : QString();
    const bool esSMTP = configuracion.contains(QStringLiteral("ClienteSMTP") + sufijo + QStringLiteral("=Indy"));
    if (direccion.isEmpty() && esSMTP) {
        MensajePedirTexto(QStringLiteral("Introduzca la dirección de Correo Electrónico:"), direccion);
        if (direccion.trimmed().isEmpty())
            return false;
    }
    const QString formato = configuracion.contains(QStringLiteral("ClienteSMTP") + sufijo + QStringLiteral("=Outlook"))
                                ? QStringLiteral("HTML")
                                : QStringLiteral("Texto");
    QVariantMap fila;
    if (!plantilla.isEmpty())
        fila = bd::Fila(QStringLiteral("SELECT PrefijoDocumento, Asunto, Cuerpo FROM EMAILFMT WHERE Codigo = ?"),
                        {plantilla});
    else if (!idioma.isEmpty())
        fila = bd::Fila(QStringLiteral("SELECT TOP 1 PrefijoDocumento, Asunto, Cuerpo FROM EMAILFMT WHERE Idioma = ? "
                                       "AND TipoDocumento = ? AND Modo = ? AND Formato = ? ORDER BY Codigo"),
                        {idioma, tipoDocumento, modo, formato});
    QString prefijo = fila.value(QStringLiteral("PrefijoDocumento")).toString();
    QString asunto = fila.value(QStringLiteral("Asunto")).toString();
    QString cuerpo = fila.value(QStringLiteral("Cuerpo")).toString();

    if (prefijo.isEmpty())
        prefijo = QString(documento).replace(u' ', u'_');
    prefijo = NombreArchivoSeguro(prefijo + u'_' + dato("NumeroDocumento"));

    // The first file takes the document's name in its own folder; when it
    // cannot, the original goes, so the mail never leaves without it.
    QStringList archivos = dato("ArchivoTemporal").split(u'|', Qt::SkipEmptyParts);
    QString enviado;
    if (!archivos.isEmpty()) {
        const QFileInfo original(archivos.first());
        const QString extension = original.suffix().isEmpty() ? QString() : u'.' + original.suffix();
        const QString destino = original.dir().filePath(prefijo + extension);
        if (destino != original.filePath()) {
            QFile::remove(destino);
            if (QFile::rename(original.filePath(), destino))
                archivos.first() = destino;
        }
        enviado = archivos.first();
    }

    const QString numero = dato("NumeroDocumento");
    const QString fecha = dato("FechaDocumento");
    const QString tipo = dato("TipoDocumento");
    for (QString *texto : {&asunto, &cuerpo}) {
        texto->replace(QStringLiteral("$NumeroDocumento$"), numero);
        texto->replace(QStringLiteral("$FechaDocumento$"), fecha);
        texto->replace(QStringLiteral("$TipoDocumento$"), tipo);
    }
    cuerpo.replace(QStringLiteral("$PersonaContacto$"), contacto);
    const QString variables = QStringLiteral("TipoDocumento=") + tipo + QStringLiteral("\r\nNumeroDocumento=") +
                              numero + QStringLiteral("\r\nFechaDocumento=") + fecha;
    if (asunto.isEmpty())
        asunto = ModuloDatos->GetAsuntoEMailEnvioDocs(variables);
    if (cuerpo.isEmpty())
        cuerpo = ModuloDatos->GetTextoEMailEnvioDocs(variables);

    const auto limpieza = OnScopeExit([&] {
        if (!enviado.isEmpty())
            BorrarAdjuntoEnviado(enviado, esSMTP);
    });
    return EnviarEMail(configuracion, direccion, asunto, cuerpo, archivos.join(u'|'), ErrorEnvio, OtrosDatos, Opciones);
}

} // namespace qvn

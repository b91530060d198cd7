// Mail settings of users and company, the subject and body of document
// mails, country ISO codes and the predefined texts of TEXTO.
#include "ModuloDatos.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/BusquedaDatos.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

struct TClaveCorreo
{
    const char *Nombre;
    bool Masiva;       // has a bulk twin "(Masivo)"
    bool Confirmacion; // defaults to "NO"
};

constexpr TClaveCorreo ClavesCorreo[] = {
    {"ClienteSMTP", true, false},
    {"ServidorSMTP", true, false},
    {"CodigoUsuarioSMTP", true, false},
    {"ClaveAccesoSMTP", true, false},
    {"PuertoSSL", true, false},
    {"NivelSeguridad", true, false},
    {"CuentaSMTPCopiasDocumentos", true, false},
    {"SolicitarConfirmacionEntrega", false, true},
    {"SolicitarConfirmacionLectura", false, true},
    {"CuentaFromSMTP", true, false},
};

// Every "$Name$" of the template takes the value of Name in the variables.
QString PonerVariables(QString Plantilla, const QString &Variables)
{
    for (const QString &linea : Variables.split(QLatin1Char('\n'))) {
        const QString limpia = QString(linea).remove(QLatin1Char('\r'));
        const int igual = limpia.indexOf(QLatin1Char('='));
        if (igual <= 0)
            continue;
        Plantilla.replace(QLatin1Char('$') + limpia.left(igual) + QLatin1Char('$'), limpia.mid(igual + 1));
    }
    return Plantilla;
}

} // namespace

const QStringList &TModuloDatos::ClavesSecretasCorreo()
{
    static const QStringList claves{QStringLiteral("ClaveAccesoSMTP"), QStringLiteral("ClaveAccesoSMTP(Masivo)")};
    return claves;
}

QString TModuloDatos::GetCfgCorreoElectronico(const QString &CodUsuario, const QString &Opciones)
{
    const bool masivo = Opciones.contains(QLatin1String("Masivo"));
    QStringList nombres;
    QStringList usuario;
    bool usuarioConValores = false;
    for (const TClaveCorreo &clave : ClavesCorreo) {
        if (masivo && !clave.Masiva)
            continue;
        const QString nombre = QString::fromLatin1(clave.Nombre) + (masivo ? QStringLiteral("(Masivo)") : QString());
        nombres.append(nombre);
        const QString valor = LeerConfiguracionUsuario(CodUsuario, nombre, QString());
        usuarioConValores = usuarioConValores || !valor.isEmpty();
        usuario.append(valor);
    }
    const QString empresa = CampoParamGenerales(QStringLiteral("CfgCorreoElectronico"));
    QStringList lineas;
    for (int i = 0; i < nombres.size(); ++i) {
        QString valor = usuarioConValores ? usuario[i] : ValorParametro(nombres[i], empresa);
        if (valor.isEmpty() && nombres[i].startsWith(QLatin1String("SolicitarConfirmacion")))
            valor = QStringLiteral("NO");
        lineas.append(nombres[i] + QLatin1Char('=') + valor);
    }
    return lineas.join(CRLF);
}

QString TModuloDatos::GetFirmaAsuntoEMailPorDefecto()
{
    return QLatin1Char('(') + SesionAplicacion.NombreEmpresa + QLatin1Char(')');
}

QString TModuloDatos::GetAsuntoEMailEnvioDocs(const QString &Variables)
{
    const QString tipo = ValorParametro(QStringLiteral("TipoDocumento"), Variables);
    const bool masculino = tipo == QStringLiteral("Albarán") || tipo == QStringLiteral("Pedido");
    const QString asunto = (masculino ? QStringLiteral("Nuestro") : QStringLiteral("Nuestra")) +
                           QStringLiteral(" $TipoDocumento$ N.$NumeroDocumento$ de Fecha $FechaDocumento$ ") +
                           GetFirmaAsuntoEMailPorDefecto();
    return PonerVariables(asunto, Variables);
}

QString TModuloDatos::GetFirmaTextoEMailPorDefecto()
{
    QString razonSocial = CampoParamGenerales(QStringLiteral("RazonSocial"));
    if (razonSocial.isEmpty())
        razonSocial = SesionAplicacion.NombreEmpresa;
    return QStringLiteral("Atentamente,\r\n\r\n") + razonSocial + CRLF +
           CampoParamGenerales(QStringLiteral("Direccion")) + CRLF +
           CampoParamGenerales(QStringLiteral("CodigoPostal")) + QStringLiteral(" - ") +
           CampoParamGenerales(QStringLiteral("Poblacion")) + CRLF + CampoParamGenerales(QStringLiteral("Provincia")) +
           CRLF + CRLF + QStringLiteral("Tfno: ") + CampoParamGenerales(QStringLiteral("Telefono")) +
           QStringLiteral("  FAX: ") + CampoParamGenerales(QStringLiteral("FAX"));
}

QString TModuloDatos::GetTextoEMailEnvioDocs(const QString &Variables)
{
    QString texto = CampoParamGenerales(QStringLiteral("TextoEMailEnvioDocs"));
    if (texto.isEmpty())
        texto = QStringLiteral("Adjunto le remitimos Nuestro Documento de $TipoDocumento$ N.$NumeroDocumento$ de Fecha "
                               "$FechaDocumento$\r\n\r\n$FirmaEmpresa$");
    texto = PonerVariables(texto, Variables);
    if (texto.contains(QLatin1String("$FirmaEmpresa$")))
        texto.replace(QStringLiteral("$FirmaEmpresa$"), GetFirmaTextoEMailPorDefecto());
    texto.remove(QStringLiteral("$InformacionVerificacionFirma$\r\n\r\n"));
    texto.remove(QStringLiteral("$PublicidadQVN$"));
    return texto;
}

QString TModuloDatos::GetCodigoPaisISO(const QString &Codigo)
{
    const QString iso = bd::Valor(QStringLiteral("SELECT CodigoPaisISO FROM PAIS WHERE Codigo = ?"), {Codigo},
                                  bd::SiHayTabla(*Enlace(ConexionDatabase)))
                            .toString();
    return iso.isEmpty() ? Codigo : iso;
}

QString TModuloDatos::GetTextoFromTEXTO(const QString &Codigo)
{
    QString codigo = Codigo;
    QString texto;
    if (!codigo.isEmpty())
        texto = bd::Valor(QStringLiteral("SELECT Texto FROM TEXTO WHERE Codigo = ?"), {codigo},
                          bd::SiHayTabla(*Enlace(ConexionDatabase)))
                    .toString();
    if (texto.isEmpty()) {
        IBusquedaDatos *busqueda = BusquedaDatos();
        codigo = busqueda
                     ? busqueda->BuscarDatoFiltradoPorDefecto(QStringLiteral("TEXTO"), 0, {}, Codigo, {}).toString()
                     : QString();
        if (codigo.isEmpty())
            return {};
        texto = bd::Valor(QStringLiteral("SELECT Texto FROM TEXTO WHERE Codigo = ?"), {codigo},
                          bd::SiHayTabla(*Enlace(ConexionDatabase)))
                    .toString();
    }
    const QString tipo = bd::Valor(QStringLiteral("SELECT Tipo FROM TEXTO WHERE Codigo = ?"), {codigo},
                                   bd::SiHayTabla(*Enlace(ConexionDatabase)))
                             .toString();
    return tipo == QStringLiteral("Plantilla") ? RellenarPlantillaTexto(codigo) : texto;
}

QString TModuloDatos::RellenarPlantillaTexto(const QString &Codigo)
{
    const QString plantilla = bd::Valor(QStringLiteral("SELECT Texto FROM TEXTO WHERE Codigo = ?"), {Codigo},
                                        bd::SiHayTabla(*Enlace(ConexionDatabase)))
                                  .toString();
    QString definiciones;
    for (const QString &linea : plantilla.split(QLatin1Char('\n'))) {
        const QString limpia = QString(linea).remove(QLatin1Char('\r'));
        if (limpia.trimmed().isEmpty())
            continue;
        definiciones += limpia.section(QLatin1Char(':'), 0, 0) + QStringLiteral(",ftString,100;");
    }
    const QString titulo = bd::Valor(QStringLiteral("SELECT Descripcion FROM TEXTO WHERE Codigo = ?"), {Codigo},
                                     bd::SiHayTabla(*Enlace(ConexionDatabase)))
                               .toString();
    const QString parametros = QStringLiteral("Titulo=") + titulo + CRLF + QStringLiteral("DefinicionCampos=") +
                               definiciones + CRLF + QStringLiteral("Opciones=RespetarNombresCampos") + CRLF;
    const auto &editor = Ganchos().MantenimientoRegistro;
    const QString valores = editor ? editor(parametros, QString()) : QString();
    QStringList resultado;
    for (const QString &linea : valores.split(QLatin1Char('\n'))) {
        const QString limpia = QString(linea).remove(QLatin1Char('\r'));
        if (limpia.isEmpty())
            continue;
        const int igual = limpia.indexOf(QLatin1Char('='));
        if (limpia == QStringLiteral("="))
            resultado.append(QString());
        else
            resultado.append(igual < 0 ? limpia : limpia.left(igual) + QStringLiteral(": ") + limpia.mid(igual + 1));
    }
    return resultado.join(CRLF);
}

} // namespace qvn

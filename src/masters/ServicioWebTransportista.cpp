/*
 * Splits a carrier's stored settings text into its two sections, joins them again, and supplies
 * the keys and value lists for editing them. SeccionesServicioWeb and ComponerServicioWeb are the
 * two directions of one layout, so a change to one needs the same change in the other.
 * LeerConfiguracionTransportista goes from the database row through the split and the decryption
 * to the printer, and is the only function here that reads stored data.
 */
#include "ServicioWebTransportista.h"

#include <genew/configuracion/ConfiguracionPersonal.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>

namespace qvn {

namespace {

const QString CabeceraConfiguracion = QStringLiteral("[Configuracion]");
const QString CabeceraPlantilla = QStringLiteral("[Plantilla]");

// The order here is the order in which ClavesServicioWeb lists them, ahead of any further key.
const char *const ClavesFijas[] = {"ProveedorServicio", "URL",         "Usuario",
                                   "ClaveAcceso",       "Impresora",   "Copias",
                                   "HoraTransporte",    "LogActivado", "ValidarTipoServicio"};

} // namespace

// The pointer tells which section receives the line. It is null until the first header, so lines
// before that are dropped. Empty lines are dropped from the template but kept inside the
// configuration.
TSeccionesServicioWeb SeccionesServicioWeb(const QString &CfgServicioWeb)
{
    QStringList configuracion, plantilla;
    QStringList *seccion = nullptr;
    for (const QString &linea : LineasDeTexto(CfgServicioWeb)) {
        if (linea.trimmed() == CabeceraConfiguracion)
            seccion = &configuracion;
        else if (linea.trimmed() == CabeceraPlantilla)
            seccion = &plantilla;
        else if (seccion && !(seccion == &plantilla && linea.trimmed().isEmpty()))
            seccion->append(linea);
    }
    // Takes off the empty lines left before the template header, such as the one
    // ComponerServicioWeb writes for an empty configuration.
    while (!configuracion.isEmpty() && configuracion.last().trimmed().isEmpty())
        configuracion.removeLast();
    return {configuracion.join(QStringLiteral("\r\n")), plantilla.join(QStringLiteral("\r\n"))};
}

// Trailing line breaks are cut so that exactly one separates the configuration from the template
// header, however often the text is split and joined.
QString ComponerServicioWeb(const QString &Configuracion, const QString &Plantilla)
{
    QString lineas = Configuracion;
    while (lineas.endsWith(u'\n') || lineas.endsWith(u'\r'))
        lineas.chop(1);
    return CabeceraConfiguracion + QStringLiteral("\r\n") + lineas + QStringLiteral("\r\n") + CabeceraPlantilla +
           QStringLiteral("\r\n") + Plantilla;
}

// Keys are compared without regard to case and each new one joins the list at once, so none
// appears twice. With "url=x" and "Cuenta=5", only "Cuenta=" is added after the fixed keys. Lines
// without "=" or with nothing before it are skipped.
QString ClavesServicioWeb(const QString &Configuracion)
{
    QStringList claves;
    for (const char *clave : ClavesFijas)
        claves << QString::fromLatin1(clave);
    QStringList lineas;
    for (const QString &clave : std::as_const(claves))
        lineas << clave + u'=';
    for (const QString &linea : LineasDeTexto(Configuracion)) {
        const QString clave = linea.section(u'=', 0, 0).trimmed();
        if (!clave.isEmpty() && linea.contains(u'=') && !claves.contains(clave, Qt::CaseInsensitive)) {
            claves << clave;
            lineas << clave + u'=';
        }
    }
    return lineas.join(QStringLiteral("\r\n"));
}

QString OpcionesServicioWeb(const QStringList &Impresoras)
{
    return QStringList{
        QStringLiteral("ProveedorServicio=DHLExpress,NACEX,TOURLINE,ASM,LANGARRI,LOGISTICA,XPO,SEUR,SENDING,DACHSER,"
                       "ARGITRANSRDA,MRW,DHLParcel"),
        QStringLiteral("Impresora=") + Impresoras.join(u','), QStringLiteral("LogActivado=NO,SI"),
        QStringLiteral("ValidarTipoServicio=SI,NO")}
        .join(QStringLiteral("\r\n"));
}

QString ClaveImpresoraTransportista(int CodigoTransportista)
{
    return QStringLiteral("ImpresoraEtiquetasTransportista_") + QString::number(CodigoTransportista);
}

// The configuration is decrypted before its Impresora is read, and that value serves as the
// default for the user's own printer setting.
TConfiguracionTransportista LeerConfiguracionTransportista(int CodigoTransportista)
{
    const QString cfg =
        bd::Valor(QStringLiteral("SELECT CfgServicioWeb FROM TRANSPRT WHERE Codigo = ?"), {CodigoTransportista})
            .toString();
    const TSeccionesServicioWeb secciones = SeccionesServicioWeb(cfg);
    TConfiguracionTransportista c;
    c.Configuracion = DescifrarSecretosMemo(secciones.Configuracion, ClavesSecretasTransportista());
    c.Plantilla = secciones.Plantilla;
    c.Impresora = LeerConfiguracionPersonal(ClaveImpresoraTransportista(CodigoTransportista),
                                            ValorParametro(QStringLiteral("Impresora"), c.Configuracion));
    return c;
}

} // namespace qvn

/*
 * Reads and writes the current login's settings through one INI section, converts dashboard panels
 * between stored and shown text, and runs the access key change and the restart question. The
 * settings functions build the section name on each call, so they agree on it. The hook table is
 * shared state that other code fills and the restart reads.
 */
#include "ConfiguracionPersonal.h"

#include <genew/data/ArchivosINI.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosSoporte.h>
#include <platform/os/Identity.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace qvn {

QString SeccionConfiguracionPersonal()
{
    const QString usuario = LoginUserName();
    return QStringLiteral("Configuración ") + (usuario.isEmpty() ? QStringLiteral("Unknown") : usuario);
}

QString LeerConfiguracionPersonal(const QString &Clave, const QString &Defecto)
{
    return LeerValorArchivoINI(QString(), SeccionConfiguracionPersonal(), Clave, Defecto);
}

void GrabarConfiguracionPersonal(const QString &Clave, const QString &Valor)
{
    GrabarValorArchivoINI(QString(), SeccionConfiguracionPersonal(), Clave, Valor);
}

QStringList PanelesMostrados(const QString &Almacenado)
{
    // A Windows line break is matched as one mark, so no carriage return stays on an address.
    // "A|x·B|y" gives "A - x" and "B - y"; empty parts are dropped, so an empty value gives an
    // empty list.
    static const QRegularExpression separador(QStringLiteral("·|\r\n|\n"));
    QStringList paneles;
    for (const QString &panel : Almacenado.split(separador, Qt::SkipEmptyParts))
        paneles << QString(panel).replace(u'|', QStringLiteral(" - "));
    return paneles;
}

QString PanelesAlmacenados(const QStringList &Mostrados)
{
    QStringList paneles;
    for (const QString &panel : Mostrados) {
        // Only the first " - " becomes the mark: "A - x - y" is stored as "A|x - y". An entry
        // without one is stored as it stands.
        const qsizetype corte = panel.indexOf(QStringLiteral(" - "));
        paneles << (corte < 0 ? panel : panel.left(corte) + u'|' + panel.mid(corte + 3));
    }
    return paneles.join(u'·');
}

bool DimensionesCriticas(const QString &Dimensiones)
{
    if (Dimensiones == u"FullScreen")
        return false;
    // "HD 1280x720" leaves "1280x720", which is not critical; "SVGA 800x600" is. Text without
    // readable numbers counts as 0 and is critical too.
    const QString medidas = Dimensiones.section(u' ', 1);
    const int ancho = medidas.section(u'x', 0, 0).toInt();
    const int alto = medidas.section(u'x', 1).toInt();
    return ancho < 1280 || alto < 720;
}

namespace {

// A masked prompt: the message service masks an answer that comes in as "Password".
QString ClavePedida(const QString &Pregunta)
{
    QString clave = QStringLiteral("Password");
    MensajePedirTexto(Pregunta, clave);
    return clave;
}

} // namespace

bool CambiarClaveAccesoUsuario(TModuloDatos &Modulo)
{
    if (!Confirmado(QStringLiteral("Este proceso cambiará su Clave de Acceso actual. ¿Desea continuar?")))
        return false;
    if (ClavePedida(QStringLiteral("Introduzca su Clave de Acceso actual: ")) != SesionAplicacion.ClaveAccesoUsuario) {
        MensajeAviso(QStringLiteral("La clave intruducida no coincide con su Clave de Acceso actual"));
        return false;
    }
    const QString nueva = ClavePedida(QStringLiteral("Introduzca su nueva Clave de Acceso: "));
    if (ClavePedida(QStringLiteral("Repita su nueva Clave de Acceso: ")) != nueva) {
        MensajeAviso(QStringLiteral("¡Las claves introducidas no coinciden!"));
        return false;
    }
    // A blank key is allowed, but needs its own confirmation before the general one.
    if (nueva.isEmpty() &&
        !Confirmado(QStringLiteral("Su Clave de Acceso actual quedará en blanco. ¿Desea continuar?")))
        return false;
    if (!Confirmado(QStringLiteral("Su Clave de Acceso actual será sustituida por la nueva. ¿Desea continuar?")))
        return false;
    if (!Modulo.GrabarClaveAcceso(SesionAplicacion.CodigoUsuario, nueva))
        return false;
    // Updated only after a successful write, so the next change compares against the key really
    // stored.
    SesionAplicacion.ClaveAccesoUsuario = nueva;
    return true;
}

TGanchosConfiguracion &GanchosConfiguracion()
{
    static TGanchosConfiguracion ganchos;
    return ganchos;
}

bool ReiniciarSiSeDesea(const QString &Pregunta)
{
    // Starting from "NO" means that an answer left untouched counts as a refusal.
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI" || !GanchosConfiguracion().ReiniciarAplicacion)
        return false;
    GanchosConfiguracion().ReiniciarAplicacion(QCoreApplication::applicationFilePath(), ArgumentosEntrada());
    return true;
}

} // namespace qvn

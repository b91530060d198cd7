#include <genew/documentacion/CorreoDocumentacion.h>

#include <platform/os/DesktopOpen.h>

#include <QFileInfo>

namespace qvn {

namespace {

const QString TextoUnDocumento = QStringLiteral("Ver documentos adjuntos...");
const QString AsuntoVarios = QStringLiteral("Documentos/referencias de su interés");
const QString TextoVarios = QStringLiteral("Adjunto le remitimos los siguientes documentos/referencias: \r\n");

bool EsArchivo(const QString &Ubicacion)
{
    const QFileInfo info(Ubicacion);
    return !Ubicacion.isEmpty() && info.isFile();
}

} // namespace

QString ClaveEntrada(const QString &Entrada)
{
    return Entrada.section(u'|', 0, 0);
}

QString TextoEntrada(const QString &Entrada)
{
    const qsizetype barra = Entrada.indexOf(u'|');
    return barra < 0 ? QString() : Entrada.mid(barra + 1);
}

TCorreoDocumentos ComponerCorreoVinculados(const QStringList &Lista)
{
    TCorreoDocumentos correo;
    if (Lista.isEmpty()) {
        correo.Rechazo = QStringLiteral("¡Debe seleccionar algún documento!");
        return correo;
    }
    if (Lista.size() == 1) {
        const QString ubicacion = TextoEntrada(Lista.first());
        if (!EsArchivo(ubicacion)) {
            correo.Rechazo = QStringLiteral("¡No se puede enviar este tipo de documento!");
            return correo;
        }
        correo.Asunto = ClaveEntrada(Lista.first());
        correo.Texto = TextoUnDocumento;
        correo.Adjuntos = {ubicacion};
        return correo;
    }
    correo.Asunto = AsuntoVarios;
    correo.Texto = TextoVarios;
    for (const QString &entrada : Lista) {
        const QString titulo = ClaveEntrada(entrada);
        const QString ubicacion = TextoEntrada(entrada);
        if (EsArchivo(ubicacion)) {
            correo.Adjuntos.append(ubicacion);
            correo.Texto += titulo + QStringLiteral(" (") + QFileInfo(ubicacion).fileName() + QStringLiteral(")\r\n");
        } else if (!WebAddressUrl(ubicacion).isEmpty()) {
            correo.Texto += titulo + QStringLiteral(" (") + ubicacion + QStringLiteral(")\r\n");
        }
    }
    return correo;
}

TCorreoDocumentos ComponerCorreoAdjuntos(const QStringList &Lista, const QStringList &Archivos)
{
    TCorreoDocumentos correo;
    if (Lista.isEmpty()) {
        correo.Rechazo = QStringLiteral("¡Debe seleccionar algún documento adjunto!");
        return correo;
    }
    correo.Adjuntos = Archivos;
    if (Lista.size() == 1) {
        correo.Asunto = TextoEntrada(Lista.first());
        correo.Texto = TextoUnDocumento;
        return correo;
    }
    correo.Asunto = AsuntoVarios;
    correo.Texto = TextoVarios;
    for (const QString &entrada : Lista)
        correo.Texto += ClaveEntrada(entrada) + QStringLiteral(" (") + TextoEntrada(entrada) + QStringLiteral(")\r\n");
    return correo;
}

} // namespace qvn

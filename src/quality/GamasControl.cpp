#include <quality/GamasControl.h>

#include <QStringList>

namespace qvn {

QPair<QString, QString> PartesEspecificacion(const QString &Especificacion)
{
    const QStringList partes = Especificacion.split(u'.');
    return {partes.value(0), partes.value(3)};
}

std::optional<QString> EspecificacionDeRespuestas(const QString &Desde, const QString &Hasta)
{
    if (Desde.isEmpty() && Hasta.isEmpty())
        return std::nullopt;
    return Desde + QStringLiteral("...") + Hasta;
}

QString ModalidadLineaNueva(const QString &ModalidadGama)
{
    return ModalidadGama == u"Auto" ? QStringLiteral("Auto") : QStringLiteral("Normal");
}

} // namespace qvn

/*
 * Works on control-range texts as plain strings: takes apart and builds tolerances, picks a new
 * line's modality and splits a memo into codes.
 */
#include <quality/GamasControl.h>

#include <QRegularExpression>

namespace qvn {

QPair<QString, QString> PartesEspecificacion(const QString &Especificacion)
{
    // The three dots leave two empty parts, so "10...12" splits into "10", "", "" and "12", and
    // the end value is part 3.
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

QStringList CodigosDeGama(const QVariant &Texto)
{
    QStringList codigos;
    for (const QString &linea :
         Texto.toString().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        if (!linea.trimmed().isEmpty())
            codigos << linea.trimmed();
    return codigos;
}

} // namespace qvn

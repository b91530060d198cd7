// The rules of the control ranges (GCNTROL, its lines LGCNTROL and its
// history HGCNTROL) that the range master runs without a window: the
// defaults of a new line and the tolerance editor's proposal and result, and
// the range codes an article or an operation lists.
#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qvn {

// The from and to values a tolerance "from...to" proposes to its editor.
QPair<QString, QString> PartesEspecificacion(const QString &Especificacion);
// The tolerance the editor's answers give: from + "..." + to; none
// (the value unchanged) when both answers are empty.
std::optional<QString> EspecificacionDeRespuestas(const QString &Desde, const QString &Hasta);
// The modality of a new line of a range of that modality: "Auto" under "Auto", else "Normal".
QString ModalidadLineaNueva(const QString &ModalidadGama);
// The range codes of a memo (an article's or an operation's CodigoGama), one per line.
QStringList CodigosDeGama(const QVariant &Texto);

} // namespace qvn

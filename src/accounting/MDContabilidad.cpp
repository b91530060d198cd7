#include <accounting/MDContabilidad.h>

namespace qvn {

TGanchosContabilidad &GanchosContabilidad()
{
    static TGanchosContabilidad ganchos{
        [](const QDate &Fecha) { return Fecha.year(); },
        [](const QString &, const QString &, int) { return true; },
        [](const QString &Situacion) {
            return Situacion != u"Pendiente Aceptar" && Situacion != u"Remesable" && Situacion != u"No Remesable";
        },
        [] { return QString(); },
        [](const QString &, const QString &) { return false; },
    };
    return ganchos;
}

} // namespace qvn

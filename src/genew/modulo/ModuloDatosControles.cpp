#include "ModuloDatos.h"

namespace qvn {

std::function<void(qvn::TComponent *Sender, const QString &NuevoEstado)> &TModuloDatos::EstadoEdicion()
{
    static std::function<void(qvn::TComponent *, const QString &)> estado;
    return estado;
}

void TModuloDatos::CambiarEstadoDBEdit(qvn::TComponent *Sender, const QString &NuevoEstado)
{
    if (EstadoEdicion())
        EstadoEdicion()(Sender, NuevoEstado);
}

} // namespace qvn

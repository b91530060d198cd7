/*
 * Keeps the most recently built TMDComprasExt as the global instance and gives neutral answers:
 * zero for order and line numbers, true for AsignaEstadoSolicitudMaterial.
 */
#include "MDComprasExt.h"

#include <platform/base/MetaClass.h>

namespace qvn {

TMDComprasExt *MDComprasExt = nullptr;
QString TMDComprasExt::ListaMetodosExtImplementados;

const TMetaClass &TMDComprasExt::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TMDComprasExt"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDComprasExt::TMDComprasExt(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDComprasExt"));
    MDComprasExt = this;
}

TMDComprasExt::~TMDComprasExt()
{
    // Destroying an older instance leaves the newer one in place; when the current one goes, the
    // list of replaced operations is emptied together with the pointer.
    if (MDComprasExt == this) {
        MDComprasExt = nullptr;
        ListaMetodosExtImplementados.clear();
    }
}

void TMDComprasExt::ModuloDatosCreate(TComponent *)
{}

void TMDComprasExt::GeneraPedidoCompras(const QString &, int &NumeroPedido, int &LineaPedido)
{
    NumeroPedido = 0;
    LineaPedido = 0;
}

int TMDComprasExt::GeneraPedidoCompras(int, int, const QString &, const QString &, const QString &)
{
    return 0;
}

bool TMDComprasExt::AsignaEstadoSolicitudMaterial(int)
{
    return true;
}

} // namespace qvn

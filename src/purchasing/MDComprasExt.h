// The purchasing hook module (global instance MDComprasExt): a customised
// build could replace single purchasing operations by naming them in
// ListaMetodosExtImplementados (":Name:Name:"). This system names none, so
// every operation runs its own code; the hooks answer as a replaced
// operation that did nothing.
#pragma once

#include <platform/base/TDataModule.h>

#include <QString>

namespace qvn {

class TMDComprasExt : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDComprasExt(TComponent *AOwner = nullptr);
    ~TMDComprasExt() override;

    // The replaced operations, each name closed by ":" and the list opened by one; empty in this system.
    static QString ListaMetodosExtImplementados;

    void ModuloDatosCreate(TComponent *Sender);

    void GeneraPedidoCompras(const QString &DatosPedido, int &NumeroPedido, int &LineaPedido);
    int GeneraPedidoCompras(int CodigoProveedor, int CodigoSerie, const QString &NuestroPedido,
                            const QString &DatosArticulo, const QString &Opciones);
    bool AsignaEstadoSolicitudMaterial(int NumeroSolicitud);
};

extern TMDComprasExt *MDComprasExt;

} // namespace qvn

// The quantities still pending on a request line (to be offered) and on an
// offer line (to be ordered), and what was taken from each. The offer line's
// figures are the warehouse's, the one rule the stock queries share.
#include "MDOfProveedor.h"

#include <genew/core/SentenciasBD.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

Decimal TMDOfProveedor::CantidadPteRecibirSolicitud(int NumeroSolicitud, int Linea)
{
    if (NumeroSolicitud == 0)
        return {};
    try {
        const QVariantMap fila =
            bd::Fila(QStringLiteral("SELECT Estado, Cantidad FROM LSOLICTD WHERE NumeroSolicitud = ? AND Linea = ?"),
                     {NumeroSolicitud, Linea});
        if (fila.isEmpty() || fila.value(QStringLiteral("Estado")).toString().trimmed() == EstadoOfProveedor::Terminada)
            return {};
        const Decimal resto = Decimal::FromVariant(fila.value(QStringLiteral("Cantidad"))).value_or(Decimal()) -
                              CantidadRecibidaSolicitud(NumeroSolicitud, Linea);
        return resto.Sign() > 0 ? resto : Decimal();
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDOfProveedor::CantidadRecibidaSolicitud(int NumeroSolicitud, int Linea)
{
    return MDAlmacen ? MDAlmacen->CantidadOfertadaSolicitud(NumeroSolicitud, Linea) : Decimal();
}

Decimal TMDOfProveedor::CantidadPteRecibirOferta(int NumeroOferta, int Linea)
{
    return MDAlmacen ? MDAlmacen->CantidadPteAceptarOfertaProveedor(NumeroOferta, Linea) : Decimal();
}

Decimal TMDOfProveedor::CantidadRecibidaOferta(int NumeroOferta, int Linea)
{
    return MDAlmacen ? MDAlmacen->CantidadAceptadaOfertaProveedor(NumeroOferta, Linea) : Decimal();
}

} // namespace qvn

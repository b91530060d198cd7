#include "CantidadesPedido.h"

#include <orders/MDCommonComercial.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

Decimal CantidadEnviadaLinea(int NumeroRegistro, int Linea)
{
    return MDCommonComercial ? MDCommonComercial->CantidadEnviadaPedidoExacta(NumeroRegistro, Linea) : Decimal();
}

Decimal CantidadPteEnviarLinea(int NumeroRegistro, int Linea)
{
    const QVariantMap linea =
        ventas::Fila(QStringLiteral("SELECT Cantidad, Estado FROM LPEDIDO WHERE NumeroRegistro = ? AND Linea = ?"),
                     {NumeroRegistro, Linea});
    const QString estado = linea.value(QStringLiteral("Estado")).toString();
    if (estado != EstadoPendiente && estado != EstadoPrevisto)
        return {};
    const Decimal pendiente =
        ventas::Importe(linea.value(QStringLiteral("Cantidad"))) - CantidadEnviadaLinea(NumeroRegistro, Linea);
    return pendiente < Decimal() ? Decimal() : pendiente;
}

} // namespace qvn

#include "CantidadesPedido.h"

#include <platform/os/Clock.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

QString ExpresionCantidadPendiente(const QString &Alias)
{
    const QString l = Alias + QLatin1Char('.');
    const QString enviada = QStringLiteral("dbo.fnZembro_CantidadEnviadaPedido(") + l +
                            QStringLiteral("NumeroRegistro, ") + l + QStringLiteral("Linea)");
    return QStringLiteral("CASE WHEN ") + l + QStringLiteral("Estado IN ('Pendiente', 'Previsto') AND ") + l +
           QStringLiteral("Cantidad > ") + enviada + QStringLiteral(" THEN ") + l + QStringLiteral("Cantidad - ") +
           enviada + QStringLiteral(" ELSE 0 END");
}

Decimal CantidadPteEnviarLinea(int NumeroRegistro, int Linea)
{
    return ventas::Importe(ventas::Fila(QStringLiteral("SELECT ") + ExpresionCantidadPendiente(QStringLiteral("L")) +
                                            QStringLiteral(" AS Pendiente FROM LPEDIDO L WHERE L.NumeroRegistro = ? "
                                                           "AND L.Linea = ?"),
                                        {NumeroRegistro, Linea})
                               .value(QStringLiteral("Pendiente")));
}

Decimal StockArticuloActual(const QString &CodigoArticulo)
{
    return MDAlmacen ? MDAlmacen->StockArticuloFecha(CodigoArticulo, Clock::Now()) : Decimal();
}

} // namespace qvn

/*
 * Collects an article's stock figures from TMDAlmacen and restates them in its purchase or sale
 * unit. Both public functions start from CifrasEnMedida, so every conversion sets out from the
 * unit of measure. PanelesStock returns that set plus one for each alternative unit the article
 * has, while ExistenciasArticulo adds the stock on hand and returns a single set in the unit
 * chosen.
 */
#include "CifrasArticulo.h"

#include "MDAlmacen.h"

namespace qvn {

namespace {

// The five panel figures in the unit of measure: customer order lines in the
// sale unit and purchase lines in the purchase unit are converted first.
TCifrasPanel CifrasEnMedida(TMDAlmacen &Almacen, const QString &Codigo)
{
    TCifrasPanel cifras;
    cifras[cpPendienteEnviar] = Almacen.CantidadPteEnviar(Codigo);
    if (Almacen.PedidosEnUnidadAlternativa(Codigo))
        cifras[cpPendienteEnviar] =
            Almacen.ConvertirCantidad(cifras[cpPendienteEnviar], Codigo, QStringLiteral("VentaAMedida"));
    // Requested in "UnidadMedida" directly, so no conversion follows as it does for the quantity
    // to send.
    cifras[cpPendienteRecibir] = Almacen.CantidadPteRecibir(Codigo, {}, QStringLiteral("UnidadMedida"));
    cifras[cpReservadoFabricacion] = Almacen.ReservadoFabricacion(Codigo);
    cifras[cpPendienteFabricacion] = Almacen.PendienteFabricacion(Codigo);
    cifras[cpDisponible] = Almacen.Disponible(Codigo, {});
    return cifras;
}

// The array is taken by value, so the caller's figures stay in the unit of measure and can be
// converted again to another unit. The size is a parameter because the panels hold five figures
// and the stock query six.
template <size_t N>
std::array<Decimal, N> Convertidas(TMDAlmacen &Almacen, const QString &Codigo, std::array<Decimal, N> Cifras,
                                   const QString &Modo)
{
    for (Decimal &c : Cifras)
        c = Almacen.ConvertirCantidad(c, Codigo, Modo);
    return Cifras;
}

} // namespace

TPanelesStock PanelesStock(TMDAlmacen &Almacen, const QString &CodigoArticulo, const QString &UnidadCompra,
                           const QString &UnidadVenta)
{
    TPanelesStock paneles;
    paneles.Medida = CifrasEnMedida(Almacen, CodigoArticulo);
    if (!UnidadCompra.isEmpty())
        paneles.Compra = Convertidas(Almacen, CodigoArticulo, paneles.Medida, QStringLiteral("MedidaACompra"));
    // Starts from Medida again, not from Compra: the article may have a sale unit without a
    // purchase unit.
    if (!UnidadVenta.isEmpty())
        paneles.Venta = Convertidas(Almacen, CodigoArticulo, paneles.Medida, QStringLiteral("MedidaAVenta"));
    return paneles;
}

TExistencias ExistenciasArticulo(TMDAlmacen &Almacen, const QString &CodigoArticulo, const QString &UnidadMedida,
                                 const QString &UnidadCompra, const QString &UnidadVenta, TUnidadConsulta Unidad)
{
    const TCifrasPanel pendientes = CifrasEnMedida(Almacen, CodigoArticulo);
    // The order is that of the fields of TExistencias, not of TCifraPanel, because the return
    // fills the structure by position. Two figures swapped here would still compile and show under
    // each other's name.
    std::array<Decimal, 6> cifras{
        Almacen.StockArticulo(CodigoArticulo), pendientes[cpReservadoFabricacion], pendientes[cpDisponible],
        pendientes[cpPendienteEnviar],         pendientes[cpPendienteRecibir],     pendientes[cpPendienteFabricacion]};
    // The unit's name changes only together with the figures. Asking for Compra when UnidadCompra
    // is empty leaves both in the unit of measure.
    QString unidad = UnidadMedida;
    if (Unidad == TUnidadConsulta::Compra && !UnidadCompra.isEmpty()) {
        cifras = Convertidas(Almacen, CodigoArticulo, cifras, QStringLiteral("MedidaACompra"));
        unidad = UnidadCompra;
    } else if (Unidad == TUnidadConsulta::Venta && !UnidadVenta.isEmpty()) {
        cifras = Convertidas(Almacen, CodigoArticulo, cifras, QStringLiteral("MedidaAVenta"));
        unidad = UnidadVenta;
    }
    return {cifras[0], cifras[1], cifras[2], cifras[3], cifras[4], cifras[5], unidad};
}

} // namespace qvn

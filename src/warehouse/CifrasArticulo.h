// The stock figures of one article that the article master's "Stocks" page
// and the stock query show: pending to send and receive, reserved for and
// pending from manufacturing, available, and the stock on hand, in the unit
// of measure and in the article's alternative purchase and sale units.
// Orders hold their quantities in the alternative unit they are entered in,
// so the pending quantities reach the unit of measure before any other.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>

#include <array>
#include <optional>

namespace qvn {

class TMDAlmacen;

// The rows of the page's panels, in their order.
enum TCifraPanel
{
    cpPendienteEnviar,
    cpPendienteRecibir,
    cpReservadoFabricacion,
    cpPendienteFabricacion,
    cpDisponible,
    cpNumeroCifras
};

using TCifrasPanel = std::array<Decimal, cpNumeroCifras>;

struct TPanelesStock
{
    TCifrasPanel Medida;
    // None for a unit the article lacks: its panels stay empty.
    std::optional<TCifrasPanel> Compra, Venta;
};

// The article's alternative units ("" for none) say which panels it has.
TPanelesStock PanelesStock(TMDAlmacen &Almacen, const QString &CodigoArticulo, const QString &UnidadCompra,
                           const QString &UnidadVenta);

enum class TUnidadConsulta
{
    Medida,
    Compra,
    Venta
};

struct TExistencias
{
    Decimal Existencia, Reservado, Disponible, PendienteEnviar, PendienteRecibir, PendienteFabricar;
    // The unit the figures are in: the chosen alternative one when the
    // article has it, else the unit of measure.
    QString Unidad;
};

TExistencias ExistenciasArticulo(TMDAlmacen &Almacen, const QString &CodigoArticulo, const QString &UnidadMedida,
                                 const QString &UnidadCompra, const QString &UnidadVenta, TUnidadConsulta Unidad);

} // namespace qvn

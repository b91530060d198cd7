/*
 * Makes the order forms known by name and fills two hook tables of the order module with lambdas
 * that pass their calls on to MDAlmacen. Each lambda tests MDAlmacen when it is called, so the
 * hooks can be installed before that module exists; until then they answer 0 or a blank text.
 */
#include "RegistroEntradaPedidos.h"

#include "Pedipeda.h"
#include "Pedipedi.h"

#include <genew/forms/Lanzador.h>
#include <orders/MDPedidos.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

void RegistrarFormsPedidos()
{
    // Comes first, because the lookup of fPEDIPEDI below needs this form to be registered.
    RegistrarMaestro<TfPEDIPEDI>(DeclaracionPedidos);
    // The drill-down finds the order form by its class name too.
    RegistrarClaseForm(QStringLiteral("TfPEDIPEDI"), ClaseFormRegistrada(QStringLiteral("fPEDIPEDI")));
    RegistrarMaestro<TfPEDIPEDA>(DeclaracionPedidosArticulo);

    TMDPedidos::TGanchos &ganchos = TMDPedidos::Ganchos();
    ganchos.PorcentajeIVAPortes = [](int Cliente, const QString &Modalidad) {
        return MDAlmacen ? MDAlmacen->PorcentajeIVAPortes(Cliente, Modalidad) : Decimal();
    };
    ganchos.PorcentajeRgoPortes = [](int Cliente, const QString &Modalidad) {
        return MDAlmacen ? MDAlmacen->PorcentajeRgoPortes(Cliente, Modalidad) : Decimal();
    };
    ganchos.MirarEspecificacionCliente = [](const QString &Articulo, int Cliente, const QString &Campo) {
        // The hook takes the article first, the warehouse member the customer. Just the first
        // value of the list is used, so Campo should name a single column.
        const QVariantList valores =
            MDAlmacen ? MDAlmacen->MirarEspecificacionCliente(Cliente, Articulo, Campo).toList() : QVariantList();
        return valores.isEmpty() ? QString() : valores.first().toString();
    };
    ganchos.CalculaImporteLinea = [](const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1,
                                     const Decimal &Dto2, const Decimal &Dto3, int Moneda) {
        return MDAlmacen ? MDAlmacen->CalculaImporteLinea(Cantidad, Precio, Dto1, Dto2, Dto3, Moneda) : Decimal();
    };
    TMDPedidos::TGanchosWeb &web = TMDPedidos::GanchosWeb();
    web.PorcentajeIVAVenta = [](int Cliente, const QString &Articulo, const QString &Modalidad) {
        return MDAlmacen ? MDAlmacen->PorcentajeIVAVenta(Cliente, Articulo, Modalidad) : Decimal();
    };
    web.PorcentajeRgoVenta = [](int Cliente, const QString &Articulo, const QString &Modalidad) {
        return MDAlmacen ? MDAlmacen->PorcentajeRgoVenta(Cliente, Articulo, Modalidad) : Decimal();
    };
}

} // namespace qvn

// Availability by the formula the warehouse parameters choose, and the texts
// that show an article's availability, pending quantities and line quantities
// with its units beside document lines.
#include "MDAlmacen.h"

#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>

#include <functional>

namespace qvn {

using namespace Qt::StringLiterals;

namespace {

// The comparison is exact, so another spelling such as "si" counts as no. Without ModuloDatos the
// answer is no too, and the callers then stay with the unit of measure.
bool ParametroGeneralSI(const QString &Campo)
{
    return ModuloDatos && ModuloDatos->CampoParamGenerales(Campo) == u"SI";
}

// The first numeric mask with a blank after the number; zero is "0 ".
QString Formato(const Decimal &Cantidad)
{
    return DisplayFloat(SesionAplicacion.PlantillasNumericas[1] + u" ;;0 "_s, Cantidad);
}

// Unidad is not checked here: an empty one still gives the number followed by blanks.
QString ConUnidad(const Decimal &Cantidad, const QString &Unidad)
{
    return Formato(Cantidad) + u' ' + Unidad;
}

// The terms of an availability formula: each counts once when its name
// occurs anywhere in the text, whatever else the text holds.
struct TTerminosDisponible
{
    // The search is case-sensitive and ignores signs and order: "Stock - Res.Fabricar" and
    // "Res.Fabricar + Stock" set the same two flags. Whether a term adds or subtracts is fixed in
    // SumaDisponible, not by the text.
    explicit TTerminosDisponible(const QString &Formula)
        : Stock(Formula.contains(u"Stock"_s)), PteFabricar(Formula.contains(u"Pte.Fabricar"_s)),
          PteRecibir(Formula.contains(u"Pte.Recibir"_s)), PteEnviar(Formula.contains(u"Pte.Enviar"_s)),
          ResFabricar(Formula.contains(u"Res.Fabricar"_s))
    {}
    bool Stock, PteFabricar, PteRecibir, PteEnviar, ResFabricar;
};

// The formula's terms in their order over the stock the caller counts;
// VentaSegunPedido: pending shipments are converted only when orders hold
// the alternative sales unit. A failing term keeps what was counted.
Decimal SumaDisponible(TMDAlmacen &Almacen, const QString &CodigoArticulo, const QString &Formula,
                       const std::function<Decimal()> &Stock, bool VentaSegunPedido)
{
    QString formula = Formula;
    // The caller's formula wins, then the warehouse parameter, then the fixed text below, which
    // for a stock of 100 with 30 reserved gives 70.
    if (formula.isEmpty())
        formula = Almacen.Parametro(u"ComposicionDisponible"_s);
    if (formula.isEmpty())
        formula = u"Stock - Res.Fabricar"_s;
    const TTerminosDisponible terminos(formula);
    Decimal disponible;
    // One try spans the terms, so a failure also skips those after it: with stock 100 and 20
    // pending manufacture, a failing Pte.Recibir returns 120 and nothing is subtracted.
    try {
        if (terminos.Stock)
            disponible = Stock();
        if (terminos.PteFabricar)
            disponible += Almacen.PendienteFabricacion(CodigoArticulo);
        // Asked for in the unit of measure, so it is added as it comes; TextoPteRecibir asks
        // without a unit and converts the quantity itself.
        if (terminos.PteRecibir)
            disponible += Almacen.CantidadPteRecibir(CodigoArticulo, {}, u"UnidadMedida"_s);
        if (terminos.PteEnviar) {
            const Decimal enviar = Almacen.CantidadPteEnviar(CodigoArticulo);
            // Disponible passes true, which also requires the general parameter to be SI;
            // DisponibleAlmacen passes false and looks only at whether the article has an
            // alternative sales unit. If VentaAMedida turns 5 into 60, then 60 is subtracted
            // instead of 5.
            const bool convertir = VentaSegunPedido ? Almacen.PedidosEnUnidadAlternativa(CodigoArticulo)
                                                    : Almacen.TieneUnidadAlternativa(CodigoArticulo, u"Venta"_s);
            disponible -= convertir ? Almacen.ConvertirCantidad(enviar, CodigoArticulo, u"VentaAMedida"_s) : enviar;
        }
        if (terminos.ResFabricar)
            disponible -= Almacen.ReservadoFabricacion(CodigoArticulo);
    } catch (const std::exception &) {
        // What was counted before the failing term stands.
    }
    return disponible;
}

} // namespace

// An extension that implements the method replaces the whole calculation, checks included.
// Otherwise an article not on file, or a failure while looking for it, gives zero before any term
// is counted.
Decimal TMDAlmacen::Disponible(const QString &CodigoArticulo, const QString &ComposicionDisponible)
{
    if (MetodoExtImplementado(u"Disponible"_s) && MDAlmacenExt)
        return MDAlmacenExt->Disponible(CodigoArticulo, ComposicionDisponible);
    try {
        if (bd::Fila(u"SELECT Codigo FROM ARTICULO WHERE Codigo = ?"_s, {CodigoArticulo}, bd::SiHayTabla()).isEmpty())
            return {};
    } catch (const std::exception &) {
        return {};
    }
    // The stock is passed as a function so that it is read only when the formula names Stock, and
    // inside SumaDisponible's try. Goods on consignment are taken off it: 100 in stock with 15 on
    // consignment counts as 85.
    return SumaDisponible(
        *this, CodigoArticulo, ComposicionDisponible,
        [&] { return StockArticulo(CodigoArticulo) - StockConsignacion(CodigoArticulo, u"Todas"_s); }, true);
}

Decimal TMDAlmacen::DisponibleAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                      const QString &ComposicionDisponible)
{
    if (CodigoArticulo.isEmpty() || CodigoAlmacen.isEmpty())
        return {};
    // Only an article registered in the warehouse has availability there.
    try {
        if (bd::Fila(u"SELECT AR.Codigo FROM ALMACEN AL INNER JOIN ARTICULO AR ON AL.CodigoArticulo = AR.Codigo "
                     "WHERE AL.CodigoArticulo = ? AND AL.CodigoAlmacen = ?"_s,
                     {CodigoArticulo, CodigoAlmacen}, bd::SiHayTabla())
                .isEmpty())
            return {};
    } catch (const std::exception &) {
        return {};
    }
    // Only the stock is of this warehouse: SumaDisponible does not receive the warehouse code, so
    // the other terms are asked for by article alone.
    return SumaDisponible(
        *this, CodigoArticulo, ComposicionDisponible, [&] { return StockAlmacen(CodigoArticulo, CodigoAlmacen); },
        false);
}

// The alternative unit comes first and the unit of measure second: 60 available at 12 to the
// purchase unit shows 5, then 60. A Modo other than Compra or Venta gives an empty text.
QString TMDAlmacen::TextoDisponible(const QString &CodigoArticulo, const QString &Modo)
{
    const bool compra = Modo == u"Compra";
    if (!compra && Modo != u"Venta")
        return {};
    QString medida, unidadCompra, unidadVenta;
    TextosUnidades(CodigoArticulo, medida, unidadCompra, unidadVenta);
    // The empty formula leaves the choice to the warehouse parameter.
    const Decimal disponible = Disponible(CodigoArticulo, {});
    if (!TieneUnidadAlternativa(CodigoArticulo, Modo))
        return ConUnidad(disponible, medida);
    const Decimal alternativa =
        ConvertirCantidad(disponible, CodigoArticulo, compra ? u"MedidaACompra"_s : u"MedidaAVenta"_s);
    return ConUnidad(alternativa, compra ? unidadCompra : unidadVenta) + u" / "_s + ConUnidad(disponible, medida);
}

QString TMDAlmacen::TextoPteEnviar(const QString &CodigoArticulo)
{
    QString medida, unidadCompra, unidadVenta;
    TextosUnidades(CodigoArticulo, medida, unidadCompra, unidadVenta);
    const Decimal enviar = CantidadPteEnviar(CodigoArticulo);
    // The same test Disponible uses to convert pending shipments, so the text and the availability
    // read the quantity in the same unit.
    if (!PedidosEnUnidadAlternativa(CodigoArticulo))
        return ConUnidad(enviar, medida);
    return ConUnidad(enviar, unidadVenta) + u" / "_s +
           ConUnidad(ConvertirCantidad(enviar, CodigoArticulo, u"VentaAMedida"_s), medida);
}

QString TMDAlmacen::TextoPteRecibir(const QString &CodigoArticulo)
{
    QString medida, unidadCompra, unidadVenta;
    TextosUnidades(CodigoArticulo, medida, unidadCompra, unidadVenta);
    // For an article with an alternative purchase unit this quantity is taken as being in that
    // unit, and converted to the measure for the second half of the text.
    const Decimal recibir = CantidadPteRecibir(CodigoArticulo);
    if (!TieneUnidadAlternativa(CodigoArticulo, u"Compra"_s))
        return ConUnidad(recibir, medida);
    return ConUnidad(recibir, unidadCompra) + u" / "_s +
           ConUnidad(ConvertirCantidad(recibir, CodigoArticulo, u"CompraAMedida"_s), medida);
}

bool TMDAlmacen::PedidosEnUnidadAlternativa(const QString &CodigoArticulo)
{
    return TieneUnidadAlternativa(CodigoArticulo, u"Venta"_s) && ParametroGeneralSI(u"UdAltVentaEnPedido"_s);
}

// Modo is Compra, Venta, Medida or "Subcontratación;supplier"; others give an empty text. For
// subcontracting, CodigoArticulo holds a document reference with the parts OF and SEC, not an
// article code.
QString TMDAlmacen::TextoCantidad(const QString &CodigoArticulo, const Decimal &Cantidad, const QString &Modo)
{
    QString medida, unidadCompra, unidadVenta;
    TextosUnidades(CodigoArticulo, medida, unidadCompra, unidadVenta);
    if (Modo.section(u';', 0, 0) == u"Subcontratación") {
        // A subcontracted operation in the unit its supplier's terms give it,
        // else without a unit. Not numbers: EConvertError to the caller.
        QString texto = Formato(Cantidad);
        const int proveedor = StrToInt(Modo.section(u';', 1, 1));
        const int orden = StrToInt(ParteReferenciaDocumento(u"OF"_s, CodigoArticulo));
        const int secuencia = StrToInt(ParteReferenciaDocumento(u"SEC"_s, CodigoArticulo));
        const QVariantMap operacion =
            bd::Fila(u"SELECT O.CodigoComponente, O.NumeroOperacion, "
                     "(SELECT R.CodigoRuta FROM ORDEN R WHERE R.Numero = O.NumeroOrden) AS Ruta "
                     "FROM OORDEN O WHERE O.NumeroOrden = ? AND O.NumeroSecuencia = ?"_s,
                     {orden, secuencia}, bd::SiHayTabla());
        if (operacion.isEmpty())
            return texto;
        // The terms are found by supplier, component, route and operation number, so the operation
        // must be read first. No matching row gives an empty unit, and the number is then shown
        // alone.
        const QString unidad =
            bd::Fila(u"SELECT UnidadMedida FROM PROVOPE WHERE CodigoProveedor = ? AND CodigoArticulo = ? AND "
                     "CodigoRuta = ? AND NumeroOperacion = ?"_s,
                     {proveedor, operacion.value(u"CodigoComponente"_s).toString(),
                      operacion.value(u"Ruta"_s).toString(), operacion.value(u"NumeroOperacion"_s)},
                     bd::SiHayTabla())
                .value(u"UnidadMedida"_s)
                .toString();
        return unidad.isEmpty() ? texto : texto + u' ' + unidad;
    }
    if (Modo == u"Compra" || Modo == u"Venta") {
        const bool compra = Modo == u"Compra";
        const QString alternativa = compra ? unidadCompra : unidadVenta;
        // Only the label is chosen here; Cantidad is never converted, so it must already be in the
        // unit the parameter implies. An article without an alternative unit text falls back to
        // the unit of measure.
        const bool enAlternativa =
            ParametroGeneralSI(compra ? u"CantidadUdAltCompra"_s : u"CantidadUdAltVenta"_s) && !alternativa.isEmpty();
        return ConUnidad(Cantidad, enAlternativa ? alternativa : medida);
    }
    if (Modo == u"Medida")
        return ConUnidad(Cantidad, medida);
    return {};
}

} // namespace qvn

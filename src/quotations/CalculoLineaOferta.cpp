/*
 * Prices a quotation line in steps that feed one another: taxes and description, price type, cost,
 * price and amount. Calcular picks the steps from the column being left and from the names in
 * Cambiados, and adds to that list as it goes, so a later step reacts to what an earlier one did.
 * The order of the steps is therefore part of the result. Coste does the cost step, by price type.
 */
#include "CalculoLineaOferta.h"

#include <genew/data/FuncionesValores.h>

namespace qvn {

namespace {

// A percentage of a value, exact: dividing by 100 adds two decimals.
Decimal Porcentaje(const Decimal &Valor, const Decimal &Tanto)
{
    // For 12.50 at 7.5 % the product is 93.75, and two more decimals hold 0.9375 without rounding.
    const Decimal Producto = Valor * Tanto;
    return Producto.Divided(Decimal(100), Producto.Scale() + 2);
}

} // namespace

TCalculoLineaOferta::TCalculoLineaOferta(TFuentes Fuentes, TParametros Parametros)
    : fuentes_(std::move(Fuentes)), parametros_(std::move(Parametros))
{}

QString TCalculoLineaOferta::TipoPrecioDefecto() const
{
    return parametros_.TipoPrecio.trimmed().isEmpty() ? QStringLiteral("Tarifa") : parametros_.TipoPrecio.trimmed();
}

void TCalculoLineaOferta::AnularReferenciaDenegada(TLineaOferta &Linea)
{
    // Both conditions are needed: a denied line that is not a reference keeps its figures.
    if (Linea.Estado == u"Denegada" && Linea.Descripcion.startsWith(PrefijoReferencia)) {
        Linea.PrecioCosto = Decimal();
        Linea.Precio = Decimal();
        Linea.Cantidad = Decimal();
    }
}

void TCalculoLineaOferta::Calcular(TLineaOferta &Linea, const TCabeceraLineaOferta &Cabecera,
                                   const QString &Seleccionado, QStringList &Cambiados)
{
    // Reads the list as it stands at that moment, so a name added by Anotar counts as changed for
    // the rest of the same call.
    const auto Cambiado = [&](const char *Campo) { return Cambiados.contains(QString::fromLatin1(Campo)); };
    const auto Anotar = [&](const char *Campo) {
        if (!Cambiado(Campo))
            Cambiados << QString::fromLatin1(Campo);
    };
    const auto Tasas = [&](const QString &Modalidad) {
        if (fuentes_.PorcentajeIVAVenta)
            Linea.PorcentajeIVA = fuentes_.PorcentajeIVAVenta(Cabecera.CodigoCliente, Linea.CodigoArticulo, Modalidad);
        if (fuentes_.PorcentajeRgoVenta)
            Linea.PorcentajeRgo = fuentes_.PorcentajeRgoVenta(Cabecera.CodigoCliente, Linea.CodigoArticulo, Modalidad);
    };

    if (Seleccionado == u"CodigoArticulo" && Cambiado("CodigoArticulo")) {
        Tasas({});
        const std::optional<TEspecificacionOferta> Especificacion =
            fuentes_.Especificacion ? fuentes_.Especificacion(Cabecera.CodigoCliente, Linea.CodigoArticulo)
                                    : std::nullopt;
        // A reference line keeps its own description, since the prefix in it is what identifies
        // the line.
        if (Especificacion && !Linea.Descripcion.startsWith(PrefijoReferencia)) {
            Linea.Descripcion = Especificacion->Descripcion;
            if (parametros_.IncorporarDAmpliada)
                Linea.DescripcionAmpliada = Especificacion->DescripcionAmpliada;
        }
        // This block sets no price; the mark makes the amount step at the end run.
        Anotar("Precio");
    }
    if (Seleccionado == u"Cantidad" && Cambiado("Cantidad")) {
        // Stays empty unless series are in use and the source is filled. It is a public member so
        // that the caller can read it after the call.
        ModalidadIVASerie = parametros_.Series && fuentes_.ModalidadIVASerie
                                ? fuentes_.ModalidadIVASerie(Cabecera.NumeroOferta)
                                : QString();
        Tasas(ModalidadIVASerie);
        // Must come before Coste, which reads TipoPrecio. A type chosen earlier on the line is
        // replaced by the default one.
        Linea.TipoPrecio = TipoPrecioDefecto();
        Anotar("TipoPrecio");
    }
    // Seleccionado can equal only one of the names, so the cost is worked out at most once.
    for (const char *Campo : {"TipoPrecio", "Cantidad", "CodigoArticulo"})
        if (Seleccionado == QLatin1String(Campo) && Cambiado(Campo)) {
            Coste(Linea, Cabecera);
            Anotar("PrecioCosto");
            break;
        }
    // Leaving Cantidad gets here through the PrecioCosto just noted by the cost step. Leaving
    // TipoPrecio or CodigoArticulo changes the cost and not the price, which follows when the user
    // leaves PrecioCosto or PorcentajeBeneficio.
    if ((Cambiado("PrecioCosto") || Cambiado("PorcentajeBeneficio")) &&
        (Seleccionado == u"Cantidad" || Seleccionado == u"PrecioCosto" || Seleccionado == u"PorcentajeBeneficio")) {
        const int Decimales = fuentes_.DecimalesPrecio ? fuentes_.DecimalesPrecio() : 2;
        // Rounded once, on the sum: a cost of 3.33 with 15 % profit gives 3.33 + 0.4995 = 3.8295,
        // and only then the price decimals apply.
        Linea.Precio =
            RedondearDecimales(Decimales, Linea.PrecioCosto + Porcentaje(Linea.PrecioCosto, Linea.PorcentajeBeneficio));
        Anotar("Precio");
    }
    // One changed field is enough, whichever column is being left, and the break avoids a second
    // calculation.
    for (const char *Campo : {"Cantidad", "Precio", "Dto1", "Dto2", "Dto3"})
        if (Cambiado(Campo)) {
            if (fuentes_.ImporteLinea)
                Linea.Importe = fuentes_.ImporteLinea(Linea.Cantidad, Linea.Precio, Linea.Dto1, Linea.Dto2, Linea.Dto3,
                                                      Cabecera.CodigoMoneda);
            break;
        }
}

void TCalculoLineaOferta::Coste(TLineaOferta &Linea, const TCabeceraLineaOferta &Cabecera) const
{
    // Replaces a percentage typed on the line, whatever the type and even when no cost is found
    // afterwards.
    Linea.PorcentajeBeneficio = parametros_.Beneficio;
    const QString &Tipo = Linea.TipoPrecio;
    const auto Asignar = [&](const std::function<std::optional<Decimal>(const QString &)> &Fuente) {
        if (const std::optional<Decimal> Valor = Fuente ? Fuente(Linea.CodigoArticulo) : std::nullopt)
            Linea.PrecioCosto = *Valor;
    };
    if (Tipo == u"Ult.Compra")
        Asignar(fuentes_.UltimoPrecioCompra);
    else if (Tipo == u"Medio")
        Asignar(fuentes_.PrecioMedio);
    else if (Tipo == u"Standard")
        Asignar(fuentes_.PrecioStandard);
    else if (Tipo == u"Costo") {
        const QString Documento =
            QString::number(Cabecera.NumeroOferta) + QLatin1Char('/') + QString::number(Cabecera.Linea);
        if (const auto Coste =
                fuentes_.PrecioCostoUnitario ? fuentes_.PrecioCostoUnitario(Documento, Linea.Cantidad) : std::nullopt)
            Linea.PrecioCosto = *Coste;
    } else if (Tipo == u"Tarifa") {
        if (const auto Tarifa = fuentes_.TarifaCliente
                                    ? fuentes_.TarifaCliente(Cabecera.CodigoCliente, Linea.CodigoArticulo,
                                                             Cabecera.FechaOferta, Linea.Cantidad, Cabecera.Cambio)
                                    : std::nullopt) {
            // The rate price becomes the sale price unchanged.
            Linea.PrecioCosto = Tarifa->Precio;
            // The rate's discounts are not taken off the cost: they stay on the line and reach
            // ImporteLinea together with the price.
            Linea.Dto1 = Tarifa->Dto1;
            Linea.Dto2 = Tarifa->Dto2;
            Linea.Dto3 = Tarifa->Dto3;
            Linea.PorcentajeBeneficio = Decimal();
        }
    } else if (Tipo == u"Proveedor") {
        if (const auto Proveedor =
                fuentes_.ElegirProveedor ? fuentes_.ElegirProveedor(Linea.CodigoArticulo) : std::nullopt) {
            // The supplier's discounts come off one base, not in cascade.
            const Decimal Neto =
                Proveedor->PrecioCompra -
                Porcentaje(Proveedor->PrecioCompra, Proveedor->Dto1 + Proveedor->Dto2 + Proveedor->Dto3);
            // A purchase price of 200 with discounts 10, 5 and 0 loses 15 % and gives 170, where a
            // cascade would give 171. The discounts are already in the cost, so they are not
            // copied to the line.
            Linea.PrecioCosto = RedondearDecimales(
                fuentes_.DecimalesMoneda ? fuentes_.DecimalesMoneda(Cabecera.CodigoMoneda) : 2, Neto);
            Linea.CodigoProveedor = Proveedor->CodigoProveedor;
        }
    }
}

} // namespace qvn

/*
 * Turns a work order into a list of priced lines for billing, read from the database.
 * CalcularPropuesta makes the order's own line first, because its sale price decides whether the
 * sections after it carry cost and price. It then passes the same list to Materiales, ManoDeObra
 * and TrabajosExternos, which append to it in that order. Costed lines get their price through
 * AsignarMargen or AsignarPrecioVenta, and both end in ImporteLinea. Quantity and discounts must
 * be on the line before either is called, since the amount is computed there and not refreshed
 * later.
 */
#include "PropuestaValoracion.h"

#include "SentenciasVentas.h"

#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <warehouse/MDAlmacen.h>

namespace qvn::propuestavaloracion {

using ventas::Importe;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Decimals kept in unit costs, prices and margins. AsignarMargen divides by 100 with two more, so
// that a margin of 12.345678 keeps all its digits as 0.12345678.
constexpr int Precision = 6;

// A default margin as a percentage, read from the general parameters. Without ModuloDatos it is
// zero, which makes the price equal to the cost.
Decimal Margen(const char *Parametro)
{
    return ModuloDatos ? Importe(ModuloDatos->CampoParamGenerales(QString::fromLatin1(Parametro)).trimmed())
                       : Decimal();
}

QString Texto(const QVariantMap &Fila, const char *Columna)
{
    return Fila.value(QString::fromLatin1(Columna)).toString();
}

Decimal Cifra(const QVariantMap &Fila, const char *Columna)
{
    return Importe(Fila.value(QString::fromLatin1(Columna)));
}

TLineaPropuesta Titulo(const QString &Texto)
{
    TLineaPropuesta linea;
    linea.Descripcion = Texto;
    return linea;
}

// Parts are grouped by article and description: the same article under two descriptions gives two
// lines, each with its summed quantity. The title line is added only when there are parts to list.
void Materiales(QList<TLineaPropuesta> &Lineas, int Orden, bool Valorada, const TOpciones &O, const TDestino &D)
{
    const QList<QVariantMap> partes =
        bd::Filas(QStringLiteral("SELECT CodigoArticulo, Descripcion, SUM(Cantidad) AS Cantidad FROM PARTMATF WHERE "
                                 "NumeroOrden = ? GROUP BY CodigoArticulo, Descripcion"),
                  {Orden}, bd::SiHayTabla());
    if (partes.isEmpty())
        return;
    const QString orden = QString::number(Orden);
    Lineas << Titulo(QStringLiteral("-Lista de Materiales de la Orden Nº ") + orden + QStringLiteral(": "));
    for (const QVariantMap &parte : partes) {
        TLineaPropuesta linea;
        const QString articulo = Texto(parte, "CodigoArticulo").trimmed();
        linea.Descripcion = Texto(parte, "Descripcion");
        // The article code goes into the text only; CodigoArticulo stays empty on these lines,
        // unlike on the order's own line.
        if (!articulo.isEmpty())
            linea.DescripcionAmpliada = QStringLiteral("C.Artículo: ") + articulo;
        linea.Cantidad = Cifra(parte, "Cantidad");
        if (!Valorada && MDAlmacen) {
            // The average price is taken as of now, while the customer's terms below are looked up
            // at the note's date.
            linea.PrecioCoste = MDAlmacen->PrecioMedioFecha(articulo, Clock::Now());
            // The margin route needs a cost, as AsignarMargen leaves price and amount alone
            // without one. An article of zero cost therefore takes the customer's terms even when
            // sale prices were not asked for.
            if (!O.UtilizarPrecioVenta && !linea.PrecioCoste.IsZero()) {
                AsignarMargen(linea, Margen("MargenBeneficioMaterial"), D.CodigoMoneda);
            } else {
                const QVariantList terminos = MDAlmacen
                                                  ->MirarEspecificacionRangoCliente(D.CodigoCliente, articulo, D.Fecha,
                                                                                    linea.Cantidad, D.CambioMoneda)
                                                  .toList();
                // The terms hold the price first and then three discounts. With a zero price the
                // line is still listed, with its quantity and whatever cost it has but no price.
                // The discounts are set before AsignarPrecioVenta because the amount it computes
                // includes them.
                if (!Importe(terminos.value(0)).IsZero()) {
                    linea.Dto1 = Importe(terminos.value(1));
                    linea.Dto2 = Importe(terminos.value(2));
                    linea.Dto3 = Importe(terminos.value(3));
                    AsignarPrecioVenta(linea, Importe(terminos.value(0)), D.CodigoMoneda);
                }
            }
        }
        Lineas << linea;
    }
}

// The hours and what they cost, summed exactly over the order's parts.
void ManoDeObra(QList<TLineaPropuesta> &Lineas, int Orden, bool Valorada, const TDestino &D)
{
    const QList<QVariantMap> partes = bd::Filas(
        QStringLiteral("SELECT P.Tiempo, P.Importe, P.ImporteGastos, P.Kilometros, O.PrecioKilometro FROM PARTEF P "
                       "INNER JOIN ORDENF O ON O.NumeroOrden = P.NumeroOrden WHERE P.NumeroOrden = ?"),
        {Orden}, bd::SiHayTabla());
    if (partes.isEmpty())
        return;
    Decimal horas, importe, gastos;
    for (const QVariantMap &p : partes) {
        horas = horas + Cifra(p, "Tiempo");
        importe = importe + Cifra(p, "Importe");
        // Expenses add the kilometres at the order's rate: 20 of expenses and 50 km at 0.30 make
        // 35.
        gastos = gastos + Cifra(p, "ImporteGastos") + Cifra(p, "Kilometros") * Cifra(p, "PrecioKilometro");
    }
    const QString orden = QString::number(Orden);
    TLineaPropuesta linea = Titulo(QStringLiteral("-Mano de Obra de la Orden Nº ") + orden);
    linea.Cantidad = horas;
    if (!Valorada) {
        // "Por Defecto" takes the fixed hourly rate; any other value takes the average cost of the
        // hours, so 150 over 4 hours gives 37.5.
        const QVariantMap fabricacion = bd::Fila(QStringLiteral("SELECT TarifaPTrabajoEnAlbaran, PrecioHoraMO, "
                                                                "IncluirGastosEnCostes FROM PARAFABR"),
                                                 {}, bd::SiHayTabla());
        // Parts of no time have no average cost: they cost nothing.
        linea.PrecioCoste = Texto(fabricacion, "TarifaPTrabajoEnAlbaran").trimmed() == u"Por Defecto"
                                ? Cifra(fabricacion, "PrecioHoraMO")
                            : horas.IsZero() ? Decimal()
                                             : importe.Divided(horas, Precision).Normalized();
        AsignarMargen(linea, Margen("MargenBeneficioManoObra"), D.CodigoMoneda);
        Lineas << linea;
        // The expenses are one unit whose cost is the whole sum, priced with the labour margin. A
        // valued order never reaches this point, so its expenses get no line.
        if (Texto(fabricacion, "IncluirGastosEnCostes").trimmed() == u"SI" && !gastos.IsZero()) {
            TLineaPropuesta gasto = Titulo(QStringLiteral("-Gastos de la Orden Nº ") + orden);
            gasto.Cantidad = Decimal(1);
            gasto.PrecioCoste = gastos;
            AsignarMargen(gasto, Margen("MargenBeneficioManoObra"), D.CodigoMoneda);
            Lineas << gasto;
        }
        return;
    }
    Lineas << linea;
}

// A failed read ends this section without lines and keeps those already gathered, so the rest of
// the proposal still comes out.
void TrabajosExternos(QList<TLineaPropuesta> &Lineas, int Orden, bool Valorada, const TDestino &D)
{
    QList<QVariantMap> trabajos;
    try {
        // The order's own units ("UE:" + order + "/" + unit), not those of orders whose number begins alike.
        const QString referencia = QStringLiteral("UE:") + QString::number(Orden);
        trabajos = bd::Filas(QStringLiteral("SELECT Descripcion, DescripcionAmpliada, Cantidad, Importe "
                                            "FROM LENTRADA WHERE Destino = ? OR Destino LIKE ?"),
                             {referencia, referencia + QStringLiteral("/%")}, bd::SiHayTabla());
    } catch (const std::exception &) {
        return;
    }
    if (trabajos.isEmpty())
        return;
    Lineas << Titulo(QStringLiteral("-Lista de Trabajos de la Orden Nº ") + QString::number(Orden) +
                     QStringLiteral(": "));
    for (const QVariantMap &t : trabajos) {
        TLineaPropuesta linea;
        linea.Descripcion = Texto(t, "Descripcion");
        linea.DescripcionAmpliada = Texto(t, "DescripcionAmpliada");
        linea.Cantidad = Cifra(t, "Cantidad");
        // The stored amount covers the whole line, so the unit cost is amount by quantity: 100
        // over 3 gives 33.333333. A line of zero quantity is not divided and stays without cost,
        // margin or price.
        if (!Valorada && !linea.Cantidad.IsZero()) {
            linea.PrecioCoste = Cifra(t, "Importe").Divided(linea.Cantidad, Precision).Normalized();
            AsignarMargen(linea, Margen("MargenBeneficioExternos"), D.CodigoMoneda);
        }
        Lineas << linea;
    }
}

} // namespace

Decimal ImporteLinea(const TLineaPropuesta &Linea, int CodigoMoneda)
{
    return MDAlmacen ? MDAlmacen->CalculaImporteLinea(Linea.Cantidad, Linea.PrecioVenta, Linea.Dto1, Linea.Dto2,
                                                      Linea.Dto3, CodigoMoneda)
                     : Decimal();
}

void AsignarMargen(TLineaPropuesta &Linea, const Decimal &Margen, int CodigoMoneda)
{
    Linea.PorcentajeMargen = Margen;
    if (Linea.PrecioCoste.IsZero())
        return;
    // A cost of 80 with a margin of 25 gives 80 * 1.25 = 100. When the cost is zero the function
    // has already returned: the margin is stored and the price and amount keep what they had.
    Linea.PrecioVenta = (Linea.PrecioCoste * (Decimal(1) + Margen.Divided(Decimal(100), Precision + 2)))
                            .Rescaled(Precision)
                            .Normalized();
    Linea.Importe = ImporteLinea(Linea, CodigoMoneda);
}

void AsignarPrecioVenta(TLineaPropuesta &Linea, const Decimal &Precio, int CodigoMoneda)
{
    Linea.PrecioVenta = Precio;
    // The inverse of AsignarMargen: a price of 100 over a cost of 80 gives (20 * 100) / 80 = 25.
    // With no cost there is nothing to divide by, and the margin stays as it was.
    if (!Linea.PrecioCoste.IsZero())
        Linea.PorcentajeMargen =
            ((Precio - Linea.PrecioCoste) * Decimal(100)).Divided(Linea.PrecioCoste, Precision).Normalized();
    Linea.Importe = ImporteLinea(Linea, CodigoMoneda);
}

QList<TLineaPropuesta> CalcularPropuesta(int NumeroOrden, const TOpciones &Opciones, const TDestino &Destino)
{
    const QVariantMap orden = bd::Fila(
        QStringLiteral("SELECT CodigoArticulo, Descripcion, DescripcionAmpliada, Cantidad, PrecioVenta FROM ORDENF "
                       "WHERE NumeroOrden = ?"),
        {NumeroOrden}, bd::SiHayTabla());
    if (orden.isEmpty())
        return {};
    TLineaPropuesta propia;
    propia.CodigoArticulo = Texto(orden, "CodigoArticulo");
    propia.Descripcion = Texto(orden, "Descripcion");
    propia.DescripcionAmpliada =
        QStringLiteral("OT:") + QString::number(NumeroOrden) + CRLF + Texto(orden, "DescripcionAmpliada");
    propia.Cantidad = Cifra(orden, "Cantidad");
    propia.PrecioVenta = Cifra(orden, "PrecioVenta");
    propia.Importe = ImporteLinea(propia, Destino.CodigoMoneda);
    // Any sale price other than zero on the order makes it valued, and the sections below then
    // leave cost, margin and price at zero.
    const bool valorada = !propia.PrecioVenta.IsZero();
    QList<TLineaPropuesta> lineas{propia};
    if (Opciones.IncluirMateriales)
        Materiales(lineas, NumeroOrden, valorada, Opciones, Destino);
    if (Opciones.IncluirManoObra)
        ManoDeObra(lineas, NumeroOrden, valorada, Destino);
    if (Opciones.IncluirTrabajosExternos)
        TrabajosExternos(lineas, NumeroOrden, valorada, Destino);
    return lineas;
}

} // namespace qvn::propuestavaloracion

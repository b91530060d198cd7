/*
 * Helpers for carrying orders into a delivery note: they split a quantity over a list of lots, add
 * up the weights and charges of several orders, and decide whether an order's advance still
 * applies. They keep no state between calls; RepartirLotes hands the unused stock back through its
 * list, so successive calls on that list share it out.
 */
#include "ImportacionPedidos.h"

#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>

#include <QSet>

namespace qvn::importacionpedidos {

using namespace ventas;

namespace {

// A quantity written back into a list, in the user's number format.
QString TextoCantidad(const Decimal &Cantidad)
{
    return FormatFloat(QStringLiteral("0.##########"), Cantidad);
}

} // namespace

// Empty or unreadable text counts as 0, so a malformed entry supplies nothing.
Decimal CantidadLista(const QString &Texto)
{
    Decimal cantidad;
    return TryStrToDecimal(Texto, cantidad) ? cantidad : Decimal();
}

// Takes lots in list order. With "L1;5" and "L2;8", no conversion and 10 wanted, it returns 5 of
// L1 and 5 of L2 and leaves "L2;3;;" plus the exit warehouse. If the list runs out, the pieces add
// up to less than Cantidad.
QList<TTramo> RepartirLotes(QString &Lista, const Decimal &Cantidad, bool ControlLotes, const QString &AlmacenSalida,
                            const std::function<Decimal(const Decimal &)> &Convertir)
{
    if (Cantidad.Sign() <= 0 || !ControlLotes)
        return {TTramo{QString(), AlmacenSalida, Cantidad}};
    QStringList entradas = Lista.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QList<TTramo> tramos;
    Decimal servido;
    while (!entradas.isEmpty() && servido < Cantidad) {
        const QString entrada = entradas.first();
        const QString lote = entrada.section(u';', 0, 0);
        const Decimal listada = Convertir(CantidadLista(entrada.section(u';', 1, 1)));
        const QString almacen = entrada.section(u';', 3, 3).isEmpty() ? AlmacenSalida : entrada.section(u';', 3, 3);
        Decimal toma = listada;
        // An exact fit removes the entry too, so no remainder of 0 stays listed.
        if (listada <= Cantidad - servido) {
            entradas.removeFirst();
        } else {
            toma = Cantidad - servido;
            entradas.first() = lote + u';' + TextoCantidad(listada - toma) + QStringLiteral(";;") + AlmacenSalida;
        }
        servido = servido + toma;
        tramos.append({lote, almacen, toma});
    }
    Lista = entradas.join(QStringLiteral("\r\n"));
    return tramos;
}

const QStringList &ColumnasCabeceraPedido()
{
    static const QStringList columnas =
        QStringLiteral("CodigoCliente CodigoAgente CodigoMoneda Cambio CodigoTransporte Reexpedidor CodigoReexpedidor "
                       "CodigoDireccionEnvio Nombre RazonSocial Direccion CodigoPostal Poblacion Provincia Pais CIF "
                       "DtoPPago RgoFinanciacion DtoComercial DtoEspecial TipoPortes Observaciones PlazoEntrega "
                       "TipoEmbalaje MarcasEmbalaje Incoterms Seguros Fletes CodigoResponsableCuenta")
            .split(u' ');
    return columnas;
}

TSumasPedidos SumarPedidos(const QList<int> &Pedidos)
{
    TSumasPedidos sumas;
    QSet<int> vistos;
    for (const int pedido : Pedidos) {
        // Several lines may come from one order; its totals must count once.
        if (vistos.contains(pedido))
            continue;
        vistos.insert(pedido);
        const QVariantMap fila =
            bd::Fila(QStringLiteral("SELECT PesoNeto, PesoBruto, Volumen, NumeroBultos, ImportePortes, "
                                    "ImporteEmbalaje FROM PEDIDO WHERE NumeroRegistro = ?"),
                     {pedido});
        // An absent order or a null column adds 0.
        const auto v = [&](const char *Campo) {
            return Decimal::FromVariant(fila.value(QString::fromLatin1(Campo))).value_or(Decimal());
        };
        sumas.PesoNeto = sumas.PesoNeto + v("PesoNeto");
        sumas.PesoBruto = sumas.PesoBruto + v("PesoBruto");
        sumas.Volumen = sumas.Volumen + v("Volumen");
        sumas.NumeroBultos = sumas.NumeroBultos + v("NumeroBultos");
        sumas.ImportePortes = sumas.ImportePortes + v("ImportePortes");
        sumas.ImporteEmbalaje = sumas.ImporteEmbalaje + v("ImporteEmbalaje");
    }
    // Counts distinct orders: 7, 7 and 7 is still one.
    sumas.VariosPedidos = vistos.size() > 1;
    return sumas;
}

Decimal AnticipoPedido(int NumeroRegistro, const Decimal &AnticipoDelPedido)
{
    if (AnticipoDelPedido.IsZero())
        return {};
    const QVariantMap llevado = bd::Fila(
        QStringLiteral("SELECT ISNULL(SUM(A.ImporteAnticipo), 0) AS Llevado FROM LALBARAN LA INNER JOIN ALBARAN A "
                       "ON A.NumeroAlbaran = LA.NumeroAlbaran WHERE LA.NumeroRegistro = ?"),
        {NumeroRegistro});
    // The join repeats a note's advance for each line of the order, so the sum is fit only for
    // this zero test. An advance of 100 is returned whole while no note carries one, and as 0
    // afterwards.
    return Decimal::FromVariant(llevado.value(QStringLiteral("Llevado"))).value_or(Decimal()).IsZero()
               ? AnticipoDelPedido
               : Decimal();
}

} // namespace qvn::importacionpedidos

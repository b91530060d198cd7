/*
 * Supports bringing quotations into an order: it lists a customer's open quotations and their open
 * lines, proposes a state from the quantity taken, tells whether a selection leaves part of a
 * quotation behind, and gives the header columns to carry over. It only reads; storing the result
 * is left to the caller.
 */
#include "ImportacionOfertas.h"

#include <sales/SentenciasVentas.h>

#include <QSet>

namespace qvn::importacionofertas {

QString EstadoPropuesto(const Decimal &PendienteAceptar, const Decimal &Cantidad)
{
    // The margin absorbs rounding in the quantities. With 10 pending, taking 9.99999 still
    // proposes "Aceptada", while 9.9 proposes "Ofertada".
    static const Decimal margen = *Decimal::Parse(QStringLiteral("0.00001"));
    return PendienteAceptar <= Cantidad + margen ? QStringLiteral("Aceptada") : QStringLiteral("Ofertada");
}

bool EsOfertaParcial(const QList<TLineaElegida> &Lineas)
{
    // Nothing chosen is not partial, and the return also protects the use of Lineas.first() below.
    if (Lineas.isEmpty())
        return false;
    QSet<int> ofertas;
    Decimal suma;
    for (const TLineaElegida &l : Lineas) {
        ofertas.insert(l.NumeroOferta);
        suma += l.Cantidad;
    }
    // Lines from several quotations count as partial without comparing any quantities.
    if (ofertas.size() > 1)
        return true;
    const QVariantMap oferta = bd::Fila(
        QStringLiteral("SELECT COUNT(*) AS Lineas, SUM(Cantidad) AS Total FROM LOFERTA WHERE NumeroOferta = ?"),
        {Lineas.first().NumeroOferta});
    // Both count and sum must match the whole quotation. With lines of 5 and 3, choosing both in
    // full gives 2 and 8, not partial; taking 5 and 2 gives 7, and the 5 alone gives one line,
    // both partial. The sums are compared without a margin.
    return oferta.value(QStringLiteral("Lineas")).toLongLong() != Lineas.size() ||
           ventas::Importe(oferta.value(QStringLiteral("Total"))) != suma;
}

QList<QVariantMap> OfertasCliente(int CodigoCliente)
{
    return bd::Filas(QStringLiteral("SELECT NumeroOferta, FechaOferta, SuReferencia, EstadoGlobal, CodigoCliente "
                                    "FROM OFERTA WHERE EstadoGlobal = 'Ofertada' AND CodigoCliente = ? ORDER BY "
                                    "NumeroOferta, FechaOferta"),
                     {CodigoCliente});
}

QList<QVariantMap> LineasOfertadas(int NumeroOferta)
{
    // Lines in another state are not offered, yet EsOfertaParcial counts them, so choosing all
    // that remains of a quotation accepted in part is still partial.
    return bd::Filas(QStringLiteral("SELECT NumeroOferta, Linea, CodigoArticulo, Descripcion, Cantidad, "
                                    "FechaEntrega, Estado FROM LOFERTA WHERE Estado = 'Ofertada' AND "
                                    "NumeroOferta = ? ORDER BY Linea"),
                     {NumeroOferta});
}

const QList<QPair<QString, QString>> &CamposCabecera()
{
    // Each pair is the quotation's column and then the order's. The list is built once, on the
    // first call.
    static const QList<QPair<QString, QString>> campos = [] {
        QList<QPair<QString, QString>> lista;
        for (const char *c : {"CodigoAgente",
                              "CodigoResponsableCuenta",
                              "CodigoFPago",
                              "CodigoMoneda",
                              "Cambio",
                              "CodigoTransporte",
                              "CodigoReexpedidor",
                              "CodigoDireccionEnvio",
                              "Nombre",
                              "RazonSocial",
                              "Direccion",
                              "CodigoPostal",
                              "Poblacion",
                              "Provincia",
                              "Pais",
                              "DtoPPago",
                              "RgoFinanciacion",
                              "DtoComercial",
                              "DtoEspecial",
                              "PlazoEntrega",
                              "TipoPortes",
                              "TipoEmbalaje",
                              "MarcasEmbalaje",
                              "Incoterms",
                              "Reexpedidor",
                              "ImportePortes",
                              "ImporteEmbalaje",
                              "Seguros",
                              "Fletes",
                              "PesoNeto",
                              "PesoBruto",
                              "Volumen",
                              "NumeroBultos",
                              "Observaciones"})
            lista.append({QString::fromLatin1(c), QString::fromLatin1(c)});
        // The one pair whose names differ: the quotation's reference goes into the order's
        // SuPedido.
        lista.append({QStringLiteral("SuReferencia"), QStringLiteral("SuPedido")});
        return lista;
    }();
    return campos;
}

} // namespace qvn::importacionofertas

// The X12 850 purchase order reader: the EDIFACT mapping over "~" segments
// and "*" elements, a line stored as soon as its quantity is known, and the
// customer's article code found from the company's.
#include "FechasEDI.h"
#include "LecturaMensajesEDI.h"
#include "MapeoEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>

namespace qvn {

QString TMDOdette::ImportarMensajeX12(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                                      const QString &CodigoCliente)
{
    // The shared LeerMensajes gets this format's reader as a member pointer, together with the
    // notice for a file that stored no line.
    return LeerMensajes(QStringLiteral("Importendo Mensaje X12"), AvisoSinCantidadesNiFechasEDI, &TMDOdette::LeerX12,
                        CodigoConfiguracionEDI, NombreFicheroMensaje, CodigoCliente);
}

// Keeps one line, l, across the callbacks: header keys fill what the whole message shares, article
// keys restart the article's part, and line keys complete it until it can be stored.
void TMDOdette::LeerX12(TLecturaMensajesEDI &lectura)
{
    const QList<TUnidadEDI> segmentos = SegmentosX12(lectura.Texto());
    const QList<TClaveMapeo> mapeo = lectura.Mapeo();
    TLineaMensajeEDI l = lectura.LineaInicial();
    // The header's delivery date, which each new article takes as its default. It lives outside
    // the callback because the header and the articles are read in different calls.
    TDateTime entregaCabecera;
    AplicarMapeoEDI(
        segmentos, mapeo, &ValorElementoEDI, [&](const TUnidadEDI &, const TClaveMapeo &k, const QString &v) {
            const QString &clave = k.Clave;
            const TSeccionMapeo s = k.Seccion;
            const bool cabecera = s == TSeccionMapeo::Cabecera;
            const bool lineasCabecera = s == TSeccionMapeo::LineasCabecera;
            const bool pie = s == TSeccionMapeo::LineasPie;
            // Must stand before ClaveCabecera, which also takes FormatoMensaje and would store the
            // bare "PO".
            if (cabecera && clave == u"FormatoMensaje") {
                l.FormatoMensaje = v == u"PO" ? QStringLiteral("X12 850 PEDIDOS") : v;
            } else if ((cabecera && lectura.ClaveCabecera(l, clave, v)) ||
                       (pie && TLecturaMensajesEDI::ClaveUltimoEnvio(l, clave, v))) {
                // A new message must not inherit the delivery date of the previous one when its
                // own header has none.
                if (clave == u"NumeroMensaje")
                    entregaCabecera = 0;
            } else if (cabecera && clave == u"FechaEntrega") {
                entregaCabecera = FechaDeTextoEDI(v);
            } else if ((cabecera || lineasCabecera) && clave == u"SuPedido") {
                l.SuPedido = v;
            } else if (lineasCabecera && (clave == u"CodigoAlternativo" || clave == u"CodigoEAN")) {
                (clave == u"CodigoEAN" ? l.CodigoEAN : l.CodigoAlternativo) = v;
                // Starting the article clears its quantity and sets the header's date, which a
                // FechaEntrega key of the line can then replace.
                EmpezarArticuloEDI(l, entregaCabecera);
            } else if (lineasCabecera && clave == u"CodigoArticulo") {
                EmpezarArticuloEDI(l, entregaCabecera);
                // A code already read from the message wins over the tables. Otherwise the
                // customer's own entry is tried first; among several, the descending order picks
                // the highest, so "A12" goes before an empty one. The article's general code is
                // the fallback.
                if (l.CodigoAlternativo.isEmpty()) {
                    l.CodigoAlternativo =
                        bd::Valor(
                            QStringLiteral("SELECT TOP 1 CodigoAlternativo FROM CLIEARTI WHERE CodigoCliente = ? AND "
                                           "CodigoArticulo = ? ORDER BY CodigoAlternativo DESC"),
                            {ClienteMensajeEDI(l.CodigoCliente), v})
                            .toString();
                    // Reached with an empty code when the customer has no entry for the article or
                    // the entry's code is blank.
                    if (l.CodigoAlternativo.isEmpty())
                        l.CodigoAlternativo =
                            bd::Valor(QStringLiteral("SELECT CodigoAlternativo FROM ARTICULO WHERE Codigo = ?"), {v})
                                .toString();
                    // The reading goes on after the warning, but with the code still empty the
                    // quantity test below stores no line for this article.
                    if (l.CodigoAlternativo.isEmpty())
                        MensajeAviso(QStringLiteral("No existe el código alternativo de ") + v +
                                     QStringLiteral(" en el cliente ") + l.CodigoCliente);
                }
            } else if (lineasCabecera && clave == u"PuntoDescarga") {
                l.PuntoDescarga = v;
            } else if (pie && clave == u"CantidadTotalSuministrada") {
                l.CantidadTotalSuministrada = CantidadDeTextoEDI(v).Normalized().ToString();
                lectura.OtrosDatos(l.NumeroMensaje, QStringLiteral("CantidadTotalSuministrada ") + l.CodigoAlternativo,
                                   l.CantidadTotalSuministrada);
            } else if (s == TSeccionMapeo::LineasLineas) {
                // The line is stored as soon as the quantity and the code are both present, so a
                // price or date must be mapped before the quantity to be on it. With price, date
                // and quantity in that order, the first two keys return early and the third stores
                // the line.
                if (clave == u"Cantidad")
                    l.Cantidad = CantidadDeTextoEDI(v);
                else if (clave == u"Precio")
                    l.Precio = CantidadDeTextoEDI(v);
                else if (clave == u"FechaEntrega")
                    l.FechaEntrega = FechaDeTextoEDI(v);
                else
                    return;
                // A line is stored at the first key that finds its quantity.
                if (l.Cantidad.IsZero() || l.CodigoAlternativo.isEmpty())
                    return;
                // Clearing the code and the quantity keeps later keys of the same article from
                // storing the line twice. Another line needs a new article key, which also brings
                // back the header's date.
                lectura.Grabar(l);
                l.CodigoAlternativo.clear();
                l.Cantidad = 0;
                l.FechaEntrega = 0;
            }
            if (pie && (l.UltimoAlbaran > 0 || !l.FechaUltimoAlbaran.IsEmpty() || l.CantidadUltimoAlbaran > Decimal(0)))
                ActualizarUltimoAlbaranEDI(l);
        });
}

} // namespace qvn

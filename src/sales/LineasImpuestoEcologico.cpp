/*
 * Works from the lines as they stand in the database, so a caller stores its own change to the
 * lines before calling. The customer's origin and the company's tables are looked at first; then
 * one unit of work removes the generated lines, sums the remaining ones by eco article and inserts
 * a priced row for each sum. The descriptor names the table and its key column, which lets orders
 * and delivery notes share the same statements. Nothing is kept between calls.
 */
#include "LineasImpuestoEcologico.h"

#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/core/ServicioSQL.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace ventas;

QString GenerarLineasEco(const TDocumentoEco &D)
{
    const QVariantMap cliente =
        bd::Fila(QStringLiteral("SELECT Codigo, Origen FROM CLIENTE WHERE Codigo = ?"), {D.CodigoCliente});
    // These checks come before the unit of work, so leaving here writes and deletes nothing. A
    // customer that is not found has an empty origin and leaves here too.
    if (cliente.value(QStringLiteral("Origen")).toString().trimmed() != u"Nacional" ||
        !ExisteTabla(QStringLiteral("ECOARTIC")) || !MDAlmacen)
        return {};
    // The modality depends on the document's number alone, so it is read once and serves the VAT
    // and the surcharge of every generated line.
    const QString modalidad = MDFacturacion ? MDFacturacion->CalculaModalidadIVASerie(D.Numero) : QString();
    return EnUnidadDeTrabajo([&] {
        // The deletion must come first: the sum below reads the same table without a limit on the
        // line number, and the new rows take the numbers freed here. Table and column names cannot
        // be bound as parameters, so they are joined into the text and only the values are bound.
        bd::Ejecutar(QStringLiteral("DELETE FROM ") + D.TablaLineas + QStringLiteral(" WHERE ") + D.CampoDocumento +
                         QStringLiteral(" = ? AND Linea >= ?"),
                     {D.Numero, PrimeraLineaEco});
        // Two lines with 3 and 5 units of articles under the same eco article give one row with 8.
        // An article listed under two eco articles adds its quantity to both.
        const QList<QVariantMap> ecos = bd::Filas(
            QStringLiteral("SELECT E.CodigoArticuloEco AS Eco, SUM(L.Cantidad) AS Cantidad FROM ") + D.TablaLineas +
                QStringLiteral(" L JOIN ECOARTIC E ON L.CodigoArticulo = E.CodigoArticulo WHERE L.") +
                D.CampoDocumento + QStringLiteral(" = ? GROUP BY E.CodigoArticuloEco ORDER BY E.CodigoArticuloEco"),
            {D.Numero});
        int linea = PrimeraLineaEco;
        for (const QVariantMap &eco : ecos) {
            const QString articulo = eco.value(QStringLiteral("Eco")).toString();
            const Decimal cantidad = Importe(eco.value(QStringLiteral("Cantidad")));
            // The rate taken is the one with the highest NumeroTarifa, whatever the customer's own
            // rate is.
            const Decimal precio =
                Importe(bd::Fila(QStringLiteral(
                                     "SELECT TOP 1 Precio FROM TARIFA WHERE CodigoArticulo = ? ORDER BY NumeroTarifa "
                                     "DESC"),
                                 {articulo})
                            .value(QStringLiteral("Precio")));
            const QVariantMap datos = bd::Fila(
                QStringLiteral("SELECT Descripcion, DescripcionAmpliada FROM ARTICULO WHERE Codigo = ?"), {articulo});
            InsertarFila(
                D.TablaLineas,
                {{D.CampoDocumento, D.Numero},
                 {QStringLiteral("Linea"), linea++},
                 {QStringLiteral("CodigoArticulo"), articulo},
                 {QStringLiteral("Descripcion"), datos.value(QStringLiteral("Descripcion")).toString()},
                 {QStringLiteral("DescripcionAmpliada"), datos.value(QStringLiteral("DescripcionAmpliada"))
                                                             .toString()
                                                             .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                                                             .replace(QLatin1Char('\n'), QLatin1Char(' '))},
                 {QStringLiteral("Cantidad"), cantidad.ToVariant()},
                 {QStringLiteral("Precio"), precio.ToVariant()},
                 {QStringLiteral("Importe"),
                  MDAlmacen->CalculaImporteLinea(cantidad, precio, {}, {}, {}, D.CodigoMoneda).ToVariant()},
                 {QStringLiteral("PorcentajeIVA"),
                  MDAlmacen->PorcentajeIVAVenta(D.CodigoCliente, articulo, modalidad).ToVariant()},
                 {QStringLiteral("PorcentajeRgo"),
                  MDAlmacen->PorcentajeRgoVenta(D.CodigoCliente, articulo, modalidad).ToVariant()}});
        }
        return QString();
    });
}

} // namespace qvn

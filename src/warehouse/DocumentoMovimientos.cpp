/*
 * Fills a print table with the stock movements of a range, one record per row read from MOVIMTO
 * and its joined names. EstructuraDocumentoMovimientos gives the table's layout as text, and
 * RellenarDocumentoMovimientos writes to its columns by name, so a column renamed in one must be
 * renamed in the other. The table is emptied only once the query has returned rows: a failed or
 * empty query leaves its former contents in place.
 */
#include "DocumentoMovimientos.h"

#include "TiposMovimiento.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>

#include <QCoreApplication>

namespace qvn {

// Each "/C/" line gives a column's position, name, type and size, and the "/I/" line the primary
// index. The text is built on the first call and kept for the whole run, so the reference returned
// stays valid.
const QString &EstructuraDocumentoMovimientos()
{
    static const QString texto =
        QStringList{
            QStringLiteral("Tabla Temporal"), QStringLiteral("/C/1/NumeroMovimiento/ftInteger/0/*"),
            QStringLiteral("/C/2/NumeroCopias/ftSmallInt/0/"), QStringLiteral("/C/3/DescripcionArticulo/ftString/40/"),
            QStringLiteral("/C/4/CodigoArticulo/ftString/40/"), QStringLiteral("/C/5/Fecha/ftDateTime/0/"),
            QStringLiteral("/C/6/Hora/ftDateTime/0/"), QStringLiteral("/C/7/TipoMovimiento/ftString/3/"),
            QStringLiteral("/C/8/DescripcionMovimiento/ftString/30/"), QStringLiteral("/C/9/CodigoCuenta/ftInteger/0/"),
            QStringLiteral("/C/10/NombreCuenta/ftString/40/"), QStringLiteral("/C/11/CodigoAlmacen/ftString/8/"),
            QStringLiteral("/C/12/Cantidad/ftFloat/0/"), QStringLiteral("/C/13/Precio/ftFloat/0/"),
            QStringLiteral("/C/14/Importe/ftFloat/0/"), QStringLiteral("/C/15/NumeroDocumento/ftInteger/0/"),
            QStringLiteral("/C/16/LineaDocumento/ftSmallint/0/"), QStringLiteral("/C/17/NumeroLote/ftString/20/"),
            QStringLiteral("/C/18/FechaCaducidad/ftDateTime/0/"),
            // The ledger's versions are 20 long: a shorter column would drop them.
            QStringLiteral("/C/19/Version/ftString/20/"), QStringLiteral("/C/20/Observaciones/ftMemo/10/"),
            QStringLiteral("/C/21/StockArticulo/ftFloat/0/"), QStringLiteral("/C/22/StockAlmacen/ftFloat/0/"),
            QStringLiteral("/C/23/StockLote/ftFloat/0/"), QStringLiteral("/C/24/StockVersion/ftFloat/0/"),
            QStringLiteral("/C/25/PrecioMedio/ftFloat/0/"), QStringLiteral("/C/26/Ubicacion/ftString/20/"),
            QStringLiteral("/I/1/<Primary>/NumeroMovimiento")}
            .join(QStringLiteral("\r\n"));
    return texto;
}

int RellenarDocumentoMovimientos(TQVNTable &Temporal, const TRangosDocumentoMovimientos &Rangos,
                                 const std::function<bool()> &Cancelado)
{
    TQVNQuery movimientos;
    movimientos.SetDatabaseName(AliasDatabase);
    // Left joins keep a movement whose article or account has no record. CLIENTE and PROVEEDR are
    // both joined on the same CodigoCuenta, because only the movement's type, examined in the loop
    // below, tells which of the two the account belongs to.
    movimientos.SetSQL(
        QStringLiteral("SELECT M.*, A.Descripcion AS DescripcionArticulo, C.Nombre AS NombreCliente, P.Nombre AS "
                       "NombreProveedor FROM MOVIMTO M LEFT JOIN CLIENTE C ON M.CodigoCuenta = C.Codigo LEFT JOIN "
                       "PROVEEDR P ON M.CodigoCuenta = P.Codigo LEFT JOIN ARTICULO A ON M.CodigoArticulo = A.Codigo "
                       "WHERE M.Numero >= :Desde AND M.Numero <= :Hasta AND ") +
        CondicionRangoSQL(QStringLiteral("M.CodigoArticulo"), Rangos.DesdeArticulo, Rangos.HastaArticulo,
                          QStringLiteral("ftString")) +
        QStringLiteral(" ORDER BY M.Numero"));
    // Text that isn't a whole number converts to 0 without an error, so the form's earlier check
    // is what keeps a mistyped limit from changing the range.
    movimientos.Parameters()
        .FindParam(QStringLiteral("Desde"))
        ->SetValue(Rangos.DesdeMovimiento.trimmed().toLongLong());
    movimientos.Parameters()
        .FindParam(QStringLiteral("Hasta"))
        ->SetValue(Rangos.HastaMovimiento.trimmed().toLongLong());
    // A query that doesn't open and one without rows both return 0; only the second shows the
    // message below.
    if (!EjecutarQuery(movimientos, QStringLiteral("Open")))
        return 0;
    if (movimientos.IsEmpty()) {
        MensajeInformacion(QStringLiteral("No existen datos para listar"));
        return 0;
    }
    // There is no Next here: deleting a record leaves the cursor on one of those remaining, and
    // the loop ends when none is left.
    for (Temporal.First(); !Temporal.IsEmpty();)
        Temporal.Delete();
    int escritos = 0;
    for (movimientos.First(); !movimientos.Eof(); movimientos.Next()) {
        // Lets the form handle a click on its cancel button before Cancelado is asked. Other
        // handlers can run at this point too, so neither the query nor the table may be closed by
        // them during the loop.
        QCoreApplication::processEvents();
        // The records already posted stay in the table and are counted in the result. An empty
        // Cancelado means that the run can't be stopped.
        if (Cancelado && Cancelado())
            break;
        const auto texto = [&movimientos](const char *Campo) {
            return movimientos.FieldByName(QString::fromLatin1(Campo))->AsString();
        };
        const QString tipo = texto("TipoMovimiento");
        QString descripcion;
        // A type that isn't in the list leaves the description empty, and the movement is still
        // written.
        for (const TTipoMovimiento &t : TiposMovimiento())
            if (t.Codigo == tipo)
                descripcion = t.Descripcion;
        Temporal.Append();
        // Comes before the single assignments, so that those have the last word on any column both
        // of them fill.
        TModuloDatos::CopiaCamposCoincidentes(&movimientos, &Temporal, {});
        const auto poner = [&Temporal](const char *Campo, const QVariant &Valor) {
            Temporal.FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
        };
        poner("NumeroCopias", Rangos.NumeroCopias);
        // The ledger calls this column Numero, so a copy by equal names can't carry it over, and
        // it is the table's key.
        poner("NumeroMovimiento", movimientos.FieldByName(QStringLiteral("Numero"))->Value());
        poner("DescripcionMovimiento", descripcion);
        poner("DescripcionArticulo", texto("DescripcionArticulo"));
        // The supplier test comes first, so it decides for a type that passes both. A type that
        // passes neither prints no name, even when the account matches a customer or a supplier.
        poner("NombreCuenta", EsTipoMovimientoProveedor(tipo)           ? texto("NombreProveedor")
                              : EsTipoMovimientoVentaOFabricacion(tipo) ? texto("NombreCliente")
                                                                        : QString());
        Temporal.Post();
        ++escritos;
    }
    return escritos;
}

} // namespace qvn

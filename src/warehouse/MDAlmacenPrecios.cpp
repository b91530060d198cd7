// The article's average cost kept by the ledger, now and at a date, and a
// line's amount.
#include "MDAlmacen.h"

#include <genew/data/FuncionesValores.h>
#include <genew/modulo/ModuloDatos.h>

#include <platform/sql/SqlEngine.h>

namespace qvn {

Decimal TMDAlmacen::PrecioMedio(const QString &CodigoArticulo)
{
    if (CodigoArticulo.isEmpty())
        return {};
    try {
        return Decimal::FromVariant(Escalar(QStringLiteral("SELECT TOP 1 PrecioMedio FROM MOVIMTO WHERE CodigoArticulo "
                                                           "= ? ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                                            {CodigoArticulo}))
            .value_or(Decimal());
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDAlmacen::PrecioMedioFecha(const QString &CodigoArticulo, const QDateTime &Fecha)
{
    Decimal precio;
    try {
        precio = Decimal::FromVariant(Escalar(QStringLiteral("SELECT TOP 1 PrecioMedio FROM MOVIMTO WHERE "
                                                             "CodigoArticulo = ? AND Fecha <= ? "
                                                             "ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                                              {CodigoArticulo, Fecha}))
                     .value_or(Decimal());
        if (precio.IsZero())
            precio =
                Decimal::FromVariant(
                    Escalar(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo}))
                    .value_or(Decimal());
    } catch (const sql::SqlError &) {
    }
    return precio;
}

Decimal TMDAlmacen::CalculaImporteLinea(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1,
                                        const Decimal &Dto2, const Decimal &Dto3, int CodigoMoneda)
{
    Decimal importe = Cantidad * Precio;
    for (const Decimal *dto : {&Dto1, &Dto2, &Dto3})
        importe = (importe * (Decimal(100) - *dto)).Divided(Decimal(100), 12);
    return RedondearDecimales(ModuloDatos ? ModuloDatos->DecimalesMoneda(CodigoMoneda) : 2, importe);
}

} // namespace qvn

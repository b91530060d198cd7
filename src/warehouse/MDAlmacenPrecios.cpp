// The article's average cost kept by the ledger, now and at a date, and the
// price of its last purchase.
#include "MDAlmacen.h"

#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

// Reads an article's cost and purchase figures from the MOVIMTO ledger, taking the newest movement
// by Fecha, then Hora, then Numero. PrecioMedio stops at the ledger, while PrecioMedioFecha and
// UltimoPrecioCompra go on to a price column of ARTICULO when the ledger gives nothing. The two
// shorter UltimoPrecioCompra overloads only fill in an invalid date and supplier 0, and the
// four-argument one does the work. Zero stands for an unknown figure as well as for a failed
// query, so a caller cannot tell these apart.
Decimal TMDAlmacen::PrecioMedio(const QString &CodigoArticulo)
{
    if (CodigoArticulo.isEmpty())
        return {};
    try {
        return Decimal::FromVariant(
                   bd::Valor(QStringLiteral("SELECT TOP 1 PrecioMedio FROM MOVIMTO WHERE CodigoArticulo "
                                            "= ? ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                             {CodigoArticulo}, *Enlace()))
            .value_or(Decimal());
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDAlmacen::PrecioMedioFecha(const QString &CodigoArticulo, const QDateTime &Fecha)
{
    // Stays zero if either query throws, and that zero is what the caller gets.
    Decimal precio;
    try {
        // The bound is on Fecha alone; Hora and Numero only decide which of the movements sharing
        // the newest Fecha comes first.
        precio = Decimal::FromVariant(bd::Valor(QStringLiteral("SELECT TOP 1 PrecioMedio FROM MOVIMTO WHERE "
                                                               "CodigoArticulo = ? AND Fecha <= ? "
                                                               "ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                                                {CodigoArticulo, Fecha}, *Enlace()))
                     .value_or(Decimal());
        // A zero average counts as no average, whether the ledger has no movement up to Fecha or
        // holds a zero there, and the standard price takes its place.
        if (precio.IsZero())
            precio =
                Decimal::FromVariant(bd::Valor(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"),
                                               {CodigoArticulo}, *Enlace()))
                    .value_or(Decimal());
    } catch (const sql::SqlError &) {
    }
    return precio;
}

Decimal TMDAlmacen::UltimoPrecioCompra(const QString &CodigoArticulo, const QString &Opciones)
{
    return UltimoPrecioCompra(CodigoArticulo, {}, 0, Opciones);
}

Decimal TMDAlmacen::UltimoPrecioCompra(const QString &CodigoArticulo, const QDateTime &Fecha, const QString &Opciones)
{
    return UltimoPrecioCompra(CodigoArticulo, Fecha, 0, Opciones);
}

Decimal TMDAlmacen::UltimoPrecioCompra(const QString &CodigoArticulo, const QDateTime &Fecha, int CodigoProveedor,
                                       const QString &Opciones)
{
    // The extension is asked before the empty-code check, so it also receives empty article codes.
    if (MetodoExtImplementado(QStringLiteral("UltimoPrecioCompra")) && MDAlmacenExt)
        return MDAlmacenExt->UltimoPrecioCompra(CodigoArticulo, Fecha, CodigoProveedor, Opciones);
    if (CodigoArticulo.isEmpty())
        return {};
    const auto cifra = [](const QVariant &Valor) { return Decimal::FromVariant(Valor).value_or(Decimal()); };
    // Without a date every purchase counts.
    const QDate hasta = Fecha.isValid() && Fecha.date() > BaseDate() ? Fecha.date() : QDate(9940, 12, 31);
    try {
        QString sentencia = QStringLiteral("SELECT TOP 1 Precio, NumeroDocumento, LineaDocumento FROM MOVIMTO WHERE "
                                           "CodigoArticulo = ? AND TipoMovimiento = 'EC' AND Fecha <= ?");
        // The time of Fecha is dropped: 15 March 14:30 becomes 15 March 00:00, which still takes
        // in purchases stored at that day's midnight.
        QVariantList valores{CodigoArticulo, QDateTime(hasta, QTime(0, 0))};
        // Supplier 0 means a purchase from any supplier. The value must be appended after the
        // date, because values are matched to the question marks by position.
        if (CodigoProveedor != 0) {
            sentencia += QStringLiteral(" AND CodigoCuenta = ?");
            valores << CodigoProveedor;
        }
        const QVariantMap entrada = bd::Fila(sentencia + QStringLiteral(" ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                                             valores, bd::SiHayTabla());
        if (!entrada.isEmpty()) {
            // The ledger row only points to the entry line; the discounts, both quantities and the
            // exchange rate come from the line and its header.
            const QVariantMap linea = bd::Fila(
                QStringLiteral("SELECT L.Cantidad, L.Cantidad2, L.Precio, L.Dto1, L.Dto2, L.Dto3, E.Cambio FROM "
                               "LENTRADA L JOIN ENTRADA E ON L.NumeroRegistro = E.NumeroRegistro WHERE "
                               "L.NumeroRegistro = ? AND L.Linea = ?"),
                {entrada.value(QStringLiteral("NumeroDocumento")).toInt(),
                 entrada.value(QStringLiteral("LineaDocumento")).toInt()},
                bd::SiHayTabla());
            Decimal precio;
            if (!linea.isEmpty()) {
                precio = cifra(linea.value(QStringLiteral("Precio")));
                // Discounts are chained, not added: 100 with 10 and 5 gives 90, then 85.5. The
                // option PrecioBruto leaves them all out.
                if (!Opciones.contains(QLatin1String("PrecioBruto")))
                    for (const char *dto : {"Dto1", "Dto2", "Dto3"})
                        precio = (precio *
                                  (Decimal(1) - cifra(linea.value(QString::fromLatin1(dto))).Divided(Decimal(100), 10)))
                                     .Rescaled(TModuloDatos::DecimalesCambioSinRedondeo);
                const Decimal cambio = cifra(linea.value(QStringLiteral("Cambio")));
                if (ModuloDatos)
                    precio = ModuloDatos->ValorAlCambio(precio, cambio, QStringLiteral("SinRedondeo"));
                const Decimal cantidad2 = cifra(linea.value(QStringLiteral("Cantidad2")));
                // Restates the price per second unit while keeping the line's amount: 12 at 5 with
                // a second quantity of 3 gives 60 / 3 = 20. The zero test also keeps the division
                // from having a zero divisor.
                if (!cantidad2.IsZero())
                    precio = (precio * cifra(linea.value(QStringLiteral("Cantidad"))))
                                 .Divided(cantidad2, TModuloDatos::DecimalesCambioSinRedondeo);
                precio = RedondearDecimales(6, precio);
            }
            // A missing entry line leaves precio at zero too, so in both cases the price stored in
            // the ledger is returned as it is.
            return precio.IsZero() ? cifra(entrada.value(QStringLiteral("Precio"))) : precio;
        }
    } catch (const std::exception &) {
    }
    // Reached when no purchase matches and also when the lookup above threw, so a failure there
    // still yields the article's own purchase price.
    try {
        return cifra(bd::Valor(QStringLiteral("SELECT PrecioCompra FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo},
                               *Enlace()));
    } catch (const sql::SqlError &) {
        return {};
    }
}

int TMDAlmacen::UltimoDocumentoEntrada(const QString &CodigoArticulo)
{
    // Zero means no entry document, which is also why the query leaves out movements whose
    // document number is 0.
    if (CodigoArticulo.isEmpty())
        return 0;
    try {
        return bd::Valor(QStringLiteral("SELECT TOP 1 NumeroDocumento FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                                        "NumeroDocumento <> 0 AND TipoMovimiento = 'EC' "
                                        "ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                         {CodigoArticulo}, *Enlace())
            .toInt();
    } catch (const sql::SqlError &) {
        return 0;
    }
}

} // namespace qvn

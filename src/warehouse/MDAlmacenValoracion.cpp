// Inventory documents made from counted quantities, and the value of an
// article's stock at a date by one of several price kinds.
#include "MDAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

// Creates an inventory document from counted quantities and values an article's stock at a date.
// GenerarInventario writes the INVENT header and its LINVENT lines within one EnTransaccion call,
// pricing lines by average price or else by the supplier's price, and returns the new code, or an
// empty text if that fails. The header must come first, because the lines carry the code it
// receives. GetInventarioArticulo writes nothing: it takes the quantity from the stock methods,
// picks a price by the requested kind and multiplies the two.
QString TMDAlmacen::GenerarInventario(const QString &DatosArticulo, const QString &Descripcion, const QString &Opciones)
{
    if (MetodoExtImplementado(QStringLiteral("GenerarInventario")) && MDAlmacenExt)
        return MDAlmacenExt->GenerarInventario(DatosArticulo, Descripcion, Opciones);
    if (!ModuloDatos)
        return {};
    QString codigo;
    const bool correcto = EnTransaccion([&] {
        // Next code after the highest numeric one: 41 gives 42. With no numeric codes MAX is NULL,
        // which converts to 0, so numbering starts at 1.
        const qint64 siguiente =
            bd::Valor(QStringLiteral("SELECT MAX(CAST(INVENT.Codigo AS INTEGER)) FROM INVENT WITH(NOLOCK) "
                                     "WHERE ISNUMERIC(INVENT.Codigo) = 1"),
                      {}, *Enlace())
                .toLongLong() +
            1;
        const QDateTime ahora = Clock::Now();
        const QString marcador = QStringLiteral("#CodigoInventario#");
        // The marker stands in the statement where the code belongs and is passed along with the
        // proposed number. The lines below use the code this call returns, not siguiente. The
        // values are part of the text and not bound, hence the quoting of each.
        codigo = ModuloDatos->DoInsertarRegistro(
            QStringLiteral("INSERT INTO INVENT (Codigo, Descripcion, Fecha, Hora) VALUES ('") + marcador +
                QStringLiteral("', ") + Entrecomillar(Descripcion) + QStringLiteral(", ") +
                Entrecomillar(ahora.date().toString(Qt::ISODate)) + QStringLiteral(", ") +
                Entrecomillar(QStringLiteral("1899-12-30 ") + ahora.time().toString(QStringLiteral("HH:mm:ss.zzz"))) +
                QStringLiteral(")"),
            marcador, siguiente);
        // Without a numeric code there is no header to attach lines to, so the work stops with
        // false and the caller gets an empty text.
        bool numero = false;
        codigo.toLongLong(&numero);
        if (!numero)
            return false;
        // Articles are separated by a middle dot and their fields by a bar: "A1|x|5·B2|x|3" gives
        // 5 of A1 and 3 of B2. The second field is not read. A missing or unreadable quantity
        // counts as 0, and the line is still written.
        for (const QString &linea : DatosArticulo.split(QStringLiteral("·"), Qt::SkipEmptyParts)) {
            const QStringList campos = linea.split(u'|');
            const QString articulo = campos.value(0);
            const Decimal cantidad = Decimal::Parse(campos.value(2).trimmed()).value_or(Decimal());
            Decimal precio = PrecioMedio(articulo);
            if (precio.IsZero()) {
                // The usual supplier's price; none, or none found, counts 0.
                std::unique_ptr<sql::Statement> fila = Enlace()->Prepare(
                    QStringLiteral("SELECT CodigoProveedor, FactorConversionCompra FROM ARTICULO WHERE Codigo = ?"),
                    {.oneStatement = true});
                fila->Bind(0, articulo);
                fila->Execute();
                const auto &especificacion = Ganchos().PrecioEspecificacionProveedor;
                // The order of the tests matters: the row must be fetched before its values are
                // read, and the hook is called only if one is set.
                if (fila->Next() && fila->Value(0).toInt() != 0 && especificacion) {
                    precio = especificacion(fila->Value(0).toInt(), articulo, ahora, cantidad);
                    const Decimal factor = Decimal::FromVariant(fila->Value(1)).value_or(Decimal());
                    // Turns the purchase price into a price per stock unit: 24 with factor 12
                    // gives 2. A factor of zero or none leaves the price as it is, which also
                    // avoids dividing by zero.
                    if (!factor.IsZero())
                        precio = precio.Divided(factor, 2);
                }
            }
            // Warehouse, version, batch and location are stored as empty strings, so the line
            // counts the article as a whole.
            bd::Ejecutar(
                QStringLiteral("INSERT INTO LINVENT (Codigo, CodigoArticulo, CodigoAlmacen, Version, NumeroLote, "
                               "Ubicacion, Cantidad, Precio, Importe) VALUES (?, ?, '', '', '', '', ?, ?, ?)"),
                {codigo, articulo, cantidad.ToVariant(), precio.ToVariant(), (precio * cantidad).ToVariant()},
                *Enlace());
        }
        return true;
    });
    // The code may already be filled in when a later line fails, so the outcome decides whether it
    // is handed out.
    return correcto ? codigo : QString();
}

// Cantidad, Precio and Importe are pure outputs, overwritten whatever they held; the return value
// repeats Importe. An empty warehouse values the article's whole stock.
Decimal TMDAlmacen::GetInventarioArticulo(const QString &CodigoAlmacen, const QString &CodigoArticulo,
                                          const QDateTime &FechaInventario, const QString &TipoValoracion,
                                          Decimal &Cantidad, Decimal &Precio, Decimal &Importe)
{
    Cantidad = CodigoAlmacen.isEmpty() ? StockArticuloFecha(CodigoArticulo, FechaInventario)
                                       : StockAlmacenFecha(CodigoArticulo, CodigoAlmacen, FechaInventario);
    // Stays zero if TipoValoracion matches none of the kinds below, so the quantity is still
    // reported with an amount of zero.
    Precio = Decimal();
    // Columna becomes part of the statement text, so it must be a fixed column name. A missing
    // article or a NULL price gives zero.
    auto columnaArticulo = [&](const QString &Columna) {
        return Decimal::FromVariant(
                   bd::Valor(QStringLiteral("SELECT ") + Columna + QStringLiteral(" FROM ARTICULO WHERE Codigo = ?"),
                             {CodigoArticulo}, *Enlace()))
            .value_or(Decimal());
    };
    try {
        if (TipoValoracion == u"PrecioStandard")
            Precio = columnaArticulo(QStringLiteral("PrecioStandard"));
        else if (TipoValoracion == u"PrecioMedio")
            Precio = PrecioMedioFecha(CodigoArticulo, FechaInventario);
        else if (TipoValoracion == u"PrecioCompra") {
            Precio = columnaArticulo(QStringLiteral("PrecioCompra"));
            // An article without its own purchase price falls back to the last one paid, the same
            // source UltPrecioCompra uses directly.
            if (Precio.IsZero())
                Precio = UltimoPrecioCompra(CodigoArticulo);
        } else if (TipoValoracion == u"UltPrecioCompra") {
            Precio = UltimoPrecioCompra(CodigoArticulo);
        } else if (TipoValoracion.contains(QLatin1String("PrecioTarifa"))) {
            // The tariff number is the second word: "PrecioTarifa 3" reads tariff 3. With no
            // number after the name the conversion gives 0, and tariff 0 is looked up.
            const int tarifa = TipoValoracion.section(u' ', 1, 1).toInt();
            Precio = Decimal::FromVariant(bd::Valor(QStringLiteral("SELECT Precio FROM TARIFA WHERE CodigoArticulo = ? "
                                                                   "AND NumeroTarifa = ?"),
                                                    {CodigoArticulo, tarifa}, *Enlace()))
                         .value_or(Decimal());
        }
    } catch (const sql::SqlError &) {
        Precio = Decimal();
    }
    // Worked out after the catch, so a failed price lookup still leaves consistent outputs: the
    // quantity stands, price and amount are zero.
    Importe = Cantidad * Precio;
    return Importe;
}

} // namespace qvn

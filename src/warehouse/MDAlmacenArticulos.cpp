// Creating an article from a document line, valuing a production entry at
// its production cost, and holding an article's row for a change.
#include "MDAlmacen.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

// Asks the user first and returns false on refusal or without full access to the article master.
// The entry form itself is opened by MantenerRegistroSinTabla, whose answer is the result.
bool TMDAlmacen::AltaArticulo(const QString &CodigoArticulo)
{
    // Starting from "NO" means that a dialog which leaves the answer untouched counts as a
    // refusal.
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("No existe el Artículo. ¿Desea crearlo ahora?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI")
        return false;
    if (!ModuloDatos || ModuloDatos->TipoAccesoPrograma(SesionAplicacion.CodigoUsuario,
                                                        QStringLiteral("Maestro de Artículos")) != AccesoTotal) {
        MensajeAviso(QStringLiteral("¡Ud. no tiene autorización para dar de alta artículos!"));
        return false;
    }
    // These starting values follow the column order of the SELECT below and of the field list
    // passed at the end, so the three must be changed together.
    QStringList defecto{QString(), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    std::unique_ptr<sql::Statement> fila = Enlace()->Prepare(
        QStringLiteral(
            "SELECT Descripcion, TipoIVA, StockMinimo, StockMaximo, PuntoPedido FROM ARTICULO WHERE Codigo = ?"),
        {.oneStatement = true});
    fila->Bind(0, CodigoArticulo);
    fila->Execute();
    if (fila->Next())
        for (int i = 0; i < defecto.size(); ++i) {
            // The description at index 0 is excluded from number handling, so a text such as "007"
            // keeps its zeros, while a stock level of 5.000 becomes "5". A null column replaces
            // its default with an empty text.
            const auto numero = Decimal::FromVariant(fila->Value(i));
            defecto[i] = i > 0 && numero ? numero->Normalized().ToString() : fila->Value(i).toString();
        }
    fila.reset();
    return ModuloDatos->MantenerRegistroSinTabla(
        QStringLiteral("ARTICULO"), CodigoArticulo,
        QStringLiteral("Descripcion;TipoIVA;StockMinimo;StockMaximo;PuntoPedido"), defecto.join(u';'),
        QStringLiteral("Insertar"), {});
}

// Values one production entry and then recalculates the ledger from it, all inside one
// transaction. A missing movement, or one of a type other than EOF, is left untouched and counts
// as success.
void TMDAlmacen::AsignarPrecioMovimiento(int NumeroMovimiento)
{
    EnTransaccion([&] {
        std::unique_ptr<sql::Statement> fila = Enlace()->Prepare(
            QStringLiteral("SELECT CodigoArticulo, TipoMovimiento, NumeroDocumento, LineaDocumento, Cantidad, "
                           "CodigoAlmacen, NumeroLote, Version, Ubicacion, Fecha, Hora FROM MOVIMTO WHERE Numero = ?"),
            {.oneStatement = true});
        fila->Bind(0, NumeroMovimiento);
        fila->Execute();
        if (!fila->Next() || fila->Value(1).toString().trimmed() != u"EOF")
            return true;
        const QString articulo = fila->Value(0).toString();
        const Decimal cantidad = Decimal::FromVariant(fila->Value(4)).value_or(Decimal());
        Decimal coste;
        const auto &tipoCostes = Ganchos().ParametrosTipoCalculoCostes;
        // The standard price wins when the costing hook selects it; otherwise the unit cost comes
        // from the entry's document number and line. Either hook may be unset, which leaves the
        // cost at zero.
        if (tipoCostes && tipoCostes() == u"A Precio Standard")
            coste =
                Decimal::FromVariant(bd::Valor(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"),
                                               {articulo}, *Enlace()))
                    .value_or(Decimal());
        else if (const auto &unitario = Ganchos().CalculaPrecioCosteUnitario)
            coste = unitario(fila->Value(2).toInt(), fila->Value(3).toInt(), {});
        // This fallback serves both branches, so a missing or zero standard price also ends here.
        // If the cost is still zero, price and amount are written as zero.
        if (coste.IsZero())
            if (const auto &montaje = Ganchos().PrecioCosteMontaje)
                coste = montaje(articulo, {});
        // The remaining columns are copied out because the statement is released before the row it
        // read is updated.
        const QString almacen = fila->Value(5).toString();
        const QString lote = fila->Value(6).toString();
        const QString version = fila->Value(7).toString();
        const QString ubicacion = fila->Value(8).toString();
        const QDateTime fecha = fila->Value(9).toDateTime();
        const QDateTime hora = fila->Value(10).toDateTime();
        fila.reset();
        // The amount is quantity times cost: 10 units at 2.5 give 25.
        bd::Ejecutar(QStringLiteral("UPDATE MOVIMTO SET Precio = ?, Importe = ? WHERE Numero = ?"),
                     {coste.ToVariant(), (cantidad * coste).ToVariant(), NumeroMovimiento}, *Enlace());
        // The amount enters the average cost: the following rows follow it.
        if (Comportamiento(articulo) == u"Sin Stock")
            return true;
        return Regenerar(articulo, almacen, lote, version, ubicacion, fecha, hora, NumeroMovimiento, {});
    });
}

// An empty code has nothing to hold and succeeds. Otherwise the shared Articulo table is moved to
// the article's row and put into edit; only an unknown article is announced here, while other
// failures just return false.
bool TMDAlmacen::HaBloqueadoArticulo(const QString &CodigoArticulo)
{
    if (CodigoArticulo.isEmpty())
        return true;
    if (!ModuloDatos || !ModuloDatos->AbrirEIniciarTablaOK(Articulo))
        return false;
    try {
        if (!Articulo->FindKey({CodigoArticulo})) {
            MensajeAviso(QStringLiteral("¡ Error: No existe el artículo ") + CodigoArticulo + QStringLiteral(" !"));
            return false;
        }
        return EditarConReintento(Articulo);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace qvn

/*
 * Works out the cost of an auxiliary route, its margins and the totals for a trial quantity.
 * Margins live as rows of MARGNAUX with a formula in text: GenerarMargenesAuxiliares writes the
 * rows, CalcularMargenesDocumento evaluates them against a list of "name=value" variables and
 * stores each result, and TotalMargenesRutaAuxiliar adds the results up. SimularRuta recalculates
 * the rows, reads the costs and the margin total, and multiplies by the quantity. It does not
 * create rows, so they must have been generated earlier.
 */
#include "CosteRutaAuxiliar.h"

#include "Oclimodu.h"

#include <cmath>

#include <genew/data/Formulas.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// Gives a factor to multiply by, not the percentage's amount: 15 becomes 1.15 and -10 becomes 0.9.
Decimal Porcentaje(const Decimal &Valor)
{
    return Decimal(1) + Valor.Divided(Decimal(100), 10);
}

// QList::value answers an invalid QVariant for an empty list, where indexing would be out of
// range.
Decimal Primero(const QVariant &Lista)
{
    return ventas::Importe(Lista.toList().value(0));
}

} // namespace

// The cost of one unit. An internal "P/Hora" operation at 30 with preparation time 2, a lot of 100
// and 20 pieces an hour costs 60 / 100 = 0.6 plus 30 / 20 = 1.5, that is 2.1; a margin of 10 %
// makes it 2.31.
Decimal ImporteOperacion(const TOperacionRuta &Operacion, const Decimal &CantidadLote)
{
    const Decimal preparacion = Operacion.TiempoPreparacionPrev * Operacion.Precio;
    // Preparation is paid once and shared by the lot. A zero lot takes it whole, which also avoids
    // dividing by zero.
    Decimal importe = CantidadLote.IsZero() ? preparacion : preparacion.Divided(CantidadLote, 10);
    // For an operation that is not internal, Precio is added as a price per unit and the execution
    // time is ignored.
    if (Operacion.TipoOperacion.trimmed() != u"Interna")
        importe += Operacion.Precio;
    else if (Operacion.UnidadTiempo.trimmed() == u"P/Hora") {
        // Here the time counts pieces per hour, so it divides the price, while in the other units
        // it multiplies it. A zero time adds nothing.
        if (!Operacion.TiempoEjecucionPrev.IsZero())
            importe += Operacion.Precio.Divided(Operacion.TiempoEjecucionPrev, 10);
    } else if (!Operacion.Precio.IsZero())
        importe += Operacion.TiempoEjecucionPrev * Operacion.Precio;
    return (importe * Porcentaje(Operacion.PorcentajeMargen)).Rescaled(10).Normalized();
}

Decimal ImporteComponente(const Decimal &Cantidad, const Decimal &Precio, const Decimal &PorcentajeMargen)
{
    // Rounded only at the end: 7 units at 1.17 with 5 % come to 8.5995, so 8.60, while rounding
    // the unit price first would give 7 x 1.23 = 8.61.
    return RedondearDecimales(2, Cantidad * Precio * Porcentaje(PorcentajeMargen));
}

Decimal PrecioComponente(const QString &CodigoComponente, const QString &TipoPrecio, const Decimal &Cantidad)
{
    if (!MDAlmacen)
        return {};
    const QString tipo = TipoPrecio.trimmed();
    try {
        if (tipo == u"Ult.Compra")
            return MDAlmacen->UltimoPrecioCompra(CodigoComponente, QStringLiteral("PrecioBruto"));
        if (tipo == u"Standard")
            return ventas::Importe(
                bd::Fila(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"), {CodigoComponente})
                    .value(QStringLiteral("PrecioStandard")));
        // Today at midnight, so the time of day plays no part in the price lookups.
        const QDateTime hoy(Clock::Today(), QTime(0, 0));
        if (tipo == u"Tarifa") {
            // The customer is the one on the article's own record, not the quotation's. An empty
            // code turns into customer 0.
            const int cliente =
                bd::Fila(QStringLiteral("SELECT CodigoCliente FROM ARTICULO WHERE Codigo = ?"), {CodigoComponente})
                    .value(QStringLiteral("CodigoCliente"))
                    .toInt();
            return Primero(
                MDAlmacen->MirarEspecificacionRangoCliente(cliente, CodigoComponente, hoy, Cantidad, Decimal(1)));
        }
        if (tipo == u"Proveedor") {
            const int proveedor =
                bd::Fila(QStringLiteral("SELECT CodigoProveedor FROM ARTICULO WHERE Codigo = ?"), {CodigoComponente})
                    .value(QStringLiteral("CodigoProveedor"))
                    .toInt();
            return Primero(
                MDAlmacen->MirarEspecificacionRangoProveedor(proveedor, CodigoComponente, hoy, Cantidad, Decimal(1)));
        }
        // The fallback for the remaining types, an empty one included.
        return MDAlmacen->PrecioMedio(CodigoComponente);
    } catch (const std::exception &) {
        // A failed lookup becomes a zero price, which the caller cannot tell from a real zero.
        return {};
    }
}

QStringList VariablesCoste(const Decimal &Variable, const TCostesRuta &Costes)
{
    // These names are what the stored formulas refer to, among them those
    // GenerarMargenesAuxiliares writes for "Simple". Renaming one here would break the rows
    // already saved.
    return {QStringLiteral("VARIABLE=") + Variable.Normalized().ToString(),
            QStringLiteral("PrecioOperacionesInternas=") + Costes.PrecioOperacionesInt.Normalized().ToString(),
            QStringLiteral("PrecioOperacionesExternas=") + Costes.PrecioOperacionesExt.Normalized().ToString(),
            QStringLiteral("PrecioComponentes=") + Costes.PrecioComponentes.Normalized().ToString()};
}

QStringList VariablesOferta(const Decimal &Variable, const TTotalesMargenes &Totales)
{
    // The counterpart of VariablesCoste for a quotation's totals. VARIABLE has the same name in
    // both lists and carries the row's own value.
    return {QStringLiteral("VARIABLE=") + Variable.Normalized().ToString(),
            QStringLiteral("Subtotal=") + Totales.Subtotal.Normalized().ToString(),
            QStringLiteral("BaseImponible=") + Totales.BaseImponible.Normalized().ToString(),
            QStringLiteral("Impuestos=") + Totales.Impuestos.Normalized().ToString(),
            QStringLiteral("TotalOferta=") + Totales.TotalOferta.Normalized().ToString()};
}

Decimal EvaluarMargen(const QString &Expresion, const QStringList &Variables)
{
    bool valida = false;
    const double valor = EvaluarFormula(Expresion, Variables, &valida);
    // A formula can be well formed and still give infinity or NaN, which has no decimal value to
    // store. It counts as 0, like an invalid formula.
    if (!valida || !std::isfinite(valor))
        return {};
    return DecimalDeDouble(valor);
}

TCostesRuta CostesRuta(const QString &NumeroDocumento, const Decimal &Cantidad)
{
    TCostesRuta costes;
    // One call returns the unit cost and fills its three parts by reference. Without the module
    // all four keep their initial values.
    if (MDAlmacen)
        costes.PrecioCosto = MDAlmacen->PrecioCostoUnitario(NumeroDocumento, Cantidad, costes.PrecioComponentes,
                                                            costes.PrecioOperacionesInt, costes.PrecioOperacionesExt);
    return costes;
}

Decimal TotalMargenesRutaAuxiliar(const QString &NumeroDocumento)
{
    try {
        return ventas::Importe(
            bd::Fila(QStringLiteral("SELECT SUM(Resultado) AS Total FROM MARGNAUX WHERE NumeroDocumento = ?"),
                     {NumeroDocumento})
                .value(QStringLiteral("Total")));
    } catch (const std::exception &) {
        return {};
    }
}

bool GenerarMargenesAuxiliares(const QString &Modo, const QString &NumeroDocumento)
{
    // A blank mode means nothing to generate: the existing rows stay and the answer is success.
    if (Modo.trimmed().isEmpty())
        return true;
    // Deleting and inserting share one unit of work, so a failed insert leaves the previous
    // margins in place.
    const QString error = ventas::EnUnidadDeTrabajo([&]() -> QString {
        bd::Ejecutar(QStringLiteral("DELETE FROM MARGNAUX WHERE NumeroDocumento = ?"), {NumeroDocumento});
        // Another mode is taken as a CodigoMargen, whose LMARGEN rows are copied with Variable and
        // Resultado at 0 until a calculation fills the results. A code without rows leaves the
        // document with no margins and is not an error.
        if (Modo.trimmed() != u"Simple") {
            bd::Ejecutar(QStringLiteral("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Descripcion, Variable, "
                                        "Expresion, Resultado) SELECT ?, Linea, Descripcion, 0, Expresion, 0 "
                                        "FROM LMARGEN WHERE CodigoMargen = ?"),
                         {NumeroDocumento, Modo.trimmed()});
            return {};
        }
        const auto porcentaje = [](const char *Campo) {
            const QString texto =
                ModuloDatos ? ModuloDatos->CampoParamGenerales(QString::fromLatin1(Campo)) : QString();
            return texto.isEmpty() ? QStringLiteral("0") : texto;
        };
        // The third text of each row must be a name that VariablesCoste supplies. With a
        // percentage of 15 the third row's expression is "PrecioComponentes*15/100", which gives
        // 30 for components of 200. The percentage is written into the text, so changing the
        // parameter later does not alter rows already generated.
        const struct
        {
            int Linea;
            const char *Descripcion, *Variable, *Porcentaje;
        } filas[] = {{1, "Operaciones internas", "PrecioOperacionesInternas", "MargenBeneficioManoObra"},
                     {2, "Operaciones externas", "PrecioOperacionesExternas", "MargenBeneficioExternos"},
                     {3, "Materiales", "PrecioComponentes", "MargenBeneficioMaterial"}};
        for (const auto &fila : filas)
            ventas::InsertarFila(
                QStringLiteral("MARGNAUX"),
                {{QStringLiteral("NumeroDocumento"), NumeroDocumento},
                 {QStringLiteral("Linea"), fila.Linea},
                 {QStringLiteral("Descripcion"), QString::fromUtf8(fila.Descripcion)},
                 {QStringLiteral("Expresion"),
                  QString::fromLatin1(fila.Variable) + u'*' + porcentaje(fila.Porcentaje) + QStringLiteral("/100")}});
        return {};
    });
    if (error.isEmpty())
        return true;
    MensajeAviso(QStringLiteral("No ha sido posible actualizar los márgenes."));
    return false;
}

bool CalcularMargenesDocumento(const QString &NumeroDocumento,
                               const std::function<QStringList(const Decimal &Variable)> &Variables)
{
    // The results are saved together or not at all. Only a database failure makes the answer
    // false; a formula that cannot be evaluated stores 0 and the loop goes on.
    return ventas::EnUnidadDeTrabajo([&]() -> QString {
               const auto filas =
                   bd::Filas(QStringLiteral("SELECT Linea, Variable, Expresion FROM MARGNAUX WHERE NumeroDocumento = ? "
                                            "ORDER BY Linea"),
                             {NumeroDocumento});
               for (const QVariantMap &fila : filas) {
                   // The variables are built again for each row because VARIABLE holds that row's
                   // own value.
                   const Decimal resultado =
                       EvaluarMargen(fila.value(QStringLiteral("Expresion")).toString(),
                                     Variables(ventas::Importe(fila.value(QStringLiteral("Variable")))));
                   bd::Ejecutar(
                       QStringLiteral("UPDATE MARGNAUX SET Resultado = ? WHERE NumeroDocumento = ? AND Linea = ?"),
                       {resultado.ToVariant(), NumeroDocumento, fila.value(QStringLiteral("Linea"))});
               }
               return {};
           })
        .isEmpty();
}

bool CalcularMargenesRutaAuxiliar(const QString &NumeroDocumento)
{
    // Costs are read once for all the rows. Capturing them by reference is valid because the
    // lambda is used only during this call.
    const TCostesRuta costes = CostesRuta(NumeroDocumento);
    return CalcularMargenesDocumento(NumeroDocumento,
                                     [&costes](const Decimal &Variable) { return VariablesCoste(Variable, costes); });
}

std::optional<TSimulacionRuta> SimularRuta(const QString &NumeroDocumento, const QString &TextoCantidad,
                                           TSimulacionRuta &PorUnidad)
{
    // Cleared before the quantity is read, so a rejected text leaves no figures of an earlier
    // simulation.
    PorUnidad = {};
    const std::optional<Decimal> leida = NumeroValido(TextoCantidad, QStringLiteral("Cantidad"));
    if (!leida)
        return std::nullopt;
    const Decimal cantidad = *leida;
    // Has to run before TotalMargenesRutaAuxiliar below, which adds up the results stored here.
    CalcularMargenesRutaAuxiliar(NumeroDocumento);
    const TCostesRuta costes = CostesRuta(NumeroDocumento, cantidad);
    PorUnidad.OperacionesInt = costes.PrecioOperacionesInt;
    PorUnidad.OperacionesExt = costes.PrecioOperacionesExt;
    PorUnidad.Componentes = costes.PrecioComponentes;
    PorUnidad.Subtotal = PorUnidad.OperacionesInt + PorUnidad.OperacionesExt + PorUnidad.Componentes;
    PorUnidad.Margen = TotalMargenesRutaAuxiliar(NumeroDocumento);
    PorUnidad.Total = PorUnidad.Subtotal + PorUnidad.Margen;
    TSimulacionRuta total;
    // Each total is its unit figure times the quantity, with no rounding in between: a subtotal of
    // 12.5 and a margin of 2.5 for 40 units give 500, 100 and a total of 600.
    total.OperacionesInt = PorUnidad.OperacionesInt * cantidad;
    total.OperacionesExt = PorUnidad.OperacionesExt * cantidad;
    total.Componentes = PorUnidad.Componentes * cantidad;
    total.Subtotal = PorUnidad.Subtotal * cantidad;
    total.Margen = PorUnidad.Margen * cantidad;
    total.Total = PorUnidad.Total * cantidad;
    return total;
}

} // namespace qvn

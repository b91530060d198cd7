// The stock movements of delivery-note lines: a sale or return from the
// issuing warehouse, or the transfer pair into a consignment warehouse, with
// their numbers stored on the line; and the repricing of the assembly
// entries a note produced.
#include "MDFacturacion.h"
#include "MovimientosAlbaran.h"

#include "SentenciasVentas.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace ventas;

namespace {

// Every failure text of RegistrarMovimientoAlbaran starts with this, so a failure never gives the
// empty text that means success, even when no reason is known.
const QString ErrorMovimiento = QStringLiteral("Error: Movimiento no registrado. Motivo: ");

} // namespace

// The hooks live in one function-local object, built on the first call and returned by reference,
// so a hook assigned by another module stays in force for later calls.
TMDFacturacion::TGanchosFacturacion &TMDFacturacion::Ganchos()
{
    // The lambdas fill the structure by position, so their order must follow the order of its
    // fields.
    static TGanchosFacturacion ganchos{
        [](const QString &CodigoArticulo, const QString &Modo) {
            // Without the warehouse module no article has an alternative unit, and the movement
            // takes the plain sale quantity.
            return MDAlmacen && MDAlmacen->TieneUnidadAlternativa(CodigoArticulo, Modo);
        },
        [](const QString &) { return QString(); },
        [](const QString &) { return QString(); },
        [](const QString &CodigoArticulo, const Decimal &Cantidad, const QString &Modo) {
            // Without the warehouse module the quantity comes back unconverted.
            return MDAlmacen ? MDAlmacen->ConvertirCantidad(Cantidad, CodigoArticulo, Modo) : Cantidad;
        },
        [](const QString &CodigoArticulo) {
            // Here a missing module answers true, unlike the alternative-unit hook above, which
            // answers false.
            return !MDAlmacen || MDAlmacen->TieneTarifasEnUnidadAlternativa(CodigoArticulo, QStringLiteral("Venta"));
        },
    };
    return ganchos;
}

// Reads a number in two attempts. "1.234,56" fails the exact reading, loses its point, gets a
// decimal point for its comma and becomes 1234.56. The exact reading goes first, so a plain "12.5"
// keeps its point and is not turned into 125. Text that neither attempt can read gives 0, not an
// error.
Decimal TMDFacturacion::NumeroDeTexto(const QString &Texto)
{
    QString texto = Texto.trimmed();
    if (const std::optional<Decimal> exacto = Decimal::Parse(texto))
        return *exacto;
    // The workstation's format: a decimal comma, perhaps thousands points.
    texto.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return Decimal::Parse(texto).value_or(Decimal());
}

// Tries the forms from strict to loose: ISO first, then date and time parted by a blank with
// milliseconds, and last the general conversion, whose result is returned as it comes.
QDateTime TMDFacturacion::FechaDeTexto(const QString &Texto)
{
    const QString texto = Texto.trimmed();
    QDateTime fecha = QDateTime::fromString(texto, Qt::ISODate);
    if (!fecha.isValid())
        fecha = QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!fecha.isValid())
        fecha = TextoAFechaHora(texto).ToQDateTime();
    return fecha;
}

// Turns the text form of the request, one named value per line, into a TMovimientoLinea and hands
// it to the typed overload, so both forms follow the same rules.
QString TMDFacturacion::InsertarMovimientoAlbaran(const QString &Datos, const QString &Opciones)
{
    const QStringList lineas = LineasDeTexto(Datos);
    const auto valor = [&lineas](const char *Nombre) { return ValorLista(QString::fromLatin1(Nombre), lineas); };
    TMovimientoLinea linea;
    linea.CodigoArticulo = valor("CodigoArticulo");
    linea.CodigoAlmacenSalida = valor("CodigoAlmacenSalida");
    linea.CodigoAlmacenEntrada = valor("CodigoAlmacenEntrada");
    linea.NumeroLote = valor("NumeroLote");
    linea.Version = valor("Version");
    linea.Ubicacion = valor("Ubicacion");
    // Only the part before the first blank is read as the date; a time written after it is
    // dropped, since the time has its own value.
    linea.Fecha = FechaDeTexto(valor("Fecha").section(QLatin1Char(' '), 0, 0));
    linea.Hora = FechaDeTexto(valor("Hora"));
    // toInt gives 0 for a missing or non-numeric text, here and for the note and line numbers.
    linea.CodigoCliente = valor("CodigoCliente").toInt();
    linea.NumeroAlbaran = valor("NumeroAlbaran").toInt();
    linea.Linea = valor("Linea").toInt();
    linea.Cantidad = NumeroDeTexto(valor("Cantidad"));
    linea.Cantidad2 = NumeroDeTexto(valor("Cantidad2"));
    linea.Importe = NumeroDeTexto(valor("Importe"));
    return InsertarMovimientoAlbaran(linea, Opciones);
}

// The result is either a movement number or a text that begins with "Error:", so callers must tell
// the two apart before using it as a number.
QString TMDFacturacion::InsertarMovimientoAlbaran(const TMovimientoLinea &Linea, const QString &Opciones)
{
    TNumerosMovimiento numeros;
    const QString motivo = RegistrarMovimientoAlbaran(Linea, Opciones, numeros);
    if (!motivo.isEmpty())
        return motivo;
    // A transfer makes two movements, and the one reported is the entry into the receiving
    // warehouse; a sale or return has only the first number.
    return QString::number(Linea.CodigoAlmacenEntrada.isEmpty() ? numeros.Salida : numeros.Entrada);
}

// Returns an empty text on success and the failure text otherwise. The numbers in Numeros count
// only with an empty result, because a failure undoes movements that may already have been
// numbered. With EnLinea the numbers are also written to the delivery-note line.
QString RegistrarMovimientoAlbaran(const TMDFacturacion::TMovimientoLinea &Linea, const QString &Opciones,
                                   TNumerosMovimiento &Numeros, bool EnLinea)
{
    // One record serves both halves of a transfer: only type, warehouse and location change
    // between them, so quantity, price, lot and version are bound to agree.
    TDatosMovimiento movimiento;
    movimiento.CodigoArticulo = Linea.CodigoArticulo;
    movimiento.Fecha = Linea.Fecha;
    movimiento.Hora = Linea.Hora;
    movimiento.CodigoCuenta = Linea.CodigoCliente;
    // The quantity goes in without sign, because the movement type tells the direction: a line of
    // -3 becomes a movement of 3.
    movimiento.Cantidad =
        (TMDFacturacion::Ganchos().TieneUnidadAlternativa(Linea.CodigoArticulo, QStringLiteral("Venta"))
             ? Linea.Cantidad2
             : Linea.Cantidad)
            .Abs();
    // The price is always the amount over the sale quantity, also when the
    // stock moves in the alternative unit.
    movimiento.Precio = Linea.Cantidad.IsZero() ? Decimal() : Linea.Importe.Divided(Linea.Cantidad, 6);
    // The amount loses its sign like the quantity, while the price above divides the signed
    // values: -30 over -3 gives a price of 10 and an amount of 30.
    movimiento.Importe = Linea.Importe.Abs();
    movimiento.NumeroDocumento = Linea.NumeroAlbaran;
    movimiento.LineaDocumento = Linea.Linea;
    movimiento.NumeroLote = Linea.NumeroLote;
    movimiento.Version = Linea.Version;
    // Only this option is passed on to the warehouse module; ExcluirMovimientosMontaje is dealt
    // with here.
    const QString opcionesAlmacen =
        Opciones.contains(QLatin1String("SinRegeneracion")) ? QStringLiteral("SinRegeneracion") : QString();

    // The line's movements are recorded whole or not at all: a transfer pair
    // never stays half written.
    TTransaccion transaccion;
    // Starts both numbers at 0, so a sale or return stores 0 as its entry movement.
    Numeros = {};
    // Runs inside the transaction, so the numbers on the line are undone together with the
    // movements they name.
    const auto anotar = [&] {
        if (EnLinea)
            bd::Ejecutar(QStringLiteral("UPDATE LALBARAN SET NumeroMovimiento = ?, NumeroMovimientoEntrada = ? WHERE "
                                        "NumeroAlbaran = ? AND Linea = ?"),
                         {Numeros.Salida, Numeros.Entrada, Linea.NumeroAlbaran, Linea.Linea});
    };
    const auto registrar = [&]() -> bool {
        // The receiving warehouse alone decides that this is a transfer; the sign of the quantity
        // is not looked at in this branch.
        if (!Linea.CodigoAlmacenEntrada.isEmpty()) {
            movimiento.TipoMovimiento = QStringLiteral("ST");
            movimiento.CodigoAlmacen = Linea.CodigoAlmacenSalida;
            movimiento.Ubicacion = TMDFacturacion::Ganchos().UbicacionSalidaAlmacen(Linea.CodigoAlmacenSalida);
            if (!MDAlmacen->InsertarMovimiento(movimiento, opcionesAlmacen, Numeros.Salida))
                return false;
            movimiento.TipoMovimiento = QStringLiteral("ET");
            movimiento.CodigoAlmacen = Linea.CodigoAlmacenEntrada;
            movimiento.Ubicacion = TMDFacturacion::Ganchos().UbicacionEntradaAlmacen(Linea.CodigoAlmacenEntrada);
            if (!MDAlmacen->InsertarMovimiento(movimiento, opcionesAlmacen, Numeros.Entrada))
                return false;
            anotar();
            return true;
        }
        // A line of -2 is recorded as "EDV"; one of 2, and also one of 0, as "SV".
        movimiento.TipoMovimiento = Linea.Cantidad.Sign() < 0 ? QStringLiteral("EDV") : QStringLiteral("SV");
        movimiento.CodigoAlmacen = Linea.CodigoAlmacenSalida;
        // A sale or return uses the location given on the line, whereas a transfer asks the hooks
        // for one per warehouse.
        movimiento.Ubicacion = Linea.Ubicacion;
        if (!MDAlmacen->InsertarMovimiento(movimiento, opcionesAlmacen, Numeros.Salida))
            return false;
        anotar();
        // Assembly movements hang on the number just obtained, so they come last, and only for a
        // sale or return. If they fail, the movement and the numbers on the line are undone too.
        return Opciones.contains(QLatin1String("ExcluirMovimientosMontaje")) ||
               MDAlmacen->InsertarMovimientosMontaje(Numeros.Salida);
    };
    QString motivo;
    try {
        // Tested first because registrar uses the module without asking. Finalizar runs only when
        // all movements were accepted.
        if (!MDAlmacen)
            motivo = QStringLiteral("el módulo de almacén no está activo");
        else if (registrar() && transaccion.Finalizar())
            return {};
    } catch (const sql::SqlError &error) {
        // Only a database error or the missing module supplies a reason; a refusal by the
        // warehouse module leaves just the prefix.
        motivo = error.text();
    }
    transaccion.Deshacer();
    return ErrorMovimiento + motivo;
}

// Takes the note's "EOF" entries one by one, gives each a new price and amount, and has the
// warehouse recalculate from it. The result is empty in every case, so it tells the caller nothing
// about success.
QString TMDFacturacion::RegenerarMovimientosMontaje(int NumeroAlbaran)
{
    const auto &precioMontaje = TMDAlmacen::Ganchos().PrecioCosteMontaje;
    try {
        for (const QVariantMap &fila : bd::Filas(QStringLiteral("SELECT * FROM MOVIMTO WHERE NumeroDocumento = ? AND "
                                                                "TipoMovimiento = 'EOF'"),
                                                 {NumeroAlbaran})) {
            const QString articulo = fila.value(QStringLiteral("CodigoArticulo")).toString();
            // The price is brought to six decimals before it is multiplied, so the stored amount
            // comes from the stored price: 2.5 by a quantity of 4 gives 10. With no price hook
            // set, both are 0.
            const Decimal precio = (precioMontaje ? precioMontaje(articulo, {}) : Decimal()).Rescaled(6);
            const Decimal importe = (precio * Importe(fila.value(QStringLiteral("Cantidad")))).Rescaled(6);
            bd::Ejecutar(QStringLiteral("UPDATE MOVIMTO SET Precio = ?, Importe = ? WHERE Numero = ?"),
                         {precio.ToVariant(), importe.ToVariant(), fila.value(QStringLiteral("Numero"))});
            // Called after the UPDATE, so anything it reads of this entry already has the new
            // price and amount.
            MDAlmacen->RegeneraMovimientos(
                articulo, fila.value(QStringLiteral("CodigoAlmacen")).toString(),
                fila.value(QStringLiteral("NumeroLote")).toString(), fila.value(QStringLiteral("Version")).toString(),
                fila.value(QStringLiteral("Ubicacion")).toString(), fila.value(QStringLiteral("Fecha")).toDateTime(),
                fila.value(QStringLiteral("Hora")).toDateTime(), fila.value(QStringLiteral("Numero")).toInt(), {});
        }
    } catch (const sql::SqlError &) {
        // The repricing reports nothing: the entries keep their prices.
    }
    return {};
}

} // namespace qvn

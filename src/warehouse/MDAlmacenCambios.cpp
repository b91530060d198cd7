// Changing a posted movement: rewritten in place while it keeps its place in
// the ledger, else deleted and posted again under a new number.
#include "MDAlmacen.h"
#include "TiposMovimiento.h"

#include <genew/core/SentenciasBD.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

const Decimal Tolerancia = Decimal::FromUnits(1, 5); // 0.00001

// The margin is absolute and inclusive: 2.50000 and 2.50001 count as equal, 2.50002 does not.
bool Cerca(const Decimal &A, const Decimal &B)
{
    return (A - B).Abs() <= Tolerancia;
}

// Date and time are held in separate columns, so each helper fixes the part it does not use. Two
// values for the same day at 09:00 and 17:00 give the same FechaDe, and an invalid date becomes
// the base date.
QDateTime FechaDe(const QDateTime &Valor)
{
    return QDateTime(Valor.isValid() ? Valor.date() : BaseDate(), QTime(0, 0));
}

QDateTime HoraDe(const QDateTime &Valor)
{
    return QDateTime(BaseDate(), Valor.isValid() ? Valor.time() : QTime(0, 0));
}

// Padding and letter case do not make a difference, and null equals empty, so such variations
// alone never cause a movement to be posted again.
bool MismoTexto(const QString &A, const QString &B)
{
    return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool TMDAlmacen::ModificarMovimiento(int NumeroMovimiento, const TDatosMovimiento &Datos, int &NumeroMovimientoNuevo)
{
    // Working on a copy keeps the caller's number intact if the transaction fails. It starts from
    // the caller's value because Modificar leaves it alone when the movement does not exist.
    int nuevo = NumeroMovimientoNuevo;
    if (!EnTransaccion([&] { return Modificar(NumeroMovimiento, Datos, nuevo); }))
        return false;
    NumeroMovimientoNuevo = nuevo;
    return true;
}

// Number 0 means a movement not posted yet, which is posted here; any other number is a change. A
// failed posting sets the number to 0, whereas a failed change leaves it as it was.
bool TMDAlmacen::ActualizarMovimiento(int NumeroMovimiento, const TDatosMovimiento &Datos, int &NumeroMovimientoNuevo)
{
    if (NumeroMovimiento != 0)
        return ModificarMovimiento(NumeroMovimiento, Datos, NumeroMovimientoNuevo);
    int nuevo = 0;
    const bool correcto = EnTransaccion([&] {
        if (!Contabilizar(Datos, {}, nuevo))
            return false;
        const QString tipo = CodigoDeTexto(Datos.TipoMovimiento);
        // The kit's assembly follows the posting; its own answer does not change the result.
        if (tipo == u"SV" || tipo == u"EOF")
            InsertarMontaje(nuevo);
        return true;
    });
    NumeroMovimientoNuevo = correcto ? nuevo : 0;
    return correcto;
}

// Runs inside the transaction opened by ModificarMovimiento. It compares the stored row with the
// new data, then either updates that row or deletes and reposts it; a false result at any step
// makes the whole change fail.
bool TMDAlmacen::Modificar(int NumeroMovimiento, const TDatosMovimiento &Nuevos, int &NumeroMovimientoNuevo)
{
    TDatosMovimiento Datos = Nuevos;
    // The type is reduced to its code first, since the comparisons below and the UPDATE use the
    // code.
    Datos.TipoMovimiento = CodigoDeTexto(Datos.TipoMovimiento);
    const QString comportamiento = Comportamiento(Datos.CodigoArticulo);
    // An article that keeps no movements answers with number 0, and the stored row is not even
    // read.
    if (comportamiento == u"Sin Movimientos") {
        NumeroMovimientoNuevo = 0;
        return true;
    }
    std::unique_ptr<sql::Statement> fila = Enlace()->Prepare(
        QStringLiteral("SELECT Fecha, Hora, TipoMovimiento, Cantidad, Precio, Importe, CodigoArticulo, CodigoAlmacen, "
                       "NumeroLote, Version, Ubicacion FROM MOVIMTO WHERE Numero = ?"),
        {.oneStatement = true});
    fila->Bind(0, NumeroMovimiento);
    fila->Execute();
    if (!fila->Next())
        return true; // nothing to change; the caller's number stays
    const QDateTime fecha = fila->Value(0).toDateTime();
    const QDateTime hora = fila->Value(1).toDateTime();
    const QString tipo = fila->Value(2).toString().trimmed();
    const Decimal cantidad = Decimal::FromVariant(fila->Value(3)).value_or(Decimal());
    const Decimal precio = Decimal::FromVariant(fila->Value(4)).value_or(Decimal());
    const Decimal importe = Decimal::FromVariant(fila->Value(5)).value_or(Decimal());
    const QString articulo = fila->Value(6).toString();
    const QString almacen = fila->Value(7).toString();
    const QString lote = fila->Value(8).toString();
    const QString version = fila->Value(9).toString();
    const QString ubicacion = fila->Value(10).toString();
    fila.reset();

    // The warehouse is settled before anything is written, and before the comparison that uses it.
    if (ControlAlmacenes() && !AlmacenAsignado(Datos, Datos.CodigoAlmacen))
        return false;
    NumeroMovimientoNuevo = NumeroMovimiento;
    // Whether an automatic assembly is involved is judged from the new type and article, not the
    // stored ones.
    const bool kit = (Datos.TipoMovimiento == u"SV" || Datos.TipoMovimiento == u"EOF") &&
                     TieneMontajeAutomatico(Datos.CodigoArticulo);
    // The place is article, warehouse, version, lot, location, date and time. A kit must also keep
    // its type and quantity, because its assembly was made for them: going from 5 to 6 units
    // reposts a kit, but updates an ordinary movement in place.
    const bool mismoSitio = MismoTexto(articulo, Datos.CodigoArticulo) && MismoTexto(almacen, Datos.CodigoAlmacen) &&
                            MismoTexto(version, Datos.Version) && MismoTexto(lote, Datos.NumeroLote) &&
                            MismoTexto(ubicacion, Datos.Ubicacion) && FechaDe(fecha) == FechaDe(Datos.Fecha) &&
                            HoraDe(hora) == HoraDe(Datos.Hora) &&
                            (!kit || (tipo == Datos.TipoMovimiento && Cerca(cantidad, Datos.Cantidad)));
    if (mismoSitio) {
        // Recalculation is needed only if type, quantity, price or amount changed, the last two
        // being ignored for price-neutral types. Changing just the remarks skips it; a price going
        // from 2.50 to 2.75 on a type that is not neutral triggers it. Quantity is compared
        // exactly, without the tolerance.
        const bool neutro = EsTipoMovimientoPrecioNeutro(Datos.TipoMovimiento);
        const bool regenerar = !(tipo == Datos.TipoMovimiento && MismoTexto(almacen, Datos.CodigoAlmacen) &&
                                 cantidad == Datos.Cantidad && (neutro || Cerca(precio, Datos.Precio)) &&
                                 (neutro || Cerca(importe, Datos.Importe)) && MismoTexto(ubicacion, Datos.Ubicacion) &&
                                 MismoTexto(lote, Datos.NumeroLote) && MismoTexto(version, Datos.Version));
        // The row is written even when no recalculation follows, as account, document, expiry date
        // or remarks may differ. Date and time are stored in the same normalized form used for
        // comparing, and an invalid expiry date as the base date.
        bd::Ejecutar(QStringLiteral("UPDATE MOVIMTO SET CodigoArticulo = ?, Fecha = ?, Hora = ?, TipoMovimiento = ?, "
                                    "CodigoCuenta = ?, CodigoAlmacen = ?, Cantidad = ?, Precio = ?, Importe = ?, "
                                    "NumeroDocumento = ?, LineaDocumento = ?, NumeroLote = ?, FechaCaducidad = ?, "
                                    "Version = ?, Ubicacion = ?, Observaciones = ? WHERE Numero = ?"),
                     {Datos.CodigoArticulo, FechaDe(Datos.Fecha), HoraDe(Datos.Hora), Datos.TipoMovimiento,
                      Datos.CodigoCuenta, Datos.CodigoAlmacen, Datos.Cantidad.ToVariant(), Datos.Precio.ToVariant(),
                      Datos.Importe.ToVariant(), Datos.NumeroDocumento, Datos.LineaDocumento, Datos.NumeroLote,
                      Datos.FechaCaducidad.isValid() ? Datos.FechaCaducidad : QDateTime(BaseDate(), QTime(0, 0)),
                      Datos.Version, Datos.Ubicacion, Datos.Observaciones, NumeroMovimiento},
                     *Enlace());
        if (comportamiento == u"Sin Stock" || !regenerar)
            return true;
        return Regenerar(Datos.CodigoArticulo, Datos.CodigoAlmacen, Datos.NumeroLote, Datos.Version, Datos.Ubicacion,
                         Datos.Fecha, Datos.Hora, NumeroMovimiento, {});
    }
    // The assembly is removed first, while the movement whose number identifies it still exists.
    if (kit && !EliminarMontaje(NumeroMovimiento))
        return false;
    if (!Eliminar(NumeroMovimiento))
        return false;
    int nuevo = 0;
    if (!Contabilizar(Datos, {}, nuevo))
        return false;
    // The new number is handed back only once posting has succeeded, and the new assembly is
    // attached to it. Unlike in ActualizarMovimiento, a failed assembly here fails the whole
    // change.
    NumeroMovimientoNuevo = nuevo;
    return !kit || InsertarMontaje(nuevo);
}

} // namespace qvn

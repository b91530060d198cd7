// The rows of an invoice's due dates: receivables (COBRO, orders 1, 2, ...)
// with the SEPA mandate of the customer's account, payables of negative
// invoices (PAGO, orders 101, 102, ...), and their deletion before a recomputation.
#include "MDFacturacion.h"

#include "SentenciasVentas.h"
#include <accounting/Vencimientos.h>

#include <accounting/MDContabilidad.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

using namespace ventas;

namespace {

const QString Situacion = QStringLiteral("Situacion");

// The columns both tables take from the invoice, customer and payment form.
QVariantMap ColumnasComunes(const TMDFacturacion::TDatosVencimientos &Datos, const TEfectoFactura &Efecto)
{
    // The three maps in Datos are read by column name, so a column its query did not select yields
    // an empty value here and raises no error.
    const QVariantMap &factura = Datos.Factura;
    const QDateTime fecha = factura.value(QStringLiteral("Fecha")).toDateTime();
    QString cuenta = Datos.Cliente.value(QStringLiteral("CuentaContable")).toString().trimmed();
    // A customer whose accounting account is blank after trimming is posted under the customer
    // code, so CodigoCuenta is filled whenever either of the two has a value.
    if (cuenta.isEmpty())
        cuenta = Datos.Cliente.value(QStringLiteral("Codigo")).toString();
    // The accounting year comes from the invoice date, not from the due date: an invoice of 20
    // December that falls due in January is filed under the year of 20 December.
    // EliminarVencimientosFactura works the year out from the same date, and both must stay in
    // step or the deletion misses the rows written here. NumeroOrden, Situacion and Importe are
    // absent because each caller sets its own.
    QVariantMap fila{
        {QStringLiteral("Ejercicio"), GanchosContabilidad().GetEjercicio(fecha.date())},
        {QStringLiteral("NumeroEfecto"), factura.value(QStringLiteral("NumeroFactura"))},
        {QStringLiteral("FechaVencimiento"), QDateTime(Efecto.FechaVencimiento, QTime(0, 0))},
        {QStringLiteral("CodigoCuenta"), cuenta},
        {QStringLiteral("FechaFactura"), fecha},
        {QStringLiteral("CodigoFPago"), factura.value(QStringLiteral("CodigoFPago"))},
        {QStringLiteral("CodigoBanco"), Datos.Cliente.value(QStringLiteral("CodigoBancoCobro"))},
        {QStringLiteral("CodigoMoneda"), factura.value(QStringLiteral("CodigoMoneda"))},
        {QStringLiteral("Cambio"), factura.value(QStringLiteral("Cambio"))},
    };
    // The bank details are copied from the invoice, not from the customer, and only when the
    // payment form is marked exactly "SI"; otherwise the row does not carry these columns at all.
    if (Datos.FPago.value(QStringLiteral("DomiciliacionFactura")).toString() == u"SI")
        for (const char *columna :
             {"CodigoEntidad", "CodigoSucursal", "DigitosControl", "NumeroCuenta", "CodigoIBAN", "CodigoSWIFT"})
            fila.insert(QString::fromLatin1(columna), factura.value(QString::fromLatin1(columna)));
    return fila;
}

// INSERT of the row into the table (with the accounting company's prefix);
// "" when written, else the reason.
QString Insertar(const QString &Tabla, const QVariantMap &Fila)
{
    try {
        InsertarFila(Tabla, Fila);
        return {};
    } catch (const sql::SqlError &error) {
        // The reason names the row by year, number and order, as in 2024/1500/2, so the user can
        // tell which due date failed. GrabarCobro and GrabarPago hand it on unchanged, so their
        // callers test for an empty string to know the row was written. Exceptions other than
        // SqlError pass through.
        return QStringLiteral("Error: No se ha podido grabar el vencimiento ") +
               Fila.value(QStringLiteral("Ejercicio")).toString() + QLatin1Char('/') +
               Fila.value(QStringLiteral("NumeroEfecto")).toString() + QLatin1Char('/') +
               Fila.value(QStringLiteral("NumeroOrden")).toString() + QStringLiteral(". Motivo: ") + error.text();
    }
}

// The mandate of the customer's account: reference, date and debit type; empty when none.
QVariantMap Mandato(const QString &CuentaContable)
{
    return bd::Fila(QStringLiteral("SELECT ReferenciaMandato, FechaMandato, TipoAdeudo FROM CUENTA WHERE Codigo = ?"),
                    {CuentaContable}, bd::SiHayTabla());
}

} // namespace

QString TMDFacturacion::GrabarCobro(const TDatosVencimientos &Datos, const TEfectoFactura &Efecto)
{
    QVariantMap fila = ColumnasComunes(Datos, Efecto);
    fila.insert(QStringLiteral("NumeroOrden"), Efecto.NumeroOrden);
    fila.insert(Situacion, Datos.FPago.value(QStringLiteral("SituacionEfecto")));
    // The value date starts out equal to the due date; payables get no such column.
    fila.insert(QStringLiteral("FechaValor"), fila.value(QStringLiteral("FechaVencimiento")));
    fila.insert(QStringLiteral("Importe"), Efecto.Importe.ToVariant());
    const QVariantMap mandato = Mandato(Datos.Cliente.value(QStringLiteral("CuentaContable")).toString());
    if (!mandato.isEmpty()) {
        const QString referencia = mandato.value(QStringLiteral("ReferenciaMandato")).toString();
        // Reference and date are added separately and only when they hold something, so an account
        // with an incomplete mandate leaves the missing column out of the row.
        if (!referencia.isEmpty())
            fila.insert(QStringLiteral("ReferenciaMandato"), referencia);
        const QDateTime fechaMandato = mandato.value(QStringLiteral("FechaMandato")).toDateTime();
        if (fechaMandato.isValid())
            fila.insert(QStringLiteral("FechaMandato"), fechaMandato);
        // Every debit type other than "Distintos Mandatos" keeps this sequence. It is written
        // whenever the account row was found, even if its reference is blank.
        QString secuencia = QStringLiteral("Recurrente");
        if (mandato.value(QStringLiteral("TipoAdeudo")).toString() == u"Distintos Mandatos") {
            // The search looks for receivables of other invoices on the same account with the same
            // reference. A match only warns the user: the row is still inserted afterwards.
            if (!bd::Filas(QStringLiteral("SELECT NumeroEfecto FROM ") + Datos.Prefijo +
                               QStringLiteral("COBRO  WHERE ReferenciaMandato = ? AND    CodigoCuenta = ? AND    "
                                              "NumeroEfecto <> ?"),
                           {referencia, fila.value(QStringLiteral("CodigoCuenta")),
                            fila.value(QStringLiteral("NumeroEfecto"))})
                     .isEmpty())
                MensajeAviso(
                    QStringLiteral("¡ Existen cobros que no son de esta factura y que tienen esta Referencia de "
                                   "Mandato '") +
                    referencia + QStringLiteral("' !"));
            // With three due dates, order 1 gives "Primero", order 2 keeps "Recurrente" and order
            // 3 gives "Ultimo". The single due date has to be tested first, because its order is 1
            // as well and it would otherwise become "Primero".
            if (Datos.NumeroEfectos == 1)
                secuencia = QStringLiteral("Pago Unico");
            else if (Efecto.NumeroOrden == 1)
                secuencia = QStringLiteral("Primero");
            else if (Efecto.NumeroOrden == Datos.NumeroEfectos)
                secuencia = QStringLiteral("Ultimo");
        }
        fila.insert(QStringLiteral("TipoSecuencia"), secuencia);
    }
    return Insertar(Datos.Prefijo + QStringLiteral("COBRO"), fila);
}

QString TMDFacturacion::GrabarPago(const TDatosVencimientos &Datos, const TEfectoFactura &Efecto)
{
    QVariantMap fila = ColumnasComunes(Datos, Efecto);
    // The offset keeps these rows apart from the payables of purchase invoices that share the
    // number: the second due date becomes order 102, which the deletion recognises by its order of
    // 100 or more.
    fila.insert(QStringLiteral("NumeroOrden"), Efecto.NumeroOrden + 100);
    fila.insert(Situacion, QStringLiteral("Iniciativa Propia"));
    // The due dates of a negative invoice are negative, and the payable stores the amount to pay
    // as positive: -250.00 is written as 250.00.
    fila.insert(QStringLiteral("Importe"), (-Efecto.Importe).ToVariant());
    return Insertar(Datos.Prefijo + QStringLiteral("PAGO"), fila);
}

// False covers an unknown invoice, a table other than the two accepted, and a database error; the
// caller cannot tell them apart. Finding no rows to delete is not treated as an error.
bool TMDFacturacion::EliminarVencimientosFactura(int NumeroFactura, const QString &NombreTabla, int EmpresaContable)
{
    try {
        const QVariantMap factura =
            bd::Fila(QStringLiteral("SELECT Fecha FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura});
        if (factura.isEmpty())
            return false;
        const int ejercicio = GanchosContabilidad().GetEjercicio(factura.value(QStringLiteral("Fecha")).toDate());
        // A table name cannot be bound as a parameter and is joined into the statement, so only
        // these two names get through. Case and outer spaces do not matter: " cobro " is taken as
        // COBRO.
        const QString tabla = NombreTabla.trimmed().toUpper();
        if (tabla != u"COBRO" && tabla != u"PAGO")
            return false;
        // Payables below order 100 belong to purchase invoices of the same number.
        TTransaccion transaccion;
        // Receivables go whatever their order, while payables need the extra condition on
        // NumeroOrden.
        bd::Ejecutar(QStringLiteral("DELETE FROM ") + PrefijoEmpresaContable(EmpresaContable) + tabla +
                         QStringLiteral(" WHERE Ejercicio = ? AND NumeroEfecto = ?") +
                         (tabla == u"PAGO" ? QStringLiteral(" AND NumeroOrden >= 100") : QString()),
                     {ejercicio, NumeroFactura});
        // The transaction is opened after the early returns and finished only when the DELETE has
        // not thrown.
        return transaccion.Finalizar();
    } catch (const sql::SqlError &) {
        return false;
    }
}

} // namespace qvn

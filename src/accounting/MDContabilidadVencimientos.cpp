/*
 * Splits an invoice total into dated bills and returns them as text. The holder's row gives the
 * payment days, the bank and the usual payment method, the FPAGO row gives the number and spacing
 * of the bills, and the forced date ranges complete the conditions passed to CalcularEfectos. The
 * first line of the result is "bank;payment method" and each later one "date;amount;situation",
 * all ended by CR LF. An unknown payment method or an SQL error is warned and gives an empty text.
 */
#include <accounting/MDContabilidad.h>
#include <accounting/Vencimientos.h>

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// The holder's row by its code when the text is a whole number and one is
// found, else by its account code; empty when neither is.
QVariantMap TitularVencimientos(bool Cliente, const QString &CodigoCuenta)
{
    // Both statements name the bank column CodigoBanco, so the caller reads one name for either
    // side. MesVacaciones is selected for customers only and so reads as 0 for a supplier.
    const QString seleccion =
        Cliente ? QStringLiteral("SELECT CodigoFPago, DiaPago1, DiaPago2, DiaPago3, CodigoBancoCobro AS CodigoBanco, "
                                 "MesVacaciones FROM CLIENTE WHERE ")
                : QStringLiteral("SELECT CodigoFPago, DiaPago1, DiaPago2, DiaPago3, CodigoBancoPago AS CodigoBanco "
                                 "FROM PROVEEDR WHERE ");
    bool entero = false;
    const int codigo = CodigoCuenta.trimmed().toInt(&entero);
    if (entero) {
        const QVariantMap titular = bd::Fila(seleccion + QStringLiteral("Codigo = ?"), {codigo});
        // A number that matches no Codigo goes on to the search below, since an account code may
        // be all digits too. A number too large for an int fails the conversion and goes there
        // directly.
        if (!titular.isEmpty())
            return titular;
    }
    return bd::Fila(seleccion + QStringLiteral("CuentaContable = ?"), {CodigoCuenta});
}

// The forced due dates that apply to the holder: a customer's own ranges
// (by customer code only), the purchase parameters' ranges for every supplier.
QList<TVencimientoForzado> ForzadosVencimientos(bool Cliente, const QString &CodigoCuenta)
{
    bool entero = false;
    const int codigo = CodigoCuenta.trimmed().toInt(&entero);
    // A failed conversion leaves codigo at 0, so without this exit the query would look for
    // customer 0.
    if (Cliente && !entero)
        return {};
    // The aliases Desde, Hasta and Nuevo let one loop read either table.
    const QList<QVariantMap> filas =
        Cliente ? bd::Filas(QStringLiteral("SELECT DesdeVencimiento AS Desde, HastaVencimiento AS Hasta, "
                                           "NuevoVencimiento AS Nuevo FROM VENCIMTO WHERE CodigoCliente = ? "
                                           "ORDER BY DesdeVencimiento"),
                            {codigo})
                : bd::Filas(QStringLiteral("SELECT DesdeFechaVto AS Desde, HastaFechaVto AS Hasta, NuevaFechaVto AS "
                                           "Nuevo FROM PARACCOM WHERE NuevaFechaVto IS NOT NULL"));
    QList<TVencimientoForzado> forzados;
    for (const QVariantMap &fila : filas)
        forzados.append({fila.value(QStringLiteral("Desde")).toDate(), fila.value(QStringLiteral("Hasta")).toDate(),
                         fila.value(QStringLiteral("Nuevo")).toDate()});
    return forzados;
}

} // namespace

QString TMDContabilidad::CalcularVencimientos(const QString &TipoCuenta, const QString &CodigoCuenta,
                                              const QDate &Fecha, const Decimal &Importe, int CMoneda,
                                              int CodigoFPagoDef)
{
    // The comparison is exact: any text other than "Cliente" is handled as a supplier.
    const bool cliente = TipoCuenta == u"Cliente";
    try {
        const QVariantMap titular = TitularVencimientos(cliente, CodigoCuenta);
        // A CodigoFPagoDef of 0 means none is imposed and the holder's own is used. If the holder
        // is not found either, code 0 is looked up in FPAGO.
        const int codigoFPago =
            CodigoFPagoDef != 0 ? CodigoFPagoDef : titular.value(QStringLiteral("CodigoFPago")).toInt();
        const QVariantMap fpago = bd::Fila(QStringLiteral("SELECT * FROM FPAGO WHERE Codigo = ?"), {codigoFPago});
        if (fpago.isEmpty()) {
            MensajeAviso(QStringLiteral("¡No existe la forma de pago ") + QString::number(codigoFPago) +
                         QStringLiteral("!"));
            return {};
        }
        // A missing or null column reads as 0, so an unknown holder simply contributes no payment
        // days, holiday month or bank.
        auto Entero = [](const QVariantMap &Fila, const char *Campo) {
            return Fila.value(QString::fromLatin1(Campo)).toInt();
        };
        TCondicionesPago condiciones;
        condiciones.NumeroEfectos = Entero(fpago, "NumeroEfectos");
        condiciones.DiasPrimero = Entero(fpago, "DiasPrimero");
        condiciones.DiasCadencia = Entero(fpago, "DiasCadencia");
        condiciones.DiasNaturales = fpago.value(QStringLiteral("DiasNaturales")).toString().trimmed() == u"SI";
        // "SI" moves a bill to the first payment day on or after it, any other value to the nearest one.
        condiciones.AFavorLibrado = fpago.value(QStringLiteral("AFavorLibrado")).toString().trimmed() == u"SI"
                                        ? QStringLiteral("SI")
                                        : QStringLiteral("NO");
        condiciones.DiaPago1 = Entero(titular, "DiaPago1");
        condiciones.DiaPago2 = Entero(titular, "DiaPago2");
        condiciones.DiaPago3 = Entero(titular, "DiaPago3");
        condiciones.MesVacaciones = Entero(titular, "MesVacaciones");
        condiciones.VacacionesAlDiaPago = false;
        condiciones.Forzados = ForzadosVencimientos(cliente, CodigoCuenta);
        // One situation serves all the bills of the result; the payment method keeps separate ones
        // for receivables and payables.
        const QString situacion =
            fpago.value(cliente ? QStringLiteral("SituacionEfecto") : QStringLiteral("SituacionEfectoPago")).toString();
        const int decimales = ModuloDatos ? ModuloDatos->DecimalesMoneda(CMoneda) : 2;

        // Bank 3 with payment method 12 gives "3;12". This line comes first even when no bill
        // follows.
        QString texto = QString::number(Entero(titular, "CodigoBanco")) + u';' + QString::number(codigoFPago) +
                        QStringLiteral("\r\n");
        for (const TEfectoFactura &efecto : CalcularEfectos(condiciones, Fecha, Importe, decimales))
            texto += DateToStr(TDateTime::FromQDate(efecto.FechaVencimiento)) + u';' + FloatToStr(efecto.Importe) +
                     u';' + situacion + QStringLiteral("\r\n");
        return texto;
    } catch (const sql::SqlError &Error) {
        // The two helpers catch nothing themselves, so an SqlError from their queries also ends
        // here, and no half-built text is returned.
        MensajeAviso(Error.text());
        return {};
    }
}

} // namespace qvn

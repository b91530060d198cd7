// The due dates of a purchase invoice: its payment method and the supplier's
// (else the purchasing parameters') payment days through the due-date rules
// of Vencimientos.h, with the purchase differences set as its options ("NO"
// in AFavorLibrado applies no payment day; PARACCOM's forced date), written
// as payables, or receivables of a negative invoice when negative bills are
// not managed as such, in the accounting company's database.
#include "MDCompras.h"

#include "EmpresaContableCompra.h"

#include <accounting/MDContabilidad.h>
#include <accounting/Vencimientos.h>
#include <genew/core/InsercionFilas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// The rows of a purchase invoice's receivables are numbered from here on.
constexpr int PrimerOrdenCobroCompra = 101;

// Reads through text, so a null, a blank or text that is not a whole number gives 0.
int EnteroVencimiento(const QVariant &Valor)
{
    return Valor.toString().trimmed().toInt();
}

// A null or unreadable amount counts as 0, which lets the net amount be worked out when the
// invoice has no advance or withholding.
Decimal ImporteVencimiento(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// A null gives an invalid date, which the reading of the forced period tests with isValid().
QDate FechaVencimientoLeida(const QVariant &Valor)
{
    return Valor.toDateTime().date();
}

} // namespace

// Leaves the conditions in condicionesVto_, where both the instalment calculation and
// CalcularLeyMorosidad take them from. It has to run before CalcularEfectos, which receives them
// dereferenced.
void TMDCompras::LeerCondicionesPagoCompra(const QVariantMap &FPago, const QVariantMap &Proveedor)
{
    // With an empty row the general payment days read as 0 and the three dates as invalid, so
    // neither has any effect.
    const QVariantMap p = bd::Fila(QStringLiteral("SELECT TOP 1 DiaPago1, DiaPago2, DiaPago3, DesdeFechaVto, "
                                                  "HastaFechaVto, NuevaFechaVto FROM PARACCOM"),
                                   {}, bd::SiHayTabla());
    TCondicionesPago c;
    c.NumeroEfectos = EnteroVencimiento(FPago.value(QStringLiteral("NumeroEfectos")));
    c.DiasPrimero = EnteroVencimiento(FPago.value(QStringLiteral("DiasPrimero")));
    c.DiasCadencia = EnteroVencimiento(FPago.value(QStringLiteral("DiasCadencia")));
    c.DiasNaturales = FPago.value(QStringLiteral("DiasNaturales")).toString() == u"SI";
    c.AFavorLibrado = FPago.value(QStringLiteral("AFavorLibrado")).toString();
    c.SinDiasPagoNoAFavorLibrado = true;
    const auto dia = [](const QVariantMap &Fila, int n) {
        return EnteroVencimiento(Fila.value(QStringLiteral("DiaPago") + QString::number(n)));
    };
    // The supplier's days, or the purchasing parameters' when the supplier has none.
    const QVariantMap &dias = dia(Proveedor, 1) || dia(Proveedor, 2) || dia(Proveedor, 3) ? Proveedor : p;
    // The three days come from one source and are not mixed: a supplier with 0, 15 and 0 keeps
    // exactly those, even if the parameters have a day 1 of their own.
    c.DiaPago1 = dia(dias, 1);
    c.DiaPago2 = dia(dias, 2);
    c.DiaPago3 = dia(dias, 3);
    const QDate desde = FechaVencimientoLeida(p.value(QStringLiteral("DesdeFechaVto")));
    const QDate hasta = FechaVencimientoLeida(p.value(QStringLiteral("HastaFechaVto")));
    const QDate nueva = FechaVencimientoLeida(p.value(QStringLiteral("NuevaFechaVto")));
    // The forced date needs both ends of the period and the new date; with one of them missing no
    // period is set.
    if (desde.isValid() && hasta.isValid() && nueva.isValid())
        c.Forzados = {{desde, hasta, nueva}};
    condicionesVto_ = std::make_shared<TCondicionesPago>(c);
}

// Adjusts FechaVto in place, counting from the invoice date. Before any conditions have been read
// it leaves the date as it is.
void TMDCompras::CalcularLeyMorosidad(const QDateTime &FechaFactura)
{
    if (condicionesVto_)
        FechaVto = QDateTime(AjustarLeyMorosidad(*condicionesVto_, FechaVto.date(), FechaFactura.date()), QTime(0, 0));
}

// Answers an empty text when the instalments are written, or a text starting with "Error: ". The
// invoice, its payment method and its supplier must exist before anything is deleted or inserted.
// The members NumeroOrden, FechaVto and ImporteVto end with the last instalment's values, and
// TotalImporteVto with the sum.
QString TMDCompras::CalcularVencimientosFactura(int Ejercicio, int NumeroDocumento, int EmpresaContable)
{
    // Missing records are shown to the user as well as returned; a database error or an
    // uncompleted transaction is only returned, so the caller has to look at the answer.
    const auto fallo = [](const QString &Texto) {
        MensajeAviso(Texto);
        return QStringLiteral("Error: ") + Texto;
    };
    try {
        const QVariantMap factura = bd::Fila(QStringLiteral("SELECT * FROM FACTURAC WHERE Ejercicio = ? AND "
                                                            "NumeroDocumento = ? AND EmpresaContable = ?"),
                                             {Ejercicio, NumeroDocumento, EmpresaContable});
        if (factura.isEmpty())
            return fallo(QStringLiteral("¡ No es posible calcular los vencimientos porque no existe la factura !"));
        const QVariantMap fpago = bd::Fila(QStringLiteral("SELECT * FROM FPAGO WHERE Codigo = ?"),
                                           {factura.value(QStringLiteral("CodigoFPago"))});
        if (fpago.isEmpty())
            return fallo(
                QStringLiteral("¡ No es posible calcular los vencimientos porque no existe la forma de pago !"));
        const QVariantMap proveedor = bd::Fila(QStringLiteral("SELECT * FROM PROVEEDR WHERE Codigo = ?"),
                                               {factura.value(QStringLiteral("CodigoProveedor"))});
        if (proveedor.isEmpty())
            return fallo(QStringLiteral("¡ No es posible calcular los vencimientos porque no existe el proveedor !"));
        LeerCondicionesPagoCompra(fpago, proveedor);

        const QString prefijo = PrefijoEmpresaContableCompra(EmpresaContable);
        // What is split into instalments is the total less advance and withholding: 1210 with an
        // advance of 200 and 150 withheld leaves 860.
        const Decimal total = ImporteVencimiento(factura.value(QStringLiteral("TotalFactura")));
        const Decimal neto = total - ImporteVencimiento(factura.value(QStringLiteral("ImporteAnticipo"))) -
                             ImporteVencimiento(factura.value(QStringLiteral("ImporteRetencionIRPF")));
        const int decimales =
            ModuloDatos ? ModuloDatos->DecimalesMoneda(EnteroVencimiento(factura.value(QStringLiteral("CodigoMoneda"))))
                        : 2;
        // The hook may be unset, which counts as negative bills not being managed as such.
        const auto &negativos = GanchosContabilidad().GestionEfectosNegativos;
        // The sign of the invoice total decides, not that of the net amount. A total of -121
        // becomes a receivable of 121, or a payable of -121 when the hook answers "SI".
        const bool comoCobro = total.Sign() < 0 && !(negativos && negativos() == u"SI");
        const QDateTime fechaFactura = factura.value(QStringLiteral("Fecha")).toDateTime();

        // A supplier without a ledger account is entered under its own code.
        QString cuenta = proveedor.value(QStringLiteral("CuentaContable")).toString().trimmed();
        if (cuenta.isEmpty())
            cuenta = proveedor.value(QStringLiteral("Codigo")).toString();
        const QString domiciliacion = fpago.value(QStringLiteral("DomiciliacionFactura")).toString();
        // "SI" copies the bank details to payables and receivables alike, "I" to payables alone.
        const bool conBanco = domiciliacion == u"SI" || (!comoCobro && domiciliacion == u"I");
        const bool ivaCaja = proveedor.value(QStringLiteral("HaceIvaCaja")).toString() == u"SI";

        // The instalments of one invoice are written whole or not at all, in the caller's unit of work.
        TTransaccion transaccion;
        // A second calculation replaces the invoice's instalments instead of clashing with them.
        bd::Ejecutar(QStringLiteral("DELETE FROM ") + prefijo +
                         QStringLiteral("PAGO WHERE Ejercicio = ? AND NumeroEfecto = ? AND NumeroOrden < ?"),
                     {Ejercicio, NumeroDocumento, PrimerOrdenCobroCompra});
        // Both tables are cleaned whatever the sign is now, since the earlier calculation may have
        // had the other one. Receivables numbered below 101 do not come from purchases and are
        // left alone.
        bd::Ejecutar(QStringLiteral("DELETE FROM ") + prefijo +
                         QStringLiteral("COBRO WHERE Ejercicio = ? AND NumeroEfecto = ? AND NumeroOrden >= ?"),
                     {Ejercicio, NumeroDocumento, PrimerOrdenCobroCompra});
        // The sum keeps the invoice's sign: the amount is turned round for a receivable's row, but
        // not in ImporteVto or in this total.
        TotalImporteVto = Decimal();
        for (const TEfectoFactura &efecto : CalcularEfectos(*condicionesVto_, fechaFactura.date(), neto, decimales)) {
            NumeroOrden = efecto.NumeroOrden;
            FechaVto = QDateTime(efecto.FechaVencimiento, QTime(0, 0));
            ImporteVto = efecto.Importe;
            TotalImporteVto += ImporteVto;
            // Receivables are shifted so that they fall in the range deleted above: instalment 1
            // becomes 1 + 101 - 1 = 101, and instalment 2 becomes 102. Payables keep their number.
            QVariantMap fila{
                {QStringLiteral("Ejercicio"), Ejercicio},
                {QStringLiteral("NumeroEfecto"), NumeroDocumento},
                {QStringLiteral("NumeroOrden"), comoCobro ? NumeroOrden + PrimerOrdenCobroCompra - 1 : NumeroOrden},
                {QStringLiteral("FechaVencimiento"), FechaVto},
                {QStringLiteral("CodigoCuenta"), cuenta},
                {QStringLiteral("Situacion"),
                 comoCobro ? QStringLiteral("Pendiente Aceptar") : fpago.value(QStringLiteral("SituacionEfectoPago"))},
                {QStringLiteral("FechaFactura"), fechaFactura},
                {QStringLiteral("Importe"), (comoCobro ? -ImporteVto : ImporteVto).ToVariant()},
                {QStringLiteral("CodigoFPago"), factura.value(QStringLiteral("CodigoFPago"))},
                {QStringLiteral("CodigoBanco"), proveedor.value(QStringLiteral("CodigoBancoPago"))},
                {QStringLiteral("CodigoMoneda"), factura.value(QStringLiteral("CodigoMoneda"))},
                {QStringLiteral("Cambio"), factura.value(QStringLiteral("Cambio"))},
            };
            // For a supplier on the cash VAT scheme the payable's VAT settlement date is its due
            // date; a receivable does not get the column.
            if (ivaCaja && !comoCobro)
                fila.insert(QStringLiteral("FechaLiquidacionIva"), FechaVto);
            // The account details are those stored in the invoice, while CodigoBanco above comes
            // from the supplier's record.
            if (conBanco)
                for (const char *columna :
                     {"CodigoEntidad", "CodigoSucursal", "DigitosControl", "NumeroCuenta", "CodigoSWIFT", "CodigoIBAN"})
                    fila.insert(QString::fromLatin1(columna), factura.value(QString::fromLatin1(columna)));
            bd::InsertarFila(prefijo + (comoCobro ? QStringLiteral("COBRO") : QStringLiteral("PAGO")), fila);
        }
        if (!transaccion.Finalizar())
            return QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
        return {};
    } catch (const sql::SqlError &error) {
        return QStringLiteral("Error: ") + error.text();
    }
}

} // namespace qvn

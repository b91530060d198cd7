// The due dates of a definitive invoice: its payment form and the
// customer's payment customs (Vencimientos.h) over the rows of FACTURA,
// FPAGO, CLIENTE and VENCIMTO, written as receivables or payables; the
// advance, the withholding and, in the works program, the works retention
// are not due.
#include "MDFacturacion.h"

#include "MDFacturacionExt.h"
#include "MDObra.h"
#include "ReglasHistoricoFacturas.h"
#include "SentenciasVentas.h"
#include <accounting/Vencimientos.h>

#include <accounting/MDContabilidad.h>
#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

using namespace ventas;

namespace {

// A null or unreadable value gives an invalid QDate instead of raising an error, so code that
// needs a real date has to test isValid() first.
QDate FechaLeida(const QVariant &Valor)
{
    return Valor.toDateTime().date();
}

// Goes through text, so numeric and character columns are read alike. Null, blank or non-integer
// text gives 0.
int EnteroDe(const QVariant &Valor)
{
    return Valor.toString().trimmed().toInt();
}

// The forced due dates of the customer; none when VENCIMTO is not there.
QList<TVencimientoForzado> VencimientosForzados(int CodigoCliente)
{
    QList<TVencimientoForzado> forzados;
    // The rows arrive by starting date and the list keeps that order. A null date column stays in
    // its entry as an invalid QDate.
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT DesdeVencimiento, HastaVencimiento, NuevoVencimiento FROM VENCIMTO "
                                  "WHERE CodigoCliente = ? ORDER BY CodigoCliente, DesdeVencimiento"),
                   {CodigoCliente}, bd::SiHayTabla()))
        forzados.append({FechaLeida(fila.value(QStringLiteral("DesdeVencimiento"))),
                         FechaLeida(fila.value(QStringLiteral("HastaVencimiento"))),
                         FechaLeida(fila.value(QStringLiteral("NuevoVencimiento")))});
    return forzados;
}

} // namespace

// Builds the qualifier that goes before a table name when the accounting company keeps its own
// database. For 0 or the session's company it is empty, so the bare table name resolves in the
// current database; a database called Ventas2 gives "Ventas2.dbo.", final dot included.
QString TMDFacturacion::PrefijoEmpresaContable(int EmpresaContable)
{
    if (EmpresaContable == 0 || EmpresaContable == SesionAplicacion.CodigoEmpresa)
        return {};
    return DatabaseNameEmpresa(EmpresaContable) + QStringLiteral(".dbo.");
}

// Returns an empty string on success and a text starting with "Error: " otherwise; SQL errors are
// turned into that text too, so the caller must test the result.
QString TMDFacturacion::CalcularVencimientosFactura(int NumeroFactura)
{
    // An extension that implements this method replaces the whole calculation, including the
    // writing of the rows further down.
    if (MetodoExtImplementado(QStringLiteral("CalcularVencimientosFactura"))) {
        MDFacturacionExt->CalcularVencimientosFactura(NumeroFactura);
        return {};
    }
    // Shows the warning and also returns it. The failures after the three row checks return their
    // text without showing it here.
    const auto fallo = [](const QString &Texto) {
        MensajeAviso(Texto);
        return QStringLiteral("Error: ") + Texto;
    };
    try {
        TDatosVencimientos datos;
        datos.Factura = bd::Fila(QStringLiteral("SELECT * FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura});
        if (datos.Factura.isEmpty())
            return fallo(QStringLiteral("¡No es posible calcular los vencimientos porque no existe la factura!"));
        datos.FPago = bd::Fila(QStringLiteral("SELECT * FROM FPAGO WHERE Codigo = ?"),
                               {datos.Factura.value(QStringLiteral("CodigoFPago"))});
        if (datos.FPago.isEmpty())
            return fallo(QStringLiteral("¡No es posible calcular los vencimientos porque no existe la forma de pago!"));
        datos.Cliente = bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"),
                                 {datos.Factura.value(QStringLiteral("CodigoCliente"))});
        if (datos.Cliente.isEmpty())
            return fallo(QStringLiteral("¡No es posible calcular los vencimientos porque no existe el cliente!"));
        // The writers receive this qualifier inside datos, together with the three rows already
        // read.
        datos.Prefijo = PrefijoEmpresaContable(EnteroDe(datos.Factura.value(QStringLiteral("EmpresaContable"))));

        TCondicionesPago condiciones;
        condiciones.NumeroEfectos = EnteroDe(datos.FPago.value(QStringLiteral("NumeroEfectos")));
        condiciones.DiasPrimero = EnteroDe(datos.FPago.value(QStringLiteral("DiasPrimero")));
        condiciones.DiasCadencia = EnteroDe(datos.FPago.value(QStringLiteral("DiasCadencia")));
        condiciones.DiasNaturales = datos.FPago.value(QStringLiteral("DiasNaturales")).toString() == u"SI";
        condiciones.AFavorLibrado = datos.FPago.value(QStringLiteral("AFavorLibrado")).toString();
        condiciones.DiaPago1 = EnteroDe(datos.Cliente.value(QStringLiteral("DiaPago1")));
        condiciones.DiaPago2 = EnteroDe(datos.Cliente.value(QStringLiteral("DiaPago2")));
        condiciones.DiaPago3 = EnteroDe(datos.Cliente.value(QStringLiteral("DiaPago3")));
        condiciones.MesVacaciones = EnteroDe(datos.Cliente.value(QStringLiteral("MesVacaciones")));
        condiciones.Forzados = VencimientosForzados(EnteroDe(datos.Cliente.value(QStringLiteral("Codigo"))));

        QDate base = FechaLeida(datos.Factura.value(QStringLiteral("Fecha")));
        // The invoice date is the default base; only these two exact texts replace it, and any
        // other value, null included, keeps it.
        const QString tipoFechaBase = datos.FPago.value(QStringLiteral("TipoFechaBase")).toString();
        if (tipoFechaBase == u"Operacion") {
            base = FechaUltimaOperacion(NumeroFactura);
        } else if (tipoFechaBase == u"Periodo") {
            const QDate fin = FechaLeida(datos.Factura.value(QStringLiteral("FechaFinalPeriodo")));
            // 30 December 1899 is day zero of Delphi and OLE dates, so a stored zero date counts
            // as no period, just as a null does.
            if (fin.isValid() && fin > QDate(1899, 12, 30))
                base = fin;
            else
                MensajeAviso(
                    QStringLiteral("¡No existe un periodo definido en la factura para esta forma de pago! Se "
                                   "utilizará la Fecha de Factura como base del cálculo de los vencimientos."));
        }
        const Decimal total = Importe(datos.Factura.value(QStringLiteral("TotalFactura")));
        // The works retention is kept by the customer until the works end, so no due date carries it.
        const Decimal retencionObra = MDObra ? MDObra->ImporteRetencionFactura(NumeroFactura) : Decimal();
        // With a total of 1210.00, an advance of 200.00, a withholding of 150.00 and a works
        // retention of 50.00, 810.00 is left to spread over the due dates.
        const Decimal neto =
            total - (Importe(datos.Factura.value(QStringLiteral("ImporteAnticipo"))) +
                     Importe(datos.Factura.value(QStringLiteral("ImporteRetencionIRPF"))) + retencionObra);
        const int decimales =
            ModuloDatos ? ModuloDatos->DecimalesMoneda(EnteroDe(datos.Factura.value(QStringLiteral("CodigoMoneda"))))
                        : 2;
        // The side is chosen once, from the total before deductions, so every effect of the
        // invoice goes to the same table even when the deductions change the sign of the net
        // amount.
        const bool comoPago = TablaEfectosFactura(total, GanchosContabilidad().GestionEfectosNegativos()) == u"PAGO";
        datos.NumeroEfectos = condiciones.NumeroEfectos;

        // Receivables of one invoice are written whole or not at all, in the caller's unit of work when it has one.
        TTransaccion transaccion;
        for (const TEfectoFactura &efecto : CalcularEfectos(condiciones, base, neto, decimales)) {
            // An effect of zero leaves no row, so fewer rows than NumeroEfectos may be written.
            if (efecto.Importe.IsZero())
                continue;
            const QString error = comoPago ? GrabarPago(datos, efecto) : GrabarCobro(datos, efecto);
            // The first effect that fails stops the loop, and the effects written before it in
            // this call are undone with it.
            if (!error.isEmpty()) {
                transaccion.Deshacer();
                return error;
            }
        }
        // Until this succeeds nothing may be reported as written, so a failed close is returned as
        // an error as well.
        if (!transaccion.Finalizar())
            return QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
        return {};
    } catch (const sql::SqlError &error) {
        return QStringLiteral("Error: ") + error.text();
    }
}

QDate TMDFacturacion::FechaUltimaOperacion(int NumeroFactura, const QString &Opciones)
{
    Q_UNUSED(Opciones);
    // MAX over no rows still answers one row, holding null. That reads as an invalid date, which
    // is how an invoice without delivery notes is recognised below.
    const QDate fecha =
        FechaLeida(bd::Fila(QStringLiteral("SELECT MAX(a.Fecha) AS Fecha FROM ALBARAN a JOIN LALBARAN l ON "
                                           "l.NumeroAlbaran = a.NumeroAlbaran WHERE l.NumeroFactura = ?"),
                            {NumeroFactura})
                       .value(QStringLiteral("Fecha")));
    // No note carries the invoice: the database's earliest date, as the server answers.
    return fecha.isValid() ? fecha : QDate(1753, 1, 1);
}

} // namespace qvn

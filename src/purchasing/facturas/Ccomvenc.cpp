/*
 * Edits the PAGO rows of one purchase invoice in a grid. FiltrarPagos finds the invoice by
 * supplier and invoice number, then narrows Table1 to its year and register number. Inserting runs
 * three hooks in order: PagoBeforeInsert reads the invoice into factura_, PagoNewRecord fills the
 * row from it, and PagoBeforePost checks the finished row. ComprobarPago holds the row rules once
 * and serves both leaving a column and posting.
 */
#include "Ccomvenc.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/Exception.h>
#include <platform/base/MetaClass.h>
#include <platform/data/Field.h>
#include <platform/rtl/Decimal.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// The one list feeds both the values of the grid's column and the check in ComprobarPago, so a
// situation added here is offered and accepted together.
const QStringList &SituacionesPago()
{
    static const QStringList situaciones =
        ListaValores({"Pendiente Aceptar", "Iniciativa Propia", "Iniciativa Proveedor"});
    return situaciones;
}

} // namespace

// NumeroOrden is declared as the key although it starts again with each invoice; it names a single
// row just within the range FiltrarPagos sets.
TDeclaracionMaestro DeclaracionVencimientosCalculados()
{
    return TMaestro("fCCOMVENC", "PAGO", "Vencimientos Calculados")
        .Rejilla()
        .Tamano(900, 360)
        .Clave("NumeroOrden")
        .ConsultarClaveEnRejilla()
        .Columna("NumeroOrden", "Nº Orden")
        .Columna("FechaVencimiento", "Vencimiento")
        .Columna("Importe", "Importe", {.Formato = FormatoCifra})
        .Columna("Situacion", "Situación", {.Valores = SituacionesPago()})
        .Columna("CodigoEntidad", "Entidad")
        .Columna("CodigoSucursal", "Sucursal")
        .Columna("DigitosControl", "DC")
        .Columna("NumeroCuenta", "N.Cuenta")
        .Columna("CodigoSWIFT", "SWIFT")
        .Columna("CodigoIBAN", "IBAN");
}

// The handler is published as "DocumentacionElectronica1Click", without the "Vencimientos" of its
// C++ name; a lookup by name must use the published one.
const TMetaClass &TfCCOMVENC::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfCCOMVENC"), &TFormMaestro::StaticMetaClass())
                                       .Method(QStringLiteral("DocumentacionElectronica1Click"),
                                               &TfCCOMVENC::DocumentacionElectronica1VencimientosClick);
    return meta;
}

TfCCOMVENC::TfCCOMVENC(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // The session's company is the starting value; an opener that wants another sets the field
    // after construction.
    EmpresaContable = SesionAplicacion.CodigoEmpresa;
    // The handlers for post, column exit and creation call the base form's own handler themselves;
    // the two insert handlers do not.
    Table1->SetBeforeInsert([this](TDataSet *DataSet) { PagoBeforeInsert(DataSet); });
    Table1->SetOnNewRecord([this](TDataSet *DataSet) { PagoNewRecord(DataSet); });
    Table1->SetBeforePost([this](TDataSet *DataSet) { PagoBeforePost(DataSet); });
    DBGrid1->SetOnColExit([this](TComponent *Sender) { DBGrid1ColExitVencimientos(Sender); });
    Item(QStringLiteral("DocumentacionElectronica1"))->SetOnClick([this](TComponent *Sender) {
        DocumentacionElectronica1VencimientosClick(Sender);
    });
    SetOnCreate([this](TComponent *Sender) { FormCreateVencimientos(Sender); });
}

void TfCCOMVENC::FormCreateVencimientos(TComponent *Sender)
{
    // The base handler goes first, so the test below sees the state it leaves the table in.
    FormCreate(Sender);
    // Another invoice's rows never show: none until the opener names the invoice.
    if (Table1->Active())
        Table1->SetRange({0, 0}, {0, 0});
}

// Gives an empty map when no invoice matches, which the callers use as their test. The supplier
// code is trimmed and converted, so " 125 " looks up 125 and text that is no number looks up 0;
// the invoice number is compared as it stands. PagoNewRecord copies most of these columns by name,
// so one dropped here would reach the new row without a value.
QVariantMap TfCCOMVENC::Factura() const
{
    return bd::Fila(QStringLiteral("SELECT Ejercicio, NumeroDocumento, CodigoProveedor, Fecha, CodigoFPago, "
                                   "CodigoEntidad, CodigoSucursal, DigitosControl, NumeroCuenta, CodigoSWIFT, "
                                   "CodigoIBAN, CodigoMoneda, Cambio FROM FACTURAC WHERE CodigoProveedor = ? AND "
                                   "NumeroFactura = ?"),
                    {CodigoProveedor.trimmed().toInt(), NumeroFactura});
}

// When the invoice is missing the method returns before touching the range, so the table keeps the
// one it had.
bool TfCCOMVENC::FiltrarPagos()
{
    const QVariantMap factura = Factura();
    if (factura.isEmpty()) {
        MensajeAviso(QStringLiteral("¡ No es posible calcular los vencimientos porque no existe la factura !"));
        return false;
    }
    // Both bounds are the same pair, so year 2024 and register number 351 show the rows of that
    // invoice and no others. PagoNewRecord writes the same pair into Ejercicio and NumeroEfecto,
    // which keeps new rows inside the range.
    Table1->SetRange({factura.value(QStringLiteral("Ejercicio")), factura.value(QStringLiteral("NumeroDocumento"))},
                     {factura.value(QStringLiteral("Ejercicio")), factura.value(QStringLiteral("NumeroDocumento"))});
    return true;
}

// Runs before the new row exists, so an Abort here leaves no half-filled row behind. The invoice
// is read again at each insert, not kept from FiltrarPagos. A missing invoice or supplier stops
// the insert without a message; a missing account is explained first.
void TfCCOMVENC::PagoBeforeInsert(TDataSet *)
{
    factura_ = Factura();
    if (factura_.isEmpty())
        Abort();
    const QVariantMap proveedor =
        bd::Fila(QStringLiteral("SELECT CuentaContable, CodigoBancoPago FROM PROVEEDR WHERE Codigo = ?"),
                 {factura_.value(QStringLiteral("CodigoProveedor"))});
    if (proveedor.isEmpty())
        Abort();
    const QString cuenta = proveedor.value(QStringLiteral("CuentaContable")).toString().trimmed();
    // A code filled in on the supplier is not enough: it must also exist in CUENTA.
    if (bd::Fila(QStringLiteral("SELECT Codigo FROM CUENTA WHERE Codigo = ?"), {cuenta}, bd::SiHayTabla()).isEmpty()) {
        MensajeAviso(QStringLiteral("¡El proveedor no tiene asignada la cuenta contable!"));
        Abort();
    }
    // These two are stored under the column names PAGO uses, so that the loop in PagoNewRecord can
    // copy them like the invoice's own fields.
    factura_.insert(QStringLiteral("CodigoCuenta"), cuenta);
    factura_.insert(QStringLiteral("CodigoBanco"), proveedor.value(QStringLiteral("CodigoBancoPago")));
}

// Relies on factura_ as PagoBeforeInsert has just left it. The invoice's NumeroDocumento becomes
// the row's NumeroEfecto.
void TfCCOMVENC::PagoNewRecord(TDataSet *)
{
    const QVariant ejercicio = factura_.value(QStringLiteral("Ejercicio"));
    const QVariant numero = factura_.value(QStringLiteral("NumeroDocumento"));
    Table1->FieldByName(QStringLiteral("Ejercicio"))->SetValue(ejercicio);
    Table1->FieldByName(QStringLiteral("NumeroEfecto"))->SetValue(numero);
    Table1->FieldByName(QStringLiteral("FechaFactura"))->SetValue(factura_.value(QStringLiteral("Fecha")));
    // One name serves as both source key and target field, so a column can join this list only if
    // factura_ holds it under the name PAGO gives it.
    for (const char *campo : {"CodigoFPago", "CodigoEntidad", "CodigoSucursal", "DigitosControl", "NumeroCuenta",
                              "CodigoSWIFT", "CodigoIBAN", "CodigoMoneda", "Cambio", "CodigoCuenta", "CodigoBanco"})
        Table1->FieldByName(QString::fromLatin1(campo))->SetValue(factura_.value(QString::fromLatin1(campo)));
    Table1->FieldByName(QStringLiteral("Situacion"))->SetAsString(QStringLiteral("Iniciativa Propia"));
    // The next number follows the highest one of this invoice: rows 1, 2 and 4 give 5, leaving the
    // gap at 3, and an invoice without rows gives 1.
    Table1->FieldByName(QStringLiteral("NumeroOrden"))
        ->SetAsInteger(bd::Valor(QStringLiteral("SELECT ISNULL(MAX(NumeroOrden), 0) + 1 FROM PAGO WHERE Ejercicio = ? "
                                                "AND NumeroEfecto = ?"),
                                 {ejercicio, numero})
                           .toInt());
}

QString TfCCOMVENC::ComprobarPago(const QString &Campo) const
{
    // An empty Campo turns every check on; a column without a rule turns none on and passes. The
    // checks run in the order date, amount, situation, and the first refusal is the one returned.
    // An empty date is refused too, because Qt gives an invalid date the year 0.
    const auto es = [&Campo](const char *Nombre) { return Campo.isEmpty() || Campo == QLatin1String(Nombre); };
    // The column's default date (30/12/1899) is no due date either.
    if (es("FechaVencimiento") &&
        Table1->FieldByName(QStringLiteral("FechaVencimiento"))->Value().toDateTime().date().year() <= 1899)
        return QStringLiteral("¡ Debe introducir la fecha vencimiento !");
    if (es("Importe")) {
        const TField *importe = Table1->FieldByName(QStringLiteral("Importe"));
        // Zero is refused but a negative amount passes, so -50 is accepted.
        if (importe->IsNull() || Decimal::FromVariant(importe->Value()).value_or(Decimal()).IsZero())
            return QStringLiteral("¡ El importe no puede ser cero !");
    }
    // The comparison is exact, including capitals: "iniciativa propia" is refused.
    if (es("Situacion") && !SituacionesPago().contains(Table1->FieldByName(QStringLiteral("Situacion"))->AsString()))
        return QStringLiteral("El dato introducido en el campo Situacion es incorrecto");
    return {};
}

void TfCCOMVENC::PagoBeforePost(TDataSet *DataSet)
{
    // With the focus on the cancel button a bad row raises no warning, so a user who is giving the
    // row up is not held in it. Otherwise Abort leaves by exception and the base handler below is
    // not reached.
    if (const QString aviso = ComprobarPago({}); !aviso.isEmpty() && !pbCancelar->hasFocus()) {
        MensajeAviso(aviso);
        Abort();
    }
    Table1BeforePost(DataSet);
}

void TfCCOMVENC::DBGrid1ColExitVencimientos(TComponent *Sender)
{
    // Moving through rows that are merely being viewed triggers no check.
    const bool editando = Table1->State() == TDataSetState::dsEdit || Table1->State() == TDataSetState::dsInsert;
    if (editando && !pbCancelar->hasFocus())
        if (TColumn *columna = DBGrid1->SelectedColumn())
            if (const QString aviso = ComprobarPago(columna->FieldName()); !aviso.isEmpty()) {
                // Just the column being left is checked here; columns not yet visited wait for
                // PagoBeforePost, which checks them all.
                MensajeAviso(aviso);
                Abort();
            }
    DBGrid1ColExit(Sender);
}

// The parts are joined with bars, so year 2024, register number 351 and order 2 give "2024|351|2".
void TfCCOMVENC::DocumentacionElectronica1VencimientosClick(TComponent *)
{
    // The whole key: an order number alone would name a row of every invoice.
    const QString clave = Table1->FieldByName(QStringLiteral("Ejercicio"))->AsString() + u'|' +
                          Table1->FieldByName(QStringLiteral("NumeroEfecto"))->AsString() + u'|' +
                          Table1->FieldByName(QStringLiteral("NumeroOrden"))->AsString();
    // The service is optional: when none is set the click does nothing.
    if (ServiciosMaestro().DocumentacionElectronica)
        ServiciosMaestro().DocumentacionElectronica(Table1->TableName(), clave);
}

} // namespace qvn

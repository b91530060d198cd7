// The invoice history's checks and posts: the invoice header and the receipt
// being edited are checked before every post (a receipt also while the invoice
// is only browsed); an invoice's post writes its changed bank data onto its
// receipts in the same unit of work and then offers to recompute the receipts
// when what they depend on changed; new receipts are numbered and filled from
// the last one or from the invoice.
#include "Facthfac.h"

#include "EliminacionFactura.h"

#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/Exceptions.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// A change in one of these fields makes Table1AfterPostHistorico offer to recompute the receipts.
// Besides the bank data it holds the accounting company and the payment method. Names are
// separated by semicolons, as HaCambiadoValorCampo receives them.
const QString CamposVencimientos =
    QStringLiteral("EmpresaContable;CodigoFPago;CodigoEntidad;CodigoSucursal;DigitosControl;NumeroCuenta;CodigoIBAN;"
                   "CodigoSWIFT");
// These fields decide whether the bank data are copied to the receipts; the longer list below is
// what is then written.
const QString CamposCuentaEfecto = QStringLiteral("CodigoEntidad;CodigoSucursal;DigitosControl;NumeroCuenta");
const QStringList CamposBancoEfecto{QStringLiteral("CodigoEntidad"),  QStringLiteral("CodigoSucursal"),
                                    QStringLiteral("DigitosControl"), QStringLiteral("NumeroCuenta"),
                                    QStringLiteral("CodigoIBAN"),     QStringLiteral("CodigoSWIFT")};

// Takes the current row as a map from field name to value, edits not yet posted included, because
// the check functions work on plain values and not on the dataset.
QVariantMap FilaActual(TDataSet &Tabla)
{
    QVariantMap fila;
    for (TField *campo : Tabla.FieldList())
        fila.insert(campo->FieldName(), campo->Value());
    return fila;
}

// A null table counts as not being edited, so the result of Efecto() can be passed directly for a
// provisional invoice, which has no receipts table.
bool Editando(const TDataSet *Tabla)
{
    return Tabla && (Tabla->State() == TDataSetState::dsEdit || Tabla->State() == TDataSetState::dsInsert);
}

} // namespace

// A receipt being edited is checked first and its result returned alone; the header is looked at
// only when no receipt is in edit. With a Sender, just the checks tied to that control run; with
// nullptr, all of them. Warnings are shown here, so callers only have to stop on false.
bool TfFACTHFAC::ValidacionDatosOK(TComponent *Sender)
{
    // Moving to the cancel button makes the control being left lose the focus; checking it then
    // would hold back a user who is about to discard the changes.
    if (pbCancelar->hasFocus())
        return true;
    TQVNTable *efecto = Efecto();
    // A receipt is checked whenever it is edited, the invoice browsed or not.
    if (Editando(efecto)) {
        // A receipt that has no NumeroOrden passes without any check.
        if (efecto->FieldByName(QStringLiteral("NumeroOrden"))->AsString().isEmpty())
            return true;
        // Leaving a grid column checks that column's value only.
        const TField *columna = Sender ? DBGridEfectos->SelectedField() : nullptr;
        // An empty column name asks for the check of the whole row, which is what a post needs.
        const QStringList avisos =
            AvisosEfecto(FilaActual(*efecto), efecto == Pago ? QStringLiteral("PAGO") : QStringLiteral("COBRO"),
                         columna ? columna->FieldName() : QString());
        for (const QString &aviso : avisos)
            MensajeAviso(aviso);
        return avisos.isEmpty();
    }
    if (!Editando(Table1))
        return true;
    bool ok = true;
    const bool todo = Sender == nullptr;
    // The bank is identified by entity and branch together, so the check waits for the branch, the
    // second of the two, to be left.
    if (todo || Sender == ControlCampo(QStringLiteral("CodigoSucursal"))) {
        const QString entidad = Valor("CodigoEntidad").trimmed(), sucursal = Valor("CodigoSucursal").trimmed();
        // Any parameter value other than "NO", an empty one included, keeps the check on. Both
        // codes empty is accepted; one of them filled is enough to look. Entity 1234 with branch
        // 0001 is searched as "1234;0001".
        if (ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("ValidarEntidadSucursal")) != u"NO" &&
            (!entidad.isEmpty() || !sucursal.isEmpty()) &&
            !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("ENTIDAD"), entidad + u';' + sucursal)) {
            // The answer starts as "NO", so a dialog that leaves it untouched counts as a refusal.
            QString respuesta = QStringLiteral("NO");
            MensajeConfirmacion(QStringLiteral("No existe la Entidad/Sucursal Bancaria. ¿Desea crearla ahora?"),
                                QStringLiteral("NO"), respuesta);
            // The entry form opens only after a "SI", and the check passes only if the bank was
            // really created there.
            ok = respuesta == u"SI" &&
                 ModuloDatos->MantenerRegistroSinTabla(QStringLiteral("ENTIDAD"), entidad + u';' + sucursal,
                                                       QStringLiteral("NombreEntidad;NombreSucursal;Poblacion"), {},
                                                       QStringLiteral("Insertar"), {});
        }
    }
    if (todo || Sender == ControlCampo(QStringLiteral("NumeroFacturaRectificada"))) {
        const QString lista = ListaFacturasRectificadas(Valor("NumeroFacturaRectificada"));
        // The list is written back in the form ListaFacturasRectificadas gives it, and only if it
        // differs, so that a list already in that form does not touch the field.
        if (lista != Valor("NumeroFacturaRectificada"))
            Table1->FieldByName(QStringLiteral("NumeroFacturaRectificada"))->SetAsString(lista);
        // Without rectified invoices the type and key of a rectifying invoice have no meaning, so
        // both are emptied; the test avoids writing to fields that are empty already.
        if (lista.isEmpty() && (!Valor("TipoFacturaRectificativa").isEmpty() || !Valor("ClaveTipoFactura").isEmpty())) {
            Table1->FieldByName(QStringLiteral("TipoFacturaRectificativa"))->SetAsString({});
            Table1->FieldByName(QStringLiteral("ClaveTipoFactura"))->SetAsString({});
        }
        // Leaving the field only tidies the list; its numbers are validated against origin and
        // total in the full check, when the rest of the invoice has been filled in.
        if (todo && !lista.isEmpty() &&
            !TMDContabilidad::ValidarNumeroFacturaRectificada(
                QStringLiteral("FACTURA"), lista, Valor("Origen"),
                Table1->FieldByName(QStringLiteral("TotalFactura"))->AsCurrency(), 0, {}))
            ok = false;
    }
    if (!todo)
        return ok;
    const bool ticketBAI = Contexto().TieneTicketBAI;
    // Every warning is shown before the post is refused, so the user can correct them in one go.
    for (const QString &aviso : AvisosCabeceraFactura(FilaActual(*Table1), ticketBAI, FuncionSerie)) {
        MensajeAviso(aviso);
        ok = false;
    }
    // Asked last and only if everything else passed, so nobody confirms a change that would be
    // refused anyway. The comparison is with the values Table1BeforeEditHistorico kept.
    if (ok && ticketBAI && ModuloDatos &&
        ModuloDatos->HaCambiadoValorCampo(Table1, QStringLiteral("SituacionTBAI"), DatosAnteriores)) {
        QString respuesta = QStringLiteral("NO");
        MensajeConfirmacion(QStringLiteral("¡Ha modificado la Situación de TicketBAI! ¿Está seguro de continuar?"),
                            QStringLiteral("NO"), respuesta);
        ok = respuesta != u"NO";
    }
    return ok;
}

// Takes over the double click for the rectified invoices alone; other controls keep the behaviour
// of the base form.
void TfFACTHFAC::BuscarDatosEdit(TComponent *Sender)
{
    TControl *rectificadas = ControlCampo(QStringLiteral("NumeroFacturaRectificada"));
    if (!rectificadas || Sender != rectificadas) {
        TFormMaestro::BuscarDatosEdit(Sender);
        return;
    }
    // Only where the invoice's tax state lets the list be typed.
    if (!rectificadas->Enabled() || !Table1->Active() || Table1->IsEmpty())
        return;
    // The record must be in edit before its field can be written. If the edit is refused with an
    // exception, the search is not opened.
    if (!Editando(Table1)) {
        try {
            Table1->Edit();
        } catch (const std::exception &) {
            return;
        }
    }
    TField *campo = Table1->FieldByName(QStringLiteral("NumeroFacturaRectificada"));
    // The condition limits the search to the invoice's own customer: code 125 gives
    // "(CodigoCliente = 125)". Going through toInt keeps it a valid number even if the field is
    // empty, which gives 0.
    const QString lista = TMDContabilidad::SeleccionarNumeroFacturaRectificada(
        QStringLiteral("FACTURA"),
        QStringLiteral("(CodigoCliente = ") + QString::number(Valor("CodigoCliente").toInt()) + u')', campo->AsString(),
        Valor("Origen"));
    // Coming back with the same list leaves the field unwritten, though an edit opened above stays
    // open.
    if (lista != campo->AsString())
        campo->SetAsString(lista);
}

void TfFACTHFAC::GrabarDatosHistorico(TComponent *)
{
    // An issued invoice is only ever edited: after its post the window stays on it.
    if (Table1->State() != TDataSetState::dsEdit)
        return;
    try {
        Table1->Post();
    } catch (const EAbort &) {
        // A check that stops the post has already told the user why, so nothing is added and the
        // record stays in edit to be corrected.
        return;
    } catch (...) {
        // Any other failure discards the edit and shows the message declared for a failed
        // modification.
        Table1->Cancel();
        MensajeAviso(Declaracion().AvisoModificacion);
    }
}

// Abort turns a failed check into an EAbort, which stops the post and which GrabarDatosHistorico
// lets pass in silence.
void TfFACTHFAC::ComprobarRegistro()
{
    if (!ValidacionDatosOK(nullptr))
        Abort();
}

// Refusals come first, then the question, then the clean-up, so a refused deletion has changed
// nothing. Each Abort stops the deletion of the invoice itself.
void TfFACTHFAC::ComprobarEliminacion()
{
    const int numero = Valor("NumeroFactura").toInt();
    TEliminacionFactura eliminacion;
    eliminacion.NumeroFactura = numero;
    eliminacion.Provisional = provisional_;
    eliminacion.EmpresaContable = Valor("EmpresaContable").toInt();
    // A provisional invoice has no receipts table, so it skips these refusals.
    if (TQVNTable *efecto = Efecto()) {
        eliminacion.TablaEfectos = efecto == Pago ? QStringLiteral("PAGO") : QStringLiteral("COBRO");
        QList<QVariantMap> efectos;
        // The state is judged over the whole set of receipts, so the table is walked from first to
        // last; this leaves its cursor at the end.
        for (efecto->First(); !efecto->Eof(); efecto->Next())
            efectos << QVariantMap{
                {QStringLiteral("Situacion"), efecto->FieldByName(QStringLiteral("Situacion"))->AsString()},
                {QStringLiteral("Referencia"), efecto->FieldByName(QStringLiteral("Referencia"))->AsString()}};
        // The result is a text searched for marks; if it carries both, the receipts already
        // managed are the reason the user sees.
        const QString estado = EstadoEfectosFactura(efectos, eliminacion.TablaEfectos);
        if (estado.contains(u"HayEfectosGestionados")) {
            MensajeAviso(QStringLiteral("¡No se puede eliminar la factura ") + QString::number(numero) +
                         QStringLiteral(" porque hay efectos ya gestionados."));
            Abort();
        }
        if (estado.contains(u"HayEfectosAgrupados")) {
            MensajeAviso(QStringLiteral("¡No se puede eliminar la factura ") + QString::number(numero) +
                         QStringLiteral(" porque tiene efectos agrupados."));
            Abort();
        }
    }
    // Only an invoice that rectifies others gets this question.
    if (!Valor("NumeroFacturaRectificada").trimmed().isEmpty()) {
        QString respuesta = QStringLiteral("NO");
        MensajeConfirmacion(QStringLiteral("Esta factura es una factura rectificativa. ¿Desea eliminar también sus "
                                           "albaranes asociados?"),
                            QStringLiteral("NO"), respuesta);
        // The delivery notes go only on an explicit "SI"; with any other answer they are left out
        // of the clean-up.
        eliminacion.EliminarAlbaranes = respuesta == u"SI";
    }
    // Inside the deletion's unit of work: a failure leaves everything as it was.
    if (!LimpiarFacturaEliminada(eliminacion).isEmpty())
        Abort();
}

// This copy is the reference for every later "has it changed" test: the TicketBAI confirmation,
// the copy of the bank data and the offer to recompute. It must be taken before the first field is
// modified.
void TfFACTHFAC::Table1BeforeEditHistorico(TDataSet *)
{
    if (ModuloDatos)
        DatosAnteriores = ModuloDatos->GuardaValoresAnterioresRegistro(Table1);
}

void TfFACTHFAC::Table1BeforePostHistorico(TDataSet *DataSet)
{
    // The base handler runs first: if it stops the post, no unit of work has been opened yet.
    Table1BeforePost(DataSet);
    // The invoice and the bank data of its receipts are one unit of work.
    FinalizarPost(false);
    // Kept in a member because it has to outlive this handler: it opens before the row is written
    // and is finished in Table1AfterPostHistorico. The call above drops one left by an earlier
    // post that never got that far.
    transaccionPost_ = std::make_unique<TTransaccion>();
    CopiarDatosBancariosEfectos();
}

// Runs before the invoice row is written but reads its new values from Table1. It does nothing for
// a provisional invoice or when the account fields are unchanged.
void TfFACTHFAC::CopiarDatosBancariosEfectos()
{
    if (provisional_ || !ModuloDatos || !ModuloDatos->HaCambiadoValorCampo(Table1, CamposCuentaEfecto, DatosAnteriores))
        return;
    // The accounting year of the invoice date and the invoice number together identify its
    // receipts; the number alone would also match another year's.
    const int ejercicio =
        GanchosContabilidad().GetEjercicio(Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date());
    const QString prefijo = TMDFacturacion::PrefijoEmpresaContable(Valor("EmpresaContable").toInt());
    QVariantList valores;
    QStringList asignaciones;
    // Assignments and values grow in the same loop, giving "CodigoEntidad = ?, CodigoSucursal = ?"
    // and so on, so each mark meets its own value. The two key values are added after them because
    // the WHERE comes last.
    for (const QString &campo : CamposBancoEfecto) {
        asignaciones << campo + QStringLiteral(" = ?");
        valores << Table1->FieldByName(campo)->AsString();
    }
    valores << ejercicio << Valor("NumeroFactura").toLongLong();
    try {
        // Both tables are updated without working out which one holds the receipts: where no row
        // matches, the UPDATE changes nothing. There is no filter by state, so every receipt with
        // that year and number takes the new data.
        for (const QString &tabla : {QStringLiteral("COBRO"), QStringLiteral("PAGO")})
            bd::Ejecutar(QStringLiteral("UPDATE ") + prefijo + tabla + QStringLiteral(" SET ") +
                             asignaciones.join(QStringLiteral(", ")) +
                             QStringLiteral(" WHERE Ejercicio = ? AND NumeroEfecto = ?"),
                         valores);
    } catch (const sql::SqlError &) {
        MensajeAviso(QStringLiteral("¡Imposible modificar el efecto!"));
        // The exception goes no further: the failure is told and recorded with
        // MarcarErrorTransaccion instead of being thrown out of the handler.
        MarcarErrorTransaccion();
    }
}

// With Confirmar false the unit is released without being finished, which undoes it. Without an
// open unit the call does nothing, so it can be made at any moment.
void TfFACTHFAC::FinalizarPost(bool Confirmar)
{
    if (!transaccionPost_)
        return;
    // Moved to a local first, so the member is already empty whatever happens while finishing.
    std::unique_ptr<TTransaccion> transaccion = std::move(transaccionPost_);
    if (Confirmar)
        transaccion->Finalizar();
}

void TfFACTHFAC::Table1AfterPostHistorico(TDataSet *DataSet)
{
    // Finished before anything else, so that the refresh reads stored receipts and the unit is not
    // held open while the user answers the question below.
    FinalizarPost(true);
    Table1AfterPost(DataSet);
    if (TQVNTable *efecto = Efecto())
        TModuloDatos::RefrescarTabla(efecto);
    if (provisional_ || !ModuloDatos || !MDFacturacion ||
        !ModuloDatos->HaCambiadoValorCampo(Table1, CamposVencimientos, DatosAnteriores))
        return;
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("Ha cambiado datos que afectan a los vencimientos. ¿Desea recalcularlos?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    bool ok = false;
    // The old receipts lie with the company the invoice had before the edit: if it went from 2 to
    // 3, they are removed from 2. When no earlier number can be read, the session's company is
    // used.
    const int anterior = ModuloDatos->ValorAnteriorCampo(QStringLiteral("EmpresaContable"), DatosAnteriores).toInt(&ok);
    const int empresa = ok ? anterior : SesionAplicacion.CodigoEmpresa;
    const int numero = Valor("NumeroFactura").toInt();
    // Which table holds the receipts depends on the invoice total and on how accounting handles
    // negative receipts.
    const QString tabla =
        TablaEfectosFactura(ventas::Importe(Table1->FieldByName(QStringLiteral("TotalFactura"))->Value()),
                            GanchosContabilidad().GestionEfectosNegativos());
    {
        // The old receipts go only when the new ones are written.
        TTransaccion transaccion;
        MDFacturacion->EliminarVencimientosFactura(numero, tabla, empresa);
        // An empty text means the new receipts were written. With any other result the unit ends
        // at the brace unfinished, so the deletion is undone and the old receipts stay.
        if (MDFacturacion->CalcularVencimientosFactura(numero).isEmpty())
            transaccion.Finalizar();
    }
    if (TQVNTable *efecto = Efecto())
        TModuloDatos::RefrescarTabla(efecto);
    // The posted values become the new reference, so changes already dealt with are not taken for
    // new ones.
    DatosAnteriores = ModuloDatos->GuardaValoresAnterioresRegistro(Table1);
}

// Runs before EfectoNewRecord and tells it, through the shared buffer, where to take the data
// from: a filled buffer means the last receipt, an empty one the invoice. Clearing it first keeps
// an earlier copy from slipping into this receipt.
void TfFACTHFAC::EfectoBeforeInsert(TDataSet *DataSet)
{
    TModuloDatos::BufferRegistroCopiado.clear();
    auto *efecto = static_cast<TQVNTable *>(DataSet);
    if (!ModuloDatos || efecto->IsEmpty())
        return;
    efecto->Last();
    ModuloDatos->CopiarRegistroAlBuffer(efecto);
}

void TfFACTHFAC::EfectoNewRecord(TDataSet *DataSet)
{
    auto *efecto = static_cast<TQVNTable *>(DataSet);
    const auto poner = [efecto](const char *Campo, const QVariant &Valor) {
        efecto->FieldByName(QString::fromUtf8(Campo))->SetValue(Valor);
    };
    // The invoice already has a receipt, so the copy brings account, bank and the rest; state and
    // order number are replaced further down.
    if (!TModuloDatos::BufferRegistroCopiado.isEmpty() && ModuloDatos) {
        ModuloDatos->PegarRegistroDelBuffer(efecto);
    } else {
        const QVariantMap cliente =
            bd::Fila(QStringLiteral("SELECT CuentaContable, CodigoBancoCobro FROM CLIENTE WHERE Codigo = ?"),
                     {Valor("CodigoCliente").toLongLong()});
        // Without the customer's row there is no account to charge, so the new receipt is given
        // up, here without a message.
        if (cliente.isEmpty())
            Abort();
        const QString cuenta = cliente.value(QStringLiteral("CuentaContable")).toString();
        // The account must exist in CUENTA and not merely be written on the customer.
        if (bd::Fila(QStringLiteral("SELECT Codigo FROM CUENTA WHERE Codigo = ?"), {cuenta}, bd::SiHayTabla())
                .isEmpty()) {
            MensajeAviso(QStringLiteral("¡El cliente no tiene asignada la cuenta contable!"));
            Abort();
        }
        // Year and invoice number are the pair by which CopiarDatosBancariosEfectos later finds
        // this receipt, so both must be derived in the same way there and here.
        poner("Ejercicio",
              GanchosContabilidad().GetEjercicio(Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date()));
        poner("NumeroEfecto", Valor("NumeroFactura").toLongLong());
        poner("CodigoCuenta", cuenta);
        poner("FechaFactura", Table1->FieldByName(QStringLiteral("Fecha"))->Value());
        for (const char *campo : {"CodigoFPago", "CodigoEntidad", "CodigoSucursal", "DigitosControl", "NumeroCuenta",
                                  "CodigoIBAN", "CodigoSWIFT", "CodigoMoneda", "Cambio"})
            poner(campo, Table1->FieldByName(QString::fromUtf8(campo))->Value());
        poner("CodigoBanco", cliente.value(QStringLiteral("CodigoBancoCobro")));
    }
    // Set for copied and new receipts alike, after the paste, so that a copy does not keep the
    // number and state of the receipt it came from.
    const int contador = ModuloDatos ? ModuloDatos->ContadorLinea(efecto, 1, -1, -1) : 1;
    if (efecto == Pago) {
        poner("Situacion", QStringLiteral("Iniciativa Propia"));
        // A payment stores the counter as NumeroOrdenPago writes it, a collection stores it as it
        // is.
        poner("NumeroOrden", NumeroOrdenPago(contador));
    } else {
        poner("Situacion", QStringLiteral("Remesable"));
        poner("NumeroOrden", contador);
    }
}

// The receipt is in edit at this point, so the check takes its receipt branch, and nullptr makes
// it cover the whole row instead of the selected column.
void TfFACTHFAC::EfectoBeforePost(TDataSet *)
{
    if (!ValidacionDatosOK(nullptr))
        Abort();
}

void TfFACTHFAC::CobroBeforeEdit(TDataSet *)
{
    // A receipt grouped with others is adjusted by hand; the edit goes on.
    const QString referencia = Cobro->FieldByName(QStringLiteral("Referencia"))->AsString();
    // Only a warning: there is no Abort.
    if (GanchosContabilidad().EsEfectoAgrupacion(referencia, QStringLiteral("Cobro")))
        MensajeAviso(QStringLiteral("¡El efecto: ") + Cobro->FieldByName(QStringLiteral("Ejercicio"))->AsString() +
                     u'/' + Cobro->FieldByName(QStringLiteral("NumeroEfecto"))->AsString() +
                     QStringLiteral(" pertenece a una agrupación!. Deberá ajustarla manualmente."));
}

} // namespace qvn

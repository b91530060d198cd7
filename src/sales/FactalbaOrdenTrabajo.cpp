// A work order billed on the note on screen: the order searched, its
// valuation proposal (TfFactpvot) adjusted and accepted, the order closed
// when the user asks, and each proposal line posted through the form's own
// line posting, which lists it in the order. Closing the order and the lines
// are one unit of work: a line that cannot be posted undoes the whole
// import, named in the warning, and the order stays open.
#include "Factalba.h"

#include "Factpvot.h"
#include "SentenciasVentas.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace ventas;

namespace {

// The closing date typed for the order, the note's date proposed; empty when
// the user gives up (the prompt left as the refused text).
QString FechaTerminacion(int Orden, const QDateTime &FechaAlbaran)
{
    // Starts from the note's date and asks until the text is a valid date or the same refused text
    // comes back unchanged. For example, "32/01" is refused and proposed again; accepting it as it
    // stands returns an empty string. An empty text that is refused ends the loop at once, because
    // "rechazado" starts empty.
    QString texto = DateToStr(TDateTime::FromQDateTime(FechaAlbaran));
    QString rechazado;
    for (;;) {
        MensajePedirTexto(
            QStringLiteral("Fecha de terminación de la Orden ") + QString::number(Orden) + QStringLiteral("."), texto);
        if (EsFechaValida(texto, QStringLiteral("final de Orden")))
            return texto;
        if (texto == rechazado)
            return {};
        rechazado = texto;
    }
}

} // namespace

void TfFACTALBA::ImportarunaOrdendeTrabajo1Click(TComponent *)
{
    // Needs a note on screen, no edit pending in header or lines, the warehouse module and the
    // ORDENF table. A pending edit would be mixed with the lines appended below.
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty() || !MDAlmacen ||
        !ExisteTabla(QStringLiteral("ORDENF")) || !Modificable())
        return;
    IBusquedaDatos *busqueda = BusquedaDatos();
    // With no search service, or when the user chooses nothing, the order becomes 0 and the import
    // ends quietly. The first value of the row chosen must be a whole number above zero.
    const QVariant elegido = busqueda ? busqueda->BuscarDato(QStringLiteral("ORDENF"), 0, {}) : QVariant();
    bool entero = false;
    const int orden = elegido.isNull() ? 0 : elegido.toStringList().value(0).trimmed().toInt(&entero);
    if (!entero || orden <= 0)
        return;
    if (bd::Fila(QStringLiteral("SELECT Situacion FROM ORDENF WHERE NumeroOrden = ?"), {orden})
                .value(QStringLiteral("Situacion"))
                .toString()
                .trimmed() == u"Cerrada" &&
        !Confirmado(QStringLiteral("La orden está cerrada. ¿Está seguro de que desea continuar?")))
        return;

    // The guard frees the proposal form on each way out of the method. It must live until the end,
    // as "lineas" below refers to the form's own table.
    auto *propuesta = TForm::Create<TfFactpvot>(this);
    const auto liberar = OnScopeExit([propuesta] { propuesta->Free(); });
    const QDateTime fecha = Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime();
    // The proposal is worked out from these fields, so all of them are set before
    // CalcularPropuesta. Customer, date, currency and exchange rate come from the note, not from
    // the order.
    propuesta->EditNumeroOrden->setText(QString::number(orden));
    propuesta->CodigoCliente = Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
    propuesta->Fecha = fecha;
    propuesta->CodigoMoneda = Table1->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger();
    propuesta->CambioMoneda = Table1->FieldByName(QStringLiteral("Cambio"))->AsBCD();
    propuesta->CalcularPropuesta();
    if (propuesta->ShowModal() != mrOk)
        return;
    // Empty means that the order stays open. The date is asked for before the transaction starts,
    // so no locks are held while the user types; giving up the date gives up the whole import, not
    // just the closing.
    QString fechaFinal;
    if (Confirmado(QStringLiteral("¿Desea terminar la Orden ") + QString::number(orden) + QStringLiteral("?"))) {
        fechaFinal = FechaTerminacion(orden, fecha);
        if (fechaFinal.isEmpty())
            return;
    }
    // Inside another unit of work the lines would be committed or undone with it: refused.
    if (!CheckHayTransaccionActivaNOK()) {
        ReleerTablas();
        return;
    }

    TQVNTable &lineas = *propuesta->Temporal;
    // Holds the outcome: empty while all goes well, "-" for a failure without a text to add, or
    // else the reason to show. Its being empty is also the condition that keeps the loop running.
    QString fallo;
    {
        TTransaccion transaccion;
        ++procesoPropio_;
        reglas_->EsImportacionOT = true;
        Table2->DisableControls();
        // Declared after the transaction, so it runs before the transaction object is destroyed.
        // It restores the flags, the counter and the grid on success, failure or exception alike;
        // a DisableControls without its pair would leave the grid frozen.
        const auto fin = OnScopeExit([this] {
            Table2->EnableControls();
            reglas_->EsImportacionOT = false;
            reglas_->NumeroOrdenSinValorar = 0;
            --procesoPropio_;
        });
        const int cliente = propuesta->CodigoCliente;
        int numero = 0;
        bool primera = true;
        try {
            // The closing goes first, inside the transaction, so a line that fails later also
            // undoes it.
            if (!fechaFinal.isEmpty())
                bd::Ejecutar(
                    QStringLiteral("UPDATE ORDENF SET FechaFinal = ?, Situacion = 'Cerrada' WHERE NumeroOrden = ?"),
                    {TextoAFechaHora(fechaFinal).ToQDateTime(), orden});
            for (lineas.First(); !lineas.Eof() && fallo.isEmpty(); lineas.Next()) {
                const auto de = [&lineas](const char *Campo) { return lineas.FieldByName(QString::fromLatin1(Campo)); };
                numero = de("Linea")->AsInteger();
                // An order without a price of its own lists in it every priced line it bills.
                if (primera && de("Importe")->AsBCD().IsZero())
                    reglas_->NumeroOrdenSinValorar =
                        ParteReferenciaDocumento(QStringLiteral("OT"),
                                                 LineasDeTexto(de("DescripcionAmpliada")->AsString()).value(0))
                            .toInt();
                // Just the first line of the proposal decides whether the order lacks a price; a
                // later line with a zero amount does not change NumeroOrdenSinValorar.
                primera = false;
                const QString articulo = de("CodigoArticulo")->AsString();
                const Decimal cantidad = de("Cantidad")->AsBCD();
                Table2->Append();
                const auto poner = [this](const char *Campo, const QVariant &Valor) {
                    Table2->FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
                };
                // These fields have the same name on both sides and are copied as they are. The
                // price is the exception: PrecioVenta in the proposal goes to Precio in the line.
                // VAT, surcharge and commission are worked out below for the note's customer.
                for (const char *campo : {"CodigoArticulo", "Descripcion", "DescripcionAmpliada", "Cantidad", "Dto1",
                                          "Dto2", "Dto3", "Importe"})
                    poner(campo, de(campo)->Value());
                poner("Precio", de("PrecioVenta")->Value());
                poner("PorcentajeIVA",
                      MDAlmacen->PorcentajeIVAVenta(cliente, articulo, reglas_->ModalidadIVASerie).ToVariant());
                poner("PorcentajeRgo",
                      MDAlmacen->PorcentajeRgoVenta(cliente, articulo, reglas_->ModalidadIVASerie).ToVariant());
                poner("TipoComision", MDAlmacen->TipoComisionVenta(articulo));
                poner("Comision",
                      MDAlmacen
                          ->ComisionVenta(cliente, Table1->FieldByName(QStringLiteral("CodigoAgente"))->AsInteger(),
                                          articulo, cantidad, fecha)
                          .ToVariant());
                try {
                    // Runs Table2BeforePost and Table2AfterPost, with their checks and movements.
                    // An Abort carries no text of its own, hence the "-"; other exceptions give
                    // their message as the reason. In both cases the line is cancelled so that the
                    // dataset is not left inserting.
                    Table2->Post();
                } catch (const EAbort &) {
                    Table2->Cancel();
                    fallo = QStringLiteral("-");
                } catch (const std::exception &e) {
                    Table2->Cancel();
                    fallo = QString::fromUtf8(e.what());
                }
                // Table2AfterPost marks an error instead of throwing it, so a Post that returns
                // normally is not yet a success. Without this test the loop would go on with lines
                // that are going to be undone.
                if (fallo.isEmpty() && TransaccionConError)
                    fallo = QStringLiteral("-");
            }
        } catch (const std::exception &e) {
            fallo = QString::fromUtf8(e.what());
        }
        if (!fallo.isEmpty()) {
            MensajeAviso(QStringLiteral("¡No ha sido posible importar la línea ") + QString::number(numero) +
                         QStringLiteral(" de la Orden de Trabajo ") + QString::number(orden) + u'!' +
                         (fallo == u"-" ? QString() : QStringLiteral(" Motivo: ") + fallo));
            MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
            transaccion.Deshacer();
        } else if (!transaccion.Finalizar()) {
            fallo = QStringLiteral("-");
        }
    }
    // Done once the block has ended, with the transaction over and the grid's controls active
    // again, so the screen shows what the database really holds.
    if (!fallo.isEmpty())
        ReleerTablas();
    else {
        TModuloDatos::RefrescarTabla(Table1);
        Table2->Refresh();
    }
    MostrarTotales();
}

} // namespace qvn

// A copy of the note on screen under a new date, time and number (a series'
// next one when notes are numbered by series), its amounts and quantities
// negated for a return, its lines posted again so that they move their own
// stock; and the component lines of the current line's article. The copy is
// one unit of work: a failed step leaves no copy and the original untouched.
#include "Factalba.h"

#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// The copy's header values other than the copied ones.
struct TDatosCopia
{
    // Day and time are kept apart: Fecha carries midnight, and Hora carries the fixed day
    // 30-12-1899, day zero of a TDateTime.
    QDateTime Fecha, Hora;
    int Numero = 0; // proposed by the series; 0: the copy asks for it
    // 0 here, or an empty ModalidadIVASerie, means that the series imposes nothing and the copied
    // value stands. Both stay so when notes are not numbered by series.
    int FormaPagoSerie = 0;
    QString ModalidadIVASerie;
};

} // namespace

// Works in three stages. The date, time and series are asked for first, while nothing is written
// and a return costs nothing. The copy is then made and adjusted inside one transaction, with each
// failure ending in motivo or in a silent abort. Last, the tables are reread and placed on the
// copy or back on the original.
void TfFACTALBA::pbDuplicarClick(TComponent *Sender)
{
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty() || !MDFacturacion || !ModuloDatos || !Modificable())
        return;
    if (Table1->Filtered()) {
        MensajeAviso(QStringLiteral("¡Para realizar esta acción la tabla no puede estar filtrada!"));
        return;
    }
    // Both buttons share this handler; the sender alone decides whether the signs are turned.
    const bool negativo = Sender == pbDuplicar2_AlbaranNegativo;

    TDatosCopia copia;
    QString fechaHora = DateTimeToStr(TDateTime::FromQDateTime(Clock::Now()));
    MensajePedirTexto(QStringLiteral("Introduzca la Fecha y Hora del nuevo albarán: "), fechaHora);
    // The text is split at its first space, and the size of the date tells where the time begins.
    // With a date of ten characters, mid(10) leaves " 09:30:00", trimmed to "09:30:00". When only
    // a date is typed, hora is empty and EsHoraValida decides on it.
    const QString fecha = ObtenerToken(0, fechaHora.trimmed(), QStringLiteral(" "));
    const QString hora = fechaHora.trimmed().mid(fecha.size()).trimmed();
    if (!EsFechaValida(fecha, QStringLiteral("Fecha")) || !EsHoraValida(hora, QStringLiteral("Hora")))
        return;
    copia.Fecha = QDateTime(TextoAFechaHora(fecha).ToQDateTime().date(), QTime(0, 0));
    copia.Hora = QDateTime(QDate(1899, 12, 30), TextoAFechaHora(hora).ToQDateTime().time());

    if (Series()) {
        // The current note's own series is proposed; clearing the text gives the duplication up
        // without a notice.
        QString serie = QString::number(ModuloDatos->GetSerie(CampoClave()->AsLargeInt(), {}));
        MensajePedirTexto(QStringLiteral("Introduzca la Serie del nuevo albarán:"), serie);
        if (serie.trimmed().isEmpty())
            return;
        bool entero = false;
        // Text that is not a whole number never reaches the query: "7A" leaves entero false, so
        // the row is empty and the number -1, and the notice below appears. "7" must both exist in
        // SERIE and yield a number other than -1.
        const int codigo = serie.trimmed().toInt(&entero);
        const QVariantMap fila =
            entero ? bd::Fila(QStringLiteral("SELECT Codigo, FormaPago, ModalidadIVA FROM SERIE WHERE Codigo = ?"),
                              {codigo})
                   : QVariantMap();
        copia.Numero = entero ? MDFacturacion->NuevoNumeroAlbaran(codigo) : -1;
        if (fila.isEmpty() || copia.Numero == -1) {
            MensajeAviso(QStringLiteral("¡No existe la Serie!"));
            return;
        }
        copia.FormaPagoSerie = fila.value(QStringLiteral("FormaPago")).toInt();
        copia.ModalidadIVASerie = fila.value(QStringLiteral("ModalidadIVA")).toString().trimmed();
    }

    // Another process's leftover transaction would take the copy with it.
    if (!CheckHayTransaccionActivaNOK()) {
        ReleerTablas();
        return;
    }
    // Remembered now because the duplication moves Table1 to the copy; a failure needs this key to
    // find the way back.
    const QString original = CampoClave()->AsString();
    QString motivo, numero;
    bool hecho = false;
    {
        // The block ends the transaction object before the notice and the rereading further down,
        // so no message box from there holds it open.
        TTransaccion transaccion;
        ++procesoPropio_;
        // Declared after the transaction and so run before its end. It undoes the count and the
        // rules' flag on each exit, exceptions included; a flag left set would make later edits
        // count as part of a duplication.
        const auto fin = OnScopeExit([this] {
            --procesoPropio_;
            reglas_->EsDuplicacionAlbaran = false;
        });
        try {
            // Without a series' number the copy asks for its own.
            const QString resultado =
                copia.Numero > 0
                    ? ModuloDatos->DuplicarCabecerasLineasX(Table1, {Table2}, QString::number(copia.Numero))
                    : ModuloDatos->DuplicarCabecerasLineasX(Table1, {Table2});
            // An empty result is success. Text containing "Error" is kept as the reason to show;
            // other text stops the copy without a notice. Both leave through EAbort.
            if (resultado.contains(u"Error"))
                motivo = resultado;
            if (!resultado.isEmpty())
                throw EAbort();
            // Table1 stands on the copy from here on, so the key field now gives the new number.
            numero = CampoClave()->AsString();
            const int cliente = Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
            MostrarAviso(QStringLiteral("Aviso de Albarán:"),
                         bd::Fila(QStringLiteral("SELECT TextoAviso FROM CLIENTE WHERE Codigo = ?"), {cliente})
                             .value(QStringLiteral("TextoAviso"))
                             .toString());

            // The series' payment terms and freight taxes, else the copied ones.
            QVariantList valores{copia.Fecha, copia.Hora};
            // The values must follow the order of the question marks: date, time, then payment
            // terms and the two freight percentages if they apply, and the note's number last.
            // Without a series that makes two assignments and three values.
            QString asignaciones = QStringLiteral("Fecha = ?, Hora = ?");
            if (copia.FormaPagoSerie != 0) {
                asignaciones += QStringLiteral(", CodigoFPago = ?");
                valores << copia.FormaPagoSerie;
            }
            if (MDAlmacen && !copia.ModalidadIVASerie.isEmpty() && copia.ModalidadIVASerie != u"S/Cuenta") {
                asignaciones += QStringLiteral(", PorcentajeIVAPortes = ?, PorcentajeRgoPortes = ?");
                valores << MDAlmacen->PorcentajeIVAPortes(cliente, copia.ModalidadIVASerie).ToVariant()
                        << MDAlmacen->PorcentajeRgoPortes(cliente, copia.ModalidadIVASerie).ToVariant();
            }
            bd::Ejecutar(QStringLiteral("UPDATE ALBARAN SET ") + asignaciones +
                             QStringLiteral(" WHERE NumeroAlbaran = ?"),
                         valores << numero.toLongLong());
            // Turns the sign rather than forcing a negative: freight of 12.50 becomes -12.50, and
            // copying a negative note this way gives a positive one.
            if (negativo)
                bd::Ejecutar(QStringLiteral("UPDATE ALBARAN SET ImportePortes = -ImportePortes, ImporteEmbalaje = "
                                            "-ImporteEmbalaje, ImporteAnticipo = -ImporteAnticipo, Seguros = "
                                            "-Seguros, Fletes = -Fletes WHERE NumeroAlbaran = ?"),
                             {numero.toLongLong()});
            // The copy's lines owe nothing yet to a movement, an invoice or an order.
            bd::Ejecutar(QStringLiteral("UPDATE LALBARAN SET NumeroMovimiento = 0, NumeroMovimientoEntrada = 0, "
                                        "NumeroFactura = 0, NumeroFacturaProvisional = 0, UltimoEnvioAceptado = "
                                        "0, NumeroRegistro = 0, LineaRegistro = 0 WHERE NumeroAlbaran = ?"),
                         {numero.toLongLong()});
            // Quantity and amount turn together: 3 units for 30.00 become -3 for -30.00, and their
            // ratio stays the same.
            if (negativo)
                bd::Ejecutar(QStringLiteral("UPDATE LALBARAN SET Cantidad = -Cantidad, Cantidad2 = -Cantidad2, "
                                            "Importe = -Importe WHERE NumeroAlbaran = ?"),
                             {numero.toLongLong()});

            // Set before the rereading and the posting, so that the rules know of the duplication
            // during both. The rereading is needed because the statements above changed the
            // database without passing through Table1 and Table2.
            reglas_->EsDuplicacionAlbaran = true;
            ReleerTablas();
            QString fallo;
            // A line that fails marks the transaction as wrong and leaves its text in fallo. That
            // text becomes the reason, which skips the packaging and transport step and keeps
            // hecho false.
            RegrabarLineas(TReglasAlbaran::PrimeraLineaGenerada, [&fallo] {
                MarcarErrorTransaccion();
                if (fallo.isEmpty())
                    fallo = QStringLiteral("¡ Movimiento no registrado !");
            });
            if (!fallo.isEmpty())
                motivo = fallo;
            else
                reglas_->AsignarEmbalajeYTransporte();
            // Finalizar is called only when no reason was noted, and the copy counts as made only
            // if it succeeds too.
            hecho = motivo.isEmpty() && transaccion.Finalizar();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            motivo = QString::fromUtf8(e.what());
        }
    }
    if (!hecho && !motivo.isEmpty())
        MensajeAviso(QStringLiteral("¡No se ha podido duplicar el registro! Motivo: ") + motivo);
    // The copy on screen, or the original when nothing was copied.
    TModuloDatos::RefrescarTabla(Table1);
    // The search follows the refresh, so a new copy can be found; the lines are reread after it,
    // once the header is in place.
    Table1->FindKey({hecho ? numero : original});
    Table2->Refresh();
    Table2->First();
    MostrarTotales();
}

// Reads quantity, article and route from the current line, fetches the route's components, and
// enters each as a line of its own. A component that is refused is dropped and the next one is
// tried, so part of the list may be added.
void TfFACTALBA::pbAgregar2_ComponentesClick(TComponent *)
{
    if (Table2->IsEmpty() || Editando(Table2) || !MDAlmacen || !Modificable())
        return;
    // Read before the loop, as Append moves Table2 away from this line. It multiplies each
    // component's quantity: 5 units with 2 of a component in each give a line of 10.
    const Decimal cantidad = Table2->FieldByName(QStringLiteral("Cantidad"))->AsBCD();
    const QString ruta = MDAlmacen->VersionARuta(Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(),
                                                 Table2->FieldByName(QStringLiteral("Version"))->AsString(), {});
    if (ruta.isEmpty())
        return;
    const QList<QVariantMap> componentes = bd::Filas(
        QStringLiteral("SELECT CodigoComponente, Cantidad FROM COMPONEN WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
        {Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), ruta}, bd::SiHayTabla());
    for (const QVariantMap &c : componentes) {
        // Typed as a user would: the article's defaults and pricing apply.
        try {
            // A post may already have opened an empty line for the next entry; that line is used
            // instead of appending another.
            if (!Editando(Table2))
                Table2->Append();
            // Selects the grid column of the field, sets the value and runs the field's
            // validation, in that order, as typing would. A failed validation aborts this
            // component only, through the handler below.
            const auto teclear = [this](const QString &Campo, const QVariant &Valor) {
                const TDBGridColumns &columnas = DBGridLineas->Columns();
                for (int i = 0; i < columnas.Count(); ++i)
                    if (columnas.Items(i)->FieldName() == Campo)
                        DBGridLineas->SetSelectedIndex(i);
                Table2->FieldByName(Campo)->SetAsVariant(Valor);
                if (!reglas_->ValidacionLinea(Campo))
                    Abort();
            };
            // The article goes first, so that what its validation fills in is already there when
            // the quantity is validated.
            teclear(QStringLiteral("CodigoArticulo"), c.value(QStringLiteral("CodigoComponente")));
            teclear(QStringLiteral("Cantidad"),
                    (ventas::Importe(c.value(QStringLiteral("Cantidad"))) * cantidad).ToVariant());
            GrabarDatos(Table2);
        } catch (const EAbort &) {
            Table2->Cancel();
        } catch (const std::exception &e) {
            Table2->Cancel();
            MensajeAviso(QStringLiteral("Imposible grabar el registro. Motivo: ") + QString::fromUtf8(e.what()));
        }
    }
    // The empty line the last post opened.
    if (Table2->State() == TDataSetState::dsInsert)
        Table2->Cancel();
    MostrarTotales();
}

} // namespace qvn

// Resolved service notices billed through the note form: a new note
// (numbered from the series asked, the first series offered) or the one on
// screen, the notices picked in "Seleccionar los Avisos a Incorporar", the
// note written by the notice rules (ImportacionAvisos.h) in one unit of work.
#include "Factalba.h"

#include "Gsatiavi.h"
#include "ImportacionAvisos.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>

namespace qvn {

// Gathers every choice into a TImportacion before anything is written: new or existing note, its
// number, series data and notices. ImportarAvisos then does the writing and returns the note's
// number, which the form uses to move to it.
void TfFACTALBA::pbImportar3_AvisosSATClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || !MDFacturacion || !ModuloDatos || !Modificable())
        return;
    TModuloDatos::RefrescarTabla(Table1);
    // A filter could hide the written note from the FindKey at the end, so filters are refused
    // before anything is asked.
    if (TModuloDatos::TieneFiltros(Table1)) {
        MensajeAviso(QStringLiteral("¡Debe eliminar los filtros antes de realizar este proceso!"));
        return;
    }
    // Only an exact "SI" creates a note; another answer, or none, means the note on screen.
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("¿Desea crear un nuevo albarán?"), QStringLiteral("NO"), respuesta);
    importacionavisos::TImportacion importacion;
    importacion.Nuevo = respuesta == u"SI";
    if (importacion.Nuevo) {
        // The series' payment and VAT hold for this import only.
        const auto restaurar =
            OnScopeExit([this, forma = reglas_->FormaPagoSerie, modalidad = reglas_->ModalidadIVASerie] {
                reglas_->FormaPagoSerie = forma;
                reglas_->ModalidadIVASerie = modalidad;
            });
        // Cleared before the number is asked, so that values left from an earlier note cannot pass
        // for those of this series.
        reglas_->FormaPagoSerie = 0;
        reglas_->ModalidadIVASerie.clear();
        if (!NumeroNuevoAlbaran(importacion.NumeroAlbaran, false))
            return;
        // Copied here because the guard puts the earlier values back when this block ends.
        importacion.FormaPagoSerie = reglas_->FormaPagoSerie;
        importacion.ModalidadIVASerie = reglas_->ModalidadIVASerie;
    } else {
        if (Table1->IsEmpty())
            return;
        importacion.NumeroAlbaran = CampoClave()->AsInteger();
        importacion.ModalidadIVASerie = MDFacturacion->CalculaModalidadIVASerie(importacion.NumeroAlbaran);
    }

    auto *seleccion = TForm::Create<TfGSATIAVI>(this);
    const auto liberar = OnScopeExit([seleccion] { seleccion->Free(); });
    // 0 when no note is on screen, which can only happen on the way to a new one.
    const int cliente = Table1->IsEmpty() ? 0 : Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
    CodigoClienteImportacionAvisos = cliente;
    seleccion->ImportacionAvisos();
    importacion.Avisos = seleccion->ListaAvisoSeleccionado;
    if (importacion.Avisos.isEmpty())
        return;
    // Checked for each notice before the unit of work starts. With a note of customer 120 and
    // notices invoiced to 120 and 85, the second one stops the import and nothing is written. A
    // notice that is not found reads as customer 0.
    if (!importacion.Nuevo)
        for (const QString &aviso : std::as_const(importacion.Avisos))
            if (bd::Fila(QStringLiteral("SELECT CodigoClienteFactura FROM AVISO WHERE NumeroAviso = ?"), {aviso},
                         bd::SiHayTabla())
                    .value(QStringLiteral("CodigoClienteFactura"))
                    .toInt() != cliente) {
                MensajeAviso(QStringLiteral("¡El Código de Cliente debe ser igual al del albarán existente!"));
                return;
            }
    // Another process's leftover transaction would take the note with it.
    if (!CheckHayTransaccionActivaNOK()) {
        ReleerTablas();
        return;
    }
    int numero = 0;
    {
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Importación de Avisos"),
                                     QStringLiteral("Importando..."));
        // Marks the unit of work as this form's own while the import runs. The guard lowers the
        // count and closes the progress message even if the import throws.
        ++procesoPropio_;
        const auto fin = OnScopeExit([this] {
            --procesoPropio_;
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
        });
        numero = importacionavisos::ImportarAvisos(importacion);
    }
    TModuloDatos::RefrescarTabla(Table1);
    if (numero > 0) {
        // The move to the note comes first, because the risk notice takes the customer from the
        // current row.
        Table1->FindKey({numero});
        AvisosRiesgoCliente(Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger());
    }
    Table2->Refresh();
    MostrarTotales();
}

} // namespace qvn

// The inspection entry's stores and deletes as they post a report to its
// document, and the actions of its top bar.
#include "Caliinsp.h"

#include "Caligama.h"
#include "Calincon.h"

#include <quality/ConsultasCalidad.h>
#include <quality/EstadoInspeccion.h>
#include <quality/GanchosInspeccion.h>
#include <quality/MDCalidad.h>
#include <quality/ParametrosListadosCalidad.h>
#include <quality/ReglasInspeccion.h>

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/Exception.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/rtl/DateTime.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QScopeGuard>
#include <utility>

namespace qvn {

namespace {

// True for a document that starts with none of the six prefixes: "OF:120" gives false, while a
// reference without a prefix, or an empty one, gives true. Case and colon count, so "of:120" or
// "OF120" also give true. ComprobarEliminacion uses it to decide on its extra question.
bool EsReferenciaRecepcion(const QString &Documento)
{
    for (const char *prefijo : {"OF:", "PP:", "OT:", "UI:", "UE:", "UC:"})
        if (Documento.startsWith(QLatin1String(prefijo)))
            return false;
    return true;
}

// Another program by its form name, once the user's right to its title is granted.
TForm *AbrirProgramaCalidad(const QString &Titulo, const QString &NombreForm)
{
    // Without the data module or the user's right the result is null, so a caller that uses the
    // form must test it first.
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, Titulo))
        return nullptr;
    TForm *form = nullptr;
    LlamarPrograma(ClaseFormRegistrada(NombreForm), form, NombreForm, QStringLiteral("Create"));
    return form;
}

} // namespace

// Reads the record Table1 stands on at the moment of the call. Code that moves or deletes that
// record must take the number beforehand.
int TfCALIINSP::Numero() const
{
    return Table1->FieldByName(QStringLiteral("NumeroInforme"))->AsInteger();
}

// Places the six buttons from left to right and wires the delete commands. PanelNavegador,
// PanelControl, pbEliminar, the menu items and both tables must exist before it runs.
void TfCALIINSP::CrearAcciones()
{
    int x = PanelNavegador->Left() + PanelNavegador->Width() + 40;
    // The helper holds x by reference, so each call moves the next button on: 104 wide plus a gap
    // of 4 makes 108. With the navigator ending at 200 the buttons start at 240, 348, 456 and so
    // on.
    const auto boton = [this, &x](const char *Nombre, const char *Caption, const char *Hint,
                                  void (TfCALIINSP::*Click)(TComponent *)) {
        auto *b = Add<TSpeedButton>(PanelControl, QString::fromLatin1(Nombre), TBounds{x, 4, 104, 25},
                                    [this, Caption, Hint, Click](TSpeedButton &s) {
                                        // The captured pointers outlive the call because they
                                        // point to string literals. Captions and hints are read as
                                        // UTF-8 for their accents.
                                        s.SetCaption(QString::fromUtf8(Caption));
                                        s.SetHint(QString::fromUtf8(Hint));
                                        s.SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
                                    });
        x += 108;
        return b;
    };
    pbGenerar_InformeInspeccionAuto =
        boton("pbGenerar_InformeInspeccionAuto", "Automático", "Cumplimentar automáticamente el informe",
              &TfCALIINSP::pbGenerar_InformeInspeccionAutoClick);
    pbDuplicar =
        boton("pbDuplicar", "Duplicar", "Duplicar el informe actual en otro nuevo", &TfCALIINSP::pbDuplicarClick);
    pbAccederA_InformeNoConformidad =
        boton("pbAccederA_InformeNoConformidad", "No Conformidad", "Informes de No Conformidad",
              &TfCALIINSP::pbAccederA_InformeNoConformidadClick);
    pbAccederA2_AccesoGama =
        boton("pbAccederA2_AccesoGama", "Gama", "Gama de Control", &TfCALIINSP::pbAccederA2_AccesoGamaClick);
    pbImprimir2_Etiquetas =
        boton("pbImprimir2_Etiquetas", "Etiquetas", "Imprimir las etiquetas de las piezas inspeccionadas",
              &TfCALIINSP::pbImprimir2_EtiquetasClick);
    pbImprimir = boton("pbImprimir", "Imprimir", "Imprimir el informe", &TfCALIINSP::pbImprimirClick);
    // The menu item and the navigator button share one handler, so both ways of deleting ask the
    // same question and run in the same transaction.
    Item(QStringLiteral("Eliminar1"))->SetOnClick([this](TComponent *Sender) { EliminarInformeClick(Sender); });
    pbEliminar->SetOnClick([this](TComponent *Sender) { EliminarInformeClick(Sender); });
    Item(QStringLiteral("EliminacionMultiple1"))->SetOnClick([this](TComponent *Sender) {
        EliminacionMultipleInformesClick(Sender);
    });
    eliminacion_.Vigilar(Table1);
    // Removing a line can change the state of the report, so it is assigned again. A multiple
    // deletion skips this.
    Table2->SetAfterDelete([this](TDataSet *) {
        if (!(ModuloDatos && ModuloDatos->EsEliminacionMultiple))
            GanchosInspeccion().AsignaEstadoInspeccion(Numero());
    });
}

// An incomplete report is left alone. Table1AfterPost passes true, so the old posting is taken
// back with the data kept from before the edit, and only then is the report posted again.
// Table2AfterPost passes false and goes straight to the posting.
void TfCALIINSP::ActualizarSiCompleto(bool Desactualizar)
{
    const TCompletitudInspeccion completitud = CompletitudInspeccion(Numero());
    if (completitud == TCompletitudInspeccion::Incompleto)
        return;
    if (Desactualizar)
        GanchosInspeccion().DesactualizaInspeccion(Numero(), datosAnteriores_);
    GanchosInspeccion().ActualizaInspeccion(Numero());
    // The report is already posted here, so answering NO leaves the posting in place. The question
    // needs a rejection and the setting at "SI".
    if (completitud != TCompletitudInspeccion::CompletoConRechazo || !MDCalidad ||
        MDCalidad->GenerarInformesNC() != u"SI")
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea generar un Informe de No Conformidad de la inspección?"),
                        QStringLiteral("NO"), respuesta);
    // Report 57 is referred to as "II:57". ComprobarEliminacion and the "No Conformidad" button
    // look for the same text, so the three must change together.
    if (respuesta == u"SI")
        GanchosInspeccion().GenerarInformeNoConformidad(QStringLiteral("II:") + QString::number(Numero()));
}

void TfCALIINSP::Table1AfterPost(TDataSet *DataSet)
{
    // Reads the mark and clears it in one step, so the next post of this header counts as an edit.
    if (std::exchange(insertado_, false)) {
        InsertarLineasGama(Numero(), DataSet->FieldByName(QStringLiteral("CodigoGama"))->AsString());
    } else {
        Table2->DisableControls();
        ActualizarSiCompleto(true);
        Table2->EnableControls();
    }
    // InsertarLineasGama is not given Table2, so the grid shows the new lines only after this
    // refresh.
    TModuloDatos::RefrescarTabla(Table2);
}

void TfCALIINSP::Table2AfterPost(TDataSet *)
{
    // Posts the report if it is complete, then compares its stored state before and after the
    // assignment, to notice a finished report that went back to pending.
    ActualizarSiCompleto(false);
    // Must be read before AsignaEstadoInspeccion: afterwards the earlier state would be lost and
    // the step from "Terminado" to "Pendiente" could not be recognised.
    const QString antes =
        ValorCalidad(QStringLiteral("SELECT Estado FROM INSPECC WHERE NumeroInforme = ?"), {Numero()}).toString();
    GanchosInspeccion().AsignaEstadoInspeccion(Numero());
    const QVariantMap informe = FilaCalidad(
        QStringLiteral("SELECT Estado, NumeroDocumento, CodigoArticulo FROM INSPECC WHERE NumeroInforme = ?"),
        {Numero()});
    const QString documento = informe.value(QStringLiteral("NumeroDocumento")).toString();
    // A finished receipt report that is pending again no longer holds its material transferred.
    if (antes == u"Terminado" && informe.value(QStringLiteral("Estado")).toString() == u"Pendiente" &&
        !documento.startsWith(u"OF:") && !documento.startsWith(u"PP:"))
        GanchosInspeccion().EliminaTraspasosMaterialInspeccionado(
            Numero(), informe.value(QStringLiteral("CodigoArticulo")).toString());
}

// Deletes what hangs from the report: its lines, its posting and its non-conformity reports. An
// exception leaving this method is what keeps the report. The statements rely on the transaction
// of EliminarInformeClick, or in a multiple deletion on the one begun here.
void TfCALIINSP::ComprobarEliminacion()
{
    const QString documento = Table1->FieldByName(QStringLiteral("NumeroDocumento"))->AsString();
    const bool multiple = ModuloDatos && ModuloDatos->EsEliminacionMultiple;
    // A multiple deletion is not asked report by report: EliminacionMultipleInformesClick has put
    // the question once for the whole batch.
    if (EsReferenciaRecepcion(documento) && !multiple) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("El informe de inspección afecta a un registro de entrada. Es posible que "
                                           "tenga que revisarlo posteriormente. ¿Desea continuar?"),
                            QStringLiteral("NO"), respuesta);
        // Abort raises EAbort, which EliminarInformeClick catches to undo its transaction without
        // a message.
        if (respuesta != u"SI")
            Abort();
    }
    // Begun before the first DELETE so that the whole cascade of this report falls inside it.
    if (multiple)
        eliminacion_.Iniciar();
    const int numero = Numero();
    bd::Ejecutar(QStringLiteral("DELETE FROM LINSPECC WHERE NumeroInforme = ?"), {numero});
    GanchosInspeccion().DesactualizaInspeccion(numero, QString());
    bd::Ejecutar(QStringLiteral("DELETE FROM NOCONFM WHERE NumeroDocumento = ?"),
                 {QStringLiteral("II:") + QString::number(numero)});
    // A statement of the cascade that failed without raising still keeps the report.
    if (TransaccionConError)
        throw EDatabaseError(QString());
}

// Deletes the current report as one unit: Table1->Delete leads to ComprobarEliminacion, and either
// everything is committed or everything is undone.
void TfCALIINSP::EliminarInformeClick(TComponent *)
{
    // Both tables must be browsing, so a header or line still being edited blocks the delete.
    if (Table1->IsEmpty() || Table1->State() != TDataSetState::dsBrowse || Table2->State() != TDataSetState::dsBrowse)
        return;
    // The cascade is a unit of work of its own: inside another one it could not be undone alone.
    if (TransaccionIniciada || TransaccionConError) {
        MensajeAviso(QStringLiteral("¡ Hay otra transacción activa en curso !. Debe finalizarla previamente."));
        return;
    }
    QString respuesta;
    MensajeConfirmacion(Declaracion().PreguntaEliminacion, QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    // Taken before the delete, because afterwards Table1 no longer stands on this report and the
    // error message has to name it.
    const int numero = Numero();
    // Opened after the first question. The receipt question of ComprobarEliminacion is asked
    // inside it, so a NO there has to undo it.
    TTransaccion transaccion;
    try {
        Table2->DisableControls();
        Table1->Delete();
        Table2->EnableControls();
        // When the commit does not succeed, control falls through to the refreshes at the end,
        // which read both tables again.
        if (transaccion.Finalizar())
            return;
    } catch (const EAbort &) {
        // The exception skipped the EnableControls after the delete, so each handler repeats it.
        // Without it the grid of lines would stay disabled.
        Table2->EnableControls();
        transaccion.Deshacer();
        return;
    } catch (const std::exception &Error) {
        Table2->EnableControls();
        const QString motivo = TextoExcepcion(Error);
        // A failure without text gets only the general notice below.
        if (!motivo.isEmpty())
            MensajeInformacion(QStringLiteral("¡Se ha producido un error eliminando el informe: ") +
                               QString::number(numero) + QStringLiteral("! Motivo: ") + motivo);
        transaccion.Deshacer();
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
    }
    TModuloDatos::RefrescarTabla(Table1);
    TModuloDatos::RefrescarTabla(Table2);
}

void TfCALIINSP::EliminacionMultipleInformesClick(TComponent *Sender)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Los informes podrían afectar a registros de entrada. Es posible que tenga que "
                                       "revisarlos posteriormente. ¿Desea continuar en cualquier caso?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    EliminacionMultiple1Click(Sender);
    // Runs once the batch has ended, for a unit of work that ComprobarEliminacion began and that
    // was not finished.
    eliminacion_.Deshacer();
    TModuloDatos::RefrescarTabla(Table2);
}

void TfCALIINSP::pbGenerar_InformeInspeccionAutoClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Realmente desea cumplimentar automáticamente el informe?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    // The hook gets only the number and the result to fill in, not the form's tables, so both are
    // refreshed afterwards.
    GanchosInspeccion().CumplimentaInspeccion(Numero(), QStringLiteral("Aceptado"));
    TModuloDatos::RefrescarTabla(Table1);
    TModuloDatos::RefrescarTabla(Table2);
}

// Copies header and lines, then edits the copy to give it the new document, today's date and zero
// quantities. Pending edits must be finished first.
void TfCALIINSP::pbDuplicarClick(TComponent *)
{
    if (Table1->State() != TDataSetState::dsBrowse || Table2->State() != TDataSetState::dsBrowse) {
        MensajeAviso(QStringLiteral("¡Debe finalizar la edición previamente!"));
        return;
    }
    if (Table1->IsEmpty() || !ModuloDatos)
        return;
    QString documento = Table1->FieldByName(QStringLiteral("NumeroDocumento"))->AsString();
    // The variable carries the current document in as the proposal and brings the answer back. An
    // empty text gives up the duplication.
    MensajePedirTexto(QStringLiteral("Introduzca el nuevo Número de Documento: "), documento);
    if (documento.isEmpty())
        return;
    // Stays set during the copy and also during the edit and post that follow. The guard clears it
    // on every way out.
    duplicando_ = true;
    const auto fin = qScopeGuard([this] { duplicando_ = false; });
    // A text returned here means the copy failed, so there is no new report to edit.
    if (!ModuloDatos->DuplicarCabecerasLineas(Table1, Table2).isEmpty())
        return;
    try {
        // Takes the last record as the copy, which holds only while the order of Table1 puts a new
        // report at the end.
        Table1->Last();
        Table1->Edit();
        Table1->FieldByName(QStringLiteral("Fecha"))->SetValue(QVariant::fromValue(Date()));
        for (const char *cantidad : {"Cantidad", "CantidadDefectuosas", "CantidadRetenida", "CantidadRecuperable"})
            Table1->FieldByName(QLatin1String(cantidad))->SetAsFloat(0);
        Table1->FieldByName(QStringLiteral("NumeroDocumento"))->SetAsString(documento);
        Table1->Post();
    } catch (const std::exception &) {
        // The state is tested because the exception may come with no edit open. Cancel drops only
        // these changes: the copied report stays, with the values it was copied with.
        if (Table1->State() != TDataSetState::dsBrowse)
            Table1->Cancel();
    }
    TModuloDatos::RefrescarTabla(Table1);
}

void TfCALIINSP::pbImprimirClick(TComponent *)
{
    // Both ends of the range are this report, so the listing is proposed for it alone. The
    // document range below is left fully open and excludes nothing.
    InformeInspeccionDesde = InformeInspeccionHasta = QString::number(Numero());
    DocumentoInspeccionDesde.clear();
    DocumentoInspeccionHasta = DocumentoHastaTodos();
    // "OF:120" gives "OF". Any other document, "PP:8" included, gives "Recepcion".
    TipoInspeccion = Table1->FieldByName(QStringLiteral("NumeroDocumento"))->AsString().startsWith(u"OF:")
                         ? QStringLiteral("OF")
                         : QStringLiteral("Recepcion");
    AbrirProgramaCalidad(QStringLiteral("Listado de Inspecciones"), QStringLiteral("fCALILINS"));
}

void TfCALIINSP::pbImprimir2_EtiquetasClick(TComponent *)
{
    // The labels have their own set of parameters, apart from those of pbImprimirClick but filled
    // by the same rules.
    EtiquetaInformeDesde = EtiquetaInformeHasta = QString::number(Numero());
    EtiquetaDocumentoDesde.clear();
    EtiquetaDocumentoHasta = DocumentoHastaTodos();
    TipoEtiquetaInspeccion = Table1->FieldByName(QStringLiteral("NumeroDocumento"))->AsString().startsWith(u"OF:")
                                 ? QStringLiteral("OF")
                                 : QStringLiteral("Recepcion");
    AbrirProgramaCalidad(QStringLiteral("Listado de Etiquetas de Inspecciones"), QStringLiteral("fCALILETI"));
}

void TfCALIINSP::pbAccederA_InformeNoConformidadClick(TComponent *)
{
    // The cast of a null form is null too, so the one test below covers a refused right as well as
    // a form of another class.
    auto *informes = dynamic_cast<TfCALINCON *>(AbrirProgramaCalidad(
        QStringLiteral("Introducción de Informes de No Conformidad"), QStringLiteral("fCALINCON")));
    if (!informes)
        return;
    // When a report is found, the form stays open on it. Otherwise the user is told and the form
    // just opened is closed again.
    if (!informes->Table1->Locate(QStringLiteral("NumeroDocumento"),
                                  QStringLiteral("II:") + QString::number(Numero()))) {
        MensajeInformacion(QStringLiteral("El informe no tiene documentos de No Conformidad asociados"));
        informes->Close();
    }
}

void TfCALIINSP::pbAccederA2_AccesoGamaClick(TComponent *)
{
    auto *gamas = dynamic_cast<TfCALIGAMA *>(
        AbrirProgramaCalidad(QStringLiteral("Maestro de Gamas de Control"), QStringLiteral("fCALIGAMA")));
    if (!gamas)
        return;
    // The two tables differ: the search runs in the one of the opened form, with the code read
    // from this form's report.
    if (!gamas->Table1->Locate(QStringLiteral("Codigo"),
                               Table1->FieldByName(QStringLiteral("CodigoGama"))->AsString())) {
        MensajeInformacion(QStringLiteral("¡No existe la Gama de Control!"));
        gamas->Close();
    }
}

} // namespace qvn

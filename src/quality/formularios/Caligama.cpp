/*
 * Adds to the generic master form the history grid, the special editors of the lines, and
 * deletion, copying and printing of a range. Table1 holds the header and drives Table2 and Table3
 * through the code, so both follow the current range. A single delete opens its transaction in
 * EliminarGamaClick, while a multiple one runs the inherited handler and opens a unit of work per
 * range in ComprobarEliminacion, which also removes the history. The constructor replaces the
 * inherited click handlers to make deletions take these paths.
 */
#include "Caligama.h"

#include <quality/GamasControl.h>
#include <quality/ParametrosListadosCalidad.h>

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/lists/Genevmem.h>
#include <genew/maestros/EliminacionLinea.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// Describes the tables, columns and pages that the base form is built from. The constructor and
// the drawing and editing handlers look line columns up by these field names, so a name changed
// here has to change there too.
TDeclaracionMaestro DeclaracionGamasControl()
{
    return TMaestro("fCALIGAMA", "GCNTROL", "Maestro de Gamas de Control")
        .Tamano(900, 600)
        .PreguntaEliminacion("¿Está seguro de querer eliminar el registro y todas sus líneas?")
        .Detalle("LGCNTROL", "Codigo")
        .Lineas("Linea", "DBGrid1",
                {{"Linea", "Línea"},
                 {"Descripcion", "Descripción"},
                 {"DescripcionAmpliada", "..."},
                 {"Especificacion", "Especificación"},
                 {"NCA", "NCA"},
                 {"TipoCaracteristica", "Tipo Característica"},
                 {"Muestra", "Muestra"},
                 {"Frecuencia", "Frecuencia"},
                 {"Instrumento", "Instrumento"},
                 {"MetodoAnalisis", "Método Análisis"},
                 {"Condiciones", "Condiciones"},
                 {"Modalidad", "Modalidad"},
                 {"PlanReaccion", "Plan Reacción"},
                 {"Observaciones", "Observaciones"}})
        .CabeceraYLineas()
        .Columna("Codigo", "Código")
        .Columna("Descripcion", "Descripción")
        .Pagina("TabGeneral", "General")
        .Columna("NivelModificacion", "Nivel de Modificación Actual")
        .Columna("Modalidad", "Modalidad",
                 {.Valores = ListaValores({"Auto", "Normal", "SemiAuto", "Documento", "Externa"}),
                  .SoloValores = true,
                  .Defecto = "Normal"})
        .Columna("PiezasContables", "Piezas Contables", SoloSiNo("SI"))
        .Pagina("TabObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 80});
}

// The declaration is moved into the base, so the parameter is spent in this body and later code
// reads it through Declaracion(). The detail table, grid, panels and menu items used below must
// already exist once the base constructor returns.
TfCALIGAMA::TfCALIGAMA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    Table2 = TablaDetalle;
    // A new line takes its modality from the range and starts without a tolerance.
    Table2->SetAfterInsert([this](TDataSet *DataSet) {
        // The header offers five modalities but a line's pick list has two, Auto and Normal, so
        // the header value passes through ModalidadLineaNueva instead of being copied directly.
        DataSet->FieldByName(QStringLiteral("Modalidad"))
            ->SetAsString(ModalidadLineaNueva(Table1->FieldByName(QStringLiteral("Modalidad"))->AsString()));
        DataSet->FieldByName(QStringLiteral("Especificacion"))->SetAsString(QString());
    });
    // Editors are chosen by field name and not by position, so reordering the declared columns
    // does not disturb them.
    for (int i = 0; i < DBGridDetalle->Columns().Count(); ++i) {
        TColumn *columna = DBGridDetalle->Columns().Items(i);
        const QString campo = columna->FieldName();
        if (campo == u"DescripcionAmpliada" || campo == u"Especificacion" || campo == u"PlanReaccion")
            columna->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
        else if (campo == u"TipoCaracteristica")
            columna->SetPickList(ListaValores({"Critica", "Principal", "Secundaria", "Seguridad"}));
        else if (campo == u"Modalidad")
            columna->SetPickList(ListaValores({"Auto", "Normal"}));
    }
    DBGridDetalle->SetOnEditButtonClick([this](TComponent *Sender) { DBGrid1EditButtonClick(Sender); });
    DBGridDetalle->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });

    // The modification history, kept by hand under the lines.
    Table3 = Add<TQVNTable>(QStringLiteral("Table3"), [this](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("HGCNTROL"));
        // The master link on Codigo limits the history to the current range and moves it along
        // with the header.
        t.SetMasterSource(DataSource1);
        t.SetMasterFields(QStringLiteral("Codigo"));
    });
    DataSource3 =
        Add<TQVNDataSource>(QStringLiteral("DataSource3"), [this](TQVNDataSource &d) { d.SetDataSet(Table3); });
    // The history is placed below the line grid. With that grid at top 10 and 200 high, alto is
    // 214: the label goes at 214, the history grid from 234 to 334, and the panel needs at least
    // 338, which leaves 4 pixels at the bottom.
    const int alto = DBGridDetalle->Top() + DBGridDetalle->Height() + 4;
    Etiqueta(PanelPiezas, QStringLiteral("Historico"), TBounds{10, alto, 300, 17}, QStringLiteral("Histórico"));
    DBGrid2 = Add<TQVNDBGrid>(PanelPiezas, QStringLiteral("DBGrid2"), TBounds{10, alto + 20, 500, 100},
                              [this](TQVNDBGrid &g) { g.SetDataSource(DataSource3); });
    for (const auto &[campo, titulo] :
         {std::pair{"Linea", "Línea"}, std::pair{"Nivel", "Nivel"}, std::pair{"Modificacion", "Modificación"}}) {
        TColumn *columna = DBGrid2->Columns().Add();
        columna->SetFieldName(QString::fromUtf8(campo));
        columna->Title().SetCaption(QString::fromUtf8(titulo));
    }
    PanelPiezas->setMinimumHeight(alto + 124);
    // Numbers a new history row one above the highest stored for the range: after 1, 2 and 5 comes
    // 6, so gaps are not refilled. With no rows MAX is NULL, which toInt reads as 0, and the first
    // row gets 1.
    Table3->SetOnNewRecord([this](TDataSet *DataSet) {
        DataSet->FieldByName(QStringLiteral("Codigo"))->SetValue(CampoClave()->Value());
        const int ultima =
            bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM HGCNTROL WHERE Codigo = ?"), {CampoClave()->Value()})
                .toInt();
        DataSet->FieldByName(QStringLiteral("Linea"))->SetAsInteger(ultima + 1);
    });
    DBGrid2->SetOnKeyDown(
        [this](TComponent *Sender, Word &Key, TShiftState Shift) { DBGrid2KeyDown(Sender, Key, Shift); });
    // Posts a row still being typed when the focus leaves the grid, so it does not stay pending
    // while the user works elsewhere on the form.
    DBGrid2->SetOnExit([this](TComponent *) {
        if (Table3->State() == TDataSetState::dsEdit || Table3->State() == TDataSetState::dsInsert)
            Table3->Post();
    });
    // The history is opened here just when the header is already open.
    if (Table1->Active())
        Table3->Open();

    // The range goes with its lines and history, one range at a time.
    Item(QStringLiteral("Eliminar1"))->SetOnClick([this](TComponent *Sender) { EliminarGamaClick(Sender); });
    pbEliminar->SetOnClick([this](TComponent *Sender) { EliminarGamaClick(Sender); });
    Item(QStringLiteral("EliminacionMultiple1"))->SetOnClick([this](TComponent *Sender) {
        EliminacionMultipleGamasClick(Sender);
    });
    eliminacion_.Vigilar(Table1);

    pbDuplicar = Add<TSpeedButton>(PanelControl, QStringLiteral("pbDuplicar"),
                                   TBounds{PanelNavegador->Left() + PanelNavegador->Width() + 40, 4, 80, 25},
                                   [this](TSpeedButton &s) {
                                       s.SetCaption(QStringLiteral("Duplicar"));
                                       s.SetHint(QStringLiteral("Duplicar la gama actual en otra nueva"));
                                       s.SetOnClick([this](TComponent *Sender) { pbDuplicarClick(Sender); });
                                   });
    // Positioned from the left edge and width of pbDuplicar, which therefore has to be created
    // first.
    pbImprimir =
        Add<TSpeedButton>(PanelControl, QStringLiteral("pbImprimir"),
                          TBounds{pbDuplicar->Left() + pbDuplicar->Width() + 4, 4, 80, 25}, [this](TSpeedButton &s) {
                              s.SetCaption(QStringLiteral("Imprimir"));
                              s.SetHint(QStringLiteral("Imprimir la gama actual"));
                              s.SetOnClick([this](TComponent *Sender) { pbImprimirClick(Sender); });
                          });
}

TfCALIGAMA::~TfCALIGAMA() = default;

void TfCALIGAMA::pbImprimirClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    // Both limits take the current code, which makes a range of one. They are set before the
    // launch so that they are in place when the listing is created.
    GamaControlDesde = GamaControlHasta = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    TForm *listado = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fCALILGAM")), listado, QStringLiteral("fCALILGAM"),
                   QStringLiteral("Create"));
}

// Removes the history of the range being deleted. It counts on an open unit of work, so that the
// history comes back if the rest of the deletion fails: in a single delete that is the transaction
// of EliminarGamaClick, in a multiple one it is started here.
void TfCALIGAMA::ComprobarEliminacion()
{
    // A range of a multiple delete is a unit of work of its own; what one
    // that failed left open is undone before the next begins.
    if (ModuloDatos && ModuloDatos->EsEliminacionMultiple)
        eliminacion_.Iniciar();
    // Works by code and not through Table3, so the rows go in one statement whatever row the
    // history grid is on; a range without history is no error.
    bd::Ejecutar(QStringLiteral("DELETE FROM HGCNTROL WHERE Codigo = ?"), {CampoClave()->Value()});
}

// Deletes the current range inside one transaction after asking. It does nothing while another
// transaction is open or has failed, on an empty table, or with the header in edit or insert.
void TfCALIGAMA::EliminarGamaClick(TComponent *)
{
    if (TransaccionIniciada || TransaccionConError || Table1->IsEmpty() || Table1->State() != TDataSetState::dsBrowse)
        return;
    QString respuesta;
    MensajeConfirmacion(Declaracion().PreguntaEliminacion, QStringLiteral("NO"), respuesta);
    // The proposed answer is NO, and anything other than SI leaves the range as it is.
    if (respuesta != u"SI")
        return;
    TTransaccion transaccion;
    bool eliminado = false;
    try {
        // The two dependent grids stop following the header while it is deleted. The matching
        // EnableControls calls stand after the catch, so they run whether the delete succeeded or
        // threw.
        Table2->DisableControls();
        Table3->DisableControls();
        Table1->Delete();
        eliminado = true;
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡ Se ha producido un error eliminando el registro !"));
    }
    Table2->EnableControls();
    Table3->EnableControls();
    // Finalizar is called just when the delete went through; otherwise the transaction is undone
    // below. The result is false in both cases, a failed delete or a failed commit.
    const bool confirmado = eliminado && transaccion.Finalizar();
    if (!eliminado) {
        transaccion.Deshacer();
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
    }
    // Without a commit the table on screen may no longer match the database, so it is read again.
    if (!confirmado)
        TModuloDatos::RefrescarTabla(Table1);
}

// Iniciar undoes a failed range's remains when the next range begins, but after the last one no
// other follows; the closing Deshacer covers that case.
void TfCALIGAMA::EliminacionMultipleGamasClick(TComponent *Sender)
{
    EliminacionMultiple1Click(Sender);
    eliminacion_.Deshacer();
}

// Requires a header that is posted and present. Table1 and Table2 are handed over, and the history
// in Table3 is not.
void TfCALIGAMA::pbDuplicarClick(TComponent *)
{
    if (ModuloDatos && Table1->State() == TDataSetState::dsBrowse && !Table1->IsEmpty())
        ModuloDatos->DuplicarCabecerasLineas(Table1, Table2);
}

// Opens the editor that belongs to the selected column: a text window for the two long texts, two
// prompts for the tolerance. The line is put into edit first, and if that fails the handler gives
// up quietly. No post is made here, so the new value stays pending in the line.
void TfCALIGAMA::DBGrid1EditButtonClick(TComponent *)
{
    try {
        if (Table2->State() == TDataSetState::dsBrowse)
            Table2->Edit();
    } catch (const std::exception &) {
        return;
    }
    TColumn *columna = DBGridDetalle->SelectedColumn();
    if (!columna)
        return;
    const QString campo = columna->FieldName();
    const QString linea = QStringLiteral("Linea ") + Table2->FieldByName(QStringLiteral("Linea"))->AsString();
    if (campo == u"DescripcionAmpliada" || campo == u"PlanReaccion") {
        const QString titulo = campo == u"PlanReaccion" ? QStringLiteral(" - Plan de Reacción")
                                                        : QStringLiteral(" - Descripción Ampliada");
        Table2->FieldByName(campo)->SetAsString(VisualizarAsignarCampoTexto(Table2, linea + titulo, campo));
        return;
    }
    if (campo != u"Especificacion")
        return;
    TField *especificacion = Table2->FieldByName(campo);
    // The stored tolerance is split into its two limits, which serve as the proposed answers and
    // are overwritten by the prompts. When the answers yield no specification the field keeps its
    // former value.
    auto [desde, hasta] = PartesEspecificacion(especificacion->AsString());
    MensajePedirTexto(QStringLiteral("Introduzca el valor Desde para ") + campo + u':', desde);
    MensajePedirTexto(QStringLiteral("Introduzca el valor Hasta para ") + campo + u':', hasta);
    if (const std::optional<QString> nueva = EspecificacionDeRespuestas(desde, hasta))
        especificacion->SetAsString(*nueva);
}

// Paints just the columns whose content does not fit a cell as it is; for the others it draws
// nothing.
void TfCALIGAMA::DBGrid1DrawColumnCell(TComponent *, const QRect &Rect, int, TColumn *Column, TGridDrawState)
{
    if (!Column || !Column->Field())
        return;
    TCanvas &canvas = DBGridDetalle->Canvas();
    // Tested before the memo case, so this column shows dots even if its field is a memo.
    if (Column->FieldName() == u"DescripcionAmpliada") {
        canvas.FillRect(Rect);
        canvas.TextOut(Rect.left(), Rect.top() + 2, QStringLiteral(" ..."));
    } else if (Column->Field()->DataType() == TFieldType::ftMemo) {
        // A memo is shown on one line. The pair of carriage return and line feed is replaced
        // before the lone line feed, so a Windows break becomes one space; in the other order the
        // carriage return would stay in the text.
        canvas.FillRect(Rect);
        canvas.TextOut(
            Rect.left() + 4, Rect.top() + 2,
            Column->Field()->AsString().replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' '));
    }
}

// Key is passed on by reference, so the helper can alter it for the grid.
void TfCALIGAMA::DBGrid2KeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    EliminarLineaConTeclado(Table3, Key, Shift);
}

} // namespace qvn

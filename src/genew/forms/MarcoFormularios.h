// The standard form framework every business form gets: the shared keyboard
// vocabulary, the record discipline of its datasets (no nulls reach the
// database; the user fields and document responsibility after a save; a
// deletion respects associated records and the print control of printed
// documents; a form closing with unsaved records asks what to do) and the
// closing of the company-bound forms before a company change. Its
// configuration and the opening of its tables are in ConfiguracionFormularios.h.
// The service form's own routines of these names delegate here.
//
// The drill-down of Ctrl+Q is in RegistroReferenciado.h. The actions of
// services not built yet (record viewers, calculator, text shortcut,
// dictation, associated records, ...) are named hooks
// in GanchosFormularios(); an empty hook does nothing. A hook that stands
// for a check cancels what it checks by raising EAbort (qvn::Abort()).
#pragma once

#include "ConfiguracionFormularios.h"
#include "PlantillasControles.h"

#include <platform/ui/TForm.h>

#include <QDateTime>
#include <QHash>
#include <functional>

namespace qvn {
class TDataSet;
class TField;
} // namespace qvn

namespace qvn {

// Run-wide keyboard state shared by all forms. Esc cancels a running listing
// through the one flag qvn::ListadoCancelado (Geneprog.h).
struct TEstadoTeclado
{
    QString BufferFormKeyDown;
    Word UltimaTeclaPulsada = 0;
    bool IntroComoTabulador = true;
    bool PuntoPorComaDesactivado = false;
};
extern TEstadoTeclado EstadoTeclado;

// A hook receives the form and the control (or dataset) it acts on.
using TGanchoFormulario = std::function<void(qvn::TForm *Form, qvn::TComponent *Sender)>;
// Keys (Sender the active control): "FuenteControl" (Ctrl+L),
// "TextoRapido" (Ctrl+T),
// "ActivarDesactivarDictado" (F7), "AccesoMensajeriaInterna" (Ctrl+M),
// "FormatosImpreso" (Ctrl+P on "EditFormatoImpreso", with the right to the
// print formats), F2: "Calculadora" (an amount edit; on a grid, Sender the
// grid's selected field, its dataset already in edit), "OnDblClick" (a plain
// edit on a form without "BuscarDatosDBEdit").
// Only on a grid (Sender the grid): "RedimensionarDBGrid" (Ctrl+G),
// "ColumnasPorDefecto" (Ctrl+H), "MultiseleccionDBGrid" (Ctrl+S),
// "CopiarRegistroAlBuffer" (Ctrl+Alt+C), and with its dataset in edit, insert
// or set-key state "DuplicarValorCampo" (Shift+F5) and "PegarRegistroDelBuffer" (Ctrl+Alt+V).
// Record viewers (Sender the dataset: the grid's, else a data-aware edit's,
// else that of "DataSource1"): "VisualizarCamposRegistro" (Ctrl+Z),
// "VisualizarHistorialRegistroAccesos" (Ctrl+A); "VisualizarResponsabilidadDocumental"
// (Ctrl+R: the grid's dataset, else that of "DataSource1" when browsing).
// Datasets (Sender the dataset): "VisualizarCamposUsuarioRegistro" (after a
// save, and the "Campos de Usuario" item), "VisualizarResponsabilidadDocumental"
// (after a save), "EliminarRegistrosAsociados" (before a deletion; Abort() cancels it).
// Form configuration (Sender null): see ConfiguracionFormularios.h.
QHash<QString, TGanchoFormulario> &GanchosFormularios();
// Runs the hook of that name, if one is registered.
void EjecutarGancho(const QString &Nombre, TForm *Form, TComponent *Sender = nullptr);

// A time field: a time, or a date-time whose name holds "HORA".
bool EsCampoHora(const TField *Campo);

void FormKeyDownStandard(TForm *Sender, Word &Key, TShiftState Shift);
void FormKeyPressStandard(TForm *Sender, QChar &Key);
// Clicks the first enabled, visible item (depth first) whose shortcut is Atajo.
bool EjecutarShortCutMenu(TMenuItem *Item, const QKeySequence &Atajo);

// The last moment of user activity (posts and deletions stamp it).
extern QDateTime MomentoUltimaActividad;

// Nulls become the empty text, 0 or the empty date before a post.
void DataSetBeforePostStandard(TDataSet *DataSet);
// After a save of a company record: the user fields when the company asks
// for them, the document responsibility when none is recorded yet.
void DataSetAfterPostStandard(TDataSet *DataSet);
// Before deleting a company record: a printed document is kept or confirmed
// as the print control says; then its associated records are deleted in a
// transaction that the record's own DELETE finishes (a deletion that fails or
// is cancelled keeps them).
void DataSetBeforeDeleteStandard(TDataSet *DataSet);
// The print control in force for a table's documents: "Ninguno" or a text
// holding "Bloqueo" or "Advertencia".
QString GetControlImpresionEfectivo(const QString &NombreTabla);
// The electronic documentation viewer, when open, follows the current record.
void TablaAfterScroll(TDataSet *DataSet);
// Asks what to do with unsaved records, naming the form by its title. A new
// record nobody typed into is dropped without asking; a record that cannot
// be saved keeps the form open unless the user agrees to cancel it.
void FormCloseQueryStandard(TForm *Sender, bool &CanClose);
QString TextoPreguntaCierre(const QString &Caption);
// The key text of a table's current row: the key values, each followed by ";".
QString TextoClaveRegistro(const TDataSet *DataSet);

// Before a company change: every company-bound form is asked to close (its
// close query may keep it, which cancels the change: false); then those forms
// and every data module are freed.
bool CierraFormsAplicacion();
// At the end of the run: a transaction left open is finished and "Close" goes
// to the activity file for the application's forms. The main window then
// hands the hidden-controls list over (AsignarControlesNoVisibles).
void FormCloseMenu(TForm *Form);

} // namespace qvn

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

#include <TForm.h>

#include <QDateTime>
#include <QHash>
#include <functional>

namespace qvn {
class TDataSet;
class TField;
} // namespace qvn

namespace genew {

// Run-wide keyboard state shared by all forms.
struct TEstadoTeclado
{
    QString BufferFormKeyDown;
    qvn::Word UltimaTeclaPulsada = 0;
    bool ListadoCancelado = false;
    bool IntroComoTabulador = true;
    bool PuntoPorComaDesactivado = false;
};
extern TEstadoTeclado EstadoTeclado;

// A hook receives the form and the control (or dataset) it acts on.
using TGanchoFormulario = std::function<void(qvn::TForm *Form, qvn::TComponent *Sender)>;
// Keys (Sender the active control): "DuplicarValorCampo" (Shift+F5),
// "CopiarRegistroAlBuffer" (Ctrl+Alt+C), "PegarRegistroDelBuffer" (Ctrl+Alt+V),
// "FuenteControl" (Ctrl+L), "VisualizarCamposRegistro" (Ctrl+Z),
// "VisualizarResponsabilidadDocumental" (Ctrl+R), "RedimensionarDBGrid" (Ctrl+G),
// "ColumnasPorDefecto" (Ctrl+H), "InicializaCampoControl" (Ctrl+I),
// "MultiseleccionDBGrid" (Ctrl+S), "TextoRapido" (Ctrl+T),
// "ActivarDesactivarDictado" (F7), "AccesoMensajeriaInterna" (Ctrl+M),
// "VisualizarHistorialRegistroAccesos" (Ctrl+A),
// "FormatosImpreso" (Ctrl+P on "EditFormatoImpreso", with the right to the
// print formats), F2: "BuscarDatosF2" (a grid), "Calculadora" (an amount
// edit), "OnDblClick" (a plain edit on a form without "BuscarDatosDBEdit");
// F8: "ControlesNoVisibles" (a grid's selected column).
// Datasets (Sender the dataset): "VisualizarCamposUsuarioRegistro" (after a
// save, and the "Campos de Usuario" item), "VisualizarResponsabilidadDocumental"
// (after a save), "EliminarRegistrosAsociados" (before a deletion; Abort() cancels it).
// Form configuration (Sender null): see ConfiguracionFormularios.h.
QHash<QString, TGanchoFormulario> &GanchosFormularios();
// Runs the hook of that name, if one is registered.
void EjecutarGancho(const QString &Nombre, qvn::TForm *Form, qvn::TComponent *Sender = nullptr);

// The selected field of a grid; none until the form layer has grids (a
// data-aware edit's field is read from the edit).
extern std::function<qvn::TField *(qvn::TControl *Control)> CampoDelControl;
// A time field: a time, or a date-time whose name holds "HORA".
bool EsCampoHora(const qvn::TField *Campo);

void FormKeyDownStandard(qvn::TForm *Sender, qvn::Word &Key, qvn::TShiftState Shift);
void FormKeyPressStandard(qvn::TForm *Sender, QChar &Key);
// Clicks the first enabled, visible item (depth first) whose shortcut is Atajo.
bool EjecutarShortCutMenu(qvn::TMenuItem *Item, const QKeySequence &Atajo);

// The last moment of user activity (posts and deletions stamp it).
extern QDateTime MomentoUltimaActividad;

// Nulls become the empty text, 0 or the empty date before a post.
void DataSetBeforePostStandard(qvn::TDataSet *DataSet);
// After a save of a company record: the user fields when the company asks
// for them, the document responsibility when none is recorded yet.
void DataSetAfterPostStandard(qvn::TDataSet *DataSet);
// Before deleting a company record: its associated records go first, and a
// printed document is kept or confirmed as the print control says.
void DataSetBeforeDeleteStandard(qvn::TDataSet *DataSet);
// The print control in force for a table's documents: "Ninguno" or a text
// holding "Bloqueo" or "Advertencia".
QString GetControlImpresionEfectivo(const QString &NombreTabla);
// The electronic documentation viewer, when open, follows the current record.
void TablaAfterScroll(qvn::TDataSet *DataSet);
// Asks what to do with unsaved records. A record that cannot be saved keeps
// the form open unless the user agrees to cancel it.
void FormCloseQueryStandard(qvn::TForm *Sender, bool &CanClose);
QString TextoPreguntaCierre(const QString &Caption, const QStringList &Datasets);
// The key text of a table's current row: the key values, each followed by ";".
QString TextoClaveRegistro(const qvn::TDataSet *DataSet);

// Before a company change: every company-bound form is asked to close (its
// close query may keep it, which cancels the change: false); then those forms
// and every data module are freed.
bool CierraFormsAplicacion();
// At the end of the run: a transaction left open is finished, "Close" goes to
// the activity file for the application's forms, and in administrator mode
// the hidden-controls list is offered to the users the administrator names
// (hook "VisualizarDetalle" shows the list when asked).
void FormCloseMenu(qvn::TForm *Form);

} // namespace genew

// The standard form framework every business form gets: its configuration
// and the opening of its tables, the shared keyboard vocabulary, the record
// discipline of its datasets (no nulls reach the database; a form closing with
// unsaved records asks what to do) and the closing of the company-bound forms
// before a company change. The service form's own routines of these names
// delegate here.
//
// The actions of keys whose services are not built yet (record viewers,
// calculator, text shortcut, dictation, drill-down, ...) are named hooks in
// GanchosFormularios(); an empty hook makes the key do nothing.
#pragma once

#include <TForm.h>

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

// A hook receives the form and its active control.
using TGanchoFormulario = std::function<void(qvn::TForm *Form, qvn::TControl *Control)>;
// Names: "DuplicarValorCampo" (Shift+F5), "CopiarRegistroAlBuffer" (Ctrl+Alt+C),
// "PegarRegistroDelBuffer" (Ctrl+Alt+V), "FuenteControl" (Ctrl+L),
// "VisualizarCamposRegistro" (Ctrl+Z), "CamposUsuarioClick" (Ctrl+Num+),
// "VisualizarResponsabilidadDocumental" (Ctrl+R), "RedimensionarDBGrid" (Ctrl+G),
// "ColumnasPorDefecto" (Ctrl+H), "BuscarDatosF2" (F2), "InicializaCampoControl"
// (Ctrl+I), "MultiseleccionDBGrid" (Ctrl+S), "TextoRapido" (Ctrl+T),
// "ControlesNoVisibles" (F8), "ActivarDesactivarDictado" (F7), "EditButtonClick"
// (Ctrl+Enter), "AccesoMensajeriaInterna" (Ctrl+M), "FormatosImpreso" (Ctrl+P),
// "VisualizarHistorialRegistroAccesos" (Ctrl+A), "IrARegistroReferenciado" (Ctrl+Q),
// "ConfigurarAspecto" (form configuration), "AsignarPlantillasControles"
// (form configuration), "ConfigurarMenuContextual" (form configuration).
QHash<QString, TGanchoFormulario> &GanchosFormularios();

// The field a data-aware control shows; none until data-aware controls exist.
extern std::function<qvn::TField *(qvn::TControl *Control)> CampoDelControl;
// A time field: a time, or a date-time whose name holds "HORA".
bool EsCampoHora(const qvn::TField *Campo);

void FormKeyDownStandard(qvn::TForm *Sender, qvn::Word &Key, qvn::TShiftState Shift);
void FormKeyPressStandard(qvn::TForm *Sender, QChar &Key);
// Clicks the first enabled, visible item (depth first) whose shortcut is Atajo.
bool EjecutarShortCutMenu(qvn::TMenuItem *Item, const QKeySequence &Atajo);

// Nulls become the empty text, 0 or the empty date before a post.
void DataSetBeforePostStandard(qvn::TDataSet *DataSet);
// Asks what to do with unsaved records. A record that cannot be saved keeps
// the form open unless the user agrees to cancel it.
void FormCloseQueryStandard(qvn::TForm *Sender, bool &CanClose);
QString TextoPreguntaCierre(const QString &Caption, const QStringList &Datasets);

// Form configuration: key preview and the standard handlers where the
// designer left them empty; "Solo Lectura" of the program makes its tables read-only.
void ConfigurarForm(qvn::TForm *Form);
// ConfigurarForm, then opens the form's tables; false when one fails.
bool AbrirTablasForm(qvn::TForm *Form);
// The program's access right by its caption: "Total", "Solo Lectura" or "Ninguno".
QString TipoAccesoForm(qvn::TForm *Form);

// Before a company change: every company-bound form is asked to close (its
// close query may keep it, which cancels the change: false); then those forms
// and every data module are freed.
bool CierraFormsAplicacion();
// At the end of the run: "Close" in the activity file for the application's forms.
void FormCloseMenu(qvn::TForm *Form);

} // namespace genew

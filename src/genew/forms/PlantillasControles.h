// What the form configuration applies to the components of every form: the
// numeric display mask a field's name selects, the text handlers of
// date-time fields, the administrator's naming hints (every control's hint
// reads "form.control", shown in the main form's caption), the controls the
// user has hidden, the read-only datasets of a program the user may only read,
// and the enabling and disabling of an edit box.
#pragma once

#include <QStringList>

namespace qvn {
class TComponent;
class TDataSet;
class TDBGrid;
class TField;
} // namespace qvn

namespace qvn {

// The user's hidden controls, one a line: "form.control", or for a grid
// column "form.grid." followed by the field component's name. Stored in the
// user setting "ControlesNoVisibles" as the entries each followed by ",".
extern QStringList ListaControlesNoVisibles;

// The numeric mask for a field name: prices, amounts, the field-name words of
// the company's masks 1 to 5, totals; else the standard mask.
QString ReasignaPlantilla(const QString &NombreCampo);
// A field's (or report text's) standard mask "#,###.##" becomes the one its
// name selects; date-time fields get the date or time text handlers.
void ReasignaPlantillaComponente(TComponent *Componente);
// ReasignaPlantillaComponente on every component Sender owns.
void ReasignaPlantillaComponentes(TComponent *Sender);

// The application's hint event in administrator mode: the main form's
// caption shows the hint of the control under the mouse.
void ApplicationOnHint(TComponent *Sender);
// Every control of the form gets the hint "form.control"; the hidden-controls
// list is loaded from the user's setting when it is still empty.
void ReasignaHint(TComponent *Componente);
// Hides the user's hidden controls of the form (a tab sheet loses its tab)
// and the hidden columns of its grids.
void ReasignaVisible(TComponent *Componente);
// The field's component name; a field created with its dataset has none and
// is named as a designed one would be: the dataset's name and the field name.
QString NombreComponenteCampo(const TField *Campo);
// Hides the first column of the grid bound to exactly that field name; the
// dataset's own column of the field when the grid declares no columns.
void OcultarColumnaGrid(const QString &NombreCampo, TDBGrid *Grid);
// Every table and query of the form becomes read-only.
void ReasignaSoloLectura(TComponent *Componente);

// Text handlers of date-time fields: the empty date shows nothing; a time
// field shows only the time; a time typed without ":" is whole hours.
void GetTextFecha(TField *Sender, QString &Text, bool DisplayText);
void GetTextHora(TField *Sender, QString &Text, bool DisplayText);
void SetTextHora(TField *Sender, const QString &Text);
// Those handlers on every date-time field of the open Tabla (an hour field's
// name starts with "Hora"): the stored zero date, an empty one, shows nothing.
void TextosFechas(TDataSet *Tabla);

// "Desactivado": a plain or data-aware edit becomes read-only, with the
// button-face colour and out of the tab chain; "Activado" undoes it. Other
// components and texts are left alone. The data module's routine of this
// name comes here.
void CambiarEstadoDBEdit(TComponent *Sender, const QString &NuevoEstado);

} // namespace qvn

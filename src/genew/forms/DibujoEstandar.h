// The program's standard draw handlers: the marks of memo cells that every
// data grid adds to its own drawing (" ->" with text, " ..." without), the
// owner-drawn status panels on the background of their form's kind, and the
// theme's mapping of a standard colour, which those handlers and the forms'
// own cell drawing pass their colours through.
#pragma once

#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>

#include <QColor>
#include <functional>

namespace qvn {
class TForm;

// The look's better colour for a standard one (GetBetterColor of the
// theme): the theme fills the hook; until it does a colour stands as it is.
extern std::function<QColor(const QColor &Color)> GanchoGetBetterColor;
QColor ColorMejorado(const QColor &Color);

// The memo marks, drawn over the cell after the grid's default drawing
// (Sender: the grid). The canvas's font colour is left as it was.
void DBGridDrawColumnCellStandard(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                  TGridDrawState State);
// Whether filling a cell with the canvas's brush hides all that was drawn there before.
bool BrochaOpaca(const TCanvas &Canvas);
// Whether the memo marks cover the column's whole cell on the grid's brush, so that a form's drawing need not
// draw beneath them.
bool MarcasTapanCelda(TDBGrid &Grid, const TColumn *Column);
// A grid without its own cell drawing gets the standard one.
void InstalarDibujoEstandar(TDBGrid *Grid);

// The background of a form of that kind (MDI child or any other); the look
// fills the hook with its form-kind colours, the button face until then.
extern std::function<QColor(bool MDIChild)> GanchoColorTipoFormulario;
// A status panel: nothing in the "Coat" look; otherwise the rectangle filled
// with its form's kind colour and the panel's text at its top-left corner.
void OnStatusBarDrawPanel(TStatusBar *StatusBar, int Panel, const QRect &Rect);
// A simple bar becomes one panel holding its text; every panel is drawn by OnStatusBarDrawPanel.
void InstalarDibujoBarraEstado(TStatusBar *StatusBar);

// The items of the form's list boxes and non-editable combo boxes (fixed item
// height 15) drawn with their text translated into the run's language
// (GetCamposIdioma).
void OnDrawItemStandard(TForm *Form);

} // namespace qvn

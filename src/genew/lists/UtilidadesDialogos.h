// What the shared list and viewer dialogs have in common: the geometry a
// dialog remembers for the run, the "Formato" parameter that sets it, placing
// a dialog by it, and the one routine that writes a value on one line of a
// list ("·" for each line break) and reads it back, and the printer dialog.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>
#include <functional>

class QPrinter;

namespace qvn {

class TDataSet;
class TForm;

// Left, top, width and height; 0 means "not set".
struct TGeometriaDialogo
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Width and height remembered by the dialogs sized only (0: the design size).
struct TDimensionDialogo
{
    int Width = 0;
    int Height = 0;
};

// "Formato" of a sized dialog: width, height. A position that is not an
// integer keeps the remembered value; a non-zero result sets both as they are.
void LeerDimension(const QString &Formato, TDimensionDialogo &Dimension);

// "Formato": comma-separated integers left, top, width, height (a trailing ";"
// ignored). A position that is not an integer counts 0, or with
// ConservarNoEnteros keeps the value Geometria already holds.
void LeerFormato(const QString &Formato, TGeometriaDialogo &Geometria, bool ConservarNoEnteros);

// Places a form: at the remembered left and top when either is non-zero,
// otherwise centred (on the main form when there is one, else on the screen);
// a non-zero width or height is applied.
void ColocarDialogo(TForm &Form, const TGeometriaDialogo &Geometria);
// The form's geometry now.
TGeometriaDialogo GeometriaActual(const TForm &Form);

// A value on one line: every line break (CR LF, LF or CR) becomes "·".
QString LineaDeValor(const QString &Valor);
// The value of a line: every "·" becomes a line break (CR LF).
QString ValorDeLinea(const QString &Linea);

// The exact total of a column of every row of the data (from the first row
// on; the row is left at the end): the numbers its field holds, a text read in
// the user's format; rows without a number add nothing. 0 without the field.
Decimal TotalColumna(TDataSet &Datos, const QString &Campo);

// The printer dialog of the viewers that print (true: print on the printer
// as set up); tests replace it.
std::function<bool(QPrinter &Impresora)> &DialogoImpresion();

} // namespace qvn

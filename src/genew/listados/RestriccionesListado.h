// The listing restrictions of banded listings: the launching form's ranges
// and options as one text, and the memo that prints it under the page
// header of the first page (the company's ListarRestricciones "SI").
#pragma once

#include <QString>

namespace qvn {

class TComponent;
class TForm;
class TQRBand;
class TQRMemo;
class TQuickRep;

// The form's input controls in tab order, VisualizacionPrevia left out: an
// enabled edit or combo box gives its name in words + ": " + its text + ", ",
// an enabled and checked check box or radio button its caption + ", "; a form
// with pbRangoGruposAnalisis adds the last analysis-group selection. Without
// line breaks and without "Edit".
QString TextoRestriccionesListado(TForm &Form);

// Puts Texto in the header's memo (made once, at Arriba, Ancho wide, in the
// listings' small maroon type) and has the header carry it on the first page
// only. The memo.
TQRMemo *ActivarRestriccionesListado(TQuickRep &Report, TQRBand &Cabecera, TQRMemo *Memo, double Arriba, double Ancho,
                                     const QString &Texto, TComponent *Dueno);

} // namespace qvn

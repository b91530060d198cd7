// The Odette transport labels of a packing list, for the customers whose
// label type is "Odette": per container (the container's own labels, then one
// per article it holds), per package or per article unit, each an ODETTE row
// numbered from the EDI-Odette parameters' counter, with the label's number
// left on its packing row. A row's numbers are reserved in one transaction
// before its labels are written, so that workstations printing at once never
// hand out the same number. No widgets: the packing-list form asks for the
// line range and opens the Odette label listing ("fODETLETI") on the result.
#pragma once

#include <QString>

namespace qvn {

// The lot-number option an Odette label prints: the customer's option
// narrowed to the symbols the article's agreed quality carries.
QString OpcionNumeroLoteOdette(const QString &OpcionCliente, const QString &Calidad);

// The numbers a run wrote for its listing; none when Primera is -1.
struct TRangoEtiquetasOdette
{
    qint64 Primera = -1;
    qint64 Ultima = -1;
    bool Vacio() const { return Primera < 0; }
};

// The labels of kind Tipo ("Contenedor", "Envase" or "Articulo") for the
// note's packing rows of the note lines between the typed bounds; bounds
// that are not whole numbers label nothing. A label row that cannot be
// written and a counter that cannot be reserved are warned about and the run
// goes on. For containers the range covers the per-article labels only.
TRangoEtiquetasOdette GenerarEtiquetasOdette(int NumeroAlbaran, const QString &Tipo, const QString &DesdeLinea,
                                             const QString &HastaLinea);

} // namespace qvn

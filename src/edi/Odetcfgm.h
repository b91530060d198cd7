// The master of the EDI translator configurations (fODETCFGM, table
// CFGEDI): the message each one handles, its syntax and its template or
// mapping (Instrucciones), which can be read from and written to a text file.
// A user without the process "Modificar Impresos" browses it read-only.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfODETCFGM : public TFormMaestro
{
public:
    TfODETCFGM(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    TSpeedButton *pbImportar = nullptr, *pbExportar = nullptr, *pbFont = nullptr;

    // Only while a row is edited: the chosen file replaces Instrucciones.
    void pbImportarClick(TComponent *Sender);
    // The current row's Instrucciones written to the chosen file as they are.
    void pbExportarClick(TComponent *Sender);
    // The chosen font for this window's template memo, until it closes.
    void pbFontClick(TComponent *Sender);
};

TDeclaracionMaestro DeclaracionConfiguracionesEDI();

} // namespace qvn

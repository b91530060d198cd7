// The purchasing centrals (fFACTCENT, CENTRAL): a central's header with its
// principal customer above the grid of its member customers (LCENTRAL),
// numbered one after another; a member must be a customer, and a central
// goes with all its lines or not at all.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfFACTCENT : public TFormMaestro
{
public:
    TfFACTCENT(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    // Leaving the customer column of a line: a code that is no customer is refused.
    void DBGridLineasColExit(TComponent *Sender);
    // The customer search into the line's customer column.
    void DBGridLineasDblClick(TComponent *Sender);
    // The lines or the centrals, as the user answers.
    void ListadoProgramableCentralClick(TComponent *Sender);
    void LineasCalcFields(TDataSet *DataSet);
};

} // namespace qvn

// The sales agents (fFACTAGEN, AGENTE) on the master pattern with every
// piece: photo, contacts, web user ("AG"), mail, analysis groups, repeated
// CIF, ledger account and the Instrucciones settings; the agent's numbered
// commission percentages (COMISION) are its detail grid, each new row
// numbered past the agent's highest.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfFACTAGEN : public TFormMaestro
{
public:
    TfFACTAGEN(TComponent *AOwner, TDeclaracionMaestro Declaracion);
};

} // namespace qvn

// "Introducción de Visitas" (fOCLIVISI): the visits paid to customers, one a
// record, on the master pattern. A new visit takes the next number and
// today's date; its customer, agent and analysis group are checked
// (ReglasVisitas.h) as their boxes are left and before each post, which
// stamps the visit as its customer's and stores the customer's next visit
// date. "Imprimir el informe" opens the visits listing on this visit.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

// The visit range the entry form hands to the listing, consumed by the listing's creation.
extern QString DesdeVisitaListado;
extern QString HastaVisitaListado;

class TfOCLIVISI : public TFormMaestro
{
public:
    TfOCLIVISI(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    void Table1NewRecordVisita(TDataSet *DataSet);
    void Table1AfterPostVisita(TDataSet *DataSet);
    void pbImprimirClick(TComponent *Sender);

protected:
    void ComprobarRegistro() override;
};

TDeclaracionMaestro DeclaracionVisitas();

} // namespace qvn

// The record master of the terms agreed between a customer group and an
// article group (fFACTEFCA on GACLIART): the customer-article master's
// pattern with the groups of the default analysis categories as its key,
// no packaging page and no bulk commands, and a pair's bands deleted by one
// statement inside the deletion's unit of work.
#pragma once

#include "Factecla.h"

namespace qvn {

class TEdit;

class TfFACTEFCA : public TFormEspecificacion
{
public:
    TfFACTEFCA(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfFACTEFCA() override;

    // The default categories of the customers' and the articles' groups.
    QString CategoriaCliente, CategoriaArticulo;
    TEdit *EditDescripcionGACliente = nullptr, *EditDescripcionGAArticulo = nullptr;

    bool ValidarEspecificacion(TControl *Control) override;

protected:
    void BuscarDatosEdit(TComponent *Sender) override;
    void ComprobarEliminacion() override;

private:
    // The descriptions of the row's groups, each only within its category.
    void MostrarDescripciones();
};

TDeclaracionMaestro DeclaracionEspecificacionesGrupos();

} // namespace qvn

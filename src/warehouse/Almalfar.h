// "Listado de Fichas de Artículos" (fALMALFAR): the article sheets of a code
// range printed in a format of the kind "Ficha Articulo" from the print
// engine's two tables (FichasArticulo.h fills them). The range comes from
// ArticuloFichaDesde/ArticuloFichaHasta when the article master set them;
// with ImpresionDirectaListado it prints at once, without preview, and closes.
#pragma once

#include "ListadoAlmacen.h"

namespace qvn {

class TEdit;

class TfALMALFAR : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfALMALFAR(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;

    TEdit *EditDesdeArticulo = nullptr, *EditHastaArticulo = nullptr;

private:
    void AlCerrar() override;
};

} // namespace qvn

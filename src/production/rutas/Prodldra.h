// "Listado de Rutas Auxiliares de Documentos" (fPRODLDRA): the auxiliary
// routes of a range of quotation-line references, articles and route codes,
// printed in a format of the type "Hoja Ruta Auxiliar" by the general print
// engine (ListadoRutasAuxiliares.h). The quotation form presets the ranges
// through the properties DesdeDocumentoRutaAux ... HastaRutaAux and shows it
// modally.
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

class TfPRODLDRA : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfPRODLDRA(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;
    // The chosen format belongs to the route sheet report (its instructions hold its sections).
    bool EsListadoConfigurable() const;

    TEdit *DesdeDocumento = nullptr, *HastaDocumento = nullptr, *DesdeArticulo = nullptr, *HastaArticulo = nullptr,
          *DesdeRuta = nullptr, *HastaRuta = nullptr;
    TCheckBox *ListadoValorado = nullptr, *ListarDescripcionProceso = nullptr;
};

} // namespace qvn

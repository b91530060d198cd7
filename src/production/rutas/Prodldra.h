// "Listado de Rutas Auxiliares de Documentos" (fPRODLDRA): the auxiliary
// routes of a range of quotation-line references, articles and route codes,
// printed in a format of the type "Hoja Ruta Auxiliar": a format holding the
// sections of the route sheet report by that report (Prqrldr2.h), with the
// parts to detail, any other by the general print engine
// (ListadoRutasAuxiliares.h), valued or not. The quotation form presets the ranges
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
    TCheckBox *DetalleOperacionesInternas = nullptr, *DetalleOperacionesExternas = nullptr,
              *DetalleComponentes = nullptr, *DetalleMargenes = nullptr, *TotalesFinales = nullptr;
    TLabel *LabelDetallar = nullptr;
    // The standard formats' options and a report format's "Detallar:", one of them shown.
    TPanel *PanelListado1 = nullptr, *PanelListado2 = nullptr;

private:
    // The options of the format chosen: "Detallar" for a report format, the
    // standard ones otherwise, with the form's height fitted to them.
    void MostrarOpciones();
    void ListarInforme();
};

} // namespace qvn

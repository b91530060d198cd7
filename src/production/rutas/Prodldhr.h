// "Listado de Rutas" (fPRODLDHR): route sheets of a range of articles and
// route codes, narrowed by analysis groups and situations, printed in a
// format of the type "Hoja Ruta" (ListadoRutas.h). The routes master presets
// the ranges to its current route, taken once when the form is made.
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

// The ranges the next listing starts with (taken when an article is given, then cleared).
extern QString ArticuloRutaDesde, ArticuloRutaHasta, CodigoRutaDesde, CodigoRutaHasta;

class TfPRODLDHR : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfPRODLDHR(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;
    void pbRangoGruposAnalisisClick(TComponent *Sender);

    TEdit *DesdeArticulo = nullptr, *HastaArticulo = nullptr, *DesdeRuta = nullptr, *HastaRuta = nullptr;
    TCheckBox *ListadoValorado = nullptr, *ListarDescripcionProceso = nullptr, *RutasEnVigor = nullptr,
              *RutasDiscontinuadas = nullptr;
    TButton *pbRangoGruposAnalisis = nullptr;
    QString GruposAnalisisSeleccionados;
    // The walk of routes stops when it turns true (the preview's cancel).
    bool ListadoCancelado = false;
};

} // namespace qvn

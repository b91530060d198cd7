// What the shipping listings (labels, packing list) share on the document listing: the note,
// customer and date ranges (the dates of the current year, a caller's preset
// note), the preview switch, "&Listar" with the checks of the typed boxes, and
// the ranges as the label runs take them (EtiquetasEnvio.h).
#pragma once

#include "EtiquetasEnvio.h"

#include <sales/ListadoDocumento.h>

#include <initializer_list>
#include <utility>

namespace qvn {

class TButton;
class TCheckBox;
class TEdit;
class TPanel;

class TFormListadoEtiquetas : public TFormListadoDocumento
{
    QVN_PUBLISHED
public:
    // The ranges on the parameters' panel; what follows them starts at PiePanel.
    TFormListadoEtiquetas(TComponent *AOwner, const QString &Nombre, int AnchoListar);

    void pbListarClick(TComponent *Sender);
    virtual void Listado() = 0;

    TEdit *DesdeAlbaran, *HastaAlbaran, *DesdeCliente, *HastaCliente, *DesdeFecha, *HastaFecha;
    TCheckBox *VisualizacionPrevia = nullptr;
    TButton *pbListar;

protected:
    // The preview switch at Y of the parameters' panel.
    void CrearVisualizacionPrevia(int Y);
    // The current year's dates, then the preset note range when either end is
    // not 0 (both ends set back to 0); true when a preset was taken.
    bool PrepararRangos(int &Desde, int &Hasta);
    // The format, the whole-number boxes (the ranges' and Otros) and the dates, each refusal told.
    virtual bool ParametrosCorrectos();
    bool ParametrosCorrectos(std::initializer_list<std::pair<TEdit *, const char *>> Otros);
    TRangosEtiquetasEnvio Rangos() const;

    TPanel *PanelParametros;
    int PiePanel;
};

} // namespace qvn

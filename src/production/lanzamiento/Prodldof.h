// "Listado de Documentos de Orden de Fabricación" (fPRODLDOF): the shop-floor
// papers of a range of manufacturing orders (the order document or the
// labels that go with it) printed in a format of the user's, from the print
// engine's two tables that the widget-free filler (DocumentosOF.h) makes,
// and then the orders' attached documents that can be printed. The launch
// dialog presets the range (NumeroOrdenFabricacionDesde/Hasta), which the
// creation takes and clears.
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

class TRadioButton;

class TfPRODLDOF : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfPRODLDOF(TComponent *AOwner);

    TRadioButton *ImpresoDocumentoOf = nullptr, *ImpresoEtiquetaAdjuntaOF = nullptr;
    TEdit *DesdeOrden = nullptr, *HastaOrden = nullptr, *DesdeSecuencia = nullptr, *HastaSecuencia = nullptr;
    TCheckBox *ListarOrdenesValoradas = nullptr, *ListarDescripcionProceso = nullptr, *SepararPorComponentes = nullptr,
              *ImprimirOperacionesExternas = nullptr, *ListarMateriales = nullptr, *ImprimirDocElectronica = nullptr;

    void FormCreate(TComponent *Sender);
    void ImpresoDocumentoOfClick(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;
    // The run itself: the papers printed, then the attached documents.
    void Listado();
};

} // namespace qvn

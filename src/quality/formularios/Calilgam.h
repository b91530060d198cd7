// "Listado de Gamas de Control" (fCALILGAM): control ranges printed in a
// format of the type "Gama Control", chosen by code, by the ranges of the
// articles of an article range, or by those of chosen operations of open
// orders (ListadoGamas.h). The range master opens it on its current range
// (ParametrosListadosCalidad.h).
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

class TMemo;

class TfCALILGAM : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfCALILGAM(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;
    void pbImprimirGamasDocumentosClick(TComponent *Sender);

    TEdit *DesdeGama = nullptr, *HastaGama = nullptr, *DesdeArticulo = nullptr, *HastaArticulo = nullptr;
    TCheckBox *IncorporarDescripcionAmpliada = nullptr, *pbAgruparPorArticulo = nullptr,
              *pbImprimirGamasDocumentos = nullptr;
    TMemo *NumerosDocumento = nullptr;
};

} // namespace qvn

// "Consulta de Detalle de Ofertas a Cliente" (fOCLIDOFE): quotation lines by
// ranges of customer, article, quotation and request dates and analysis
// groups, of the checked states and, while denied lines are asked for, of
// the chosen denial reasons, each with the quantity ordered from it; totals
// of offered and accepted quantities and amounts. Every listed line can be
// moved to "Aceptada" or "Denegada" at once; the quotation form opens on a
// line's quotation. The article window opens it by name on one article.
#pragma once

#include "ConsultaLineasOferta.h"

#include <sales/ConsultaVentas.h>

namespace qvn {

class TListBox;

class TfOCLIDOFE : public TFormConsultaVentas
{
    QVN_PUBLISHED
public:
    explicit TfOCLIDOFE(TComponent *AOwner);

    void SituacionClick(TComponent *Sender) override;
    void EditDesdeArticuloExit(TComponent *Sender);
    void pbPasarAOtroEstadoClick(TComponent *Sender);
    void BuscarArticulo(TComponent *Sender);
    QColor ColorFila(TDataSet &Fila) const override;

    TEdit *EditDesdeArticulo = nullptr, *EditHastaArticulo = nullptr, *EditDesdeFSolicitud = nullptr,
          *EditHastaFSolicitud = nullptr;
    TListBox *ListaMotivos = nullptr;
    TButton *pbCancelar_PasarADenegadas = nullptr, *pbConfirmar_PasarAAceptadas = nullptr;
    TLabel *EditNumeroLineas = nullptr;

protected:
    QString EnlaceGruposAnalisis() const override;
    TSentenciaConsulta Sentencia(const TRangosConsultaVentas &Rangos) override;
    bool Acepta(TDataSet &Fila) const override;
    void AccederA(TDataSet &Fila) override;
    bool ValidacionRangoOK() override;
    void CalcularTotales() override;

private:
    TFiltroLineasOferta Filtro() const;
    void LlenarMotivos();

    TSentenciaConsulta ultima_;
};

} // namespace qvn

// "Consulta de Detalle de Ofertas de Proveedor" (fOPRODOFE): supplier offer
// lines across offers by ranges of offer date, article (an "OF:" line by its
// production order component), supplier, our reference and validity date
// and analysis groups, in the chosen states, each with the quantity and
// amount offered and the quantity ordered from it and its amount at the
// line's price and the offer's rate; read once into an in-memory copy that
// sorts, filters and totals. From a row, its offer in the offer entry form.
// The article form opens it for one article and runs it.
#pragma once

#include <sales/ConsultaVentas.h>

namespace qvn {

class TfOPRODOFE : public TFormConsultaVentas
{
    QVN_PUBLISHED
public:
    explicit TfOPRODOFE(TComponent *AOwner);

    QColor ColorFila(TDataSet &Fila) const override;
    // The states choose the lines the statement reads: a change reads them again.
    void SituacionClick(TComponent *) override { AplicarRango(); }

    TEdit *EditDesdeArticulo = nullptr, *EditHastaArticulo = nullptr, *EditDesdeFValidez = nullptr,
          *EditHastaFValidez = nullptr, *EditDesdeNuestraReferencia = nullptr, *EditHastaNuestraReferencia = nullptr;

protected:
    QString EnlaceGruposAnalisis() const override;
    TSentenciaConsulta Sentencia(const TRangosConsultaVentas &Rangos) override;
    QStringList CamposCompletados() const override;
    void CompletarFila(TDataSet &Fila) override;
    bool Acepta(TDataSet &Fila) const override;
    void AccederA(TDataSet &Fila) override;
    bool ValidacionRangoOK() override;
};

} // namespace qvn

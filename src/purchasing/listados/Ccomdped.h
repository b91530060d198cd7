// "Consulta de Detalle de Pedidos a Proveedor" (fCCOMDPED): purchase order
// lines by ranges of delivery date, supplier, order date, article (an
// operation's line under its component) and analysis groups, in the chosen
// states, with what was received of each and what is still pending; read
// once into an in-memory copy that sorts, filters and totals (a planned line
// only while its whole order is planned). A row's receipts in the detail
// viewer, its order in "fCCOMPEDI". The article form opens it for one
// article and runs it.
#pragma once

#include "FormConsultaCompras.h"

namespace qvn {

struct TRangosPedidosCompra;

class TfCCOMDPED : public TFormConsultaCompras
{
    QVN_PUBLISHED
public:
    explicit TfCCOMDPED(TComponent *AOwner);

    // The states choose the lines the statement reads: a change reads them again.
    void SituacionClick(TComponent *) override { AplicarRango(); }
    QColor ColorFila(TDataSet &Fila) const override;

    TEdit *EditDesdeFEntrega = nullptr, *EditHastaFEntrega = nullptr;

protected:
    QString EnlaceGruposAnalisis() const override;
    TSentenciaConsulta Sentencia(const TRangosConsultaVentas &Rangos) override;
    bool Acepta(TDataSet &Fila) const override;
    void AccederA(TDataSet &Fila) override;
    bool ValidacionRangoOK() override;
    void CalcularTotales() override;
    QString SentenciaDetalle(TDataSet &Fila) const override;
    QString TituloVentanaDetalle(TDataSet &Fila) const override;
    const char *ColumnasDetalle() const override;

private:
    TRangosPedidosCompra RangosTecleadosCompra() const;
};

} // namespace qvn

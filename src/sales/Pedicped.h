// "Consulta de Pedidos de Cliente" (fPEDICPED): the customer orders of ranges
// of date, customer, order number and analysis groups in the checked states
// with their totals and global state (forecast green, finished red,
// cancelled purple); an order's lines in the detail viewer, the order opened
// in order entry. Every situation click reloads: the states are also a
// condition of the statement.
#pragma once

#include "ConsultaVentas.h"

namespace qvn {

class TfPEDICPED : public TFormConsultaVentas
{
    QVN_PUBLISHED
public:
    explicit TfPEDICPED(TComponent *AOwner);

    void SituacionClick(TComponent *Sender) override;
    QColor ColorFila(TDataSet &Fila) const override;

protected:
    QString EnlaceGruposAnalisis() const override;
    TSentenciaConsulta Sentencia(const TRangosConsultaVentas &Rangos) override;
    QStringList CamposCompletados() const override;
    void CompletarFila(TDataSet &Fila) override;
    bool Acepta(TDataSet &Fila) const override;
    QString SentenciaDetalle(TDataSet &Fila) const override;
    QString TituloVentanaDetalle(TDataSet &Fila) const override;
    const char *ColumnasDetalle() const override;
    void AccederA(TDataSet &Fila) override;

private:
    QStringList EstadosMarcados() const;
};

} // namespace qvn

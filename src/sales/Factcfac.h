// "Consulta de Facturas" (fFACTCFAC): the issued invoices of ranges of date,
// customer, invoice number, agent, account manager and analysis groups with
// their payment method, agent, grouping, manager and bank account; accounted
// and cancelled invoices shown by their boxes (accounted red, cancelled
// purple); an invoice's note lines in the detail viewer, the invoice opened
// in "Histórico de Facturas". Switching totals or the base currency reloads.
#pragma once

#include "ConsultaVentas.h"

namespace qvn {

class TfFACTCFAC : public TFormConsultaVentas
{
    QVN_PUBLISHED
public:
    explicit TfFACTCFAC(TComponent *AOwner);

    void pbTotalesClick(TComponent *Sender) override;
    void ValoracionClick(TComponent *Sender) override;
    void EditDesdeAgenteExit(TComponent *Sender);
    void EditDesdeResponsableCuentaExit(TComponent *Sender);

    TEdit *EditDesdeAgente = nullptr, *EditHastaAgente = nullptr, *EditDesdeResponsableCuenta = nullptr,
          *EditHastaResponsableCuenta = nullptr;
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
    bool cambioInvertido_ = false;
};

} // namespace qvn

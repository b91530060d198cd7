// "Consulta de Registros de Entrada" (fCCOMCREC): goods-receipt lines by
// ranges of supplier, receipt date, article (an operation's line under its
// component), purchase order (a "from" order of 0 also takes lines of no
// order) and analysis groups; read once into an in-memory copy that shows
// the lines still to invoice, those invoiced (in red) or both without
// reading again, sorts, and totals the quantity and the amount, each line at
// its own receipt's rate. A row's receipt in "fCCOMRECE". The article form
// opens it for one article and runs it. Its boxes are named without the
// "Edit" prefix ("DesdeProveedor", "DesdeArticulo"), as its openers name them.
#pragma once

#include "FormConsultaCompras.h"

namespace qvn {

struct TRangosEntradasCompra;

class TfCCOMCREC : public TFormConsultaCompras
{
    QVN_PUBLISHED
public:
    explicit TfCCOMCREC(TComponent *AOwner);

    QColor ColorFila(TDataSet &Fila) const override;

protected:
    QString EnlaceGruposAnalisis() const override;
    TSentenciaConsulta Sentencia(const TRangosConsultaVentas &Rangos) override;
    QStringList CamposCompletados() const override;
    void CompletarFila(TDataSet &Fila) override;
    bool Acepta(TDataSet &Fila) const override;
    void AccederA(TDataSet &Fila) override;
    bool ValidacionRangoOK() override;
    void CalcularTotales() override;
    void OcultarColumnas() override;

private:
    TRangosEntradasCompra RangosTecleadosCompra() const;
};

} // namespace qvn

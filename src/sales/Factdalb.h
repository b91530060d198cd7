// "Consulta de Detalle de Albaranes" (fFACTDALB): the delivery-note lines of
// ranges of note date, customer, note number, article and analysis groups,
// of a note type, with their note's customer and currency; pending and
// invoiced lines shown by their boxes, invoiced ones in red and generated
// ones on money green, quantities with their sale unit; prices and amounts
// in the base currency at the note's rate, in the direction rates are kept.
// The article master fills the article and date boxes and applies.
#pragma once

#include "ConsultaVentas.h"

namespace qvn {

class TfFACTDALB : public TFormConsultaVentas
{
    QVN_PUBLISHED
public:
    explicit TfFACTDALB(TComponent *AOwner);

    void TipoAlbaranesChange(TComponent *Sender);
    void EditDesdeArticuloExit(TComponent *Sender);
    void BuscarArticulo(TComponent *Sender);
    void DBGrid1EditButtonClick(TComponent *Sender);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State) override;
    void ValoracionClick(TComponent *Sender) override;

    TEdit *EditDesdeArticulo = nullptr, *EditHastaArticulo = nullptr;
    TComboBox *TipoAlbaranes = nullptr;
    QColor ColorFila(TDataSet &Fila) const override;
    QColor FondoFila(TDataSet &Fila) const override;

protected:
    QString EnlaceGruposAnalisis() const override;
    TSentenciaConsulta Sentencia(const TRangosConsultaVentas &Rangos) override;
    QStringList CamposCompletados() const override;
    void CompletarFila(TDataSet &Fila) override;
    bool Acepta(TDataSet &Fila) const override;
    void AccederA(TDataSet &Fila) override;
    void OcultarColumnas() override;

private:
    bool cambioInvertido_ = false;
    int decimalesPrecio_ = 2;
};

} // namespace qvn

// "Consulta de Albaranes" (fFACTCALB): the delivery notes of ranges of date,
// customer, note number and analysis groups, of a type (normal, consignment
// or all), with their totals, lowest invoice number and agent; pending and
// invoiced notes shown by their boxes, invoiced ones in red; a note's lines
// in the detail viewer, the note opened in "Introducción de Albaranes".
#pragma once

#include "ConsultaVentas.h"

namespace qvn {

class TfFACTCALB : public TFormConsultaVentas
{
    QVN_PUBLISHED
public:
    explicit TfFACTCALB(TComponent *AOwner);

    void TipoAlbaranesChange(TComponent *Sender);

    TComboBox *TipoAlbaranes = nullptr;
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
};

// The note type box ("Normales", "Consignacion", "Todos") at Y of the range
// panel, its label beside it; a change applies the ranges again.
TComboBox *AgregarTipoAlbaranes(TFormConsultaVentas &Form, QWidget *Panel, int Y,
                                std::function<void(TComponent *)> Cambio);

} // namespace qvn

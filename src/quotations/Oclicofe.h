// "Consulta de Ofertas a Cliente" (fOCLICOFE): customer quotations, one row
// each with its base and total from the totals function inside the one
// statement, by ranges of number, customer, quotation and request dates and
// analysis groups, read into an in-memory copy that filters by global state
// ("Situación"), sorts by the chosen option or a column title and totals.
// From a row: its lines, the history of its revisions, the quotation form,
// the programmable listing. The revision history opens it restricted to an
// origin quotation and its revisions (VerSoloRevisionesOferta), whatever
// their dates.
#pragma once

#include <sales/ConsultaVentas.h>

namespace qvn {

class TfOCLICOFE : public TFormConsultaVentas
{
    QVN_PUBLISHED
public:
    explicit TfOCLICOFE(TComponent *AOwner);

    void VerRevisionesdeOfertaClick(TComponent *Sender);
    QColor ColorFila(TDataSet &Fila) const override;

    bool VerSoloRevisionesOferta = false;
    TEdit *EditDesdeFSolicitud = nullptr, *EditHastaFSolicitud = nullptr;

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
    bool ValidacionRangoOK() override;
};

struct THistorialRevisiones;
// The query opened (by name, with the history's options) on an origin
// quotation and its revisions, its ranges fixed.
void AbrirHistorialRevisionesOferta(const THistorialRevisiones &Historial);

} // namespace qvn

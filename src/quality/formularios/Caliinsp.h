// The inspection report entry (fCALIINSP, "Introducción de Inspecciones"):
// a report's header (INSPECC) with its document, control range, quantities,
// operator and demerit above the grid of its lines (LINSPECC), one per
// inspected characteristic, with the measured values and the state. The
// document must exist and proposes the quantity, account and article; the
// range must exist and gives its level and pieces-counting switch; a stored
// report keeps its document; a new report gets its range's lines; a line's state is one of its list at every
// post, and a mean value outside the tolerance is warned of. A store
// that completes the report posts it to its document (CaliinspAcciones.cpp);
// deleting it takes its lines, posting and non-conformity reports with it.
#pragma once

#include "EliminacionPorRegistro.h"

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfCALIINSP : public TFormMaestro
{
public:
    TfCALIINSP(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    TQVNTable *Table2 = nullptr; // the lines (the master's detail)

    // The checks of one header field (empty: all of them before a post);
    // each failure is warned of, all of them run.
    bool ValidacionDatosOK(const QString &Campo);
    // Leaving "Documento": the quantity, account and article the document proposes.
    void EditNumeroDocumentoExit(TComponent *Sender);
    // The checks of the line being posted; the report unposted while it is complete.
    void Table2BeforePost(TDataSet *DataSet);
    // The report posted when its stored lines make it complete, and its state assigned.
    void Table2AfterPost(TDataSet *DataSet);
    // A new report gets its range's lines; an edited complete report is posted again.
    void Table1AfterPost(TDataSet *DataSet);
    // The report with its lines, posting and non-conformity reports, or nothing.
    void EliminarInformeClick(TComponent *Sender);
    void EliminacionMultipleInformesClick(TComponent *Sender);
    // Actions of the top bar.
    void pbGenerar_InformeInspeccionAutoClick(TComponent *Sender);
    void pbDuplicarClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbImprimir2_EtiquetasClick(TComponent *Sender);
    void pbAccederA_InformeNoConformidadClick(TComponent *Sender);
    void pbAccederA2_AccesoGamaClick(TComponent *Sender);

    TSpeedButton *pbGenerar_InformeInspeccionAuto = nullptr, *pbDuplicar = nullptr, *pbImprimir = nullptr,
                 *pbImprimir2_Etiquetas = nullptr, *pbAccederA_InformeNoConformidad = nullptr,
                 *pbAccederA2_AccesoGama = nullptr;

protected:
    void ComprobarRegistro() override;
    void ComprobarEliminacion() override;

private:
    void CrearAcciones();
    int Numero() const;
    // After a store that left the report complete: posted, and the non-conformity question on a rejection.
    void ActualizarSiCompleto(bool Desactualizar);
    QString documentoAnterior_; // the document of the report when its edit began
    QString datosAnteriores_;   // its operator and date then, as the unposting takes them
    bool insertado_ = false;    // the header being posted is a new report
    bool duplicando_ = false;
    TEliminacionPorRegistro eliminacion_;
};

TDeclaracionMaestro DeclaracionInspecciones();

} // namespace qvn

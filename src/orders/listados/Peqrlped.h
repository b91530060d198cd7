// The banded layout of the customer orders listing (TfPEQRLPED, hidden): the
// lines of ListadoPedidos.h in an in-memory dataset, grouped by the chosen
// classification (customer, agent or account manager over the order, or
// order, article or delivery date alone), with group and listing totals,
// the restrictions of the launching form under the first page header, the
// logo, the company and the page footer. TfPEDILPED makes one per run.
#pragma once

#include <platform/report/QRBuilder.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TClientDataSet;

class TfPEQRLPED : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPEQRLPED(TComponent *AOwner);
    ~TfPEQRLPED() override;

    void FormCreate(TComponent *Sender);
    void QuickReportBeforePrint(TQuickRep *Sender, bool &PrintReport);
    void BandaGrupo1BeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void BandaGrupo2BeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void DetalleBeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void QuickReportPreview(TQuickRep *Sender);

    // The form whose ranges the restrictions memo lists (the launching form).
    TForm *FormularioRangos = nullptr;

    TQuickRep *QuickReport;
    TClientDataSet *LPedido;
    TQRBand *PageHeader;
    TQRImage *TituloLogotipoEmpresa;
    TQRSysData *QRTitulo;
    TQRLabel *TituloNombreEmpresa;
    TQRLabel *LBCampo1, *LBCampo2, *LBCampo3;
    TQRGroup *BandaGrupo1, *BandaGrupo2;
    TQRLabel *LBTextoGrupo1, *LBDatosGrupo1, *LBTextoGrupo2, *LBDatosGrupo2;
    TQRBand *Detalle;
    TQRLabel *QRCampo1, *QRCampo2, *QRCampo3;
    TQRBand *BandaPieGrupo2, *BandaPieGrupo1, *BandaPieListado;
    TQRLabel *LBTextoParcialesGrupo2, *LBTextoParcialesGrupo1;
    TQRBand *PageFooter;
    TQRLabel *TituloNombreLicencia;
    TQRMemo *MemoRestriccionesListado = nullptr;

private:
    bool PrimerGrupo1 = true;
    bool PrimerGrupo2 = true;
};

} // namespace qvn

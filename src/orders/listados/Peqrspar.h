// The banded layout of the orders-by-article listing (TfPEQRSPAR, hidden):
// the lines of ListadoPorArticulo.h in an in-memory dataset, grouped by
// article (and version when versions are kept), with the article and
// listing totals of the quantities, the restrictions of the launching form
// under the first page header, the logo, the company and the page footer.
// TfPEDISPAR makes one per run.
#pragma once

#include <platform/report/QRBuilder.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TClientDataSet;

class TfPEQRSPAR : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPEQRSPAR(TComponent *AOwner);
    ~TfPEQRSPAR() override;

    void FormCreate(TComponent *Sender);
    void QuickReportBeforePrint(TQuickRep *Sender, bool &PrintReport);
    void BandaGrupo1BeforePrint(TQRCustomBand *Sender, bool &PrintBand);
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
    TQRGroup *BandaGrupo1;
    TQRLabel *LBDatosGrupo1;
    TQRBand *Detalle;
    TQRLabel *QRCampo1, *QRCampo2, *QRCampo3, *QRCampo4, *QRCampo5;
    TQRBand *BandaPieGrupo1, *BandaPieListado;
    TQRBand *PageFooter;
    TQRLabel *TituloNombreLicencia;
    TQRMemo *MemoRestriccionesListado = nullptr;
};

} // namespace qvn

// "Consulta de Posibles Relaciones con Clientes y Proveedores en Gaia Net
// Exchange " (fODETCGNE): every customer and supplier with its state on the
// platform and the documents exchanged with it in a date range
// (RelacionesGaiaNet.h), coloured and totalled by state, kept by state and
// relation without a new query, sorted by any column and printed through
// the programmable listing.
#pragma once

#include "RelacionesGaiaNet.h"

#include <platform/ui/TForm.h>

#include <map>

namespace qvn {

class TButton;
class TCheckBox;
class TClientDataSet;
class TColumn;
class TDataSet;
class TDataSource;
class TEdit;
class TLabel;
class TPanel;
class TPopupMenu;
class TQVNDBGrid;
class TSpeedButton;

class TfODETCGNE : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfODETCGNE(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void pbAplicarClick(TComponent *Sender);
    void pbTotalesClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    // A state or relation box: the rows shown again and retotalled, no new query.
    void FiltradoClick(TComponent *Sender);
    void FiltrarRegistros1Click(TComponent *Sender);
    void FiltrarRegistrosporValorClick(TComponent *Sender);
    void CancelarFiltros1Click(TComponent *Sender);
    // Active partners first, and within each state those with most documents.
    void OrdenacionClick(TComponent *Sender);
    void DBGrid1TitleClick(TColumn *Column);
    void ClientDataSet1FilterRecord(TDataSet *DataSet, bool &Accept);

    TEdit *EditDesdeFecha = nullptr, *EditHastaFecha = nullptr;
    TCheckBox *ActivoGNE = nullptr, *PasivoGNE = nullptr, *NoTieneGNE = nullptr, *Clientes = nullptr,
              *Proveedores = nullptr;
    TSpeedButton *pbTotales = nullptr;
    TButton *pbAplicar = nullptr, *pbImprimir = nullptr, *pbSalir = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    TClientDataSet *ClientDataSet1 = nullptr;
    TDataSource *DataSource1 = nullptr;
    // "EditTotal" + column + row ("EditTotalPedidosAmbar", "EditTotalDocumentos").
    std::map<QString, TLabel *> Totales;

private:
    bool RangoValido(bool Avisar);
    void CalcularTotales();
    QString proximaOrdenacion_ = QStringLiteral("Ascendente");
    QString nombreIndice_;
};

} // namespace qvn

// "Consulta de Existencias" (fALMACEXI): for a range of articles (and of
// their analysis groups) the stock, reserved, available and pending figures
// of each, in the unit of measure or the purchase or sale unit the user
// picks (an article without that unit keeps its unit of measure), read from
// the warehouse as each row is shown; the rows filtered by those figures too,
// the documents behind each pending figure, and the article master on the
// selected article. Callers fill the range and apply.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TDataSet;
class TEdit;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNQuery;
class TRadioButton;
class TSpeedButton;

class TfALMACEXI : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfALMACEXI(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void BuscarDatosDBEdit(TComponent *Sender);
    void pbAplicarClick(TComponent *Sender);
    void pbRangoGruposAnalisisClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    // The article master on the selected article; closed again when it cannot find it.
    void pbAccederA_MaestroArticulosClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void FiltrarRegistros1Click(TComponent *Sender);
    void FiltrarRegistrosporValorClick(TComponent *Sender);
    void CancelarFiltros1Click(TComponent *Sender);
    void RestaurarConfiguracinOriginalRejilla1Click(TComponent *Sender);
    void ArticuloCalcFields(TDataSet *DataSet);
    void ArticuloFilterRecord(TDataSet *DataSet, bool &Accept);

    TPanel *P1 = nullptr, *Panel1 = nullptr;
    TEdit *EditDesdeArticulo = nullptr, *EditHastaArticulo = nullptr;
    TRadioButton *UnidadMedida = nullptr, *UnidadAlternativaCompra = nullptr, *UnidadAlternativaVenta = nullptr;
    TSpeedButton *pbAplicar = nullptr, *pbRangoGruposAnalisis = nullptr, *pbImprimir = nullptr,
                 *pbAccederA_MaestroArticulos = nullptr, *pbSalir = nullptr;
    TQVNQuery *Articulo = nullptr;
    TQVNDataSource *DataSource1 = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    QString GruposAnalisisSeleccionados;
    // Field;Operator;Value lines on the calculated figures.
    QStringList ListaFiltros;

private:
    void AplicarConsulta();
    // The row's figures, in the chosen unit, as field values.
    QVariantList CalcularExistencias(TDataSet *DataSet) const;
    bool ActivarCalcFields = false;
};

} // namespace qvn

// "Seguimiento de Artículos" (fALMASART): the ledger rows of one article
// between two dates, whole days, in ledger order, with the running balances
// each row stored, the sale value of sales from their delivery-note lines,
// the batch's expiry, the account's and warehouse's names and where the
// movement came from, all read by one statement; under them the article's
// situation at the range's last row. A double click opens the movement in
// the movement entry. Callers fill the article and the dates and apply.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TCheckBox;
class TColumn;
class TEdit;
class TLabel;
class TPanel;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNQuery;
class TSpeedButton;

class TfALMASART : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfALMASART(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void BuscarDatosDBEdit(TComponent *Sender);
    // The article typed (any of its codes) or, for no control, the whole range.
    bool ValidacionDatosOK(TComponent *Sender);
    void pbAplicarClick(TComponent *Sender);
    void pbAccederA_MovimientoClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void FiltrarRegistros1Click(TComponent *Sender);
    void FiltrarRegistrosporValorClick(TComponent *Sender);
    void CancelarFiltros1Click(TComponent *Sender);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
    void AplicarConsulta();

    TPanel *P1 = nullptr, *P31 = nullptr;
    TEdit *EditDesdeFecha = nullptr, *EditHastaFecha = nullptr, *EditCodigoArticulo = nullptr,
          *EditDescripcionArticulo = nullptr, *EditNombreCuenta = nullptr, *EditNombreAlmacen = nullptr,
          *EditTotalFecha = nullptr, *EditTotalStockArticulo = nullptr, *EditTotalPrecioMedio = nullptr,
          *EditTotalImporte = nullptr;
    TCheckBox *ValoracionEnMonedaBase = nullptr;
    TSpeedButton *pbAplicar = nullptr, *pbImprimir = nullptr, *pbAccederA_Movimiento = nullptr, *pbSalir = nullptr;
    TQVNQuery *Movimiento = nullptr;
    TQVNDataSource *DSMovimiento = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;

    // The statement of the range: the article and whole days from Desde to Hasta.
    static QString SentenciaMovimientos(bool ControlAlmacenes, bool ControlNumeroLote, bool ValoracionEnMonedaBase);

private:
    // The situation at the range's last row: stock, average price and value.
    void CalcularSituacion();
    void MostrarFilaActual();
};

// The traceability of a movement on one line, at most 100 characters
// (fnZembro_TrazabilidadMovimiento): registered with the warehouse module.
void RegistrarTrazabilidadMovimiento();

} // namespace qvn

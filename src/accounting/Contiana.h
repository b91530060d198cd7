// "Reparto de Contabilidad Analítica" (TfCONTIANA, modal): the amount of one
// journal line distributed over analytic accounts, each with its type and
// reflected account, or over cost centres ("CC" accounting). The posting
// that needs it sets the public fields, calls InicializaDatos or
// InicializaDatosCC (RepartoAnalitica.h builds the proposal), shows it when
// the account asks for it and reads the rows left in Temporal. "&Salir"
// leaves none; "&Cancelar" (Esc) builds the proposal again. The form's keys
// are the standard ones.
#pragma once

#include <platform/rtl/Decimal.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TDataSet;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;
struct TFilaRepartoAnalitica;

class TfCONTIANA : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfCONTIANA(TComponent *AOwner);
    ~TfCONTIANA() override;

    Decimal ImporteOrigen;
    bool EsDelDebe = true;
    QString TipoRepartoAnalitica, CodigoCuenta, NumeroDocumento, DBNameTablaSQL;

    void InicializaDatos();
    void InicializaDatosCC();
    // The rows left in Temporal, in its order.
    QList<TFilaRepartoAnalitica> Filas() const;

    void pbConformeClick(TComponent *Sender);
    void pbCancelarClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void DBGrid1ColExit(TComponent *Sender);
    void DBGrid1DblClick(TComponent *Sender);
    void SeleccionMultipleClick(TComponent *Sender);
    void PopupMenu1Popup(TComponent *Sender);
    void InicializarRepartoClick(TComponent *Sender);
    void TemporalBeforePost(TDataSet *DataSet);
    void TemporalNewRecord(TDataSet *DataSet);
    void DSTemporalDataChange(TComponent *Sender);

    TLabel *EtiquetaReparto = nullptr, *TituloCuentaAnalitica = nullptr, *TituloCuentaRefleja = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr;
    TPanel *PanelTitulos = nullptr;
    TButton *pbConforme = nullptr, *pbCancelar = nullptr, *pbSalir = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    TMenuItem *SeleccionMultiple = nullptr, *InicializarReparto = nullptr;
    TQVNTable *Temporal = nullptr;
    TQVNDataSource *DSTemporal = nullptr;

private:
    bool CentrosCoste() const;
    void Proponer(const QList<TFilaRepartoAnalitica> &Filas);
    bool Editando() const;
    bool cargando_ = false;
};

} // namespace qvn

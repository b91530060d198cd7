// The article master (fALMAARTI): the articles of ARTICULO on fourteen pages
// of the master pattern, the key and description above them, the action bar
// of the article's movements, and the sale tariffs of the article. The pages
// of the warehouses, batches, versions and locations show only where the
// warehouse parameters switch those controls on.
#pragma once

#include <genew/maestros/FormMaestro.h>
#include <platform/rtl/Decimal.h>

namespace qvn {

class TDBNavigator;
class TEdit;

class TfALMAARTI : public TFormMaestro
{
public:
    TfALMAARTI(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfALMAARTI() override;

    TSpeedButton *pbGenerar_MovimientoEC = nullptr, *pbGenerar2_MovimientoI = nullptr,
                 *pbBuscar_BusquedaEspecial = nullptr;
    TQVNTable *Tarifa = nullptr;
    TQVNDataSource *DSTarifa = nullptr;
    TQVNDBGrid *DBGridTarifa = nullptr;
    TDBNavigator *DBNavigator1 = nullptr;
    TEdit *EditStockExistencias = nullptr, *EditPrecioMedio = nullptr, *EditFechaUltimoMovimiento = nullptr;
    bool EstaDuplicando = false;
    int ContadorTarifas = 1;

    void FormCreateArticulo(TComponent *Sender);
    // The record's pages follow the current article: the tariffs' range and
    // the figures of the active page.
    void CargarDatosRegistro();
    void PageControl1Change(TComponent *Sender);
    // A purchase entry (EC) or an inventory movement (I) of the article,
    // its values asked in the record editor.
    void pbGenerarMovimientoClick(TComponent *Sender);
    // Ctrl+B: the article a typed text names by any of its codes.
    void pbBuscar_BusquedaEspecialClick(TComponent *Sender);
    void TarifaBeforeInsert(TDataSet *DataSet);
    void TarifaNewRecord(TDataSet *DataSet);
    // Every check that applies runs and warns; false when one failed. Control:
    // the control left, or none for the whole record before a post.
    bool ValidacionDatos(TComponent *Control);

protected:
    void ComprobarRegistro() override;
    // An article with stock movements stays; else its detail rows go with it.
    void ComprobarEliminacion() override;

private:
    void CrearBarraAcciones();
    void CrearTarifas();
    void CrearCifras();
    QString CodigoActual() const;
    // The detail rows of the article (in the caller's transaction).
    void EliminarDetallesArticulo(const QString &Codigo);
    // A cancelled new article takes with it the tariffs entered under it here.
    void Table1BeforeCancelArticulo();
    QList<QPair<QString, int>> tarifasInsertadas_; // article and number
};

// The article master's declaration, registered by its form name.
TDeclaracionMaestro DeclaracionArticulos();

} // namespace qvn

// The article master (fALMAARTI): the articles of ARTICULO on fourteen pages
// of the master pattern, the key and description above them, the action bar
// of the article's movements, and the article's detail tables (warehouses,
// tariffs, descriptions by language, equivalences, eco-tax articles and
// technical specifications) kept on the current article, deleted and
// duplicated with it (AlmaartiDetalles.cpp). The pages of the warehouses,
// batches, versions and locations show only where the warehouse parameters
// switch those controls on.
#pragma once

#include "CifrasArticulo.h"

#include <genew/maestros/FormMaestro.h>
#include <platform/rtl/Decimal.h>

#include <array>

namespace qvn {

class TClientDataSet;
class TComboBox;
class TDBNavigator;
class TEdit;
class TMenuItem;
class TPopupMenu;
class TQVNQuery;
class TStringGrid;

class TfALMAARTI : public TFormMaestro
{
public:
    TfALMAARTI(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfALMAARTI() override;

    TSpeedButton *pbGenerar_MovimientoEC = nullptr, *pbGenerar2_MovimientoI = nullptr,
                 *pbBuscar_BusquedaEspecial = nullptr, *pbDuplicar = nullptr, *pbConsultar_Seguimiento = nullptr,
                 *pbConsultar2_Existencias = nullptr, *pbIrAConsulta = nullptr, *pbImprimir = nullptr;
    TComboBox *cbAccesoConsultas = nullptr;
    TQVNTable *Almacen = nullptr, *Tarifa = nullptr, *DescArticulo = nullptr, *EqArticulo = nullptr,
              *EcoArticulo = nullptr, *Especificaciones = nullptr;
    TQVNDataSource *DSAlmacen = nullptr, *DSTarifa = nullptr, *DSDescArticulo = nullptr, *DSEqArticulo = nullptr,
                   *DSEcoArticulo = nullptr, *DSEspecificaciones = nullptr;
    TQVNDBGrid *DBGridAlmacenes = nullptr, *DBGridTarifa = nullptr, *DBGridDescArticulo = nullptr,
               *DBGridEqArticulo = nullptr, *DBArticuloEco = nullptr, *DBGridEspecificaciones = nullptr;
    TDBNavigator *DBNavigator1 = nullptr;
    // Stock views (AlmaartiStocks.cpp): the batches with stock, the versions' stock.
    TQVNQuery *MovLoteQuery = nullptr;
    TQVNDataSource *DSMovLote = nullptr;
    TQVNDBGrid *DBGridLotes = nullptr;
    TPopupMenu *MenuLotes = nullptr;
    TMenuItem *VerLotesconStockNegativo = nullptr;
    TStringGrid *StringGrid1 = nullptr;
    // Page "Alm./Lote": a row per warehouse of the article, a column per batch with stock.
    TQVNQuery *qAlmacenLote = nullptr;
    TQVNDataSource *DSAlmacenLote = nullptr;
    TQVNDBGrid *DBGAlmacenLote = nullptr;
    // Page "Ubicaciones": the warehouse, version, batch and location combinations with stock.
    TClientDataSet *ClientDataSet1 = nullptr;
    TQVNDataSource *DSUbicaciones = nullptr;
    TQVNDBGrid *DBGridUbicaciones = nullptr;
    TEdit *EditStockExistencias = nullptr, *EditStockExistenciasAltCompra = nullptr,
          *EditStockExistenciasAltVenta = nullptr, *EditPrecioMedio = nullptr, *EditFechaUltimoMovimiento = nullptr,
          *EditFechaUltimoInventario = nullptr;
    // The "Precios" page's figures: the last purchase price and the prices of tariffs 1 to 3.
    TEdit *EditUltimoPrecioCompra = nullptr;
    std::array<TEdit *, 3> EditTarifas{};
    // The "Stocks" page's panels by figure and unit: of measure, purchase, sale.
    std::array<std::array<TEdit *, 3>, cpNumeroCifras> PanelesCifras{};
    TSpeedButton *pbVer_DesglosePendienteEnviar = nullptr, *pbVer_DetallePendienteRecibir = nullptr,
                 *pbVer_DesglosedeReservadoparaFabricacion = nullptr, *pbVer_DetallePendienteFabricar = nullptr,
                 *pbVer2_DesglosePrevistoEnviar = nullptr, *pbVer2_OperacionesEnCursoPorArticulo = nullptr;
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
    void AlmacenCalcFields(TDataSet *DataSet);
    void EqArticuloNewRecord(TDataSet *DataSet);
    // An equivalent or eco-tax article must exist; else the row stays in edit.
    void EqArticuloBeforePost(TDataSet *DataSet);
    void EqArticuloCalcFields(TDataSet *DataSet);
    void EcoArticuloBeforePost(TDataSet *DataSet);
    void EcoArticuloCalcFields(TDataSet *DataSet);
    void DBGridEqArticuloDblClick(TComponent *Sender);
    void DBArticuloEcoDblClick(TComponent *Sender);
    void EspecificacionesNewRecord(TDataSet *DataSet);
    // A technical sheet's code must be one of CODSPECT, whose descriptions the line takes.
    bool ValidacionEspecificacion();
    void DBGridEspecificacionesDblClick(TComponent *Sender);
    // The batch page is titled by serial numbers or batches as the article keeps them.
    void ActualizarTituloLotes();
    // Shows every batch that moved, zero and negative stock too, or again only those with stock.
    void VerLotesconStockNegativoClick(TComponent *Sender);
    // The location of the selected batch's entry, asked and stored.
    void IntroducirlaUbicacin1Click(TComponent *Sender);
    // The batches of the warehouse row selected, with quantity and expiry, shown read-only.
    void VerDetalleLotesAlmacenClick(TComponent *Sender);
    void CargarAlmacenLote(const QString &Codigo);
    void CargarUbicaciones(const QString &Codigo);
    // The queries of the article (AlmaartiEnlaces.cpp): the entry of the
    // combo's text opens its program, if the user may run it, with the
    // article and the usual range filled, and applies it.
    void cbAccesoConsultasChange(TComponent *Sender);
    void pbIrAConsultaClick(TComponent *Sender);
    void pbConsultar_SeguimientoClick(TComponent *Sender);
    void pbConsultar2_ExistenciasClick(TComponent *Sender);
    // The article's sheet: "Listado de Fichas de Artículos" opened on this one article.
    void pbImprimirClick(TComponent *Sender);
    // The form opened; nullptr when none was.
    TForm *AbrirConsulta(const QString &Entrada);
    static QStringList EntradasConsultas();
    // The document queries' usual range: from the last day of the month of
    // Hoy less 365 days to that day, as date texts.
    static QPair<QString, QString> RangoHabitual(const QDate &Hoy);
    // The customers who received the article by a sale, or the suppliers of
    // its goods receipts, in the detail viewer.
    void VerClienteOProveedorHabitualClick(TComponent *Sender);
    // The customers' or suppliers' terms for the article with their net prices.
    void pbVerEspecificacionesClick(TComponent *Sender);
    // The customer-article master on the usual customer and the article, on a
    // new row with both codes when the pair has none. This program has no
    // supplier-article master: that link always says so.
    void pbIrA_EspecificacionesClienteArticuloClick(TComponent *Sender);
    void pbIrA_EspecificacionesProveedorArticuloClick(TComponent *Sender);
    TSpeedButton *pbVer_ClienteHabitual = nullptr, *pbVer_ProveedorHabitual = nullptr,
                 *pbVer_EspecificacionesPorProveedor = nullptr, *pbVer_EspecificacionesPorCliente = nullptr,
                 *pbIrA_EspecificacionesClienteArticulo = nullptr, *pbIrA_EspecificacionesProveedorArticulo = nullptr;
    // The article under a new code with its fields and detail rows (not its
    // specifications, photo or stock), all of it or nothing.
    void pbDuplicarClick(TComponent *Sender);
    // Every check that applies runs and warns; false when one failed. Control:
    // the control left, or none for the whole record before a post.
    bool ValidacionDatos(TComponent *Control);

protected:
    void ComprobarRegistro() override;
    // An article with stock movements stays; else its detail rows go with it.
    void ComprobarEliminacion() override;

private:
    void CrearBarraAcciones();
    void CrearDetalles();
    // The pick lists of the languages and warehouses, as they stand at opening.
    void CargarListasDetalles();
    void CrearCifras();
    // The "Precios" page's figures of the article; emptied without one.
    void CargarCifrasPrecios(const QString &Codigo);
    void CrearVistasStock();
    void CrearPanelesStock();
    void CrearEnlaces();
    // The stock, its dates and the panels of the "Stocks" page.
    void CalcularPaginaStocks(const QString &Codigo);
    // The batches or the versions' stock, when their page is shown.
    void CargarVistasStock(const QString &Codigo);
    QString CodigoActual() const;
    // Keeps the detail tables on the article (the warehouses only while their page is shown).
    void RangosDetalles(const QString &Codigo);
    // The detail rows of the article (in the caller's transaction).
    void EliminarDetallesArticulo(const QString &Codigo);
    // A cancelled new article takes with it the detail rows entered under it
    // here, never rows that were there before.
    void Table1BeforeCancelArticulo();
    // An article that exists: the warning of a detail row naming a missing one.
    void ExisteArticuloDetalle(TDataSet *DataSet, const char *Campo, const char *Aviso);
    void BuscarArticuloDetalle(TQVNTable *Tabla, const char *Campo);
    QList<QPair<QString, QString>> detallesInsertados_; // table and key text
};

// The article master's declaration, registered by its form name.
TDeclaracionMaestro DeclaracionArticulos();

} // namespace qvn

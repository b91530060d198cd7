// "Seleccionar los Pedidos a Incorporar" (TfCCOMIPED), modal: the pending
// purchase order lines a goods receipt is to take, with the quantity
// received now, the state each order line takes, and the batch and expiry
// date of the receipt line. By supplier, double clicks mark orders and
// lines; by article and quantity, the quantity is spread over the
// supplier's pending lines of the article (efectos_entrada::RepartirCantidad).
// The caller sets the supplier and the mode, calls ImportacionPedidos and
// reads Elegidas(). It writes no business table.
#pragma once

#include <purchasing/EfectosEntrada.h>

#include <platform/ui/TForm.h>

#include <QStringList>

namespace qvn {

class TButton;
class TEdit;
class TPanel;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;
class TSpeedButton;

class TfCCOMIPED : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfCCOMIPED(TComponent *AOwner);
    ~TfCCOMIPED() override;

    // The supplier the picker opens with (0: the first one) and its mode,
    // "Proveedor" or "Articulo-Cantidad", kept between openings.
    static int ProveedorImportacionPedidos;
    static QString ModalidadImportacionPedidos;

    // Shows the picker modally; afterwards Elegidas() holds the marked rows
    // (none after "&Cancelar").
    void ImportacionPedidos();
    QList<TLineaPedidoImportada> Elegidas() const;

    void FormShow(TComponent *Sender);
    void EditCodigoProveedorExit(TComponent *Sender);
    void DBGrid1DblClick(TComponent *Sender);
    void DBGrid2DblClick(TComponent *Sender);
    void pbConmutarClick(TComponent *Sender);
    void pbSeleccionar2_PorArticuloCantidadClick(TComponent *Sender);
    // The supplier's pending orders and their pending lines, every line unmarked.
    void CargarPedidos();

    TPanel *PanelBotones = nullptr;
    TSpeedButton *pbConmutar = nullptr, *pbSeleccionar2_PorArticuloCantidad = nullptr;
    TEdit *EditCodigoProveedor = nullptr, *EditNombreProveedor = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    TButton *pbConforme = nullptr, *pbCancelar = nullptr;
    TQVNTable *Pedido = nullptr, *LTemporal = nullptr;
    TQVNDataSource *DSPedido = nullptr, *DSLTemporal = nullptr;
    QStringList ListaPedidoSeleccionado;

    static const QString EstructuraPedidos;
    static const QString EstructuraLineas;

private:
    int proveedor() const;
    void vaciar();
    void anadirLinea(const QVariantMap &Linea, const Decimal &Pendiente, const Decimal &Cantidad, bool Marcada);
    // The current row marked (its state by what it receives) or unmarked ("Pendiente").
    void marcarLinea(bool Marcada);
    bool aceptada_ = false;
    bool cargando_ = false;
};

} // namespace qvn

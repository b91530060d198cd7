// "Seleccionar los Pedidos a Incorporar" (TfFACTIPED), modal: the pending
// order lines a delivery note is to take, with their quantities, states,
// packages and lots. The caller makes it, sets the three unit variables,
// calls ImportacionPedidos, reads the chosen rows from LTemporal (only the
// selected ones are left, in order, order-line and delivery-date order),
// DatosLotes, EsPedidoParcial and ModalidadSeleccionPedidos, then frees it.
// Its two temporary tables are made once a process and emptied by each
// dialog. It writes no business table. Four ways of choosing: the
// customer's pending orders (double clicks mark orders and lines), an
// article and a quantity spread over the customer's lines by delivery date,
// the lines a work order names, and one order.
#pragma once

#include <platform/rtl/Decimal.h>
#include <platform/ui/TForm.h>

#include <QStringList>

namespace qvn {

class TButton;
class TColumn;
class TDataSet;
class TEdit;
class TLabel;
class TPanel;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;
class TSpeedButton;

// The selection's inputs, kept between openings; the note form's names are
// the same storage.
extern int ClienteSeleccionPedidos;       // 0: the first customer
extern QString ModalidadSeleccionPedidos; // "Cliente" or "Articulo-Cantidad"
extern QString AlmacenSeleccionPedidos;   // warehouse of the lot proposals
extern int &CodigoClienteImportacionPedidos;
extern QString &ModalidadImportacionPedidos;
extern QString &CodigoAlmacenImportacionPedidos;

// The customer code chosen in the customer search; empty when none was.
QString ClienteBuscado();

class TfFACTIPED : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfFACTIPED(TComponent *AOwner);
    ~TfFACTIPED() override;

    // Shows the dialog modally; on return LTemporal holds the chosen rows
    // (none after Cancel) and EsPedidoParcial says whether they leave part
    // of their order.
    void ImportacionPedidos();

    void FormShow(TComponent *Sender);
    void FormCloseQuery(TComponent *Sender, bool &CanClose);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void BuscarDatosDBEdit(TComponent *Sender);
    void EditCodigoClienteExit(TComponent *Sender);
    void DBGrid1DblClick(TComponent *Sender);
    void DBGrid2DblClick(TComponent *Sender);
    void DBGrid2EditButtonClick(TComponent *Sender);
    void pbConmutarClick(TComponent *Sender);
    void pbImportar_PorArticuloCantidadClick(TComponent *Sender);
    void pbVer_LotesClick(TComponent *Sender);
    void pbSeleccionar_PedidosOTClick(TComponent *Sender);
    void pbSeleccionar2_UnPedidoClick(TComponent *Sender);

    // The customer step: the typed customer found (its notice shown) and its
    // orders loaded; "¡No existe el cliente!" otherwise. Programmatic calls
    // keep the filters of the work-order and one-order buttons.
    void SeleccionarCliente(bool Programatico);
    // The customer's pending orders and their pending lines, every line "NO".
    void CargarPedidos();
    void MarcarPedido();
    void MarcarLineaPedido();
    // Column exit and before post: the state from the quantity, the pick
    // lists' values; false (with the column's warning) when a value is not on its list.
    bool ValidarLineaPedido();

    TPanel *PanelBotones, *PanelCliente, *PanelAceptar;
    TSpeedButton *pbConmutar, *pbImportar_PorArticuloCantidad, *pbVer_Lotes, *pbSeleccionar_PedidosOT,
        *pbSeleccionar2_UnPedido;
    TEdit *EditCodigoCliente, *EditNombreCliente;
    TQVNDBGrid *DBGrid1, *DBGrid2;
    TButton *pbConforme, *pbCancelar;
    TQVNTable *Pedido, *LTemporal;
    TQVNDataSource *DSPedido, *DSLTemporal;

    QStringList ListaPedidoSeleccionado;
    QStringList ListaPedidoAFiltrar;
    QStringList ListaLPedidoAFiltrar;
    bool ProcesandoDatos = false;
    bool CargandoLineasPedido = false;
    bool EsPedidoParcial = false;
    int NumeroOT = 0;
    QString DatosLotes;

    // The structure texts of the two temporary tables.
    static const QString EstructuraPedidos;
    static const QString EstructuraLineas;

private:
    void vaciarSeleccion(bool Enlazar);
    void enlazarLineas(bool Enlazar);
    void filtrarPedidos(bool Activo);
    // Adds the order's header to Pedido; false when it is not a pending order of the customer.
    bool anadirPedido(const QVariantMap &Cabecera);
    void anadirLinea(const QVariantMap &Linea, const QString &Seleccionado, const Decimal &Cantidad,
                     const QString &Estado, const QVariant &Bultos, const QVariant &Enviada);
    void asignarEstado();
    // Edits and posts the current line with Cambio; a failure cancels it.
    void cambiarLinea(const std::function<void()> &Cambio);
    void lotesLinea();
    void pedidoElegido(int CodigoCliente);
    QString estadoGlobal(int NumeroRegistro);
    void dibujarPedido(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
    void dibujarLinea(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
    int cliente() const;
    bool editando() const;
};

} // namespace qvn

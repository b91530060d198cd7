// The customer-orders data module (global instance MDPedidos): the home of
// PEDIDO, LPEDIDO and PARAPEDI and of the rules the order forms, delivery
// notes, invoicing, EDI, quotations and web orders share: the next order
// number, the defaults of a new header, the totals, the states of lines and
// orders (forwarded to the order-state service), a line's delay, the transit
// days to an address and an order made from name=value texts. Members of
// other modules it needs are hooks those modules install.
#pragma once

#include "TotalesPedido.h"

#include <platform/base/TDataModule.h>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QVariant>
#include <functional>

namespace qvn {

class TQVNTable;

// A promotion of PROMCION as the order module applies it.
struct TPromocion
{
    int Codigo = 0;
    QString Comportamiento; // "Acumulable" or "NoAcumulable"
    QDateTime FechaInicio;
    Decimal CantidadX;
    Decimal CantidadY;
    Decimal Descuento;
    Decimal Precio;
    QString EsPrecioNeto;
    QString CodigoArticuloRegalo;
    QString FiltroObjetivos;
    QString FiltroObjetos;
};

class TMDPedidos : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDPedidos(TComponent *AOwner = nullptr);
    ~TMDPedidos() override;

    // Members of other modules the order rules call; an empty member gives 0
    // (or false) until its module installs it.
    struct TGanchos
    {
        // TMDAlmacen.PorcentajeIVAPortes / PorcentajeRgoPortes (customer, VAT modality).
        std::function<Decimal(int CodigoCliente, const QString &ModalidadIVA)> PorcentajeIVAPortes;
        std::function<Decimal(int CodigoCliente, const QString &ModalidadIVA)> PorcentajeRgoPortes;
        // TMDAlmacen.MirarEspecificacionCliente of one field: its text, or empty when none is found.
        std::function<QString(const QString &CodigoArticulo, int CodigoCliente, const QString &Campo)>
            MirarEspecificacionCliente;
        // TMDAlmacen.CalculaImporteLinea: the quantity times the price, each
        // discount in turn, rounded to the currency's decimals.
        std::function<Decimal(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1, const Decimal &Dto2,
                              const Decimal &Dto3, int CodigoMoneda)>
            CalculaImporteLinea;
    };
    static TGanchos &Ganchos();

    TQVNTable *Pedido = nullptr;
    TQVNTable *LPedido = nullptr;
    TQVNTable *Parametros = nullptr;

    void ModuloDatosCreate(TComponent *Sender);

    // The first nine figures; "EnMonedaBase" when the flag is set.
    void CalculaTotalesPedido(int NumeroRegistro, bool EnMonedaBase, TTotalesPedido &TotalesPedido);
    // False when the order's lines could not be read: the figures are then 0, as the function answers.
    bool CalculaTotalesPedido(int NumeroRegistro, const QString &Params, TTotalesPedido &TotalesPedido);

    bool AsignaEstadoPedido(int NumeroRegistro);
    // With the state the totals gave of the lines they read (TTotalesPedido::EstadoLineas).
    bool AsignaEstadoPedido(int NumeroRegistro, const QString &Estado);
    bool AsignaEstadoPendienteLPedido(int NumeroRegistro, int Linea);
    // The next order number: the highest + 1, or with numbering by series the
    // next free number of the series' block; -1 for an unknown series or a
    // full block.
    int NuevoNumeroRegistro(int CodigoSerie);
    // The state a new order line starts in, however it is made (typed, from a
    // quotation, from a basket, from a text): the order parameters' default
    // situation, or "Pendiente" while the company has not set one (the
    // parameters' own default), so that the line can be delivered.
    QString SituacionNuevaLinea();
    bool TieneRangosPorLoteOptimoEnEspecificacionesArticulo(const QString &CodigoArticulo, int CodigoCliente);
    // The delivery-note lines that ship an order line (with TodoElPedido
    // those of its whole order, as a forecast line is shipped by the firm
    // lines that follow it), and the purchase-order lines bought for it, in
    // the detail-list viewer.
    void VerDetalleCantidadEnviada(int NumeroRegistro, int Linea, bool TodoElPedido = false);
    void VerDetalleCantidadPedidoProveedor(int NumeroRegistro, int Linea);
    // Fills the current (inserted or edited) header row from the customer; not posted.
    void AsignaDatosPedidoPorDefecto(TQVNTable *Tabla, int CodigoCliente);
    bool EsPedidoPrevistoComputable(int NumeroRegistro, int Linea);
    // The quantity still to ship once the line is due (today on or after its
    // delivery date), else minus the quantity shipped; 0 for a missing line.
    double CantidadAtrasoPedidos(int NumeroRegistro, int Linea);
    QString EstadoGlobalPedido(int NumeroRegistro);
    void ActualizarSituacionPedido(int NumeroRegistro, int Linea);
    int CalculaDiasTransito(int CodigoCliente, const QString &CodigoDireccionEnvio);
    // Appends a header and its lines from name=value texts ("|" between
    // pairs, CR LF between lines, "·" a line break in a value) in one unit
    // of work (the caller's transaction when one is open): true when every
    // row was written; a table that cannot open or a value a field cannot
    // take writes nothing and says which.
    bool GenerarPedido(const QString &DatosCabecera, const QString &DatosLineas, const QString &Opciones);

    // Web orders: the baskets the web ordering site writes into PEDIWEB and
    // LPEDIWEB, this program's decisions on them as EVENTO rows, their
    // transfer into customer orders and the reply to their sender
    // (MDPedidosWeb.cpp, MDPedidosRespuestaWeb.cpp). None opens a transaction.
    // A row as name/value pairs; the text form of GenerarPedido parses into it.
    using TDatosRegistro = QList<QPair<QString, QVariant>>;
    // GenerarPedido of rows whose values arrive as given. A header whose
    // number another workstation took posts again with the next one (bounded
    // as GrabarRegistroSeguro) and its lines follow it.
    bool GenerarPedido(const TDatosRegistro &Cabecera, const QList<TDatosRegistro> &Lineas);
    // The first nine figures of a basket, in its currency or the base one;
    // unchanged for basket 0 or a basket that cannot be read.
    void CalculaTotalesPedidoWeb(int NumeroRegistro, bool EnMonedaBase, TTotalesPedido &TotalesPedido);
    // "Aceptado" or "Rechazado" of the latest event, else PEDIWEB.Estado.
    QString EstadoGlobalPedidoWeb(int NumeroRegistro);
    bool ExistePedidoClienteDelPedidoWeb(int NumeroRegistro);
    // The basket's customer order; false, with nothing written, when it has
    // one already or a line has no delivery date.
    bool TraspasarPedidoWeb(int CodigoSerie, int NumeroRegistro);
    bool ModificarEstadoPedidoWeb(int NumeroRegistro, const QString &Estado);
    // Tells the basket's sender by e-mail of the decision ("Aceptado" with
    // the order confirmation attached, or "Rechazado").
    void EnviarContestacionPedidoWebPorEMail(int NumeroRegistro, const QString &Estado);
    // The warehouse members a transfer calls: a sale line's rates
    // (TMDAlmacen.PorcentajeIVAVenta / PorcentajeRgoVenta).
    struct TGanchosWeb
    {
        std::function<Decimal(int CodigoCliente, const QString &CodigoArticulo, const QString &ModalidadIVA)>
            PorcentajeIVAVenta;
        std::function<Decimal(int CodigoCliente, const QString &CodigoArticulo, const QString &ModalidadIVA)>
            PorcentajeRgoVenta;
    };
    static TGanchosWeb &GanchosWeb();

    // Promotions. The order's line and global promotions in one unit of
    // work: user lines end numbered 1 to n with new lines after the line they
    // came from, eco-tax lines keep their numbers. False, with the reason
    // shown and nothing changed, when any step fails.
    bool AplicarPromocionesPedido(int NumeroRegistro);
    // The active "Lineal" promotions of origin "ERP" valid on the date whose
    // filters pass the customer and (when given) the article.
    void GetPromocionesLineales(int CodigoCliente, const QString &CodigoArticulo, const QDateTime &Fecha,
                                QList<TPromocion> &Promociones);
    // One line per applicable global promotion, code + ":" + its kinds text
    // ("|Descuento|CantidadX|Global|"); only the latest starting "NoAcumulable" one when there is one.
    QString GetPromocionesGlobales(int CodigoCliente, const QDateTime &Fecha);

    // The card-payment gateway (configuration PARAPEDI.CfgTPVVirtual, reply
    // texts PARAPEDI.ErroresTPVVirtual). An order paid by card has the
    // configured payment method.
    bool EsPedidoTPVVirtual(int NumeroRegistro);
    // What the order asks the customer to pay by card: its total, cancelled lines aside.
    Decimal ImportePagoTPVVirtual(int NumeroRegistro);
    // Asks the gateway to e-mail the customer a payment link for the amount:
    // empty when the gateway accepted it (the order's FechaSolicitudTPVVirtual
    // is then set), otherwise the text for the user; the order is then unchanged.
    QString EnviarSolicitudPagoDePedidoATPVVirtual(int NumeroPedido, int CodigoCliente, const Decimal &Importe);
    QString EnviarSolicitudPagoDePedidoATPVVirtual(int NumeroPedido, int CodigoCliente, double Importe);
    // The order's payment operations as "name=value" lines, or "Error: " + why.
    QString ConsultaSituacionPagoDePedidoTPVVirtual(int NumeroPedido);
    QString FirmarXMLMensajeTPVVirtual(const QString &XML, const QString &Clave);
    // The configured text of a code ("099" for a code below 100 without its
    // own); "IncluirCodigo" prefixes the code and ": ".
    QString GetTextoErroresTPVVirtual(const QString &Codigo, const QString &Opciones);
    // A query reply's "Response" elements as lines, each block ending "--------".
    QString FormatearTextoConsultaTPVVirtual(const QString &Texto);

    // Marks the orders paid on these dates and times, those without a payment
    // date only, in one unit of work: how many were marked, or -1 (nothing
    // marked) when a write failed.
    int MarcarPedidosPagadosTPVVirtual(const QList<QPair<int, QDateTime>> &Pagos);

    // E-mails the order as a PDF of its confirmation document, opened by name
    // ("fPEDILCNF"). Options: "CodigoImpreso=", "TipoDocumento=", "Masivo".
    // True once the mail service sent it; false when the user may not run
    // the document, nothing was written or the send failed (reason shown).
    bool EnviarPedidoPorEMail(int NumeroRegistro, const QString &Opciones);

    // Deletes a file once no other process holds it (30 tries, 100 ms apart).
    static bool BorrarArchivoCuandoLibre(const QString &NombreArchivo);

private:
    TQVNTable *Tabla(const QString &Nombre, const QString &NombreTabla);
};

extern TMDPedidos *MDPedidos;

} // namespace qvn

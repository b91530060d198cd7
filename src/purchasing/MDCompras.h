// The purchasing data module (global instance MDCompras): the home of the
// purchasing parameters (PARACCOM) and of the rules the purchase forms, the
// production forms and EDI share: order and receipt totals (through the
// database functions of TotalesCompra.h), the states of purchase orders and
// their lines, the numbering of orders and material requests, small lookups,
// orders generated from name=value texts and the material-request states.
// Members of modules that stand beside purchasing (production, quality,
// supplier offers) are reached through Ganchos(), which the program's start
// fills; an empty hook answers as though the module were absent.
#pragma once

#include "TotalesCompra.h"

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace qvn {

class TQVNTable;
struct TCondicionesPago;

class TMDCompras : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDCompras(TComponent *AOwner = nullptr);
    ~TMDCompras() override;

    // Members of production, quality and supplier offers that purchasing
    // calls, each named and typed as the member it stands for.
    struct TGanchos
    {
        // TMDProduccion.GenerarPartePorDefecto: a default work part of an order's operation.
        std::function<bool(int CodigoOperario, int NumeroOrden, int NumeroSecuencia, const QDateTime &FechaInicio,
                           const QDateTime &HoraInicio, const QDateTime &FechaFinal, const QDateTime &HoraFinal,
                           const QString &Modo)>
            GenerarPartePorDefecto;
        // TMDProduccion.GenerarInformeInspeccion: the report number made for a document text, 0 when none.
        std::function<int(const QString &NumeroDocumento, const QString &Modo)> GenerarInformeInspeccion;
        // TMDProduccion.EliminarInformeInspeccion.
        std::function<bool(const QString &NumeroDocumento)> EliminarInformeInspeccion;
        // TMDCalidad.Parametros' GenerarInfInspPedidoC ("SI": purchase lines get inspection reports).
        std::function<QString()> GenerarInfInspPedidoC;
        // TMDProduccion.ActualizarParte and DesactualizarParte: a work report posted to (taken out of) its order.
        std::function<bool(int CodigoOperario, const QDateTime &Fecha, const QDateTime &Hora, int NumeroParte)>
            ActualizarParte;
        std::function<bool(int CodigoOperario, const QDateTime &Fecha, const QDateTime &Hora, int NumeroParte)>
            DesactualizarParte;
        // TMDProduccion.CodigoAlmacenOF: the warehouse a production order takes its materials from.
        std::function<QString(int NumeroOrden)> CodigoAlmacenOF;
        // TMDOfProveedor.AsignaEstadoOfertadaLOferta and AsignaEstadoOferta.
        std::function<bool(int NumeroOferta, int Linea)> AsignaEstadoOfertadaLOferta;
        std::function<bool(int NumeroOferta)> AsignaEstadoOferta;
    };
    static TGanchos &Ganchos();

    TQVNTable *Parametros = nullptr; // PARACCOM, open while the module lives
    TQVNTable *PedidoC = nullptr;
    TQVNTable *LPedidoC = nullptr;
    TQVNTable *Proveedor = nullptr;
    TQVNTable *LEntrada = nullptr;
    TQVNTable *Solimat = nullptr;
    TQVNTable *LSolimat = nullptr;

    void ModuloDatosCreate(TComponent *Sender);
    // A text parameter of PARACCOM, trimmed; without a row the defaults
    // "Pendiente" (SituacionPedido), "Normal" (TipoPedido) and "NO" (every switch).
    QString Parametro(const QString &Campo);

    // ---- totals and states (MDCompras.cpp) ----
    void CalculaTotalesPedido(int NumeroPedido, bool EnMonedaBase, TTotalesPedidoC &TotalesPedido);
    void CalculaTotalesPedido(int NumeroPedido, const QString &Params, TTotalesPedidoC &TotalesPedido);
    void CalculaTotalesRegEntrada(int NumeroRegEntrada, TTotalesRegEntrada &TotalesRegEntrada, const QString &Opciones);
    // The header's state from its lines; false when the procedure failed.
    bool AsignaEstadoPedido(int NumeroPedido);
    bool AsignaEstadoPendienteLPedido(int NumeroPedido, int Linea);
    // After a receipt line: the order line "Terminado" once received whole,
    // back to "Pendiente" below that when the user confirms.
    void ActualizarSituacionPedido(int NumeroPedido, int Linea);
    bool EsPedidoPrevistoComputable(int NumeroPedido, int Linea);
    bool EsEntradaFacturada(int NumeroRegistro);
    // "Pendiente", "ParcialmenteFacturado" or "Facturado"; empty when LENTRADA cannot be read.
    QString SituacionRegistroEntrada(int NumeroRegistro);
    Decimal PorcentajeIVAPortes(int CodigoProveedor);
    Decimal PorcentajeRgoPortes(int CodigoProveedor);
    QString GetValorInstruccionProveedor(int CodigoProveedor, const QString &NombreCampo);
    // "destination,destination2" of a receipt ("ENTRADA", Clave its number)
    // or a receipt line ("LENTRADA", Clave "number/line", the header's where the line has none).
    QString GetDestinosContables(const QString &NombreTabla, const QString &Clave);
    // The next order (request) number: the highest + 1, or with numbering by
    // series the next of the series' block; -1 for an unknown series or a full block.
    int NuevoNumeroPedido(int CodigoSerie);
    int NuevoNumeroSolicitud(int CodigoSerie);
    QDateTime FechaUltimaOperacion(int CodigoProveedor, const QString &NumeroFactura);
    void VerDetalleCantidadRecibida(int NumeroPedido, int Linea);

    // ---- generated orders (MDComprasGeneracion.cpp) ----
    // An order, or a line added to one, from "Name=Value" lines (CR LF
    // between them): a new header numbered as the form numbers it unless
    // NumeroPedido names an existing order, and a line when an article, a
    // description or a quantity is given, priced from the supplier's terms.
    // Header and line are one unit of work (joining the caller's): a line
    // that cannot be written leaves no new header. NumeroPedido and
    // LineaPedido answer what was written, 0 when nothing was; "Silencioso"
    // in Opciones shows nothing.
    void GeneraPedidoCompras(const QString &DatosPedido, int &NumeroPedido, int &LineaPedido,
                             const QString &Opciones = {});
    int GeneraPedidoCompras(const QString &DatosPedido);
    // One order of the supplier with a line per article of DatosArticulo
    // ("code|...|quantity" lines); its number, 0 when none was written.
    int GeneraPedidoCompras(int CodigoProveedor, int CodigoSerie, const QString &NuestroPedido,
                            const QString &DatosArticulo, const QString &Opciones);

    // ---- due dates of purchase invoices (MDComprasVencimientos.cpp) ----
    // The instalments of the invoice (FACTURAC by fiscal year, register
    // number and accounting company) as payables (PAGO, orders from 1), or
    // for a negative invoice whose negative bills are not managed as such as
    // receivables (COBRO, orders from 101, "Pendiente Aceptar"), in the
    // accounting company's database; the invoice's earlier instalments there
    // are replaced. One unit of work joining the caller's: "" when written,
    // else "Error: " and the reason (a missing invoice, payment method or
    // supplier also warned).
    QString CalcularVencimientosFactura(int Ejercicio, int NumeroDocumento, int EmpresaContable);
    // FechaVto pulled back within the late-payment limit of the payment
    // method of the last calculation, from the invoice date.
    void CalcularLeyMorosidad(const QDateTime &FechaFactura);
    // The current instalment of the calculation; the last one's after it.
    int NumeroOrden = 0;
    QDateTime FechaVto;
    Decimal ImporteVto;
    Decimal TotalImporteVto;

    // ---- material requests (MDComprasSolicitudes.cpp) ----
    bool AsignaEstadoSolicitudMaterial(int NumeroSolicitud);
    // The request line "Cursada" and free of its purchase line; false once told.
    bool AsignaEstadoCursadaLSolicitud(int NumeroSolicitud, int Linea);

    // ---- goods receipts' postings (MDComprasEntradas.cpp) ----
    // The stock movement of a receipt line given as "Name=Value" lines (the
    // line with its header's Fecha, Hora, Cambio and supplier), its number
    // stored on the line: the number, "" for a line delivering to a
    // production or work order, or "Error: Movimiento no registrado. Motivo: ".
    // A Fecha or Hora that is not a date raises before anything is written.
    QString InsertarMovimientoRegistroEntrada(const QString &Datos, const QString &Opciones);
    // The pair "ST", "ET" of a consignment note's line: each number (or the
    // error text) followed by "|"; "" without an article or entry warehouse.
    QString InsertarMovimientoAlbaranConsignacion(const QString &Datos, const QString &Opciones);
    // The receipt's accounting entry rebuilt under its number (the receipts
    // journal's next for a new one): the supplier credited, the purchase
    // accounts debited, the exchange difference balanced. ElEjercicio and
    // NumeroAsiento name an entry to delete first (a deleted receipt's).
    // True when the entry is in order; false with the old entry left to the
    // caller's transaction to keep.
    bool ModificarAsientoRegistroEntrada(int NumeroRegistro, int ElEjercicio, int NumeroAsiento);
    QString PostprocesarEntrada(int NumeroRegistro, const QString &Opciones);
    // A receipt movement's unit price: the line price at the rate without
    // discounts, else the amount at the rate over the quantity (0 for none).
    static Decimal PrecioMovimientoEntrada(const Decimal &Precio, const Decimal &Importe, const Decimal &Cantidad,
                                           bool HayDescuento, const Decimal &Cambio);

private:
    void LeerCondicionesPagoCompra(const QVariantMap &FPago, const QVariantMap &Proveedor);
    std::shared_ptr<TCondicionesPago> condicionesVto_;
    TQVNTable *Tabla(const QString &Nombre, const QString &NombreTabla);
    bool MetodoExtImplementado(const QString &NombreMetodo) const;
    // The series' number or the next one; the table and column are the program's.
    int NuevoNumero(const QString &Switch, const QString &NombreTabla, const QString &Columna, int CodigoSerie);
};

extern TMDCompras *MDCompras;

} // namespace qvn

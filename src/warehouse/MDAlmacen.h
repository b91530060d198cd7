// The warehouse data module (global instance MDAlmacen): the stock ledger
// MOVIMTO with its running balances and average cost, and the services every
// document calls to post, change and delete stock, regenerate balances,
// assemble kits, number batches, register articles and value stock. It holds
// the warehouse parameters (PARAALMA) open for its whole life. Every service
// that writes runs as one unit of work (TTransaccion), joining the caller's
// transaction when one is open: a false result leaves nothing of the call,
// and fails the caller's unit of work.
#pragma once

#include <platform/base/Exception.h>
#include <platform/base/TDataModule.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class TQVNQuery;
class TQVNTable;
namespace sql {
class Connection;
class Statement;
} // namespace sql
// A joint pricing statement a document's prices keep, with how its parameters and columns are read.
struct TConjuntaPreparada;
// What a document's prices read once for a customer's lines, worked out for its next lines.
struct TClientePrecios;

// The values of one movement as documents post it (the arguments of
// InsertarMovimiento, grouped). Fecha holds the date; Hora the time of day on
// 30/12/1899 (any date part is ignored).
struct TDatosMovimiento
{
    QString CodigoArticulo;
    QDateTime Fecha;
    QDateTime Hora;
    QString TipoMovimiento;
    int CodigoCuenta = 0;
    QString CodigoAlmacen;
    Decimal Cantidad;
    Decimal Precio;
    Decimal Importe;
    int NumeroDocumento = 0;
    int LineaDocumento = 0;
    QString NumeroLote;
    QDateTime FechaCaducidad;
    QString Version;
    QString Observaciones;
    QString Ubicacion;
};

// The silent stop of a stock figure that cannot be read: nothing is shown,
// and a caller that catches it reads why in what().
class EAbortStock : public EAbort
{
public:
    explicit EAbortStock(const QString &Texto) : texto_(Texto.toUtf8()) {}
    const char *what() const noexcept override { return texto_.constData(); }

private:
    QByteArray texto_;
};

class TMDAlmacen : public TDataModule
{
    QVN_PUBLISHED
public:
    // Runs ModuloDatosCreate; sets the global instance MDAlmacen.
    explicit TMDAlmacen(TComponent *AOwner = nullptr);
    ~TMDAlmacen() override;

    void ModuloDatosCreate(TComponent *Sender);
    // Whether the extension hook of that name is switched on (TMDAlmacenExt).
    bool MetodoExtImplementado(const QString &NombreMetodo) const;

    TQVNTable *Parametros = nullptr; // PARAALMA, open for the module's life
    TQVNTable *Articulo = nullptr;   // ARTICULO
    TQVNTable *Movimiento = nullptr; // MOVIMTO

    // A column of the parameter row as text; "" without a row.
    QString Parametro(const QString &Campo) const;
    bool ControlAlmacenes() const;
    bool ControlNumeroLote() const;
    bool ControlVersion() const;
    bool ControlUbicaciones() const;

    // Posting (InsertarMovimiento). Options: "SinRegeneracion". True when the
    // movement was posted or the rules write nothing for it (number 0).
    bool InsertarMovimiento(const TDatosMovimiento &Datos, const QString &Opciones, int &NumeroMovimiento);
    bool InsertarMovimiento(const QString &CodigoArticulo, const QDateTime &Fecha, const QDateTime &Hora,
                            const QString &TipoMovimiento, int CodigoCuenta, const QString &CodigoAlmacen,
                            const Decimal &Cantidad, const Decimal &Precio, const Decimal &Importe, int NumeroDocumento,
                            int LineaDocumento, const QString &NumeroLote, const QDateTime &FechaCaducidad,
                            const QString &Version, const QString &Observaciones, const QString &Ubicacion,
                            const QString &Opciones, int &NumeroMovimiento, const QString &MensajeError = {});
    bool InsertarMovimiento(const QString &CodigoArticulo, const QDateTime &Fecha, const QDateTime &Hora,
                            const QString &TipoMovimiento, int CodigoCuenta, const QString &CodigoAlmacen,
                            const Decimal &Cantidad, const Decimal &Precio, const Decimal &Importe, int NumeroDocumento,
                            int LineaDocumento, const QString &NumeroLote, const QDateTime &FechaCaducidad,
                            const QString &Version, const QString &Observaciones, const QString &Ubicacion,
                            int &NumeroMovimiento, const QString &MensajeError = {});
    // Registers the article in the warehouse (creating a missing article as
    // "Descripción auto " + code); false on a database failure.
    bool AltaArticuloAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen);

    // Regeneration of running balances from a point of the article's ledger.
    // Options: "DesdeUltimoInventario".
    bool RegeneraMovimientos(const QString &CodigoArticulo, const QString &CodigoAlmacen, const QString &NumeroLote,
                             const QString &Version, const QString &Ubicacion, const QDateTime &Fecha,
                             const QDateTime &Hora, int NumeroMovimientoActual, const QString &Opciones);
    // The batch form: lines "article|date" (a date as dd/mm/yyyy or ISO);
    // each article once from its earliest date, every combination of its
    // dimensions. Always "": a failed article keeps its balances, and its
    // failure reaches the message service.
    QString RegeneraMovimientos(const QString &Datos, const QString &Opciones);

    // Deletion (true at once for 0; false for a number that does not exist).
    bool EliminarMovimiento(int NumeroMovimiento);

    // While one is open, postings and deletions leave the running balances
    // owed, and Terminar regenerates each article (and its dimensions) once,
    // from its earliest changed point: a document's lines posted again walk
    // each article's later rows once instead of twice per line. Those
    // balances must not be read meanwhile, so it does nothing while kits are
    // assembled automatically (the assembly reads the kit row's cost), nor
    // inside another one (the outer one regenerates).
    class TRegeneracionAgrupada
    {
    public:
        explicit TRegeneracionAgrupada(TMDAlmacen &Modulo);
        // Without Terminar what is owed is dropped: the caller's unit of work must be undone.
        ~TRegeneracionAgrupada();
        TRegeneracionAgrupada(const TRegeneracionAgrupada &) = delete;
        TRegeneracionAgrupada &operator=(const TRegeneracionAgrupada &) = delete;
        // The owed regenerations, in one unit of work; false when one failed.
        bool Terminar();

    private:
        TMDAlmacen &modulo_;
        bool propia_ = false;
    };

private:
    struct TDocumentoAbierto;
    struct TPreciosAbiertos;

public:
    // The shape of the scopes below: the module keeps its state of that kind
    // while one is open, and drops it when that one closes.
    template <typename Estado> class TAlcanceEstado
    {
    public:
        ~TAlcanceEstado()
        {
            if (propia_)
                estado_.reset();
        }
        TAlcanceEstado(const TAlcanceEstado &) = delete;
        TAlcanceEstado &operator=(const TAlcanceEstado &) = delete;

    protected:
        explicit TAlcanceEstado(std::optional<Estado> &Abierto) : estado_(Abierto), propia_(!Abierto)
        {
            if (propia_)
                estado_.emplace();
        }

    private:
        std::optional<Estado> &estado_;
        const bool propia_;
    };

    // While one is open, a document's postings read each article's stock
    // behaviour once. Inside another one it does nothing.
    class TContabilizacionDocumento : public TAlcanceEstado<TDocumentoAbierto>
    {
    public:
        explicit TContabilizacionDocumento(TMDAlmacen &Modulo) : TAlcanceEstado(Modulo.documento_) {}
    };

    // While one is open, a customer's lines priced one after another (MirarEspecificacionRangoCliente,
    // ComisionVenta, CalculaImporteLinea, PorcentajesVenta) read once what they all share: the customer's
    // analysis group and VAT modality, whether the articles' category has any group, the terms of a pair
    // of groups and whether it has any band, the agent's commission, the currency's decimals;
    // and each line's rows through one statement prepared once. For one document's re-post, never
    // longer: what it read goes with it. Inside another one it does nothing.
    class TPreciosDocumento : public TAlcanceEstado<TPreciosAbiertos>
    {
    public:
        explicit TPreciosDocumento(TMDAlmacen &Modulo) : TAlcanceEstado(Modulo.precios_) {}
    };

    // Changing a posted movement: in place when it keeps its ledger place,
    // else deleted and posted again (NumeroMovimientoNuevo then a new number).
    bool ModificarMovimiento(int NumeroMovimiento, const TDatosMovimiento &Datos, int &NumeroMovimientoNuevo);
    // ModificarMovimiento for a number, InsertarMovimiento (and the kit's
    // assembly) for 0.
    bool ActualizarMovimiento(int NumeroMovimiento, const TDatosMovimiento &Datos, int &NumeroMovimientoNuevo);

    // Kits.
    bool TieneMontajeAutomatico(const QString &CodigoArticulo);
    bool InsertarMovimientosMontaje(int NumeroMovimiento);
    bool EliminarMovimientosMontaje(int NumeroMovimiento);

    // Inventory dates (0, the invalid date, unless batches are controlled).
    QDateTime FechaUltimoInventario(const QString &CodigoArticulo, const QDateTime &FechaActual);
    QDateTime HoraInventario(const QString &CodigoArticulo, const QDateTime &FechaInventario);
    QDateTime FechaPrimerInventario(const QString &CodigoArticulo, const QDateTime &FechaActual);

    // The batch list of an article: for every batch that moved between
    // "DesdeFecha" and "HastaFecha" (Name=Value lines of Parametros; a start
    // before 1900 is 1/1/1900) and whose stock at the end of HastaFecha lies
    // between "DesdeStock" and "HastaStock" (without both: above 0), its last
    // row up to that day (CodigoArticulo, NumeroLote, Fecha, Hora, Numero,
    // FechaCaducidad, StockLote), the location of its entry (Ubicacion) and
    // its latest expiry (FechaCaducidadReal), by batch. "Error cargando datos
    // de lotes" when the query fails.
    void CargarDatosMovLote(TQVNQuery *MovLote, const QString &CodigoArticulo, const QString &Parametros);
    // Where the batch is: its last entry (I, EC, EOF, EI, ET, EDF) that names
    // a location, still holds stock of the batch and of that location and
    // is not older than the batch's last inventory there; else its last
    // entry that still holds stock of the batch. That row's number too (0
    // and "" when none, or without article or batch).
    QString UbicacionLote(const QString &CodigoArticulo, const QString &NumeroLote, int &NumeroMovimiento);
    // The automatic batch number of a movement; "" when batches are not numbered.
    QString AsignaNumeroLoteAutomatico(const QString &TipoMovimiento, int NumeroDocumento, int LineaDocumento);

    // Creates an article from a document line after asking (true when created).
    bool AltaArticulo(const QString &CodigoArticulo);
    // Values a production entry at its production cost and regenerates from it.
    void AsignarPrecioMovimiento(int NumeroMovimiento);
    // Puts the article's row of Articulo in edit, holding its lock; false when
    // it does not exist or the user declined to wait for another holder.
    bool HaBloqueadoArticulo(const QString &CodigoArticulo);

    // Inventory documents: DatosArticulo holds lines "code|unused|quantity"
    // joined by "·". The new document's code; "" when nothing was stored.
    QString GenerarInventario(const QString &DatosArticulo, const QString &Descripcion, const QString &Opciones);
    // Stock, unit value and value of an article at a date; returns the value.
    Decimal GetInventarioArticulo(const QString &CodigoAlmacen, const QString &CodigoArticulo,
                                  const QDateTime &FechaInventario, const QString &TipoValoracion, Decimal &Cantidad,
                                  Decimal &Precio, Decimal &Importe);

    // Ledger lookups: whether a movement is the last of its batch or version,
    // whether a version or a batch exists.
    bool EsUltimoMovimientoLote(const QString &CodigoArticulo, const QString &CodigoAlmacen, const QString &NumeroLote,
                                int NumeroMovimiento);
    bool EsUltimoMovimientoLoteFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                     const QString &NumeroLote, int NumeroMovimiento, const QDateTime &Fecha);
    bool EsUltimoMovimientoVersion(const QString &CodigoArticulo, const QString &Version, int NumeroMovimiento);
    bool EsUltimoMovimientoVersionFecha(const QString &CodigoArticulo, const QString &Version, int NumeroMovimiento,
                                        const QDateTime &Fecha);
    bool ExisteVersion(const QString &CodigoArticulo, const QString &Version);
    bool ExisteNumeroLote(const QString &CodigoArticulo, const QString &NumeroLote);

    // Rates of a sale line and of its freight by the effective VAT modality:
    // the series' (ModalidadIVASerie) unless empty or "S/Cuenta", then the
    // customer's. An article that does not exist counts as VAT type 1 and
    // alternative type 2.
    Decimal PorcentajeIVAVenta(int CodigoCliente, const QString &CodigoArticulo, const QString &ModalidadIVASerie);
    Decimal PorcentajeRgoVenta(int CodigoCliente, const QString &CodigoArticulo, const QString &ModalidadIVASerie);
    // Both (VAT first) from one reading of the article's types and the customer's modality.
    std::pair<Decimal, Decimal> PorcentajesVenta(int CodigoCliente, const QString &CodigoArticulo,
                                                 const QString &ModalidadIVASerie);
    // An article's two VAT types, as its row holds them.
    struct TTiposIVA
    {
        int Normal = 1;
        int Alternativo = 2;
    };
    // The same from the article's types its caller read (none: no article).
    std::pair<Decimal, Decimal> PorcentajesVenta(int CodigoCliente, const std::optional<TTiposIVA> &TiposArticulo,
                                                 const QString &ModalidadIVASerie);
    Decimal PorcentajeIVAPortes(int CodigoCliente, const QString &ModalidadIVASerie);
    Decimal PorcentajeRgoPortes(int CodigoCliente, const QString &ModalidadIVASerie);
    // A purchase line's rates by the series' or the supplier's modality; a
    // line with no article ("OF:", "UC:", "UE:" references, unknown codes)
    // takes VAT type 1 for "Normal" modalities and 2 for "Alternativo" ones.
    Decimal PorcentajeIVACompra(int CodigoProveedor, const QString &CodigoArticulo, const QString &ModalidadIVASerie);
    Decimal PorcentajeRgoCompra(int CodigoProveedor, const QString &CodigoArticulo, const QString &ModalidadIVASerie);
    // The warehouse a sale leaves from: the article's, else the parameters'
    // exit warehouse; "" without warehouse control.
    QString CodigoAlmacenSalida(int CodigoCliente, const QString &CodigoArticulo);
    // The article's commission type, else the general one, else "Porcentaje".
    QString TipoComisionVenta(const QString &CodigoArticulo);
    // The same from the article's own type (ARTICULO.TipoComision) as its caller read it.
    QString TipoComisionVentaArticulo(const QVariant &TipoArticulo);
    // The agent's commission for the customer's rate, unless the article's
    // customer terms for the date and quantity give one other than 0.
    Decimal ComisionVenta(int CodigoCliente, int CodigoAgente, const QString &CodigoArticulo, const Decimal &Cantidad,
                          const QDateTime &Fecha);
    // The same where the terms of the quantity on the date were read: Rango
    // as MirarEspecificacionRangoCliente answers (its commission is the same
    // at any exchange rate).
    Decimal ComisionVenta(int CodigoCliente, int CodigoAgente, const QVariant &Rango);

    // Customer price specifications. The named values (";" between names, a
    // name may carry ":" and a key of its Name=Value text) of the article for
    // the customer: the article, its rate and texts, then the customer-article
    // terms over them. An invalid QVariant when the article does not
    // exist, else a list from index 0 (an unfilled element invalid).
    QVariant MirarEspecificacionCliente(int CodigoCliente, const QString &CodigoArticulo, const QString &Campos);
    // Price, three discounts and commission for the quantity on the date, the
    // price divided by the exchange rate (0: the customer's currency's).
    QVariant MirarEspecificacionRangoCliente(int CodigoCliente, const QString &CodigoArticulo, const QDateTime &Fecha,
                                             const Decimal &Cantidad, const Decimal &Cambio);
    // The article's row as its line's code lookup read it (ExisteCodigoClienteArticulo): the columns it read
    // (names separated by commas: its own, then ColumnasArticuloPrecio's) and their values. The price of that
    // line then reads no article's row.
    struct TArticuloLeido
    {
        QString Codigo, Columnas;
        QVariantList Valores;
    };
    // The same, also giving in Terminos the named values of
    // MirarEspecificacionCliente (Campos): a line priced again asks both, and
    // they come from the same rows, read once. With Articulo, the article's row as its code lookup read it,
    // taken when it holds every column the price reads of the article now.
    QVariant MirarEspecificacionRangoCliente(int CodigoCliente, const QString &CodigoArticulo, const QDateTime &Fecha,
                                             const Decimal &Cantidad, const Decimal &Cambio, const QString &Campos,
                                             QVariant &Terminos, const TArticuloLeido *Articulo = nullptr);
    // The columns of the article (", " before each) that MirarEspecificacionRangoCliente reads for Campos
    // besides Propias (names separated by commas) while a TPreciosDocumento is open: learnt at its first line
    // priced on the database's schema version; empty before, and without a TPreciosDocumento.
    QString ColumnasArticuloPrecio(const QString &Campos, const QString &Propias);
    // Line amounts and costs (MDAlmacenImportes.cpp). Quantity times price,
    // then each discount in cascade, rounded to the currency's decimals
    // (halves away from zero) after every step; 0 on any error.
    Decimal CalculaImporteLinea(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1,
                                const Decimal &Dto2, const Decimal &Dto3, int CodigoMoneda);
    // The quantity rounded up to the minimum batch and then to whole optimal batches.
    static Decimal CalcularLoteOptimo(const Decimal &LoteMinimo, const Decimal &LoteOptimo, const Decimal &Cantidad);
    // After the article's cost changed (PARAALMA.RecalculoTarifaAuto "SI"):
    // its rates marked "SI" get cost plus margin plus VAT, rounded to their
    // step; those marked "I" are proposed in "Nuevas Tarifas Propuestas" and
    // what the user accepts is stored. A rate that cannot be stored is told
    // and the others go on.
    void RecalculaTarifaAuto(const QString &CodigoArticulo);
    // The unit cost of a quoted item ("quotation/line") from its costing
    // tables: materials, internal and outside operations (set-up shared by
    // the batch), plus its margins; the three parts too. Cantidad 0 reads the
    // quotation line's.
    Decimal PrecioCostoUnitario(const QString &NumeroDocumento, Decimal Cantidad, Decimal &PrecioMateriales,
                                Decimal &PrecioOperacionesInt, Decimal &PrecioOperacionesExt);
    // The cost of one assembly of the article by the route: its components at
    // their average price (waste subtracted under IncluirDesperdicioEnCoste)
    // and its operations at their centre's hourly rate.
    Decimal PrecioCosteMontaje(const QString &CodigoArticulo, const QString &CodigoRuta);

    // Versions, routes and traceability (MDAlmacenVersiones.cpp). The
    // article's current and other versions, sorted, one per line.
    QString ListaVersiones(const QString &CodigoArticulo);
    QString VersionActual(const QString &CodigoArticulo);
    // The smallest route in force ("En Vigor" or empty; all with
    // "IncluirDisconinuadas") that makes the version; without one, "null"
    // under "GetRutaNula", else the smallest route of any version.
    QString VersionARuta(const QString &CodigoArticulo, const QString &Version, const QString &Opciones);
    // The largest version the article's route of that code makes.
    QString RutaAVersion(const QString &CodigoArticulo, const QString &CodigoRuta);
    // The documents behind a movement ("N.Alb:", "Fra:", "Reg.Ped:" ...), at most 100 characters.
    QString TrazabilidadMovimiento(int NumeroMovimiento);
    // A line per document that moved the batch: "AL:" note/line, "RE:" receipt/line, "OF:" order.
    QString TrazabilidadArticulo(const QString &CodigoArticulo, const QString &Version, const QString &NumeroLote);
    // The customer's or supplier's name of the movement; "" for other types.
    QString NombreCuentaMovimiento(int NumeroMovimiento);

    // Article codes and units (MDAlmacenCodigos.cpp). A text of 12 or 13
    // characters whose first 12 are digits as EAN-13: those digits and their
    // check digit (a 13th character is replaced); false, CodigoNuevo
    // untouched, for any other text.
    static bool CodigoEAN(const QString &CodigoAntiguo, QString &CodigoNuevo);
    // The article a text names as its own code, else the lowest code whose
    // alternative code, EAN code or drawing number it is; false and an empty
    // code when none does (also for an empty text).
    bool ExisteCodigoArticulo(const QString &CualquierCodigo, QString &CodigoArticulo);
    // The article behind the customer's (supplier's) code for it or its own
    // code in the partner's terms, else as ExisteCodigoArticulo. Partner 0
    // asks for the partner (cancelled: false); an empty code lets the user
    // choose among the partner's terms (cancelled: false). With Articulo, the Columnas (names separated by
    // commas) of the article found by the partner's terms or by its own code, in their order, read by the
    // statement that finds it; nothing when that article is not stored or another of its codes found it.
    bool ExisteCodigoClienteArticulo(int CodigoCliente, const QString &CualquierCodigo, QString &CodigoArticulo,
                                     const QString &Columnas = {}, std::optional<QVariantList> *Articulo = nullptr);
    bool ExisteCodigoProveedorArticulo(int CodigoProveedor, const QString &CualquierCodigo, QString &CodigoArticulo);
    // The quantity in the other unit, Modo "MedidaACompra", "CompraAMedida",
    // "MedidaAVenta" or "VentaAMedida" (the article's factors, stock units
    // per alternative unit; a factor 0 keeps the quantity). A production-order
    // operation ("OF:" order "/" sequence) converts by its purchase factor to
    // whole units.
    Decimal ConvertirCantidad(const Decimal &Cantidad, const QString &CodigoArticulo, const QString &Modo);
    // The article's stock, purchase and sale units; all empty without the article.
    void TextosUnidades(const QString &CodigoArticulo, QString &UnidadMedida, QString &UnidadCompra,
                        QString &UnidadVenta);
    // Whether the article's quantities are entered in its alternative unit,
    // Modo "Compra" or "Venta" (the general parameters CantidadUdAltCompra,
    // CantidadUdAltVenta), or the "OF:" operation has a purchase factor.
    bool TieneUnidadAlternativa(const QString &CodigoArticulo, const QString &Modo);
    // Whether the article's rates are per alternative unit: false only for
    // "Venta" with TarifasUdAltVenta "NO".
    bool TieneTarifasEnUnidadAlternativa(const QString &CodigoArticulo, const QString &Modo);

    // Supplier and subcontracted-operation terms (MDAlmacenProveedores.cpp).
    // The named values (";" between names) of the article for the supplier:
    // the article, its supplier-language texts, default discounts and last
    // gross purchase price (or the "OF:", "UC:", "UE:" reference's
    // operation or unit), then the supplier-article terms over them (a name
    // that is not one of their columns is skipped). An invalid QVariant for
    // an empty or unknown article, else a list from index 0.
    QVariant MirarEspecificacionProveedor(int CodigoProveedor, const QString &CodigoArticulo, const QString &Campos,
                                          const Decimal &Cambio);
    // Price and three discounts for the quantity on the date: the terms'
    // (the last gross purchase price divided by the exchange rate when they
    // give none), then the non-zero values of the highest band that holds
    // the day and the quantity.
    QVariant MirarEspecificacionRangoProveedor(int CodigoProveedor, const QString &CodigoArticulo,
                                               const QDateTime &Fecha, const Decimal &Cantidad, const Decimal &Cambio);
    // An operation bought from a subcontractor (a production order's when
    // NumeroOrden is not 0, else the route's; the alternative operation of
    // that line when not 0): the named values and "TieneEspecificacion" last.
    QVariant MirarEspecificacionOperacion(int CodigoProveedor, const QString &CodigoArticulo, const QString &CodigoRuta,
                                          int NumeroOperacion, int NumeroOrden, int NumeroSecuencia,
                                          const QString &Campos, int LineaOperacionAlt);
    // Price, "SI" when a band's price applies, set-up and run times.
    QVariant MirarEspecificacionRangoOperacion(int CodigoProveedor, const QString &CodigoArticulo,
                                               const QString &CodigoRuta, int NumeroOperacion, int NumeroOrden,
                                               int NumeroSecuencia, const QDateTime &Fecha, const Decimal &Cantidad,
                                               const Decimal &Cambio, int LineaOpAlternativa);

    // Batch proposals and stock alerts (MDAlmacenPropuestaLotes.cpp). The
    // batches an exit of Cantidad (0: all there are) should take, defaults
    // first, then the earliest expiry: lines "batch;quantity;expiry;
    // warehouse;" joined by CR LF, the uncovered rest last as ";rest;;
    // warehouse". TipoUnidad "Compra" or "Venta" converts to that unit; only a
    // sale may take a batch a production order reserves.
    QString ListaNumerosLote(const QString &CodigoAlmacen, const QString &CodigoArticulo,
                             const QString &NumerosLotePorDefecto, const Decimal &Cantidad, const QString &TipoUnidad,
                             const QString &Version = {});
    // The batches a production order's entries ("EOF") carry, one per line.
    QString ListaNumerosLoteOF(int NumeroOrden);
    // The statement of the article's batches with stock: each batch's last
    // row since the last inventory, in the warehouse when one is given.
    QString SentenciaSQLMovLote(const QString &CodigoArticulo, const QString &CodigoAlmacen);
    // After an exit: the warning the parameters ask for (AlertaStockArticulo)
    // when it leaves the article without stock, below its minimum or below
    // its reorder point. A warning only, collected in a silent process.
    void ComprobacionAlertaStockArticulo(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                         const QString &Version, const QString &NumeroLote, const QString &Ubicacion,
                                         const Decimal &Cantidad);

    // Whether the parts of Cantidad of the article by the route are available
    // (stock plus pending receipt and manufacture, less reserved and pending
    // shipment); ListaMateriales receives the structure line of each that is
    // not (MDAlmacenEstructuras.cpp, with the trees of EstructurasAlmacen.h).
    bool HayMaterialesDisponibles(const QString &CodigoArticulo, const QString &CodigoRuta,
                                  const QString &CodigoAlmacen, const Decimal &Cantidad, QString &ListaMateriales);

    // Default locations (MDAlmacenUbicaciones.cpp): of a warehouse, a process
    // centre, a production or work order's materials, by the location and
    // warehouse controls; "" when none applies.
    QString UbicacionEntradaAlmacen(const QString &CodigoAlmacen);
    QString UbicacionSalidaAlmacen(const QString &CodigoAlmacen);
    QString UbicacionEntradaProceso(const QString &CodigoProceso);
    QString UbicacionSalidaProceso(const QString &CodigoProceso);
    QString UbicacionSalidaOF(const QString &NumeroOrden);
    QString UbicacionSalidaOT(const QString &NumeroOrden);
    // The warehouse's entry location whatever the controls.
    QString UbicacionEntrada(const QString &CodigoAlmacen);
    // Always "": no exit location is kept per order.
    QString UbicacionSalida(const QString &NumeroOrden);
    // Where the article's stock lies: "location|warehouse|batch|version|
    // stock|" lines (CR LF each) for every non-zero combination of the rows
    // moved between "DesdeFecha" and "HastaFecha" (Name=Value lines).
    QString CalculaUbicacionesArticulo(const QString &CodigoArticulo, const QString &Parametros);

private:
    // The location column (UbicacionEntrada, UbicacionSalida) of a warehouse
    // (NALMACEN) or a process centre (PROCESO); "" without the row.
    QString UbicacionDe(const QString &Tabla, const QString &Codigo, const QString &Columna) const;
    // A warehouse's default by the controls, and a centre's with its fallbacks.
    QString UbicacionAlmacen(const QString &CodigoAlmacen, const QString &Columna);
    QString UbicacionProceso(const QString &CodigoProceso, const QString &Columna);

public:
    // Members of other subsystems the ledger calls; each answers as the
    // subsystem's own member would until that subsystem installs it.
    struct TGanchosAlmacen
    {
        // Assembly cost of a kit for a route.
        std::function<Decimal(const QString &CodigoArticulo, const QString &CodigoRuta)> PrecioCosteMontaje;
        // The usual supplier's agreed price for the date and quantity, at rate 1.
        std::function<Decimal(int CodigoProveedor, const QString &CodigoArticulo, const QDateTime &Fecha,
                              const Decimal &Cantidad)>
            PrecioEspecificacionProveedor;
        // Production: the unit cost of an order's sequence, and the costing kind.
        std::function<Decimal(int NumeroOrden, int Secuencia, const QDateTime &Fecha)> CalculaPrecioCosteUnitario;
        std::function<QString()> ParametrosTipoCalculoCostes;
    };
    static TGanchosAlmacen &Ganchos();

private:
    class TRecorrido;

    // A point of an article's ledger from which its balances are owed.
    struct TPuntoRegeneracion
    {
        QString CodigoArticulo, CodigoAlmacen, NumeroLote, Version, Ubicacion;
        QDateTime Fecha, Hora;
    };
    // The points owed while a gathered regeneration is open, by article and dimensions.
    std::optional<QMap<QString, TPuntoRegeneracion>> regeneracionesDebidas_;
    // True when a gathered regeneration is open and now owes the point; false: regenerate now.
    bool AplazarRegeneracion(const TPuntoRegeneracion &Punto);

    // The row a posting appended last at the end of its article's ledger (or
    // whose walk ended at it), with its running figures (the balances by lot,
    // location, version and warehouse). A row appended right after it, of the
    // same article and dimensions, takes its running figures instead of
    // looking for the article's last row, as long as it is the row last
    // numbered and still holds them. Any other row this module writes drops
    // it, and so does a walk, unless it ends at its current movement.
    struct TFilaAnexada
    {
        QString Clave; // article and dimensions
        int Numero = 0;
        QDateTime Fecha, Hora;
        Decimal StockArticulo, PrecioMedio;
        std::array<Decimal, 4> Balance;
    };
    std::optional<TFilaAnexada> anexada_;
    struct TDocumentoAbierto
    {
        QHash<QString, QString> Comportamientos; // by article
    };
    // Open while a document's postings are (TContabilizacionDocumento).
    std::optional<TDocumentoAbierto> documento_;
    // The article's behaviour, read once while a document is open.
    QString ComportamientoContabilizado(const QString &CodigoArticulo);

    // The terms of a pair of analysis groups (GACLIART, empty without them) and whether the pair has any
    // band (GACLIARR).
    struct TTerminosGrupo
    {
        QVariantMap Terminos;
        bool ConBandas = true;
    };
    // What a TPreciosDocumento keeps: each customer's analysis group by category and code, pricing columns
    // and VAT modality by code, the default category of a profile, whether a category has any group, the terms
    // of a pair of groups (customer's, article's), the agent's commission by agent and customer, a
    // currency's decimals, the joint pricing statements by the names and the way of the groups they read,
    // the statements that find the article a partner's code names, by their text, and all a customer's
    // lines share, gathered from those, by customer.
    struct TPreciosAbiertos
    {
        QHash<QPair<QString, int>, QString> GruposCliente;
        QHash<int, QVariantMap> Clientes;
        QHash<int, std::shared_ptr<const TClientePrecios>> ClientesPrecio;
        QHash<QString, QString> CategoriasPorDefecto;
        QHash<int, QString> ModalidadesCliente;
        QHash<QString, bool> CategoriasConGrupos;
        QHash<QPair<QString, QString>, TTerminosGrupo> TerminosGrupos;
        QHash<QPair<int, int>, Decimal> ComisionesAgente;
        QHash<int, int> DecimalesMoneda;
        QHash<QString, std::shared_ptr<TConjuntaPreparada>> Sentencias;
        QHash<QString, std::shared_ptr<sql::Statement>> SentenciasCodigo;
        // By the names priced (Campos): the article's columns the layers read, at a schema version; the
        // columns a lookup reading Propias reads besides (Texto); where each is among the Leidas columns a
        // lookup read (Lectura), none when one is missing.
        struct TColumnasArticulo
        {
            std::shared_ptr<const QStringList> Nombres;
            qint64 Version = -1;
            bool ConPropias = false, ConLectura = false;
            QString Propias, Texto, Lectura;
            QList<qsizetype> Lugares;
            qsizetype Leidas = 0;
        };
        QHash<QString, TColumnasArticulo> ColumnasArticulo;
    };
    std::optional<TPreciosAbiertos> precios_;
    // The customer's analysis group in the category, read once while a TPreciosDocumento is open; nothing
    // without one or when it cannot be read.
    std::optional<QString> GrupoClienteAbierto(int CodigoCliente, const QString &Categoria);
    // The customer's rate, language and discounts (empty without the customer), read once while a
    // TPreciosDocumento is open; nothing without one or when they cannot be read.
    std::optional<QVariantMap> ClienteAbierto(int CodigoCliente);
    // The terms of the pair of groups, read once while a TPreciosDocumento is open; nothing without one or
    // when they cannot be read.
    std::optional<TTerminosGrupo> TerminosGrupoAbiertos(const QString &GrupoCliente, const QString &GrupoArticulo);
    // What the customer's lines share (TClientePrecios), gathered from the readings above; kept while a
    // TPreciosDocumento is open once every one of them was read.
    std::shared_ptr<const TClientePrecios> ClientePrecios(int CodigoCliente);
    // The profile's default analysis-group category, asked once while a TPreciosDocumento is open.
    QString CategoriaPorDefecto(const QString &Perfil);
    // Whether any analysis group is of the category (true when that cannot be read), read once while a
    // TPreciosDocumento is open: only then asked.
    bool CategoriaConGrupos(const QString &Categoria);
    // The decimals of a line's amount in the currency (read once while a TPreciosDocumento is open).
    int DecimalesImporte(int CodigoMoneda);

    // Prices, rates, codes and units.
    bool ExisteCodigoSocioArticulo(const QString &Tabla, const QString &Terminos, const QString &Columna,
                                   int CodigoSocio, const QString &CualquierCodigo, QString &CodigoArticulo,
                                   const QString &Columnas = {}, std::optional<QVariantList> *Articulo = nullptr);
    // The purchase factor (perhaps Null) of the operation an "OF:" code
    // names; nothing for any other code or a missing operation.
    std::optional<QVariant> FactorOperacionOF(const QString &CodigoArticulo) const;
    // The series' VAT modality unless empty or "S/Cuenta", else the
    // customer's (CLIENTE) or supplier's (PROVEEDR); and the article's two VAT types.
    QString ModalidadEfectiva(const QString &TablaSocio, int CodigoSocio, const QString &ModalidadIVASerie) const;
    QVariantMap TiposIVAArticulo(const QString &CodigoArticulo) const;
    // Stores a rate's new price (and margin); false when it was not stored.
    bool GrabarTarifa(const QString &CodigoArticulo, int NumeroTarifa, const Decimal &Precio,
                      const std::optional<Decimal> &Margen);
    // Price and first discount of the article's line in its last goods receipt.
    QVariantMap UltimaLineaEntrada(const QString &CodigoArticulo);

    std::shared_ptr<sql::Connection> Enlace() const;
    QString Comportamiento(const QString &CodigoArticulo) const;

    // The steps of a posting, inside the unit of work.
    bool AlmacenAsignado(const TDatosMovimiento &Datos, QString &CodigoAlmacen);
    void RegistrarAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen);
    bool Contabilizar(TDatosMovimiento Datos, const QString &Opciones, int &NumeroMovimiento);
    QStringList NumerosSerie(const TDatosMovimiento &Datos, bool &Seguir);
    // Writes the row under the next free number, Siguiente first when the
    // caller has just read it; with Cifras, its balances and cost too
    // (StockArticulo, PrecioMedio, StockLote, StockUbicacion, StockVersion,
    // StockAlmacen).
    int EscribirFila(const TDatosMovimiento &Datos, const QVariantList &Cifras = {}, int Siguiente = 0);
    // Writes a movement that comes after every row of its article with its
    // figures at once: its number, or 0 when the row does not end the ledger.
    int AnexarAlFinal(const TDatosMovimiento &Datos);
    bool Regenerar(const QString &CodigoArticulo, const QString &CodigoAlmacen, const QString &NumeroLote,
                   const QString &Version, const QString &Ubicacion, const QDateTime &Fecha, const QDateTime &Hora,
                   int NumeroMovimientoActual, const QString &Opciones);
    bool Eliminar(int NumeroMovimiento);
    bool Modificar(int NumeroMovimiento, const TDatosMovimiento &Datos, int &NumeroMovimientoNuevo);
    bool InsertarMontaje(int NumeroMovimiento);
    bool EliminarMontaje(int NumeroMovimiento);
    // Puts the table's current row in edit, asking to try again while another
    // workstation holds it; false when the user declined.
    bool EditarConReintento(TQVNTable *Tabla);
    bool EsUltimoMovimiento(const QString &Columna, const QString &CodigoArticulo, const QString &CodigoAlmacen,
                            const QString &Valor, int NumeroMovimiento, const QDateTime &Fecha);
    // The automatic batch number; false when the user declined to wait for
    // the batch counter another workstation holds.
    bool LoteAutomatico(const QString &TipoMovimiento, int NumeroDocumento, int LineaDocumento, QString &Lote);

    // ---- Stock figures, pending quantities, prices, viewers and trees ----
public:
    // Stock figures (MDAlmacenStock.cpp; the functions in FuncionesAlmacen.h).
    // The current totals come from the database functions; the figures at a
    // date or of one dimension from the last matching row's running balance
    // ("Sin Stock" articles 0); NumeroMovimiento receives that row (0: none).
    // A date that is not valid is 0 (the stock before any movement), except in
    // the combined stock, where it means now.
    Decimal StockArticulo(const QString &CodigoArticulo);
    // Batch "Todos" / "En Blanco", location "Todas": see StockCombinado.
    Decimal StockArticulo(const QString &CodigoArticulo, const QString &CodigoAlmacen, const QString &Version,
                          const QString &NumeroLote, const QString &Ubicacion);
    Decimal StockArticuloFecha(const QString &CodigoArticulo, const QDateTime &Fecha);
    Decimal StockArticuloFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen, const QString &Version,
                               const QString &NumeroLote, const QString &Ubicacion, const QDateTime &Fecha);
    Decimal StockAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen);
    Decimal StockAlmacenFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen, const QDateTime &Fecha);
    Decimal StockLote(const QString &CodigoArticulo, const QString &NumeroLote);
    // Raises EAbortStock "Error localizando el stock del artículo " + code
    // when the ledger cannot be read.
    Decimal StockLote(const QString &CodigoArticulo, const QString &NumeroLote, int &NumeroMovimiento);
    Decimal StockLoteFecha(const QString &CodigoArticulo, const QString &NumeroLote, const QDateTime &Fecha);
    Decimal StockLoteFecha(const QString &CodigoArticulo, const QString &NumeroLote, const QDateTime &Fecha,
                           int &NumeroMovimiento);
    Decimal StockVersion(const QString &CodigoArticulo, const QString &Version);
    Decimal StockVersionFecha(const QString &CodigoArticulo, const QString &Version, const QDateTime &Fecha);
    Decimal StockVersionFecha(const QString &CodigoArticulo, const QString &Version, const QDateTime &Fecha,
                              int &NumeroMovimiento);
    Decimal StockUbicacion(const QString &CodigoArticulo, const QString &Ubicacion);
    Decimal StockUbicacionFecha(const QString &CodigoArticulo, const QString &Ubicacion, const QDateTime &Fecha);
    Decimal StockUbicacionFecha(const QString &CodigoArticulo, const QString &Ubicacion, const QDateTime &Fecha,
                                int &NumeroMovimiento);
    // Stock in the customers' consignment warehouses; version "Todas": all.
    Decimal StockConsignacion(const QString &CodigoArticulo, const QString &Version);
    // Within +-0.0001.
    static bool ElLoteEstaACero(const Decimal &Cantidad);
    // Whether an open production order reserves the batch.
    bool EsLoteReservado(const QString &CodigoArticulo, const QString &NumeroLote);
    // The date of the last movement other than an inventory or a regularisation.
    QDateTime FechaUltimoMovimiento(const QString &CodigoArticulo);
    QDateTime FechaUltimoMovimientoAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen);
    QDateTime FechaCaducidadLote(const QString &CodigoArticulo, const QString &NumeroLote);
    QString VersionLote(const QString &CodigoArticulo, const QString &NumeroLote);

    // Prices (MDAlmacenPrecios.cpp): the average cost after the article's
    // last row, and after its last row up to a date (the standard price when
    // that is 0); the price of the last purchase ("EC") up to a date (0: any)
    // and of a supplier (0: any), net of the receipt line's discounts unless
    // Opciones hold "PrecioBruto", in the base currency per stock unit; the
    // article's PrecioCompra without one.
    Decimal PrecioMedio(const QString &CodigoArticulo);
    Decimal PrecioMedioFecha(const QString &CodigoArticulo, const QDateTime &Fecha);
    Decimal UltimoPrecioCompra(const QString &CodigoArticulo, const QString &Opciones = {});
    Decimal UltimoPrecioCompra(const QString &CodigoArticulo, const QDateTime &Fecha, const QString &Opciones);
    Decimal UltimoPrecioCompra(const QString &CodigoArticulo, const QDateTime &Fecha, int CodigoProveedor,
                               const QString &Opciones);
    // The goods receipt of the last purchase entry; 0 when none.
    int UltimoDocumentoEntrada(const QString &CodigoArticulo);

    // Pending quantities of orders (MDAlmacenPendientes.cpp). An article's
    // firm ("Pendiente") or forecast ("Previsto") customer lines, or its firm
    // purchase lines, still to ship or receive, with Filtro (an SQL condition
    // on the line table, written by the program) added; Lista receives
    // "order/line;quantity" lines. Options of the purchase figures:
    // "UnidadMedida", in the stock unit.
    Decimal CantidadPteEnviar(const QString &CodigoArticulo, const QString &Filtro = {});
    Decimal CantidadPteEnviarYLista(const QString &CodigoArticulo, const QString &Filtro, QString &Lista);
    Decimal CantidadPreEnviarYLista(const QString &CodigoArticulo, const QString &Filtro, QString &Lista);
    Decimal CantidadPteRecibir(const QString &CodigoArticulo, const QString &Filtro = {}, const QString &Opciones = {});
    Decimal CantidadPteRecibirYLista(const QString &CodigoArticulo, const QString &Filtro, QString &Lista,
                                     const QString &Opciones = {});
    // One line, through the database functions: 0 for order 0 or when nothing
    // numeric comes back. The amounts in the company's currency, or for
    // TipoCalculo "MonedaOriginal" (and the MOriginal forms) the order's own.
    Decimal CantidadEnviadaPedido(int NumeroRegistro, int Linea);
    Decimal CantidadPteEnviarPedido(int NumeroRegistro, int Linea);
    Decimal ImportePteEnviarPedido(int NumeroRegistro, int Linea, const QString &TipoCalculo = {});
    Decimal ImportePteEnviarMOriginalPedido(int NumeroRegistro, int Linea);
    // What a customer line still has to plan; "EquipararPrevistosAPendientes"
    // plans a forecast line whole, else less the order's other lines.
    Decimal CantidadAPlanificarPedido(int NumeroRegistro, int Linea, const QString &Opciones = {});
    Decimal CantidadRecibidaPedido(int NumeroPedido, int Linea);
    Decimal CantidadPteRecibirPedido(int NumeroPedido, int Linea);
    Decimal ImportePteRecibirPedido(int NumeroPedido, int Linea);
    // A line not yet firm counts what its whole order received.
    Decimal ImportePteRecibirMOriginalPedido(int NumeroPedido, int Linea);
    // The last, first or mean ("Ultima", "Primera", "Media") receipt date of a
    // purchase line; invalid when none.
    QDateTime FechaRecepcionPedido(int NumeroPedido, int Linea, const QString &UltimaPrimeraMedia);

    // Manufacturing (MDAlmacenFabricacion.cpp): what open production and work
    // orders will still produce of the article (Lista "order;quantity", work
    // orders with ";OT") and consume of it (by order, and by operation
    // "order/sequence;quantity"); a failing statement adds nothing.
    Decimal PendienteFabricacion(const QString &CodigoArticulo);
    Decimal PendienteFabricacionYLista(const QString &CodigoArticulo, QString &Lista);
    Decimal PendienteFabricacionYListaSQL(const QString &CodigoArticulo, QString &Lista);
    Decimal ReservadoFabricacion(const QString &CodigoArticulo);
    Decimal ListaReservadoFabricacion(const QString &CodigoArticulo, QString &ListaOrdenes, QString &ListaSecuencias);
    Decimal ListaReservadoFabricacionSQL(const QString &CodigoArticulo, QString &ListaOrdenes,
                                         QString &ListaSecuencias);
    // "Produccion" (ORDEN), "Fabricacion" (ORDENF) or "".
    QString OrigenOF(int NumeroOrden);

    // Availability and quantity texts (MDAlmacenDisponible.cpp). The formula
    // counts each of "Stock", "Pte.Fabricar", "Pte.Recibir", "Pte.Enviar" and
    // "Res.Fabricar" once when its name occurs in it, with its fixed sign
    // (empty: PARAALMA.ComposicionDisponible, else "Stock - Res.Fabricar");
    // pending purchases and shipments entered in an alternative unit count in
    // the stock unit. 0 for an unknown article, or one not registered in the
    // warehouse; a term that fails keeps what was counted before it.
    Decimal Disponible(const QString &CodigoArticulo, const QString &ComposicionDisponible);
    Decimal DisponibleAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                              const QString &ComposicionDisponible);
    // Quantities with their unit names after the first numeric mask ("0 " for
    // zero): the availability in Modo "Compra" or "Venta" (the alternative
    // unit first when quantities are entered in it, then " / " and the stock
    // unit), what is still to ship or receive, and a quantity already in the
    // unit Modo names ("Compra", "Venta", "Medida", or "Subcontratación;"
    // supplier ";" for the "OF:" operation CodigoArticulo, in the supplier's
    // unit for it).
    QString TextoDisponible(const QString &CodigoArticulo, const QString &Modo);
    QString TextoPteEnviar(const QString &CodigoArticulo);
    QString TextoPteRecibir(const QString &CodigoArticulo);
    QString TextoCantidad(const QString &CodigoArticulo, const Decimal &Cantidad, const QString &Modo);
    // Whether the article's customer order lines hold its alternative sales
    // unit (CantidadUdAltVenta and UdAltVentaEnPedido "SI", a sales unit).
    bool PedidosEnUnidadAlternativa(const QString &CodigoArticulo);

    // Quotations and supplier offers (MDAlmacenOfertas.cpp): quantities
    // ordered against a line, still pending (0 once "Aceptada"; for
    // suppliers only an "Ofertada" line has any), and their amount in the
    // company's or the document's currency.
    Decimal CantidadAceptadaOferta(int NumeroOferta, int Linea);
    Decimal CantidadPteAceptarOferta(int NumeroOferta, int Linea);
    Decimal ImporteAceptadoOferta(int NumeroOferta, int Linea);
    Decimal ImporteAceptadoMOriginalOferta(int NumeroOferta, int Linea);
    Decimal CantidadAceptadaOfertaProveedor(int NumeroOferta, int Linea);
    Decimal CantidadPteAceptarOfertaProveedor(int NumeroOferta, int Linea);
    Decimal ImporteAceptadoOfertaProveedor(int NumeroOferta, int Linea);
    Decimal ImporteAceptadoMOriginalOfertaProveedor(int NumeroOferta, int Linea);
    Decimal CantidadOfertadaSolicitud(int NumeroSolicitud, int Linea);
    // True for a currency without decimals, or one that does not exist.
    bool TieneRedondeo(int CodigoMoneda);

private:
    // A database function of the warehouse on the company connection; 0 on failure.
    Decimal FuncionStock(const QString &Funcion, const QVariantList &Argumentos) const;
    Decimal SaldoFecha(const QString &ColumnaSaldo, const QString &CodigoArticulo, const QString &ColumnaFiltro,
                       const QString &Valor, const QDateTime &Fecha, int &NumeroMovimiento);
    // The open lines of one statement (article and state bound), each adding
    // what Pendiente says when above 0, listed as "order/line;quantity".
    Decimal LineasPendientes(const QString &Sentencia, const QString &CodigoArticulo, const QString &Estado,
                             QString &Lista, const std::function<Decimal(const sql::Statement &)> &Pendiente);
    Decimal EnviosPendientes(const QString &CodigoArticulo, const QString &Estado, const QString &Filtro,
                             QString &Lista);
    Decimal SumaLineas(const QString &Tabla, const QString &ColumnaNumero, const QString &ColumnaLinea, int Numero,
                       int Linea);
    Decimal PendienteAceptar(bool Proveedor, int NumeroOferta, int Linea);
    Decimal ImporteAceptado(bool Proveedor, int NumeroOferta, int Linea, bool MonedaOriginal);
    // ---- end of stock figures ----
};

extern TMDAlmacen *MDAlmacen;

// TrazabilidadMovimiento on a given connection: the body of the database
// function fnZembro_TrazabilidadMovimiento.
QString TrazabilidadMovimientoEn(sql::Connection &Conexion, int NumeroMovimiento);

// While one lives on a thread, TrazabilidadMovimientoEn keeps its statement
// prepared on each database it reads there, for a run that asks it row after
// row (a listing's opening); the statement is of the schema it first met, so
// none may live across a change of the tables.
class TTrazabilidadesEnCurso
{
public:
    TTrazabilidadesEnCurso();
    ~TTrazabilidadesEnCurso();
    TTrazabilidadesEnCurso(const TTrazabilidadesEnCurso &) = delete;
    TTrazabilidadesEnCurso &operator=(const TTrazabilidadesEnCurso &) = delete;
};

// Runs Accion as one unit of work on the company database (joining the
// caller's transaction): a false answer, or a database error, undoes it.
bool EnTransaccion(const std::function<bool()> &Accion);

} // namespace qvn

// The production data module (global instance MDProduccion): the home of the
// manufacturing-order rules that forms and other modules call. It holds the
// production parameters (PARAPROD) open for its whole life and answers the
// progress and figures of an order's operations, unit and order costs, the
// posting and unposting of work reports (bonus lines, component consumption,
// stock entries of finished and defective pieces, the "Sig:3" chain), the
// re-pricing of an order's entries, closing and reopening, order numbers and
// default reports, route checks, sub-assembly optimisation, work in progress,
// the order's detail viewers, the inspection reports of documents and
// operations, and the export of orders to the shop-floor system. Every
// service that writes joins the caller's transaction (TTransaccion): a false
// answer has marked it failed, so the caller's rollback leaves nothing of
// the call.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>

namespace qvn {

class TQVNTable;

// The three parts of a unit cost: internal work, external work, materials.
struct TDesgloseCoste
{
    Decimal TrabajosInternos;
    Decimal TrabajosExternos;
    Decimal Materiales;
    Decimal Total() const { return TrabajosInternos + TrabajosExternos + Materiales; }
};

// An order's costs, planned and actual, by kind.
struct TCostesOF
{
    struct TPar
    {
        Decimal Teorico;
        Decimal Real;
    };
    TPar Preparacion, Ejecucion, Exterior, Materiales, Defectuosas, Desperdicio, Directo, Operario;
};

// The key of a work report (PARTE). Fecha holds the date; Hora the time of
// day on 30/12/1899; both compare as whole seconds.
struct TClaveParte
{
    int CodigoOperario = 0;
    QDateTime Fecha;
    QDateTime Hora;
    int NumeroParte = 0;
};

class TMDProduccion : public TDataModule
{
    QVN_PUBLISHED
public:
    // Runs ModuloDatosCreate; sets the global instance MDProduccion.
    explicit TMDProduccion(TComponent *AOwner = nullptr);
    ~TMDProduccion() override;

    void ModuloDatosCreate(TComponent *Sender);
    // Whether the extension hook of that name is switched on (TMDProduccionExt).
    bool MetodoExtImplementado(const QString &NombreMetodo) const;

    TQVNTable *Parametros = nullptr; // PARAPROD, open for the module's life
    TQVNTable *Parte = nullptr;      // PARTE
    TQVNTable *Partmat = nullptr;    // PARTMAT
    TQVNTable *COrden2 = nullptr;    // CORDEN
    TQVNTable *Bono = nullptr;       // BONO

    // A column of the parameter row as text; "" without a row.
    QString Parametro(const QString &Campo) const;
    // The step between sequence numbers: 10 without a row or below 1.
    int IntervaloSecuencia() const;
    bool PrecioStandard() const; // TipoCalculoCostes "A Precio Standard"

    // ---- Operations of an order ----
    QString GradoAvanceOperacion(int NumeroOrden, int NumeroSecuencia);
    // The figures named in Campos (";" between names) summed over the
    // operation's reports up to Fecha (invalid: all dates); sequence 0 is the
    // order's final operation. A list from index 0, an unknown name's element
    // invalid.
    QVariant SituacionOperacionVar(int NumeroOrden, int NumeroSecuencia, const QString &Campos,
                                   const QDateTime &Fecha = {});
    QVariant SituacionOperacionAnteriorVar(int NumeroOrden, int NumeroSecuencia, const QString &Campos);
    QVariant SituacionOperacionSiguienteVar(int NumeroOrden, int NumeroSecuencia, const QString &Campos,
                                            const QDateTime &Fecha = {});
    bool EsPrimeraOperacion(int NumeroOrden, int NumeroSecuencia);
    bool EsUltimaOperacion(int NumeroOrden, int NumeroSecuencia);
    Decimal CantidadRealizada(int NumeroOrden, const QString &CodigoComponente, const QDateTime &Fecha = {});
    QString VersionComponenteOF(int NumeroOrden, const QString &CodigoComponente);
    QString CodigoRutaPorDefecto(const QString &CodigoArticulo);
    bool EsPieza(const QString &CodigoArticulo, const QString &CodigoRuta, const QString &CodigoComponente,
                 const QString &CodigoRutaComponente);
    int NumeroHorarioProceso(const QString &CodigoProceso, const QDateTime &Fecha);
    bool HayCalendarioProceso(const QString &CodigoProceso, const QDateTime &Fecha);
    // The warehouse of the order's movements: "" without warehouse control,
    // else the order's, else the production warehouse.
    QString CodigoAlmacenOF(int NumeroOrden);

    // ---- Unit costs and re-pricing ----
    Decimal CalculaPrecioCosteUnitarioTeorico(int NumeroOrden, int NumeroSecuencia);
    Decimal CalculaPrecioCosteUnitarioDesglosadoTeorico(int NumeroOrden, int NumeroSecuencia, TDesgloseCoste &Desglose);
    // The actual unit cost up to Fecha (invalid: all dates).
    Decimal CalculaPrecioCosteUnitario(int NumeroOrden, int NumeroSecuencia, const QDateTime &Fecha = {});
    Decimal CalculaPrecioCosteUnitarioDesglosado(int NumeroOrden, int NumeroSecuencia, TDesgloseCoste &Desglose,
                                                 const QDateTime &Fecha = {});
    // Prices the order's entries ("EOF", "EDF") of the component again; a
    // direct-cost entry (line 0, quantity 0) keeps its amount.
    bool RecalculaEntradas(int NumeroOrden, const QString &CodigoComponente);
    // The components of the reports with entries from that start on;
    // Repreciado, a component its caller has just re-priced, is not again.
    bool RecalculaEntradasPosteriores(int NumeroOrden, const QDateTime &Fecha, const QDateTime &Hora,
                                      const QString &Repreciado = {});

    // The order's (or one of its components') planned and actual costs up
    // to Fecha (invalid: all dates); all 0 for an order that does not exist.
    void CalculaCostesOF(int NumeroOrden, TCostesOF &Costes, const QString &CodigoComponente = {},
                         const QDateTime &Fecha = {});

    // ---- Work reports ----
    // Posts the stored report: false, with the reason shown, when any step
    // failed (the caller rolls its transaction back).
    bool ActualizarParte(int CodigoOperario, const QDateTime &Fecha, const QDateTime &Hora, int NumeroParte = 0);
    // Removes what its posting made; the report itself stays.
    bool DesactualizarParte(int CodigoOperario, const QDateTime &Fecha, const QDateTime &Hora, int NumeroParte = 0);

    // ---- Order numbers, serial ranges, default reports and activity times ----
    // The highest order number + 1.
    int SiguienteNumeroOF();
    // The next number, within the series when orders are numbered by series;
    // -1 when the series has no number of digits or no number is left in it.
    int NuevoNumeroOF(int CodigoSerie);
    // The serial numbers of a new order's output after the article's last
    // numbered order ("00000011-00000015"); "" for no quantity.
    QString SiguienteRangoNumerosSeriePorOF(const QString &CodigoArticulo, const Decimal &Cantidad);
    // Writes and posts the report that starts ("Iniciar Operacion") or
    // finishes ("Finalizar Operacion", "Finalizar Operacion con Datos
    // Standard") the operation; false when it could not.
    bool GenerarPartePorDefecto(int CodigoOperario, int NumeroOrden, int NumeroSecuencia, const QDateTime &FechaInicio,
                                const QDateTime &HoraInicio, const QDateTime &FechaFinal, const QDateTime &HoraFinal,
                                const QString &Modo);
    Decimal GetTiempoSegunActividad(const Decimal &Tiempo, const Decimal &Actividad);
    // "S/Calendario", "S/Centro" or a number; 100 when it comes to 0.
    Decimal GetActividadCentro(const QString &CodigoProceso, const QString &CfgActividad, const QDateTime &Fecha);
    Decimal TiempoMaximoOperacion(const QString &CodigoOperacion);
    Decimal ActividadMaximaCosto(const QString &CodigoOperacion);

    // ---- Closing and reopening orders ----
    // Modo: "Sin Preguntar" (no question about the last operation) and
    // "Imputar Costes Directos" (book the direct costs as an entry of the
    // article, line 0, no quantity).
    bool CerrarOrden(int NumeroOrden, int CodigoOperario, const QDateTime &FechaFinalizacion, const QString &Modo);
    // Finishes by default reports every operation not yet finished, the
    // deepest components first; Modo as GenerarPartePorDefecto's.
    bool CerrarOperaciones(int NumeroOrden, int CodigoOperario, const QDateTime &FechaParte, const QString &Modo);
    // A closed order open again, its direct-cost entry deleted.
    bool ReabrirOrden(int NumeroOrden);
    // Prices every made component's entries again.
    bool RecalcularCosteOrden(int NumeroOrden);
    // Every operation keeps its proportion of the new launched quantity.
    bool ModificarCantidadLanzada(int NumeroOrden, const Decimal &Cantidad);

    // ---- Route checks, component optimisation and work in progress ----
    // Whether the operation's PERT conditions let it be reported; Opciones
    // "InformarOFSecuencia" puts order/sequence before each message.
    bool ValidacionPERTOK(int NumeroOrden, int NumeroSecuencia, const QString &Opciones = {});
    // Whether the route, or a sub-assembly's route below it, is
    // "Discontinuada"; a structure that contains itself is told and false.
    bool ExistenDiscontinuidadesEnRuta(const QString &CodigoArticulo, const QString &CodigoRuta);
    bool TieneImplosion(const QString &CodigoArticulo, const QString &CodigoRuta);
    bool TieneExplosion(const QString &CodigoArticulo, const QString &CodigoRuta);
    // Takes the sub-assemblies of the orders (numbers joined by commas) from
    // what is available, level by level, and reduces what they must make.
    void OptimizarComponentesOF(const QString &ListaOrdenes, const QString &ComposicionDisponible,
                                bool MostrarMensajeProgreso);
    // The value at a date of the article's pieces between two operations of
    // its orders. Opciones (Name=Value lines): "Situacion", "NumerosOF",
    // "IncluirDefectuosas", "TipoValoracion" ("CosteReal" or planned cost).
    Decimal GetInventarioPCArticulo(const QString &CodigoArticulo, const QDateTime &FechaInventario,
                                    const QString &Opciones);

    // ---- Inspection reports (INSPECC, LINSPECC) ----
    // Creates the reports of a document reference ("OF:", "OT:", "UI:",
    // "UE:", "UC:", "PP:", a receipt or a receipt line) and fills in its
    // pending ones. Modo: "Generar", "Cumplimentar", "Cumplimentar por
    // Frecuencia", "Opcional". The last report created (or filled in); 0 for
    // none. One unit of work: a failure leaves no report of the call.
    int GenerarInformeInspeccion(const QString &NumeroDocumento, const QString &Modo);
    // Posts a finished report to its document: a work report for an order
    // operation, a purchase-order report bound to its receipt line, counted
    // quantities into the receipt, goods out of the quality warehouse. False
    // when it stopped (the caller's transaction is then failed).
    bool ActualizaInspeccion(int NumeroInforme);
    // Removes the work reports an order operation's report posted.
    // DatosAnteriores: "CodigoOperario=" and "Fecha=" lines before an edit.
    bool DesactualizaInspeccion(int NumeroInforme, const QString &DatosAnteriores);
    // The state from the lines (the quality module's rule).
    bool AsignaEstadoInspeccion(int NumeroInforme);
    void CumplimentaInspeccion(int NumeroInforme, const QString &Estado);
    // Deletes the reports of the reference and of its lines ("1200/1" for
    // receipt 1200, never 12001's) with their lines.
    bool EliminarInformeInspeccion(const QString &NumeroDocumento);
    // One non-conformity report per non-zero defective, retained and
    // recoverable quantity of report "II:" + number.
    bool GenerarInformeNoConformidad(const QString &NumeroDocumento);
    // Moves the inspected goods of a receipt line from the quality warehouse
    // to the dispatch one, replacing the report's earlier transfer.
    bool TraspasaMaterialInspeccionado(int NumeroInforme, const QString &NumeroDocumento, const Decimal &Cantidad);
    // The report's transfers (marked "II:" + number) of the article, deleted.
    bool EliminaTraspasosMaterialInspeccionado(int NumeroInforme, const QString &CodigoArticulo);
    // The operation's own reports stop counting pieces while an inspection
    // of it counts them, and count again when none does.
    bool AjustaPiezasContablesPartes(int NumeroOrden, int NumeroSecuencia);

    // ---- Export to the shop-floor system ----
    // What production reaches of the modules above it, installed at start-up.
    struct TGanchosProduccion
    {
        // TMDServiciosWeb.GuardarFilaTablaMES: "" when the service accepted
        // the row, else its reply (or why the call failed).
        std::function<QString(const QString &Configuracion, const QString &NombreTabla, const QStringList &Columnas)>
            GuardarFilaTablaMES;
    };
    static TGanchosProduccion &Ganchos();
    // Sends the order's article and components as references, the order and
    // its operations as phases (only the sequence "SecuenciaAExportar" of
    // CfgMES when set), one row at a time, each logged in LOGMES; a refused
    // row is logged "Incorrecta" with the reply and the next is sent. The
    // reply of the last row ("" when accepted).
    QString ExportarOrdenMES(int NumeroOrden);

    // ---- Detail viewers of an order (the shared detail-list viewer) ----
    void VerDetalledePartesdeTrabajo(int NumeroOrden, int NumeroSecuencia);
    void VerDetalledePartesdeMateriales(int NumeroOrden, const QString &CodigoComponente);
    void VerDetalledePedidosaProveedorOrden(int NumeroOrden, int NumeroSecuencia);
    // Nothing for an order that serves no customer order line; an item of
    // its list that is not "registration/line" in integers is told and left out.
    void VerDetalledePedidosdeClienteOrden(int NumeroOrden);
    void VerDetalledeComponentesOrden(int NumeroOrden, const QString &CodigoArticulo, int NumeroOperacion);

private:
    // The unit costs (by order and sequence) the posting in course has just
    // computed for its entries: the re-pricing that follows at once takes
    // them instead of computing them again. Emptied after that re-pricing.
    QHash<QPair<int, int>, Decimal> costesRecientes_;
    struct TOperacionParte;
    // The structure below the route, depth first; false at a cycle (told).
    bool DiscontinuidadBajo(const QString &CodigoArticulo, const QString &CodigoRuta, QSet<QString> &EnCamino,
                            QSet<QString> &Vistas, bool &Ciclo);
    // The order's operations by its structure: deepest components first,
    // each component's in ascending sequence (only the made components' with
    // SoloFabricados), as sequence and component.
    QList<QPair<int, QString>> OperacionesEstructura(int NumeroOrden, bool SoloFabricados);
    struct TPropuesta;
    // The steps of a posting and an unposting, inside the unit of work; every
    // failure raises with its text.
    void Actualizar(const TClaveParte &Clave);
    void ConsumirComponentes(const TClaveParte &Clave, const TOperacionParte &Operacion, const QString &Almacen);
    QList<TPropuesta> Propuestas(const QVariantMap &Componente, const Decimal &Necesidad, bool Automatico,
                                 const TOperacionParte &Operacion, const QString &Almacen,
                                 const QStringList &LotesReservados);
    void EscribirPropuesta(const TClaveParte &Clave, const TOperacionParte &Operacion, const QString &Almacen,
                           const TPropuesta &Propuesta);
    void EntradasProduccion(const TClaveParte &Clave, const TOperacionParte &Operacion, const QString &Almacen);
    void EncadenarSiguiente(const TClaveParte &Clave, const TOperacionParte &Operacion);
    bool Desactualizar(const TClaveParte &Clave);
    // Deletes the report's entries of a type: its numbered movement and the serial rows of the same posting.
    bool EliminarEntradas(const TClaveParte &Clave, const QVariantMap &Parte, const QString &Tipo, int Numero,
                          const QString &ColumnaCantidad);
    struct TDestinoInspeccion;
    // One report of a range for a generation in course: its number.
    int InformeDeGama(const QVariantMap &Gama, const TDestinoInspeccion &Destino, bool &Cumplimentar,
                      bool PorFrecuencia);
    int CumplimentarInformes(const QString &NumeroDocumento);
    // The posting itself: false when it stopped before writing anything.
    bool Inspeccionar(int NumeroInforme);
    void DesactualizarInspeccion(int NumeroInforme, const QString &DatosAnteriores);
    void AjustarPiezasContables(int NumeroOrden, int NumeroSecuencia);
    void Traspasar(int NumeroInforme, const QString &NumeroDocumento, const Decimal &Cantidad);
    void EliminarTraspasos(int NumeroInforme, const QString &CodigoArticulo);
    // The figures of one operation's reports (already resolved sequence).
    QVariant Situacion(int NumeroOrden, int NumeroSecuencia, const QString &Campos, const QDateTime &Fecha);
    // The order's last sequence of a component; 0 when none.
    int UltimaSecuenciaComponente(int NumeroOrden, const QString &CodigoComponente);
};

extern TMDProduccion *MDProduccion;

} // namespace qvn

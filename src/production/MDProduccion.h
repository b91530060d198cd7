// The production data module (global instance MDProduccion): the home of the
// manufacturing-order rules that forms and other modules call. It holds the
// production parameters (PARAPROD) open for its whole life and answers the
// progress and figures of an order's operations, unit and order costs, the
// posting and unposting of work reports (bonus lines, component consumption,
// stock entries of finished and defective pieces, the "Sig:3" chain) and the
// re-pricing of an order's entries. Every service that writes joins the
// caller's transaction (TTransaccion): a false answer has marked it failed,
// so the caller's rollback leaves nothing of the call.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QString>
#include <QVariant>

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
    bool RecalculaEntradasPosteriores(int NumeroOrden, const QDateTime &Fecha, const QDateTime &Hora);

    // ---- Work reports ----
    // Posts the stored report: false, with the reason shown, when any step
    // failed (the caller rolls its transaction back).
    bool ActualizarParte(int CodigoOperario, const QDateTime &Fecha, const QDateTime &Hora, int NumeroParte = 0);
    // Removes what its posting made; the report itself stays.
    bool DesactualizarParte(int CodigoOperario, const QDateTime &Fecha, const QDateTime &Hora, int NumeroParte = 0);

private:
    struct TOperacionParte;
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
    // The figures of one operation's reports (already resolved sequence).
    QVariant Situacion(int NumeroOrden, int NumeroSecuencia, const QString &Campos, const QDateTime &Fecha);
    // The order's last sequence of a component; 0 when none.
    int UltimaSecuenciaComponente(int NumeroOrden, const QString &CodigoComponente);
    // Value of a material-report line in costs.
    Decimal ValorLineaMaterial(const QVariantMap &Linea) const;
};

extern TMDProduccion *MDProduccion;

} // namespace qvn

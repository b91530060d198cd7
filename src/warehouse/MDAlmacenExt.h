// The warehouse hook module (global instance MDAlmacenExt): a customised build
// could replace single warehouse services by switching their hooks on in the
// hook list (":Name:Name:"). This system switches none on, so every service
// runs its own code; the hooks answer as a replaced service that does nothing.
#pragma once

#include "MDAlmacen.h"

namespace qvn {

// The switched-on hooks, each name closed by ":" and the list opened by one;
// empty for the whole run unless a customised build fills it.
QString &MetodosExtImplementados();

class TMDAlmacenExt : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDAlmacenExt(TComponent *AOwner = nullptr);
    ~TMDAlmacenExt() override;

    void ModuloDatosCreate(TComponent *Sender);

    bool InsertarMovimiento(const TDatosMovimiento &Datos, const QString &Opciones, int &NumeroMovimiento);
    bool EliminarMovimiento(int NumeroMovimiento);
    bool RegeneraMovimientos(const QString &CodigoArticulo, const QString &CodigoAlmacen, const QString &NumeroLote,
                             const QString &Version, const QString &Ubicacion, const QDateTime &Fecha,
                             const QDateTime &Hora, int NumeroMovimientoActual, const QString &Opciones);
    QString RegeneraMovimientos(const QString &Datos, const QString &Opciones);
    bool InsertarMovimientosMontaje(int NumeroMovimiento);
    bool EliminarMovimientosMontaje(int NumeroMovimiento);
    bool ExisteVersion(const QString &CodigoArticulo, const QString &Version);
    QString GenerarInventario(const QString &DatosArticulo, const QString &Descripcion, const QString &Opciones);
    // The hooks of the stock figures and prices.
    Decimal UltimoPrecioCompra(const QString &CodigoArticulo, const QDateTime &Fecha, int CodigoProveedor,
                               const QString &Opciones);
    bool EsLoteReservado(const QString &CodigoArticulo, const QString &NumeroLote);
    Decimal Disponible(const QString &CodigoArticulo, const QString &ComposicionDisponible);
    Decimal CantidadRecibidaPedido(int NumeroPedido, int Linea);
    void VerDetalleCantidadPendienteRecibir(const QString &CodigoArticulo);

    // Prices, rates, codes and units.
    bool ExisteCodigoClienteArticulo(int CodigoCliente, const QString &CualquierCodigo, QString &CodigoArticulo);
    bool ExisteCodigoProveedorArticulo(int CodigoProveedor, const QString &CualquierCodigo, QString &CodigoArticulo);
    Decimal ConvertirCantidad(const Decimal &Cantidad, const QString &CodigoArticulo, const QString &Modo);
    QVariant MirarEspecificacionCliente(int CodigoCliente, const QString &CodigoArticulo, const QString &Campos);
    QVariant MirarEspecificacionRangoCliente(int CodigoCliente, const QString &CodigoArticulo, const QDateTime &Fecha,
                                             const Decimal &Cantidad, const Decimal &Cambio);
    QVariant MirarEspecificacionProveedor(int CodigoProveedor, const QString &CodigoArticulo, const QString &Campos,
                                          const Decimal &Cambio);
    QString ListaNumerosLote(const QString &CodigoAlmacen, const QString &CodigoArticulo,
                             const QString &NumerosLotePorDefecto, const Decimal &Cantidad, const QString &TipoUnidad,
                             const QString &Version);
    Decimal CalculaImporteLinea(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1,
                                const Decimal &Dto2, const Decimal &Dto3, int CodigoMoneda);
    Decimal PrecioCostoUnitario(const QString &NumeroDocumento, const Decimal &Cantidad, Decimal &PrecioMateriales,
                                Decimal &PrecioOperacionesInt, Decimal &PrecioOperacionesExt);
    QString ListaVersiones(const QString &CodigoArticulo);
};

extern TMDAlmacenExt *MDAlmacenExt;

} // namespace qvn

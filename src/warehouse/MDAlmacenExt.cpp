/*
 * Gives the warehouse services a second implementation whose methods answer without reading or
 * writing stored data. The constructor publishes the object in the global pointer MDAlmacenExt,
 * and the destructor withdraws it. Service methods such as TMDAlmacen::CalculaImporteLinea ask
 * whether their own name is switched on and whether that pointer is set; only then do they return
 * the hook's answer instead of working it out. Reference parameters used for results are given a
 * value before the method returns.
 */
#include "MDAlmacenExt.h"

namespace qvn {

TMDAlmacenExt *MDAlmacenExt = nullptr;

QString &MetodosExtImplementados()
{
    // Built on the first call and returned by reference, so whatever a caller writes here changes
    // the list for the whole program.
    static QString lista;
    return lista;
}

const TMetaClass &TMDAlmacenExt::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDAlmacenExt"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDAlmacenExt::TMDAlmacenExt(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDAlmacenExt"));
    // The newest instance takes over the global pointer. The destructor clears it only while it
    // still points to the object being destroyed, so deleting an older instance leaves a newer one
    // reachable.
    MDAlmacenExt = this;
    ModuloDatosCreate(nullptr);
}

TMDAlmacenExt::~TMDAlmacenExt()
{
    if (MDAlmacenExt == this)
        MDAlmacenExt = nullptr;
}

void TMDAlmacenExt::ModuloDatosCreate(TComponent *)
{}

bool TMDAlmacenExt::InsertarMovimiento(const TDatosMovimiento &, const QString &, int &NumeroMovimiento)
{
    // Success comes with movement number 0, so the caller's variable does not keep a number from
    // an earlier call.
    NumeroMovimiento = 0;
    return true;
}

bool TMDAlmacenExt::EliminarMovimiento(int)
{
    return true;
}

bool TMDAlmacenExt::RegeneraMovimientos(const QString &, const QString &, const QString &, const QString &,
                                        const QString &, const QDateTime &, const QDateTime &, int, const QString &)
{
    return true;
}

QString TMDAlmacenExt::RegeneraMovimientos(const QString &, const QString &)
{
    return {};
}

bool TMDAlmacenExt::InsertarMovimientosMontaje(int)
{
    return true;
}

bool TMDAlmacenExt::EliminarMovimientosMontaje(int)
{
    return true;
}

bool TMDAlmacenExt::ExisteVersion(const QString &, const QString &)
{
    return true;
}

QString TMDAlmacenExt::GenerarInventario(const QString &, const QString &, const QString &)
{
    return {};
}

Decimal TMDAlmacenExt::UltimoPrecioCompra(const QString &, const QDateTime &, int, const QString &)
{
    return {};
}

bool TMDAlmacenExt::EsLoteReservado(const QString &, const QString &)
{
    return true;
}

Decimal TMDAlmacenExt::Disponible(const QString &, const QString &)
{
    // A default Decimal is the zero that the totals in the other warehouse code also start from.
    return {};
}

Decimal TMDAlmacenExt::CantidadRecibidaPedido(int, int)
{
    return {};
}

void TMDAlmacenExt::VerDetalleCantidadPendienteRecibir(const QString &)
{}

bool TMDAlmacenExt::ExisteCodigoClienteArticulo(int, const QString &, QString &CodigoArticulo)
{
    // Cleared so that "not found" comes with an empty code and not with the caller's previous
    // text.
    CodigoArticulo.clear();
    return false;
}

bool TMDAlmacenExt::ExisteCodigoProveedorArticulo(int, const QString &, QString &CodigoArticulo)
{
    CodigoArticulo.clear();
    return false;
}

Decimal TMDAlmacenExt::ConvertirCantidad(const Decimal &Cantidad, const QString &, const QString &)
{
    // The quantity comes back unchanged, as with a factor of 1: 12 stays 12 for any article and
    // mode.
    return Cantidad;
}

QVariant TMDAlmacenExt::MirarEspecificacionCliente(int, const QString &, const QString &)
{
    return {};
}

QVariant TMDAlmacenExt::MirarEspecificacionRangoCliente(int, const QString &, const QDateTime &, const Decimal &,
                                                        const Decimal &)
{
    return {};
}

QVariant TMDAlmacenExt::MirarEspecificacionProveedor(int, const QString &, const QString &, const Decimal &)
{
    return {};
}

QString TMDAlmacenExt::ListaNumerosLote(const QString &, const QString &, const QString &, const Decimal &,
                                        const QString &, const QString &)
{
    return {};
}

Decimal TMDAlmacenExt::CalculaImporteLinea(const Decimal &, const Decimal &, const Decimal &, const Decimal &,
                                           const Decimal &, int)
{
    return {};
}

Decimal TMDAlmacenExt::PrecioCostoUnitario(const QString &, const Decimal &, Decimal &PrecioMateriales,
                                           Decimal &PrecioOperacionesInt, Decimal &PrecioOperacionesExt)
{
    // The three parts are zeroed so that they agree with the zero total returned below.
    PrecioMateriales = PrecioOperacionesInt = PrecioOperacionesExt = Decimal();
    return {};
}

QString TMDAlmacenExt::ListaVersiones(const QString &)
{
    return {};
}

} // namespace qvn

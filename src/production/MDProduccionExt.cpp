/*
 * Ties one module object to a global pointer: the constructor publishes the object there, and the
 * destructor withdraws it and empties the hook list, a function-local static shared by every
 * caller. The hooks ignore their arguments and give fixed answers, so reference arguments such as
 * Desglose and Costes come back as the caller left them. The bool hooks differ: RecalculaEntradas,
 * DesactualizarParte and CerrarOrden give true, the others false.
 */
#include "MDProduccionExt.h"

namespace qvn {

TMDProduccionExt *MDProduccionExt = nullptr;

QString &TMDProduccionExt::MetodosImplementados()
{
    static QString lista;
    return lista;
}

const TMetaClass &TMDProduccionExt::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDProduccionExt"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDProduccionExt::TMDProduccionExt(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDProduccionExt"));
    MDProduccionExt = this;
    ModuloDatosCreate(nullptr);
}

TMDProduccionExt::~TMDProduccionExt()
{
    // With two instances alive the later one holds the pointer, so destroying the earlier one must
    // leave both pointer and list alone.
    if (MDProduccionExt == this) {
        MDProduccionExt = nullptr;
        MetodosImplementados().clear();
    }
}

void TMDProduccionExt::ModuloDatosCreate(TComponent *)
{}

QVariant TMDProduccionExt::SituacionOperacionVar(int, int, const QString &, const QDateTime &)
{
    return {};
}

Decimal TMDProduccionExt::CalculaPrecioCosteUnitarioDesglosadoTeorico(int, int, TDesgloseCoste &)
{
    return {};
}

Decimal TMDProduccionExt::CalculaPrecioCosteUnitarioDesglosado(int, int, TDesgloseCoste &, const QDateTime &)
{
    return {};
}

bool TMDProduccionExt::RecalculaEntradas(int, const QString &)
{
    return true;
}

void TMDProduccionExt::CalculaCostesOF(int, TCostesOF &, const QString &, const QDateTime &)
{}

bool TMDProduccionExt::ActualizarParte(const TClaveParte &)
{
    return false;
}

bool TMDProduccionExt::DesactualizarParte(const TClaveParte &)
{
    return true;
}

bool TMDProduccionExt::GenerarPartePorDefecto(int, int, int, const QDateTime &, const QDateTime &, const QDateTime &,
                                              const QDateTime &, const QString &)
{
    return false;
}

Decimal TMDProduccionExt::TiempoMaximoOperacion(const QString &)
{
    return {};
}

bool TMDProduccionExt::CerrarOperaciones(int, int, const QDateTime &, const QString &)
{
    return false;
}

bool TMDProduccionExt::CerrarOrden(int, int, const QDateTime &, const QString &)
{
    return true;
}

} // namespace qvn

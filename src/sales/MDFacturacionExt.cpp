/*
 * Neutral bodies for the replaceable sales-document operations: each answers zero, false or empty
 * text, or does nothing, and leaves its by-reference arguments as the caller passed them. The
 * constructor publishes the newest instance through a global pointer, which the destructor clears
 * only while it still points to that instance.
 */
#include "MDFacturacionExt.h"

namespace qvn {

QString ListaMetodosExtImplementados;
TMDFacturacionExt *MDFacturacionExt = nullptr;

const TMetaClass &TMDFacturacionExt::StaticMetaClass()
{
    // Built on the first call, so it doesn't depend on the order in which static objects of
    // different sources are initialised.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDFacturacionExt"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDFacturacionExt::TMDFacturacionExt(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDFacturacionExt"));
    MDFacturacionExt = this;
}

TMDFacturacionExt::~TMDFacturacionExt()
{
    // A later instance may have taken the pointer over, and it must stay reachable.
    if (MDFacturacionExt == this)
        MDFacturacionExt = nullptr;
}

Decimal TMDFacturacionExt::RiesgoEnCursoSQL(int, QString &)
{
    return {};
}

void TMDFacturacionExt::VerDetalleRiesgoEnCurso(int)
{}

void TMDFacturacionExt::CalculaTotalesAlbaran(int, const QString &, bool, TTotalesAlbaran &)
{}

void TMDFacturacionExt::EnviarAlbaranPorEMail(int)
{}

// Nothing is sent here, so nothing may be taken for sent.
bool TMDFacturacionExt::EnviarFacturaPorEMail(int, const QString &)
{
    return false;
}

int TMDFacturacionExt::GenerarAlbaran(int, int, const QString &, const QString &, const QString &)
{
    return 0;
}

void TMDFacturacionExt::CalcularVencimientosFactura(int)
{}

QString TMDFacturacionExt::PostprocesarAlbaran(int, const QString &)
{
    return {};
}

QString TMDFacturacionExt::PostprocesarPacking(int, const QString &)
{
    return {};
}

QString TMDFacturacionExt::AsignarEmbalajeYTransporte(int, const QString &)
{
    return {};
}

void TMDFacturacionExt::CalcularPesosPackingList(int)
{}

void TMDFacturacionExt::ActualizaDatosIntrastat(int)
{}

} // namespace qvn

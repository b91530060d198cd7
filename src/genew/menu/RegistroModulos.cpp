#include "RegistroModulos.h"

#include <ApplicationRegistry.h>
#include <ModuloDatos.h>

#include <QHash>

namespace qvn {

namespace {

QHash<QString, TClaseModuloDatos> &Registrados()
{
    static QHash<QString, TClaseModuloDatos> registrados;
    return registrados;
}

} // namespace

const QStringList &OrdenModulosDatos()
{
    static const QStringList orden{QStringLiteral("TMDAlmacen"),      QStringLiteral("TMDPedidos"),
                                   QStringLiteral("TMDOfertas"),      QStringLiteral("TMDFacturacion"),
                                   QStringLiteral("TMDProduccion"),   QStringLiteral("TMDCalidad"),
                                   QStringLiteral("TMDCompras"),      QStringLiteral("TMDEfectos"),
                                   QStringLiteral("TMDOdette"),       QStringLiteral("TMDContabilidad"),
                                   QStringLiteral("TMDOfProveedor"),  QStringLiteral("TfPRODLANZ"),
                                   QStringLiteral("TMDComprasExt"),   QStringLiteral("TMDFacturacionExt"),
                                   QStringLiteral("TMDAlmacenExt"),   QStringLiteral("TMDEnvioBatuz"),
                                   QStringLiteral("TMDCFactura"),     QStringLiteral("TMDTicketBAI"),
                                   QStringLiteral("TMDFabricacion"),  QStringLiteral("TMDCommonComercial"),
                                   QStringLiteral("TMDServiciosWeb"), QStringLiteral("TMDSDH"),
                                   QStringLiteral("TMDObra"),         QStringLiteral("TMDPresencia")};
    return orden;
}

bool RegistrarModuloDatos(const QString &Clase, TClaseModuloDatos Crear)
{
    if (!OrdenModulosDatos().contains(Clase))
        return false;
    Registrados().insert(Clase, std::move(Crear));
    return true;
}

TModuloDatos *CrearModulosDatos()
{
    qvn::TComponent *aplicacion = &qvn::TApplicationRegistry::Instance();
    auto *modulo = new TModuloDatos(aplicacion);
    if (SesionAplicacion.CodigoEmpresa == 0)
        return modulo;
    for (const QString &clase : OrdenModulosDatos())
        if (const TClaseModuloDatos crear = Registrados().value(clase))
            crear(aplicacion);
    return modulo;
}

} // namespace qvn

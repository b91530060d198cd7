#include "RegistroAlmacen.h"

#include "Almaarti.h"
#include "Almamovi.h"
#include "Almasart.h"
#include "MDAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/forms/RegistroModulos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

void RegistrarModulosAlmacen()
{
    RegistrarModuloDatos(QStringLiteral("TMDAlmacen"), [](TComponent *AOwner) { return new TMDAlmacen(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDAlmacenExt"), [](TComponent *AOwner) { return new TMDAlmacenExt(AOwner); });
    // The components a kit moves: one level of the structure of its route.
    sql::Registry::RegisterTableFunction(
        QStringLiteral("fnZembro_ExplosionComponentes"),
        {QStringLiteral("@CodigoArticulo"), QStringLiteral("@CodigoRuta")},
        QStringLiteral("SELECT CodigoComponente AS CodigoArticulo, CodigoRutaComponente AS CodigoRuta, Cantidad, Tipo "
                       "FROM COMPONEN WHERE CodigoArticulo = @CodigoArticulo AND CodigoRuta = @CodigoRuta"));
    RegistrarTrazabilidadMovimiento();
}

void RegistrarFormsAlmacen()
{
    RegistrarMaestro<TfALMAARTI>(DeclaracionArticulos);
    RegistrarMaestro<TfALMAMOVI>(DeclaracionMovimientos);
    RegistrarClaseForm(QStringLiteral("fALMASART"), ClaseForm<TfALMASART>());
}

} // namespace qvn

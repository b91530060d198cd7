#include "RegistroContabilidad.h"

#include "MDContabilidad.h"
#include "MDEfectos.h"
#include "ObjetosBDContabilidad.h"

#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarModulosContabilidad()
{
    RegistrarObjetosBDContabilidad();
    RegistrarModuloDatos(QStringLiteral("TMDContabilidad"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDContabilidad(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDEfectos"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDEfectos(AOwner); });
    TGanchosContabilidad &ganchos = GanchosContabilidad();
    ganchos.GetEjercicio = [](const QDate &Fecha) { return TMDContabilidad::GetEjercicio(Fecha); };
    ganchos.EliminarPartidasIntrastat = &TMDContabilidad::EliminarPartidasIntrastat;
    ganchos.ContabilizarContraasiento = [](int Ejercicio, int NumeroAsiento, const QDate &Fecha) {
        return MDContabilidad ? MDContabilidad->ContabilizarContraasiento(Ejercicio, NumeroAsiento, Fecha)
                              : QStringLiteral("Error: No ha sido posible grabar el asiento. Mensaje: la "
                                               "contabilidad de la empresa no está activa.");
    };
}

} // namespace qvn

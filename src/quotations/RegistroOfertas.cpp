#include "RegistroOfertas.h"

#include "Oclimodu.h"
#include "Ocliofer.h"

#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <sales/IrregularidadesComercial.h>

namespace qvn {

void RegistrarModulosOfertas()
{
    RegistrarModuloDatos(QStringLiteral("TMDOfertas"), [](TComponent *AOwner) { return new TMDOfertas(AOwner); });
    RegistrarMaestro<TfOCLIOFER>(DeclaracionOfertas);
    RegistrarClaseForm(QStringLiteral("TfOCLIOFER"), ClaseFormRegistrada(QStringLiteral("fOCLIOFER")));
    GanchosComercial().AsignaEstadoOferta = [](const QVariant &NumeroOferta) {
        if (!MDOfertas)
            return QStringLiteral("El módulo de ofertas no está activo.");
        return MDOfertas->AsignaEstadoOferta(NumeroOferta.toInt())
                   ? QString()
                   : QStringLiteral("¡ El estado de la Oferta no ha sido asignado !");
    };
}

} // namespace qvn

/*
 * Makes the quotation forms and data module reachable by name and fills the hooks through which
 * other modules call them. It has to run before anything is launched by those names. The hooks
 * look at the module pointers when they are called, not when they are set, so registration does
 * not need the modules to exist yet.
 */
#include "RegistroOfertas.h"

#include "Oclicofe.h"
#include "Oclicvis.h"
#include "Oclidofe.h"
#include "Oclildof.h"
#include "Oclilvis.h"
#include "Oclimaux.h"
#include "Oclimodu.h"
#include "Ocliofer.h"
#include "Oclivisi.h"
#include "RutasAuxiliares.h"

#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <sales/IrregularidadesComercial.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

void RegistrarModulosOfertas()
{
    RegistrarModuloDatos(QStringLiteral("TMDOfertas"), [](TComponent *AOwner) { return new TMDOfertas(AOwner); });
    RegistrarMaestro<TfOCLIOFER>(DeclaracionOfertas);
    // Gives the same form a second name; the lookup needs "fOCLIOFER" to be registered already, so
    // this follows the line above.
    RegistrarClaseForm(QStringLiteral("TfOCLIOFER"), ClaseFormRegistrada(QStringLiteral("fOCLIOFER")));
    RegistrarMaestro<TfOCLIMAUX>(DeclaracionMargenesOferta);
    RegistrarMaestro<TfOCLIVISI>(DeclaracionVisitas);
    RegistrarClaseForm(QStringLiteral("fOCLICVIS"), ClaseForm<TfOCLICVIS>());
    RegistrarClaseForm(QStringLiteral("fOCLILDOF"), ClaseForm<TfOCLILDOF>());
    RegistrarClaseForm(QStringLiteral("fOCLICOFE"), ClaseForm<TfOCLICOFE>());
    RegistrarClaseForm(QStringLiteral("fOCLIDOFE"), ClaseForm<TfOCLIDOFE>());
    TMDOfertas::Ganchos().AbrirHistorialRevisiones = AbrirHistorialRevisionesOferta;
    RegistrarClaseForm(QStringLiteral("fOCLILVIS"), ClaseForm<TfOCLILVIS>());
    // A line priced at cost takes its auxiliary route's unit cost, when it has a route.
    TMDOfertas::Ganchos().PrecioCostoUnitario = [](const QString &Documento,
                                                   const Decimal &Cantidad) -> std::optional<Decimal> {
        // No value, unlike a cost of zero, tells the caller that no route cost exists.
        if (!MDAlmacen || !TieneRutaAuxiliar(Documento))
            return std::nullopt;
        Decimal materiales, internas, externas;
        return MDAlmacen->PrecioCostoUnitario(Documento, Cantidad, materiales, internas, externas);
    };
    // Answers with an empty text on success and with the reason otherwise.
    GanchosComercial().AsignaEstadoOferta = [](const QVariant &NumeroOferta) {
        if (!MDOfertas)
            return QStringLiteral("El módulo de ofertas no está activo.");
        return MDOfertas->AsignaEstadoOferta(NumeroOferta.toInt())
                   ? QString()
                   : QStringLiteral("¡ El estado de la Oferta no ha sido asignado !");
    };
}

} // namespace qvn

/*
 * Registers the warehouse's data modules and forms under the names the rest of the program asks
 * for them by.
 */
#include "RegistroAlmacen.h"

#include "Almaarti.h"
#include "Almacexi.h"
#include "Almaldmo.h"
#include "Almalfar.h"
#include "Almamovi.h"
#include "Almasart.h"
#include "MDAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarModulosAlmacen()
{
    // The factory receives the owner at creation time, so nothing is constructed here.
    RegistrarModuloDatos(QStringLiteral("TMDAlmacen"), [](TComponent *AOwner) { return new TMDAlmacen(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDAlmacenExt"), [](TComponent *AOwner) { return new TMDAlmacenExt(AOwner); });
    RegistrarTrazabilidadMovimiento();
}

void RegistrarFormsAlmacen()
{
    RegistrarMaestro<TfALMAARTI>(DeclaracionArticulos);
    RegistrarMaestro<TfALMAMOVI>(DeclaracionMovimientos);
    // The registered name leaves out the leading T of the class; callers must ask for it in that
    // form.
    RegistrarClaseForm(QStringLiteral("fALMASART"), ClaseForm<TfALMASART>());
    RegistrarClaseForm(QStringLiteral("fALMACEXI"), ClaseForm<TfALMACEXI>());
    RegistrarClaseForm(QStringLiteral("fALMALFAR"), ClaseForm<TfALMALFAR>());
    RegistrarClaseForm(QStringLiteral("fALMALDMO"), ClaseForm<TfALMALDMO>());
}

} // namespace qvn

/*
 * Ties the names by which quality modules and forms are looked up to the code that creates them.
 * Forms with a declaration go through RegistrarMaestro, the others through a plain class
 * registration.
 */
#include "RegistroCalidad.h"

#include "Calicinc.h"
#include "Caligama.h"
#include "Caliinsp.h"
#include "Calilcer.h"
#include "Calildnc.h"
#include "Calileti.h"
#include "Calilgam.h"
#include "Calilins.h"
#include "Calincon.h"

#include <quality/MDCalidad.h>

#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarCalidad()
{
    RegistrarModuloDatos(QStringLiteral("TMDCalidad"), [](TComponent *AOwner) { return new TMDCalidad(AOwner); });
    RegistrarMaestro<TfCALIGAMA>(DeclaracionGamasControl);
    RegistrarMaestro<TfCALINCON>(DeclaracionInformesNC);
    RegistrarMaestro<TfCALIINSP>(DeclaracionInspecciones);
    // The name is the class name without its leading T. The compiler does not compare the two, so
    // a renamed class needs its text changed by hand.
    RegistrarClaseForm(QStringLiteral("fCALILINS"), ClaseForm<TfCALILINS>());
    RegistrarClaseForm(QStringLiteral("fCALILETI"), ClaseForm<TfCALILETI>());
    RegistrarClaseForm(QStringLiteral("fCALICINC"), ClaseForm<TfCALICINC>());
    RegistrarClaseForm(QStringLiteral("fCALILDNC"), ClaseForm<TfCALILDNC>());
    RegistrarClaseForm(QStringLiteral("fCALILCER"), ClaseForm<TfCALILCER>());
    RegistrarClaseForm(QStringLiteral("fCALILGAM"), ClaseForm<TfCALILGAM>());
}

} // namespace qvn

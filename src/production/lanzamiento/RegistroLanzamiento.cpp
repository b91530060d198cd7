/*
 * Ties the launch classes to names and factories, so that they can be created by name without
 * their headers being included.
 */
#include "RegistroLanzamiento.h"

#include "Prodlanz.h"
#include "Prodldof.h"
#include "Prodofar.h"
#include "Prodorda.h"
#include "Prodvsup.h"

#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarLanzamientoProduccion()
{
    // This key keeps the leading T of the class name, while the form keys below drop it.
    RegistrarModuloDatos(QStringLiteral("TfPRODLANZ"), [](TComponent *AOwner) { return new TfPRODLANZ(AOwner); });
    RegistrarClaseForm(QStringLiteral("fPRODORDA"), ClaseForm<TfPRODORDA>());
    RegistrarClaseForm(QStringLiteral("fPRODLDOF"), ClaseForm<TfPRODLDOF>());
    RegistrarClaseForm(QStringLiteral("fPRODVSUP"), ClaseForm<TfPRODVSUP>());
    RegistrarClaseForm(QStringLiteral("fPRODOFAR"), ClaseForm<TfPRODOFAR>());
}

} // namespace qvn

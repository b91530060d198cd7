/*
 * Registers three form classes under their text names and fills the start-up's diagnostics hook
 * with DiagnosticoInstalacionOK; it has to run before either is looked up.
 */
#include "RegistroConfiguracion.h"

#include "Genecusr.h"
#include "Genediag.h"
#include "Genepara.h"

#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/Lanzador.h>

namespace qvn {

void RegistrarConfiguracion()
{
    RegistrarClaseForm(QStringLiteral("fGENECUSR"), ClaseForm<TfGENECUSR>());
    RegistrarClaseForm(QStringLiteral("fGENEDIAG"), ClaseForm<TfGENEDIAG>());
    RegistrarClaseForm(QStringLiteral("fGENEPARA"), ClaseForm<TfGENEPARA>());
    GanchosArranque().DiagnosticoInstalacionOK = [](const QString &Opciones) {
        return DiagnosticoInstalacionOK(Opciones);
    };
}

} // namespace qvn

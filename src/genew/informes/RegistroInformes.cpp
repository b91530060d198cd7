/*
 * Registers form classes under fixed text names. This must run before one of the names is first
 * looked up, since the text is the key.
 */
#include <genew/informes/RegistroInformes.h>

#include <genew/forms/Lanzador.h>
#include <genew/informes/Genecinf.h>
#include <genew/informes/Geneuinf.h>
#include <genew/informes/Geneusql.h>

namespace qvn {

void RegistrarInformesPersonalizados()
{
    RegistrarClaseForm(QStringLiteral("fGENEUSQL"), ClaseForm<TfGENEUSQL>());
    RegistrarClaseForm(QStringLiteral("fGENEUINF"), ClaseForm<TfGENEUINF>());
    RegistrarClaseForm(QStringLiteral("fGENECINF"), ClaseForm<TfGENECINF>());
}

} // namespace qvn

/*
 * Fills the global list of companies from whatever chooser is installed in the hook, replacing the
 * previous choice.
 */
#include <genew/modulo/EmpresasConsolidadas.h>

namespace qvn {

QStringList ListaEmpresasAConsolidar;
std::function<void(QVariant &Empresas)> GanchoSeleccionarEmpresasAConsolidar;

void CrearListaEmpresasAConsolidar()
{
    ListaEmpresasAConsolidar.clear();
    QVariant empresas;
    // Without a hook, or with a Null answer, toList() is empty and so is the list.
    if (GanchoSeleccionarEmpresasAConsolidar)
        GanchoSeleccionarEmpresasAConsolidar(empresas);
    for (const QVariant &empresa : empresas.toList())
        ListaEmpresasAConsolidar.append(empresa.toString());
}

} // namespace qvn

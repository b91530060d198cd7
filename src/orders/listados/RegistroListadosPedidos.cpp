#include "RegistroListadosPedidos.h"

#include "Pedilcnf.h"
#include "Pedilpee.h"

#include <genew/forms/Lanzador.h>

namespace qvn {

void RegistrarFormsListadosPedidos()
{
    RegistrarClaseForm(QStringLiteral("fPEDILCNF"), ClaseForm<TfPEDILCNF>());
    RegistrarClaseForm(QStringLiteral("fPEDILPEE"), ClaseForm<TfPEDILPEE>());
}

} // namespace qvn

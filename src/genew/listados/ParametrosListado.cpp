/*
 * Stores the shared listing parameters for the whole process; the reset restores the values they
 * start with.
 */
#include "ParametrosListado.h"

namespace qvn {

bool ImpresionDirectaListado = false;
int ListadoMinimizado = 0;
QString FormatoImpresoListado;
int NumeroCopiasListado = 0;

void InicializaParametrosListado()
{
    ImpresionDirectaListado = false;
    ListadoMinimizado = 0;
    FormatoImpresoListado.clear();
    NumeroCopiasListado = 0;
}

} // namespace qvn

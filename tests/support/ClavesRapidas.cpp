/*
 * Swaps the key iteration count during static initialisation, before main, and keeps the value it
 * replaced. The guard class puts that value back for its scope, then restores what it found.
 */
#include "ClavesRapidas.h"

#include <genew/modulo/ClavesAcceso.h>

namespace qvn::test {

namespace {
constexpr int kIteracionesPrueba = 1000;

int Rebajar()
{
    const int delPrograma = IteracionesClaveAcceso();
    FijarIteracionesClaveAcceso(kIteracionesPrueba);
    return delPrograma;
}
} // namespace

const int IteracionesDelPrograma = Rebajar();

ConIteracionesDelPrograma::ConIteracionesDelPrograma() : antes_(IteracionesClaveAcceso())
{
    FijarIteracionesClaveAcceso(IteracionesDelPrograma);
}

ConIteracionesDelPrograma::~ConIteracionesDelPrograma()
{
    FijarIteracionesClaveAcceso(antes_);
}

} // namespace qvn::test

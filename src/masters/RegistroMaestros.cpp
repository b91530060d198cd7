#include "RegistroMaestros.h"

#include "Factseri.h"

namespace qvn {

void RegistrarFormsMaestros()
{
    RegistrarMaestro(DeclaracionFormasPago);
    RegistrarMaestro(DeclaracionMonedas);
    RegistrarMaestro(DeclaracionTiposAgrupacion);
    RegistrarMaestro<TfFACTSERI>(DeclaracionSeries);
}

} // namespace qvn

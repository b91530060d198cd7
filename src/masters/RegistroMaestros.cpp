#include "RegistroMaestros.h"

#include "Factclie.h"
#include "Factseri.h"
#include "Genecont.h"

namespace qvn {

void RegistrarFormsMaestros()
{
    RegistrarMaestro(DeclaracionFormasPago);
    RegistrarMaestro(DeclaracionMonedas);
    RegistrarMaestro(DeclaracionTiposAgrupacion);
    RegistrarMaestro<TfFACTSERI>(DeclaracionSeries);
    RegistrarMaestro<TfFACTCLIE>(DeclaracionClientes);
    RegistrarMaestro<TfGENECONT>(DeclaracionContactos);
}

} // namespace qvn

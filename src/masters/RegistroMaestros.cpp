#include "RegistroMaestros.h"

#include "Factclie.h"
#include "Factseri.h"
#include "Genecont.h"
#include "Genewusr.h"

namespace qvn {

void RegistrarFormsMaestros()
{
    RegistrarMaestro(DeclaracionFormasPago);
    RegistrarMaestro(DeclaracionMonedas);
    RegistrarMaestro(DeclaracionTiposAgrupacion);
    RegistrarMaestro<TfFACTSERI>(DeclaracionSeries);
    RegistrarMaestro<TfFACTCLIE>(DeclaracionClientes);
    RegistrarMaestro<TfGENECONT>(DeclaracionContactos);
    RegistrarMaestro<TfGENEWUSR>(DeclaracionUsuariosWeb);
}

} // namespace qvn

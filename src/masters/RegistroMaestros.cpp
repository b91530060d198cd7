#include "RegistroMaestros.h"

#include "Almapara.h"
#include "Factagen.h"
#include "Factclie.h"
#include "Factseri.h"
#include "Facttran.h"
#include "Genecont.h"
#include "Genewusr.h"
#include "Pedipara.h"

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
    RegistrarMaestro<TfFACTAGEN>(DeclaracionAgentes);
    RegistrarMaestro<TfFACTTRAN>(DeclaracionTransportistas);
    for (const auto &[nombre, clase] :
         {std::pair{"fPEDIPARA", ClaseForm<TfPEDIPARA>()}, std::pair{"fALMAPARA", ClaseForm<TfALMAPARA>()}})
        if (!ClaseFormRegistrada(QString::fromLatin1(nombre)))
            RegistrarClaseForm(QString::fromLatin1(nombre), clase);
}

} // namespace qvn

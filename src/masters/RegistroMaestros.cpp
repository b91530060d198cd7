/*
 * Binds each master declaration to the form that shows it, so that a form can be opened by name. A
 * declaration registered with a class in angle brackets gets that class, while the plain calls
 * leave the form to RegistrarMaestro. The forms that have no declaration come last, by name alone.
 */
#include "RegistroMaestros.h"

#include "DocumentosReferentes.h"

#include "Almapara.h"
#include "Factceca.h"
#include "Factcefa.h"
#include "Factcent.h"
#include "Factclie.h"
#include "Factecla.h"
#include "Factefca.h"
#include "Factseri.h"
#include "Facttran.h"
#include "Genecont.h"
#include "Genegana.h"
#include "Genewusr.h"
#include "Pedipara.h"
#include "Pediprom.h"

namespace qvn {

void RegistrarFormsMaestros()
{
    RegistrarDocumentosReferentes();
    RegistrarMaestro(DeclaracionFormasPago);
    RegistrarMaestro(DeclaracionMonedas);
    RegistrarMaestro(DeclaracionTiposAgrupacion);
    RegistrarMaestro<TfFACTSERI>(DeclaracionSeries);
    RegistrarMaestro<TfFACTCLIE>(DeclaracionClientes);
    RegistrarMaestro<TfGENECONT>(DeclaracionContactos);
    RegistrarMaestro<TfGENEWUSR>(DeclaracionUsuariosWeb);
    RegistrarMaestro(DeclaracionAgentes);
    RegistrarMaestro<TfFACTTRAN>(DeclaracionTransportistas);
    RegistrarMaestro<TfGENEGANA>(DeclaracionGruposAnalisis);
    RegistrarMaestro(DeclaracionEntidades);
    RegistrarMaestro(DeclaracionTextos);
    RegistrarMaestro(DeclaracionResponsables);
    RegistrarMaestro<TfFACTCENT>(DeclaracionCentrales);
    RegistrarMaestro<TfPEDIPROM>(DeclaracionPromociones);
    RegistrarMaestro<TfFACTECLA>(DeclaracionEspecificaciones);
    RegistrarMaestro<TfFACTEFCA>(DeclaracionEspecificacionesGrupos);
    // These four have a form class but no declaration, so each is registered directly under its
    // form name. ClaseFormRegistrada is asked first, so a name that already has a class keeps it.
    for (const auto &[nombre, clase] :
         {std::pair{"fPEDIPARA", ClaseForm<TfPEDIPARA>()}, std::pair{"fALMAPARA", ClaseForm<TfALMAPARA>()},
          std::pair{"fFACTCECA", ClaseForm<TfFACTCECA>()}, std::pair{"fFACTCEFA", ClaseForm<TfFACTCEFA>()}})
        if (!ClaseFormRegistrada(QString::fromLatin1(nombre)))
            RegistrarClaseForm(QString::fromLatin1(nombre), clase);
}

} // namespace qvn

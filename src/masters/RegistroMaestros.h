// The master files of this module, each declared by name in its own unit
// (Factmone.cpp, ...) and registered once, under the form name its
// declaration carries, so that the main menu and the launcher open it.
#pragma once

#include <genew/maestros/DeclaracionMaestro.h>

namespace qvn {

TDeclaracionMaestro DeclaracionFormasPago();      // fFACTPAGO
TDeclaracionMaestro DeclaracionMonedas();         // fFACTMONE
TDeclaracionMaestro DeclaracionTiposAgrupacion(); // fFACTAGRU
TDeclaracionMaestro DeclaracionSeries();          // fFACTSERI, a TfFACTSERI
TDeclaracionMaestro DeclaracionClientes();        // fFACTCLIE, a TfFACTCLIE
TDeclaracionMaestro DeclaracionContactos();       // fGENECONT, a TfGENECONT
TDeclaracionMaestro DeclaracionUsuariosWeb();     // fGENEWUSR, a TfGENEWUSR
TDeclaracionMaestro DeclaracionAgentes();         // fFACTAGEN
TDeclaracionMaestro DeclaracionTransportistas();  // fFACTTRAN, a TfFACTTRAN
TDeclaracionMaestro DeclaracionGruposAnalisis();  // fGENEGANA, a TfGENEGANA
TDeclaracionMaestro DeclaracionEntidades();       // fEFECENTI
TDeclaracionMaestro DeclaracionTextos();          // fGENEMTEX
TDeclaracionMaestro DeclaracionResponsables();    // fFACTRESP
TDeclaracionMaestro DeclaracionCentrales();       // fFACTCENT, a TfFACTCENT
TDeclaracionMaestro DeclaracionPromociones();     // fPEDIPROM, a TfPEDIPROM

void RegistrarFormsMaestros();

} // namespace qvn

// The account managers (RESPCTA): people and firms' pieces without a ledger
// account or groups; a web user owned as "RE" + the code, and three settings
// of the web baskets' copies.
// The form is TfFACTRESP, declared here rather than as a class of its own.
#include "RegistroMaestros.h"

namespace qvn {

TDeclaracionMaestro DeclaracionResponsables()
{
    return TMaestro("fFACTRESP", "RESPCTA", "Maestro de Responsables de Cuenta")
        .Tamano(760, 640)
        .Foto()
        .CIFRepetido("Responsable de Cuenta", "EditTelefono")
        .EditorINISiNo("Instrucciones", {"CestaWebResponsableCopiaAAgente", "CestaWebAgenteCopiaAResponsble",
                                         "CestaWebAgenteCopiaAContactosResponsable"})
        .Contactos()
        .UsuarioWeb("RE")
        .CorreoElectronico()
        .Columna("Codigo", "Código")
        .Columna("Nombre", "Nombre")
        .Pagina("PaginaGeneral", "General")
        .ColumnasDireccion()
        .Columna("PersonaContacto", "Persona Contacto")
        .Columna("DirecCorreoElectronico", "Correo Electrónico")
        .Columna("Instrucciones", "Instrucciones", {.Alto = 90});
}

} // namespace qvn

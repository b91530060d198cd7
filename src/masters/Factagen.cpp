// The sales agents (fFACTAGEN, AGENTE) on the master pattern with every
// option: photo, contacts, web user ("AG"), mail, analysis groups, repeated
// CIF, ledger account and the Instrucciones settings; the agent's numbered
// commission percentages (COMISION) are its detail grid, each new row
// numbered past the agent's highest.
// The form is TfFACTAGEN, declared here rather than as a class of its own.
#include "RegistroMaestros.h"

namespace qvn {

TDeclaracionMaestro DeclaracionAgentes()
{
    return TMaestro("fFACTAGEN", "AGENTE", "Maestro de Agentes")
        .Tamano(760, 640)
        .RangoClave(1, 9999)
        .Foto()
        .Detalle("COMISION", "CodigoAgente", "Comisiones")
        .Lineas("NumeroComision", "DBGridComision", {{"NumeroComision", "Nº Comisión"}, {"Comision", "Comisión"}})
        .CIFRepetido("Agente", "EditTelefono")
        .CuentaContable("CuentaContable")
        .EditorINISiNo("Instrucciones", {"CestaWebAgenteCopiaACliente", "CestaWebClienteCopiaAAgente",
                                         "CestaWebClienteCopiaAContactosAgente", "CestaWebResponsableCopiaAAgente"})
        .Contactos()
        .UsuarioWeb("AG")
        .CorreoElectronico()
        .GruposAnalisis("Agente")
        .Columna("Codigo", "Código")
        .Columna("Nombre", "Nombre")
        .Pagina("PaginaGeneral", "General")
        .ColumnasDireccion()
        .Columna("PersonaContacto", "Persona Contacto")
        .Columna("Retencion", "Retención")
        .Columna("TipoIVA", "Tipo IVA", {.Valores = {"0", "1", "2", "3"}, .SoloValores = true, .Defecto = "1"})
        .Columna("DescripcionMoneda", "Moneda",
                 {.Lookup = {.Tabla = "MONEDA", .Resultado = "Descripcion", .Campo = "CodigoMoneda"}})
        .Columna("CuentaContable", "Cuenta Contable")
        .Columna("DirecCorreoElectronico", "Correo Electrónico")
        .Pagina("PaginaOtrosDatos", "Otros Datos")
        .Columna("Instrucciones", "Instrucciones", {.Alto = 120})
        .Columna("OtrosDatos", "Otros Datos", {.Alto = 160});
}

} // namespace qvn

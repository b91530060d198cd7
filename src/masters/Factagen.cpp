#include "Factagen.h"

#include "RegistroMaestros.h"

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <platform/ui/DBGrids.h>

namespace qvn {

TDeclaracionMaestro DeclaracionAgentes()
{
    return TMaestro("fFACTAGEN", "AGENTE", "Maestro de Agentes")
        .Tamano(760, 720)
        .RangoClave(1, 9999)
        .Foto()
        .Detalle("COMISION", "CodigoAgente", "Comisiones")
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

TfFACTAGEN::TfFACTAGEN(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    DBGridDetalle->SetName(QStringLiteral("DBGridComision"));
    DBGridDetalle->SetHint(QStringLiteral("Pulsar FLECHA ABAJO para agregar registros aquí"));
    for (const auto &[campo, titulo] :
         {std::pair{"NumeroComision", "Nº Comisión"}, std::pair{"Comision", "Comisión"}}) {
        TColumn *columna = DBGridDetalle->Columns().Add();
        columna->SetFieldName(QString::fromUtf8(campo));
        columna->Title().SetCaption(QString::fromUtf8(titulo));
    }
    TablaDetalle->SetBeforeInsert([this](TDataSet *DataSet) { ComisionBeforeInsert(DataSet); });
    TablaDetalle->SetOnNewRecord([this](TDataSet *DataSet) { ComisionNewRecord(DataSet); });
}

// The agent's rows are the range the grid shows: the last is the highest.
void TfFACTAGEN::ComisionBeforeInsert(TDataSet *DataSet)
{
    DataSet->Last();
    ContadorComision = DataSet->IsEmpty() ? 1 : DataSet->FieldByName(QStringLiteral("NumeroComision"))->AsInteger() + 1;
}

void TfFACTAGEN::ComisionNewRecord(TDataSet *DataSet)
{
    DBGridDetalle->SetSelectedIndex(0);
    DataSet->FieldByName(QStringLiteral("CodigoAgente"))->SetValue(CampoClave()->Value());
    DataSet->FieldByName(QStringLiteral("NumeroComision"))->SetAsInteger(ContadorComision);
}

} // namespace qvn

/*
 * Builds the window that edits purchasing centrals and their member customers.
 * DeclaracionCentrales describes CENTRAL and its detail table LCENTRAL to the shared form; the
 * constructor adds the lines' fields and ties the grid and menu events to the handlers. As lines
 * are read, the customer's name is looked up for display. Leaving the code column refuses an
 * unknown customer, and a double click there fills the code from a search. The listing command
 * asks whether the lines or the centrals are wanted.
 */
#include "Factcent.h"

#include "RegistroMaestros.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBGrids.h>

namespace qvn {

TDeclaracionMaestro DeclaracionCentrales()
{
    return TMaestro("fFACTCENT", "CENTRAL", "Maestro de Centrales de Compra")
        .Tamano(600, 460)
        .AlturaAjustada()
        .MantenerNombreTabla()
        .SinRefrescoTrasEliminacionMultiple()
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .AvisoAlta("¡ El registro no ha sido grabado !")
        .PreguntaEliminacion("¿Está seguro de querer eliminar el registro y todas sus líneas?")
        .Detalle("LCENTRAL", "Codigo", "Clientes de la Central")
        .Lineas("Linea", "DBGridLineas", {{"CodigoCliente", "Cliente"}, {"NombreCliente", "Nombre"}})
        .CabeceraYLineas()
        .Columna("Codigo", "Código")
        .Columna("Nombre", "Nombre")
        .Columna("NombreClientePrincipal", "Clte.Principal",
                 {.Lookup = {.Tabla = "CLIENTE", .Resultado = "Nombre", .Campo = "CodigoClientePrincipal"}});
}

TfFACTCENT::TfFACTCENT(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // The lines' fields, the customer's name read as each line is.
    for (const auto &[campo, tipo] :
         {std::pair{"Codigo", TFieldType::ftSmallint}, std::pair{"Linea", TFieldType::ftSmallint},
          std::pair{"CodigoCliente", TFieldType::ftInteger}})
        new TField(this, TablaDetalle, QString::fromUtf8(campo), tipo);
    // Calculated, so the name is not written to the line: LineasCalcFields must be hooked for the
    // column to show a value.
    new TField(this, TablaDetalle, QStringLiteral("NombreCliente"), TFieldType::ftString, 40, TFieldKind::fkCalculated);
    TablaDetalle->SetOnCalcFields([this](TDataSet *DataSet) { LineasCalcFields(DataSet); });
    DBGridDetalle->SetOnColExit([this](TComponent *Sender) { DBGridLineasColExit(Sender); });
    DBGridDetalle->SetOnDblClick([this](TComponent *Sender) { DBGridLineasDblClick(Sender); });
    Item(QStringLiteral("ListadoProgramable1"))->SetOnClick([this](TComponent *Sender) {
        ListadoProgramableCentralClick(Sender);
    });
}

void TfFACTCENT::LineasCalcFields(TDataSet *DataSet)
{
    // toInt gives 0 for a blank code, so a line just started makes no lookup and its name is left
    // unset.
    const QString cliente = DataSet->FieldByName(QStringLiteral("CodigoCliente"))->AsString();
    if (cliente.toInt() > 0 && ModuloDatos)
        DataSet->FieldByName(QStringLiteral("NombreCliente"))
            ->SetAsString(
                ModuloDatos->MirarRegistroSinTabla(QStringLiteral("CLIENTE"), cliente, QStringLiteral("Nombre"))
                    .toStringList()
                    .value(0));
}

void TfFACTCENT::DBGridLineasColExit(TComponent *)
{
    // The check concerns the code column of a line being edited or inserted; browsing across it,
    // or leaving because of a cancel, must raise no warning.
    TColumn *columna = DBGridDetalle->SelectedColumn();
    const TDataSetState estado = TablaDetalle->State();
    if (!columna || columna->FieldName() != u"CodigoCliente" ||
        (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert) || SaliendoPorCancelar())
        return;
    const QString codigo = TablaDetalle->FieldByName(QStringLiteral("CodigoCliente"))->AsString().trimmed();
    if (codigo.isEmpty() || !ModuloDatos)
        return;
    if (!ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("CLIENTE"), codigo)) {
        MensajeAviso(QStringLiteral("¡ No existe el cliente !"));
        // The exception carries the refusal out of the handler; a plain return would let the
        // unknown code through.
        Abort();
    }
}

void TfFACTCENT::DBGridLineasDblClick(TComponent *)
{
    TColumn *columna = DBGridDetalle->SelectedColumn();
    try {
        TablaDetalle->Edit();
    } catch (const std::exception &) {
        return;
    }
    if (!columna || columna->FieldName() != u"CodigoCliente")
        return;
    const QVariant elegido = BuscarDato(QStringLiteral("CLIENTE"), 0, QString());
    // The part before the first semicolon is the code: a result of "125;Norte" stores 125.
    if (!elegido.isNull())
        TablaDetalle->FieldByName(QStringLiteral("CodigoCliente"))->SetAsString(elegido.toString().section(u';', 0, 0));
}

void TfFACTCENT::ListadoProgramableCentralClick(TComponent *Sender)
{
    QString respuesta;
    // The lines are listed on an explicit SI; with another answer the shared listing of the
    // centrals runs.
    MensajeConfirmacion(QStringLiteral("¿Desea listar datos de la tabla de Detalle?"), QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI") {
        ListadoProgramable1Click(Sender);
        return;
    }
    if (ServiciosMaestro().ListadoProgramableTabla)
        ServiciosMaestro().ListadoProgramableTabla(TablaDetalle);
}

} // namespace qvn

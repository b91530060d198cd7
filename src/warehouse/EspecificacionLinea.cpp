/*
 * Turns a document line into the customer's terms for its article and shows them in their master
 * form. EspecificacionDeLinea copies the current record into a plain structure,
 * GenerarEspecificacionLinea asks the user and writes it to CLIEARTI, and MostrarEnMaestro then
 * opens the master and looks for the pair. The write comes before the master is opened, so a
 * result such as Escrita or MaestroEnEdicion undoes nothing. AbrirEspecificacionCliente uses the
 * last step alone.
 */
#include "EspecificacionLinea.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/TForm.h>

namespace qvn {

namespace {

// Serves both to find the form's registered class and to launch it, so it must match the name the
// master is registered under.
const QString MaestroEspecificaciones = QStringLiteral("fFACTECLA");

// Decides between inserting and updating. One row is enough to answer, hence TOP 1, and the
// parameters are numbered from 0.
bool ExisteEspecificacion(sql::Connection &Empresa, int CodigoCliente, const QString &CodigoArticulo)
{
    const auto consulta = Empresa.Prepare(
        QStringLiteral("SELECT TOP 1 CodigoCliente FROM CLIEARTI WHERE CodigoCliente = ? AND CodigoArticulo = ?"));
    consulta->Bind(0, CodigoCliente);
    consulta->Bind(1, CodigoArticulo);
    consulta->Execute();
    return consulta->Next();
}

// The master opened on the pair: Abierta, Escrita when it cannot show the
// pair, MaestroEnEdicion (told) while it edits a record.
TEspecificacionLinea MostrarEnMaestro(int CodigoCliente, const QString &CodigoArticulo)
{
    // Lacking the right, the registered class or the table, the function returns Escrita without a
    // message; the user is told only when the master is being edited or the pair isn't found.
    if (!ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Maestro de Especificaciones Cliente-Artículo")))
        return TEspecificacionLinea::Escrita;
    const TFormClass clase = ClaseFormRegistrada(MaestroEspecificaciones);
    if (!clase)
        return TEspecificacionLinea::Escrita;
    TForm *form = nullptr;
    LlamarPrograma(clase, form, MaestroEspecificaciones);
    // The form's table is found by component name and type: a master whose "Table1" is renamed or
    // isn't a TQVNTable can no longer be positioned.
    auto *tabla = form ? dynamic_cast<TQVNTable *>(form->FindComponent(QStringLiteral("Table1"))) : nullptr;
    if (!tabla)
        return TEspecificacionLinea::Escrita;
    // Checked before Locate, because moving to another record would take the user away from the
    // one being entered or searched for.
    const TDataSetState estado = tabla->State();
    if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey) {
        MensajeAviso(QStringLiteral("¡Está editando registros en el Maestro de Especificaciones Cliente-Artículo!"));
        return TEspecificacionLinea::MaestroEnEdicion;
    }
    // The values must follow the order of the field names in the key text.
    if (!tabla->Locate(QStringLiteral("CodigoCliente;CodigoArticulo"), QVariantList{CodigoCliente, CodigoArticulo})) {
        MensajeAviso(QStringLiteral("¡Ha sido imposible encontrar la especificación!"));
        return TEspecificacionLinea::Escrita;
    }
    return TEspecificacionLinea::Abierta;
}

} // namespace

TLineaEspecificacion EspecificacionDeLinea(TDataSet &Lineas, int ClienteCabecera)
{
    const auto campo = [&Lineas](const char *Nombre) { return Lineas.FieldByName(QLatin1String(Nombre)); };
    TLineaEspecificacion linea;
    linea.CodigoCliente = campo("CodigoCliente")->AsInteger();
    // A line without a customer of its own takes the header's: 0 on the line and 430 in the header
    // give 430.
    if (linea.CodigoCliente == 0)
        linea.CodigoCliente = ClienteCabecera;
    linea.CodigoArticulo = campo("CodigoArticulo")->AsString();
    linea.Descripcion = campo("Descripcion")->AsString();
    linea.DescripcionAmpliada = campo("DescripcionAmpliada")->AsString();
    linea.Version = campo("Version")->AsString();
    // Price and discounts are read as decimals rather than floating point, so the terms store the
    // figures exactly as the line holds them.
    linea.Precio = campo("Precio")->AsBCD();
    linea.Dto1 = campo("Dto1")->AsBCD();
    linea.Dto2 = campo("Dto2")->AsBCD();
    linea.Dto3 = campo("Dto3")->AsBCD();
    return linea;
}

TEspecificacionLinea GenerarEspecificacionLinea(const TLineaEspecificacion &Linea)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea generar una especificación para esta línea?"), QStringLiteral("NO"),
                        respuesta);
    // Any answer other than exactly "SI" counts as a refusal, and nothing has been written by
    // then.
    if (respuesta != u"SI" || !ModuloDatos)
        return TEspecificacionLinea::NoPedida;
    // Every value bound: descriptions and codes come as the user typed them.
    const QVariantList valores{Linea.Descripcion,      Linea.DescripcionAmpliada, Linea.Precio.ToVariant(),
                               Linea.Dto1.ToVariant(), Linea.Dto2.ToVariant(),    Linea.Dto3.ToVariant(),
                               Linea.Version,          Linea.CodigoCliente,       Linea.CodigoArticulo};
    // Connecting, looking up and writing share one block, so an exception from any of them ends as
    // Fallida with a single message.
    try {
        const auto empresa = ModuloDatos->Conexion(ConexionDatabase)->Conexion();
        if (!ExisteEspecificacion(*empresa, Linea.CodigoCliente, Linea.CodigoArticulo)) {
            // Both statements take the same list of nine values: seven data columns and then the
            // customer and article. The pair comes last because the UPDATE needs it in its WHERE,
            // so a new column must go before it in the list and in both texts.
            empresa->Execute(QStringLiteral("INSERT INTO CLIEARTI (Descripcion, DescripcionAmpliada, PrecioVenta, "
                                            "DtoLinea1, DtoLinea2, DtoLinea3, Version, CodigoCliente, CodigoArticulo) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             valores, {.oneStatement = true});
        } else {
            MensajeConfirmacion(
                QStringLiteral("La especificación ya existe ¿Desea actualizarla con los nuevos valores?"),
                QStringLiteral("NO"), respuesta);
            // A refusal here skips only the update; control still goes on to show the existing
            // row.
            if (respuesta == u"SI")
                empresa->Execute(QStringLiteral("UPDATE CLIEARTI SET Descripcion = ?, DescripcionAmpliada = ?, "
                                                "PrecioVenta = ?, DtoLinea1 = ?, DtoLinea2 = ?, DtoLinea3 = ?, "
                                                "Version = ? WHERE CodigoCliente = ? AND CodigoArticulo = ?"),
                                 valores, {.oneStatement = true});
        }
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("Ha sido imposible generar/actualizar la especificación."));
        return TEspecificacionLinea::Fallida;
    }
    // Outside the block above, so an exception from the master isn't reported as a failed write.
    return MostrarEnMaestro(Linea.CodigoCliente, Linea.CodigoArticulo);
}

bool AbrirEspecificacionCliente(int CodigoCliente, const QString &CodigoArticulo)
{
    // Escrita and MaestroEnEdicion both become false; a caller that must tell them apart needs the
    // full result.
    return MostrarEnMaestro(CodigoCliente, CodigoArticulo) == TEspecificacionLinea::Abierta;
}

} // namespace qvn

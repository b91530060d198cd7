// The quotation form's route export: the shown route written as a work-order
// template, then the template form opened on it when the user wishes.
#include "Ocliofer.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/data/Field.h>

namespace qvn {

void TfOCLIOFER::pbExportar2_RutaAuxiliarClick(TComponent *)
{
    TClaveRuta ruta = ClaveRutaActual();
    if (ruta.NumeroDocumento.isEmpty())
        return;
    if (ComponentesNoCreables(ruta)) {
        MensajeAviso(QStringLiteral("Algunos componentes no existen en el sistema y usted no tiene permisos para "
                                    "crear artículos."));
        return;
    }
    if (ruta.CodigoArticulo.trimmed().isEmpty()) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("La Ruta Auxiliar no tiene un Artículo definido. Debe escoger uno. ¿Desea "
                                           "continuar?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI")
            return;
        ruta.CodigoArticulo = BuscarDato(QStringLiteral("ARTICULO"), 0, {}).toStringList().value(0);
        if (ruta.CodigoArticulo.isEmpty())
            return;
    }
    QString codigo;
    if (!GenerarPlantillaOT(ruta, Table11->FieldByName(QStringLiteral("Descripcion"))->AsString(),
                            Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), codigo))
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea revisar la nueva plantilla de OT generada?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI" || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Introducción de Plantillas de Ordenes de Trabajo")))
        return;
    TForm *plantillas = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFABRORDP")), plantillas, QStringLiteral("fFABRORDP"));
}

} // namespace qvn

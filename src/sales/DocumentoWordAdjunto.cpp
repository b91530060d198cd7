/*
 * Deletes the Word document attached to a record, once the user has confirmed it, and shows a
 * database error as a warning.
 */
#include "DocumentoWordAdjunto.h"

#include "SentenciasVentas.h"

#include <genew/data/Mensajes.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

void EliminarDocumentoWordAdjunto(const QString &Tabla, const QVariant &Clave)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea eliminar el documento adjunto definitivamente?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI")
        return;
    try {
        // Matches on the part of Tabla after its last dot: "dbo.FACTURA" looks for "FACTURA", and
        // a name without dots is used whole.
        bd::Ejecutar(QStringLiteral("DELETE FROM BLOBTAB WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = "
                                    "'DocumentoWord'"),
                     {Tabla.section(u'.', -1), Clave});
    } catch (const sql::SqlError &error) {
        MensajeAviso(QStringLiteral("Error: ") + error.text());
    }
}

} // namespace qvn

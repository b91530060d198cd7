// The Word document attached to a document's header: the BLOBTAB row
// "DocumentoWord" of the header's table (without database or owner) and key.
#pragma once

#include <QString>
#include <QVariant>

namespace qvn {

// Deleted once the user answers "SI" to "¿Desea eliminar el documento adjunto
// definitivamente?"; a failure is told with its reason.
void EliminarDocumentoWordAdjunto(const QString &Tabla, const QVariant &Clave);

} // namespace qvn

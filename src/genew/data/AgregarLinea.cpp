#include "AgregarLinea.h"

#include "Funciones.h"

#include <platform/rtl/Textos.h>

namespace qvn {

QString AgregarLinea(const QString &Nuevo, const QString &Existente)
{
    const QString texto = Nuevo.isEmpty() ? Existente : Existente.isEmpty() ? Nuevo : Existente + CRLF + Nuevo;
    return QuitarSaltoFinal(texto).trimmed();
}

} // namespace qvn

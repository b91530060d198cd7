// The print formats as the company database keeps them (table IMPRESO): one
// row per format code, read whole for the composer.
#pragma once

#include <genew/printing/ComposicionImpreso.h>

namespace qvn::sql {
class Connection;
}

namespace qvn {

// The format of that code; false when there is none. A failed read throws sql::SqlError.
bool LeerImpreso(sql::Connection &Conexion, const QString &Codigo, TDefinicionImpreso &Definicion);

} // namespace qvn

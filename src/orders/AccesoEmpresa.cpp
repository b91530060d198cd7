/*
 * Finds the active company's connection and parses whole numbers, accepting spaces around them; a
 * text that fails sets Numero to 0.
 */
#include "AccesoEmpresa.h"

#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>

namespace qvn {

std::shared_ptr<sql::Connection> ConexionEmpresa()
{
    TQVNDatabase *Base = ConexionServicio(ConexionDatabase);
    return Base ? Base->Conexion() : nullptr;
}

bool EsEntero(const QString &Texto, qint64 &Numero)
{
    bool Ok = false;
    Numero = Texto.trimmed().toLongLong(&Ok);
    return Ok;
}

} // namespace qvn

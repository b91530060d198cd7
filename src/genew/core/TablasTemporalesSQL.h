// Temporary-table names over the SQL service: NOMBTTEM of the general
// database read and written through EjecutarSentenciaSQL (see
// TablasTemporales.h for the naming itself).
#pragma once

#include <QString>

namespace qvn {

// The short name of the temporary table of a form (its component name, or
// "Unknown" for a sender that is neither a form nor a data module) and
// instance, for this workstation, server session and user. A name that could
// not be registered is reported as a warning and comes back empty.
QString NombreTablaTemporal(const QString &NombreFormulario, int NInstancia, const QString &CodigoUsuario);

// The server session of the general-database connection, read at start-up.
int IdProcesoServidor();
void SetIdProcesoServidor(int Id);

} // namespace qvn

// Switching the service form's connections between company databases:
// Database follows the active company, DatabaseAlt another company or a named
// database. The plain connections of the same databases need no switching of
// their own: every handle of one database shares its engine session and so
// its transactions.
#pragma once

#include <QString>

namespace qvn {

// Makes company CodEmpresa (0: the model database) the database of Database.
// Connection failures raise to the caller.
void ActivarBaseDatosEmpresa(int CodEmpresa, const QString &NombreAplicacion, const QString &CodigoUsuario);

// Whether company CodEmpresa's database can be used: it is created when
// missing, then opened and read on a handle of its own; nothing of the active
// company changes. False, with the reason shown, when it cannot.
bool EmpresaDisponibleOK(int CodEmpresa);

// Activates company CodEmpresa for the run: its database is created first
// when it is missing (a company row added without one), then
// ActivarBaseDatosEmpresa. False, with the reason shown, when it failed.
bool ActivarEmpresaOK(int CodEmpresa, const QString &NombreAplicacion, const QString &CodigoUsuario);

// Points DatabaseAlt at company CodEmpresa, or with code -1 at the database
// NombreBaseDatos; asking for the database it already holds costs nothing.
void ActivarBaseDatosAltEmpresa(int CodEmpresa, const QString &NombreBaseDatos, const QString &NombreAplicacion,
                                const QString &CodigoUsuario);

} // namespace qvn

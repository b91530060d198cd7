// Switching the service form's connections between company databases:
// Database follows the active company, DatabaseAlt another company or a named
// database. The plain connections of the same databases need no switching of
// their own: every handle of one database shares its engine session and so
// its transactions.
#pragma once

#include <QString>

namespace qvn {

class TComponent;
class TDataSet;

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

// Who asks for a company database: the active company (for CodEmpresa 0) and
// the names DatabaseAlt's connection carries.
struct TSolicitanteEmpresa
{
    int CodigoEmpresaActiva = 0;
    QString NombreAplicacion;
    QString CodigoUsuario;
};

// Makes a TQVNTable or TQVNQuery work on company CodEmpresa's database (0:
// the active company) through DatabaseAlt: its DatabaseName becomes "?" + that
// database. Any other dataset is left alone and nothing is switched (false).
// Connection failures raise to the caller.
bool AsignarDatabaseNameAlternativo(TDataSet *Tabla, int CodEmpresa, const TSolicitanteEmpresa &Solicitante);

// Points every query and table Componente owns, in order, at company
// CodEmpresa's database: queries are closed and left closed, tables with a
// TableName are opened again (AperturaTablaOK). The walk stops at the first
// table that cannot open ("¡No ha sido posible abrir la tabla " + its name,
// as an error) and the result is false; the components before it stay
// switched, the rest as they were.
bool CambiarBaseDatosForm(TComponent *Componente, int CodEmpresa, const TSolicitanteEmpresa &Solicitante);

} // namespace qvn

// Table components on the service form's connections: opening one creates its
// table from the structure file when the table is missing, a temporary table
// is emptied or reduced to this session's rows.
#pragma once

#include <QString>

namespace qvn {

class TQVNDatabase;
class TQVNTable;

// Opens the table on its database (the general one for a general table,
// the active company's otherwise; a "?" name and a temporary table keep
// theirs); a missing table is created and opened in the same call, and one
// made by an older version first gains the columns and text widths the
// structure files now declare (none dropped or narrowed; a completion that
// fails is recorded as an incident and the table opened as it stands). False
// when it could not be opened: the failure is recorded as an application
// incident, and one other than a missing table is also shown.
bool AperturaTablaOK(TQVNTable &Tabla);

// Creates the table of a table component from a structure text (see
// CreacionTablaSQLOk). For a "Tabla Temporal" text the component is pointed at
// the general database under the temporary name of its owner and instance
// (CodigoUsuario completes the name) and opened. False when nothing was created.
bool CreacionTablaOK(TQVNTable &Tabla, const QString &ArchivoDATABASETXT, const QString &CodigoUsuario);

// The temporary table of a "Tabla Temporal" text as CreacionTablaOK gives
// it, made once per process and emptied by every later call under the same
// name and text. Making and dropping a table changes the database's
// structure, after which the engine reads it again and prepares every
// statement anew: a module made for each document keeps its tables instead.
// The first call replaces a table of that name left by a stopped program.
bool AperturaTablaTemporalProcesoOK(TQVNTable &Tabla, const QString &ArchivoDATABASETXT, const QString &CodigoUsuario);

// The writes of a scope to temporary tables of the general database in one
// commit (a commit a row was most of the time of filling them); inside a
// caller's transaction they simply join it. The rows are the writer's alone:
// they are kept on every way out, as row by row. A commit of its own does not
// wait for the disk: the rows are work that a power cut may take back, never
// half. Keep the scope short: other programs wait to write to the general
// database meanwhile.
class TEscrituraEnBloque
{
public:
    TEscrituraEnBloque();
    ~TEscrituraEnBloque();
    TEscrituraEnBloque(const TEscrituraEnBloque &) = delete;
    TEscrituraEnBloque &operator=(const TEscrituraEnBloque &) = delete;

private:
    TQVNDatabase *base_;
    bool propia_ = false;
};

// Cancels a pending change and empties the table; rows that cannot be
// deleted one by one are passed over and reported.
void VaciarTabla(TQVNTable &Tabla);

// Deletes this server session's rows (IdSesion) and shows only this session's range.
void InicializarDatosTemporales(TQVNTable &Tabla);

} // namespace qvn

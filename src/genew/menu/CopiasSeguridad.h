// Backups of a database to a file and its restore from one, through the
// engine's BACKUP and RESTORE statements on the msdb connection (a consistent
// copy while others keep working; the restore copies the file into the
// database through SQLite's locks). Database names go into the statements
// unquoted, so a name that is not a database name of this installation
// (letters, digits and "_") is refused before any statement runs. Restoring
// the active company's database first closes the company's forms (one kept
// open cancels the restore) and activates the company again afterwards.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qvn {

// Folder + "/dbb_" + database + "_" + yyyyMMddhhmmss + ".bak".
QString NombreArchivoBackup(const QString &Carpeta, const QString &BaseDatos, const QDateTime &Momento);
// Letters, digits and "_" only, and not empty.
bool EsNombreBaseDatosValido(const QString &Nombre);

// The files of a database (catalogue sys.sysaltfiles) and of a backup
// (RESTORE FILELISTONLY): physical and logical names of the data file and of
// the other file.
struct TArchivosBaseDatos
{
    QString DatosFisico;
    QString DatosLogico;
    QString OtroFisico;
    QString OtroLogico;
};

// The restore's statements: RESTORE ... WITH REPLACE, and when the existing
// database's logical names differ from the backup's, the MOVE clauses onto the
// existing files and the ALTER DATABASE statements that give the logical names
// back. A database without catalogue rows (a new name) takes the backup as it is.
QStringList SentenciasRestauracion(const QString &BaseDatos, const QString &Archivo,
                                   const TArchivosBaseDatos &Existente, const TArchivosBaseDatos &Backup);

// True when the backup ran; false when the folder choice was cancelled or the
// name was refused. Empty NombreBaseDatos: the active company's database.
// Server errors reach the caller after the progress window has closed.
bool DoBackupBaseDatos(const QString &NombreBaseDatos, const QString &Carpeta);
// True when the restore ran; false when the file choice was cancelled, the
// name was refused or a company form stayed open.
bool DoRestoreBaseDatos(const QString &NombreBaseDatos, const QString &NombreArchivoBackup);

} // namespace qvn

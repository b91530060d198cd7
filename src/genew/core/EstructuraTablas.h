// Structure texts: the plain-text table definitions of the structure files
// (DATABASE.TXT, its special file .ESP and its complementary files .VRT) and
// of the temporary tables. Lines are "/"-separated fields:
//   table/C/number/field/type/length/key  a column ("*" key marks the primary key)
//   table/I/number/index name/f1;f2       an index ("<Primary>" is the key itself)
//   table/SQL/...                         extra SQL lines of a table
// optionally followed by "|" and a date part, which makes a table listable.
// A table's definition is the first contiguous block of its lines, so text put
// in front (special file, merged complementary definitions) overrides.
// Everything here works on texts; reading CAMPOUSR and showing the warnings is
// the caller's job.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qvn {

// One row of the user-fields table CAMPOUSR.
struct CampoUsuario
{
    QString NombreTabla;
    int OrdenCampo = 0;
    QString NombreCampo;
    QString TipoCampo; // "Alfanumerico", "Numerico", "Entero", "Fecha", "Texto"
    QString LongitudCampo;
};

// The field type of a user type ("Alfanumerico" -> "ftString", ...); empty for
// any other type.
QString TipoCampoUsuario(const QString &TipoCampo);

// The lines of a structure text (CR LF or LF separated). An empty line ends
// a table's block like any other table's line.
QStringList LineasEstructura(const QString &Texto);
QString UnirLineasEstructura(const QStringList &Lineas);

// The "/"-separated fields of a structure line, without its "|" date part.
QStringList CamposLineaEstructura(const QString &Linea);

// The lines of the first contiguous block of the table's lines.
QStringList BloqueTabla(const QStringList &Lineas, const QString &NombreTabla,
                        Qt::CaseSensitivity Sensibilidad = Qt::CaseSensitive);

// The lines of one kind ("C", "I" or "SQL") out of a table's lines.
QStringList LineasDeTipo(const QStringList &Lineas, const QString &Tipo);

// Table names of a structure text, sorted without duplicates, of the lines
// that have a date part; with "IncluirFecha" each name + "|" + the date part of
// the table's first such line.
QString GetTablasArchivoCfg(const QString &strArchivoCfg, const QString &Opciones);

// The lines of one table in the order Campos, CamposUsuario, Indices, SQL;
// Opciones selects the kinds (",Campos,", ",CamposUsuario,", ",Indices,",
// ",SQL,"; empty: all). CamposUsuario are the given CAMPOUSR rows of the
// table, numbered from 1000; rows of another type are left out.
QString GetScriptCfgTabla(const QString &NombreTabla, const QString &strArchivoCfg, const QString &Opciones,
                          const QList<CampoUsuario> &CamposUsuario = {});

// Field names of a table's "C" lines, one per line; with "IncluirTipo"
// name + "/" + field type, with "IncluirLongitud" then "/" + its length.
QString GetCamposTablaFromScript(const QString &NombreTabla, const QString &Script, const QString &Opciones);

// The first line of the table that contains "/" + field + "/", or with
// "TipoCampo" only its field type; empty when none.
QString GetScriptCampo(const QString &NombreTabla, const QString &NombreCampo, const QString &strArchivoCfg,
                       const QString &Opciones, const QList<CampoUsuario> &CamposUsuario = {});

// Table names of a structure text cut at their date part, optionally without
// ("ExcluirTablasBDGeneral") or only with ("IncluirSoloTablasBDGeneral") the
// tables of the general database.
QStringList GetTablasFromArchivoCfg(const QString &strArchivoCfg, const QString &Opciones);

// Merges a complementary structure text into a base text: the section
// "[Definiciones Nuevas o Sustitutivas]" (in force at the start) goes in front
// whole; the lines of "[Definiciones Complementarias]" are added to the base
// definition of their table, and the extended definitions go in front of all.
QString CombinarArchivoCfg(const QString &Base, const QString &Complementario);

// A structure text assembled from files, with the warnings to show.
struct ArchivoCfg
{
    QString Texto;
    QStringList Avisos;
};

// Reads a structure file: UTF-8, or Windows-1252 when the bytes are not UTF-8.
// False when the file cannot be read.
bool LeerArchivoEstructura(const QString &Ruta, QString &Texto);

// The special file's text, then the main file's, then each complementary file
// (comma list) merged in turn. A main file that cannot be read gives the
// warning "No está disponible el archivo " + name; special and complementary
// files that are missing are skipped silently. A line that cannot be used
// (ErrorLineaEstructura) is left out with a warning naming its file and line.
ArchivoCfg GetArchivoCfg(const QString &NombreArchivoCfg, const QString &NombreArchivoCfgEspecial,
                         const QString &NombresArchivosCfgComplementarios);

// The installation's structure text: DATABASE.TXT, DATABASE.ESP and
// DATABASE.VRT of the folder PathBaseDatosGeneral.
ArchivoCfg GetArchivoCfgInstalacion();

// The names, times and sizes of the installation's structure files: it changes
// whenever the text GetArchivoCfgInstalacion reads may have changed.
QString FirmaArchivoCfgInstalacion();

} // namespace qvn

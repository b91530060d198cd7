// Reading and writing the program's INI file and other files of its kind.
// They need no data-module instance, so the start-up can use them before any
// exists. An empty file name means ParametrosAplicacion.ArchivoINI; names are
// found as written, then ignoring letter case in their folder. A value keeps
// its line breaks: they are written as "·" (the helper module's mark for a
// line break, so a value stays on its key's line) and read back as CR LF.
#pragma once

#include <QString>

namespace qvn {

// The value of the first line, in any section, whose name (the text before its
// first "=", not trimmed) equals the key ignoring case; the default when the
// value is empty or the file is missing or unreadable.
QString LeerValorArchivoINI(const QString &nombreArchivoINI, const QString &nombreCampo,
                            const QString &valorPorDefecto);
// The key of a section, names matched ignoring case; the default when empty or missing.
QString LeerValorArchivoINI(const QString &nombreArchivoINI, const QString &nombreSeccion, const QString &nombreCampo,
                            const QString &valorPorDefecto);
// Writes the key, creating the file, the section (after one blank line) or the
// key as needed. Throws EInOutError when the file cannot be written.
void GrabarValorArchivoINI(const QString &nombreArchivoINI, const QString &nombreSeccion, const QString &nombreCampo,
                           const QString &valor);
// Every section header on a line of its own, runs of three line breaks cut to
// two, no leading line break.
QString NormalizarArchivoINI(const QString &datos);

} // namespace qvn

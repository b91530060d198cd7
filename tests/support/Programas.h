// Running the outside tools tests check their files with (python3, qpdf,
// pdfsig, pdftotext): standard output and error of a finished run.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn::test {

// Waits at most a minute; CodigoSalida gets the exit code (-1 when it did not end).
QString SalidaPrograma(const QString &Programa, const QStringList &Argumentos, int *CodigoSalida = nullptr);
// Whether the program is on the path (a test whose tool is missing skips).
bool ProgramaDisponible(const QString &Programa);
// The cells of a workbook's active sheet as python3's openpyxl reads them,
// row after row, joined by "|" ("None" for an empty cell).
QString CeldasLibro(const QString &Archivo, int *CodigoSalida = nullptr);

} // namespace qvn::test

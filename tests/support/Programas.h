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

} // namespace qvn::test

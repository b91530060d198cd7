// Running the outside tools tests check their files with (python3, qpdf,
// pdfsig, pdftotext): standard output and error of a finished run.
#pragma once

#include "TempFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

namespace qvn::test {

// Waits at most a minute; CodigoSalida gets the exit code (-1 when it did not end).
QString SalidaPrograma(const QString &Programa, const QStringList &Argumentos, int *CodigoSalida = nullptr);
// The same as the exit code and the output together.
std::pair<int, QString> CodigoYSalida(const QString &Programa, const QStringList &Argumentos);
// Success when the outside tool a test checks with is installed at Ruta; a
// missing tool fails the test (scripts/install-deps installs every one), so a
// check is never left out silently.
::testing::AssertionResult ProgramaInstalado(const QString &Ruta);
// The codes zbarimg reads on page Pagina of a PDF rendered at 300 dots per
// inch, one "TYPE:text" a line; the page's picture is left in Carpeta.
QStringList CodigosPaginaPDF(const QString &Pdf, int Pagina, const TempFolder &Carpeta);
// The folder of the schemas as their publishers issued them: the nearest
// "shared/schemas" above the source tree, or $QVN_ESQUEMAS_OFICIALES; a
// missing folder fails the test.
QString EsquemasOficiales();
// The cells of a workbook's active sheet as python3's openpyxl reads them,
// row after row, joined by "|" ("None" for an empty cell).
QString CeldasLibro(const QString &Archivo, int *CodigoSalida = nullptr);

// An office-suite converter ("soffice") put first on the path for the
// test's lifetime: each run records its arguments (one line each, in
// Argumentos()) and keeps a copy of the document it was given (Entradas(), in
// order); "--convert-to pdf" writes the file PdfResultado, any other format a
// copy of the document. Lento() makes every later run hang (for time-outs).
class ConversorSimulado
{
public:
    explicit ConversorSimulado(const QString &PdfResultado);
    ~ConversorSimulado();
    ConversorSimulado(const ConversorSimulado &) = delete;
    ConversorSimulado &operator=(const ConversorSimulado &) = delete;

    QStringList Argumentos() const;
    QStringList Entradas() const;
    void Lento();

private:
    QTemporaryDir carpeta_;
    QByteArray path_;
};

// A stand-in for an outside program that takes its data file as "C=<file>"
// (the dashboards): the script Carpeta/Nombre writes its arguments, one a
// line, and then the data file's lines into Carpeta/Nombre + ".txt". Its path.
QString ProgramaQueAnota(const TempFolder &Carpeta, const QString &Nombre);

} // namespace qvn::test

/*
 * Starts outside programs and waits for them without an event loop, and also builds small shell
 * scripts that take the place of such programs. SalidaPrograma is the common runner, used for the
 * PDF rendering and the workbook reading alike. ConversorSimulado shares its state with its script
 * through files in a temporary folder: the script records arguments and input copies there, and
 * the class reads them back or leaves a marker that changes later runs. PATH is changed for the
 * whole process until the destructor runs.
 */
#include "Programas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qvn::test {

QString SalidaPrograma(const QString &Programa, const QStringList &Argumentos, int *CodigoSalida)
{
    QProcess proceso;
    proceso.start(Programa, Argumentos);
    // waitForFinished is also false for a program that could not start, and a crash ends without
    // NormalExit, so both give -1 like a run over the minute. On a time-out, what had been printed
    // so far is still returned.
    const bool terminado = proceso.waitForFinished(60000) && proceso.exitStatus() == QProcess::NormalExit;
    if (CodigoSalida)
        *CodigoSalida = terminado ? proceso.exitCode() : -1;
    return QString::fromUtf8(proceso.readAllStandardOutput() + proceso.readAllStandardError());
}

std::pair<int, QString> CodigoYSalida(const QString &Programa, const QStringList &Argumentos)
{
    int codigo = -1;
    const QString salida = SalidaPrograma(Programa, Argumentos, &codigo);
    return {codigo, salida};
}

::testing::AssertionResult ProgramaInstalado(const QString &Ruta)
{
    if (QFileInfo(Ruta).isExecutable())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Ruta.toStdString() << " is missing: scripts/install-deps installs it";
}

QStringList CodigosPaginaPDF(const QString &Pdf, int Pagina, const TempFolder &Carpeta)
{
    // pdftoppm with -singlefile adds only the extension to this root: page 2 is written to
    // pagina2.png, the name zbarimg is given below.
    const QString raiz = Carpeta.File(QStringLiteral("pagina%1").arg(Pagina));
    SalidaPrograma(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                                QString::number(Pagina), QStringLiteral("-l"), QString::number(Pagina),
                                                QStringLiteral("-png"), QStringLiteral("-singlefile"), Pdf, raiz});
    // Only what it read: zbarimg complains on its error output where no D-Bus is running.
    QProcess zbarimg;
    zbarimg.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), raiz + QStringLiteral(".png")});
    zbarimg.waitForFinished(60000);
    return QString::fromUtf8(zbarimg.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QString EsquemasOficiales()
{
    const QString elegida = qEnvironmentVariable("QVN_ESQUEMAS_OFICIALES");
    if (!elegida.isEmpty())
        return elegida;
    // cdUp runs before the first check, so the search starts at the parent of the source folder;
    // at the root of the file system it returns false and the loop ends.
    for (QDir carpeta(SourceDir()); carpeta.cdUp();)
        if (carpeta.exists(QStringLiteral("shared/schemas")))
            return carpeta.filePath(QStringLiteral("shared/schemas"));
    ADD_FAILURE() << "no shared/schemas above " << SourceDir().toStdString()
                  << ": name the published schemas' folder in QVN_ESQUEMAS_OFICIALES";
    return {};
}

QString CeldasLibro(const QString &Archivo, int *CodigoSalida)
{
    return SalidaPrograma(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                          "print('|'.join(str(c.value) for r in ws.iter_rows() for c in r))\n"),
                           Archivo},
                          CodigoSalida);
}

ConversorSimulado::ConversorSimulado(const QString &PdfResultado) : path_(qgetenv("PATH"))
{
    QDir(carpeta_.path()).mkpath(QStringLiteral("bin"));
    QDir(carpeta_.path()).mkpath(QStringLiteral("entradas"));
    const QString cap = carpeta_.path();
    // The slow marker is tested before anything is recorded, so a hanging run leaves no arguments
    // and no copy; exec makes the sleep take over the shell's process, so killing that process
    // ends it. The last argument is taken as the document. Copies are numbered by how many exist
    // beforehand: a first a.docx is kept as 000-a.docx, the next as 001-a.docx. The output drops
    // the last extension, so a.docx converted to pdf becomes a.pdf in the --outdir folder.
    const QString guion = QStringLiteral(R"SH(#!/bin/sh
set -e
[ -e "@CAP@/lento" ] && exec sleep 60
printf '%s\n' "$*" >> "@CAP@/argumentos.txt"
n=$(ls "@CAP@/entradas" | wc -l)
for a in "$@"; do
  [ "$prev" = "--outdir" ] && out="$a"
  [ "$prev" = "--convert-to" ] && fmt="$a"
  prev="$a"; doc="$a"
done
cp "$doc" "@CAP@/entradas/$(printf '%03d' $n)-$(basename "$doc")"
base=$(basename "$doc"); base="${base%.*}"
if [ "$fmt" = "pdf" ]; then cp "@PDF@" "$out/$base.pdf"; else cp "$doc" "$out/$base.$fmt"; fi
)SH")
                              .replace(QStringLiteral("@CAP@"), cap)
                              .replace(QStringLiteral("@PDF@"), PdfResultado);
    QFile programa(cap + QStringLiteral("/bin/soffice"));
    programa.open(QIODevice::WriteOnly);
    programa.write(guion.toUtf8());
    programa.close();
    programa.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", (cap + QStringLiteral("/bin:")).toUtf8() + path_);
}

ConversorSimulado::~ConversorSimulado()
{
    qputenv("PATH", path_);
}

QStringList ConversorSimulado::Argumentos() const
{
    QFile f(carpeta_.filePath(QStringLiteral("argumentos.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList ConversorSimulado::Entradas() const
{
    const QDir dir(carpeta_.filePath(QStringLiteral("entradas")));
    QStringList entradas;
    // Sorting by name gives the order of the runs because the script pads its numbers to three
    // digits.
    for (const QString &nombre : dir.entryList(QDir::Files, QDir::Name))
        entradas.append(dir.filePath(nombre));
    return entradas;
}

void ConversorSimulado::Lento()
{
    // Opening for writing creates the empty marker file, and the temporary QFile closes it at
    // once. The marker is not removed again, so the hang lasts for the object's lifetime.
    QFile(carpeta_.filePath(QStringLiteral("lento"))).open(QIODevice::WriteOnly);
}

QString ProgramaQueAnota(const TempFolder &Carpeta, const QString &Nombre)
{
    const QString informe = Carpeta.File(Nombre + QStringLiteral(".txt"));
    // Both %1 take the report's path. The sed expression keeps what follows the last "C=" up to a
    // space, so "-q C=/tmp/d.txt x" gives /tmp/d.txt; the data file's path must therefore hold no
    // spaces.
    const QString programa =
        Carpeta.Write(Nombre, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\n"
                                             "f=$(echo \"$@\" | sed 's/.*C=\\([^ ]*\\).*/\\1/')\ncat \"$f\" >> '%1'\n")
                                  .arg(informe)
                                  .toUtf8());
    QFile(programa).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return programa;
}

} // namespace qvn::test

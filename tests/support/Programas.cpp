#include "Programas.h"

#include <QProcess>
#include <QStandardPaths>

namespace qvn::test {

QString SalidaPrograma(const QString &Programa, const QStringList &Argumentos, int *CodigoSalida)
{
    QProcess proceso;
    proceso.start(Programa, Argumentos);
    const bool terminado = proceso.waitForFinished(60000) && proceso.exitStatus() == QProcess::NormalExit;
    if (CodigoSalida)
        *CodigoSalida = terminado ? proceso.exitCode() : -1;
    return QString::fromUtf8(proceso.readAllStandardOutput() + proceso.readAllStandardError());
}

bool ProgramaDisponible(const QString &Programa)
{
    return !QStandardPaths::findExecutable(Programa).isEmpty();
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

} // namespace qvn::test

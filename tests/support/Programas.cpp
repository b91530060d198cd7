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

} // namespace qvn::test

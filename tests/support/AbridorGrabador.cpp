/*
 * The constructor writes a shell script into a temporary folder and puts that folder's bin
 * directory ahead of the old PATH. Processes started afterwards with this environment find it
 * first, and each run appends its arguments as one line to a text file that Recibidos polls.
 */
#include "AbridorGrabador.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace qvn::test {

AbridorGrabador::AbridorGrabador() : pathAnterior_(qgetenv("PATH"))
{
    const QString registro = carpeta_.File(QStringLiteral("recibidos.txt"));
    const QString script = carpeta_.Write(QStringLiteral("bin/xdg-open"),
                                          "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + registro.toUtf8() + "'\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", carpeta_.File(QStringLiteral("bin")).toUtf8() + ':' + pathAnterior_);
}

AbridorGrabador::~AbridorGrabador()
{
    qputenv("PATH", pathAnterior_);
}

QStringList AbridorGrabador::Recibidos(int Esperados) const
{
    const QDeadlineTimer limite(5000);
    for (;;) {
        const QString texto = QString::fromUtf8(carpeta_.Read(QStringLiteral("recibidos.txt")));
        QStringList lineas = texto.split(u'\n');
        // split gives at least one element even for empty text, so there is one to drop: "a\nb"
        // yields "a", and "b" stays out until its newline arrives.
        lineas.removeLast(); // the text after the last complete line
        if (lineas.size() >= Esperados || limite.hasExpired())
            return lineas;
        QThread::msleep(10);
    }
}

} // namespace qvn::test

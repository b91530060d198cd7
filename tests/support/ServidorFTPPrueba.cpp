/*
 * Turns the options into command-line arguments for a Python server run as a child process, and
 * reads back the record that server writes. Iniciar must come before Ordenes, since it sets the
 * record's path; the destructor stops the process.
 */
#include "ServidorFTPPrueba.h"

#include "ServidorSMTPPrueba.h"

#include <QFile>

namespace qvn::test {

bool ServidorFTPPrueba::Iniciar(const Opciones &O, const QString &Registro)
{
    registro_ = Registro;
    QStringList argumentos{QStringLiteral("--registro"), Registro, QStringLiteral("--lista"), O.Lista};
    for (const Usuario &u : O.Usuarios)
        argumentos << QStringLiteral("--usuario") << u.Nombre + u':' + u.Clave + u':' + u.Carpeta;
    const auto numero = [&](const char *Nombre, int Valor) {
        // A count of zero adds no argument, so the server keeps its own default for that fault.
        if (Valor > 0)
            argumentos << QString::fromLatin1(Nombre) << QString::number(Valor);
    };
    numero("--fallos-retr", O.FallosRETR);
    numero("--fallos-stor", O.FallosSTOR);
    numero("--cortar-retr", O.CortesRETR);
    if (O.NegarSTOR)
        argumentos << QStringLiteral("--negar-stor");
    if (!O.Acuse.isEmpty())
        argumentos << QStringLiteral("--acuse") << O.Acuse;
    puerto_ = IniciarStub(proceso_, QStringLiteral("servidor_ftp.py"), argumentos);
    return puerto_ > 0;
}

ServidorFTPPrueba::~ServidorFTPPrueba()
{
    DetenerStub(proceso_);
}

QStringList ServidorFTPPrueba::Ordenes(const QString &Usuario) const
{
    QFile f(registro_);
    QStringList ordenes;
    if (!f.open(QIODevice::ReadOnly))
        return ordenes;
    for (const QByteArray &linea : f.readAll().split('\n')) {
        const QString texto = QString::fromUtf8(linea);
        // The login is the field before the first tab and the rest is the command: "ana\tCWD IN"
        // gives "CWD IN" for ana.
        if (texto.section(u'\t', 0, 0) == Usuario)
            ordenes << texto.section(u'\t', 1);
    }
    return ordenes;
}

} // namespace qvn::test

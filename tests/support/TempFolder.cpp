#include "TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace qvn::test {

TempFolder::TempFolder()
    : dir_(QDir::tempPath() + "/qvn-test-XXXXXX")
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::Write(const QString &name, const QByteArray &bytes) const
{
    const QString path = File(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QByteArray TempFolder::Read(const QString &name) const
{
    QFile file(File(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void EscribirArchivo(const QString &Ruta, const QByteArray &Datos)
{
    QFile file(Ruta);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Datos) != Datos.size())
        throw std::runtime_error("cannot write " + Ruta.toStdString());
}

QString SourceDir()
{
    const QByteArray dir = qgetenv("QVN_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(QVN_SOURCE_DIR_DEFAULT) : QString::fromUtf8(dir);
}

} // namespace qvn::test

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {

QString PortablePath(const QString &path)
{
    QString result = path;
    return result.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString JoinPath(const QString &folder, const QString &name)
{
    const QString f = PortablePath(folder);
    QString n = PortablePath(name);
    while (n.startsWith(QLatin1Char('/')) && !f.isEmpty())
        n.remove(0, 1);
    if (f.isEmpty() || f.endsWith(QLatin1Char('/')))
        return f + n;
    return f + QLatin1Char('/') + n;
}

QString ResolveFileName(const QString &path)
{
    const QString portable = PortablePath(path);
    const QFileInfo info(portable);
    if (portable.isEmpty() || info.exists())
        return portable;
    const QDir folder = info.dir();
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (QString::compare(entry, info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return portable;
}

int DataFileMode(const QString &folder)
{
    struct stat info;
    const bool sharedWithGroup = ::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_ISGID);
    return sharedWithGroup ? 0660 : 0600;
}

bool CreateDataFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int mode = DataFileMode(QFileInfo(path).absolutePath());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return errno == EEXIST;
    // The process's umask may have taken bits the group-shared mode needs.
    const bool ok = ::fchmod(fd, mode) == 0;
    ::close(fd);
    return ok;
}

} // namespace qvn

#include "Paths.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace qvn

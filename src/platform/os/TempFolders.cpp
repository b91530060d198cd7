#include "TempFolders.h"

#include <QDir>

namespace qvn {

QString RunTempFolder()
{
    // Removed with everything in it when the process ends normally.
    static QTemporaryDir run(QDir(QDir::tempPath()).filePath(QStringLiteral("qvnpedidos-XXXXXX")));
    return run.isValid() ? run.path() : QString();
}

namespace {

QString PlantillaTrabajo(const QString &Job)
{
    // Without the run's folder the job's is made the same private way in the system's temporary folder.
    const QString run = RunTempFolder();
    return QDir(run.isEmpty() ? QDir::tempPath() : run)
        .filePath((Job.isEmpty() ? QStringLiteral("Trabajo") : Job) + QStringLiteral("-XXXXXX"));
}

} // namespace

TTempJobFolder::TTempJobFolder(const QString &Job) : dir_(PlantillaTrabajo(Job))
{}

} // namespace qvn

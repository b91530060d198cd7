// Private temporary folders. The run has one folder of its own (0700) in the
// system's temporary folder, made on first use and removed at the end of the
// run; each job (a print run, a mailing, a document, a preview) gets its own
// folder (0700) inside it, removed with its files when the job ends. Files
// handed to a desktop program, which may read them after the job ended, are
// kept until the end of the run. Nothing is written under a fixed name in the
// shared temporary folder, where another user could have planted a link.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qvn {

// The run's private folder, without a trailing "/"; empty when it cannot be made.
QString RunTempFolder();

class TTempJobFolder
{
public:
    // Job names the folder ("Impresion", "Correo", ...) so that a leftover is recognised.
    explicit TTempJobFolder(const QString &Job);
    TTempJobFolder(const TTempJobFolder &) = delete;
    TTempJobFolder &operator=(const TTempJobFolder &) = delete;

    // False when the folder could not be made (ErrorString says why); Path is then empty.
    bool IsValid() const { return dir_.isValid(); }
    QString ErrorString() const { return dir_.errorString(); }
    QString Path() const { return dir_.isValid() ? dir_.path() : QString(); }
    QString File(const QString &Name) const { return dir_.isValid() ? dir_.filePath(Name) : QString(); }
    // The folder stays until the end of the run: its files were handed to another program.
    void KeepUntilEndOfRun() { dir_.setAutoRemove(false); }

private:
    QTemporaryDir dir_;
};

} // namespace qvn

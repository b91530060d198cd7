// A fresh temporary folder per test, removed with its contents afterwards.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace qvn::test {

class TempFolder
{
public:
    TempFolder();
    QString Path() const { return dir_.path(); }
    // Path of a file or folder inside the temporary folder.
    QString File(const QString &name) const { return dir_.filePath(name); }
    // Writes raw bytes to a file inside the folder and returns its path.
    QString Write(const QString &name, const QByteArray &bytes) const;
    QByteArray Read(const QString &name) const;

private:
    QTemporaryDir dir_;
};

// Writes raw bytes to a file at any path, failing the test when it cannot.
void EscribirArchivo(const QString &Ruta, const QByteArray &Datos);

// The source tree, for tests that read committed sample files.
QString SourceDir();

} // namespace qvn::test

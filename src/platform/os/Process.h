// Starting programs with an argument list, never through a shell, so no text
// of a command line can run anything but the named program.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// Splits a command line at blanks outside double quotes; quotes group and are
// removed, and "" inside quotes stands for one quote.
QStringList SplitCommandLine(const QString &commandLine);

enum class StartResult
{
    Started,
    FileNotFound,
    PathNotFound,
    NotExecutable,
    Failed
};

// Starts the program without waiting.
StartResult StartDetached(const QString &program, const QStringList &arguments);
// The same, the program reading standardInput on its standard input (through
// a pipe, so that a secret handed over never shows in the process list). The
// input is written whole before the start, so it may hold at most PIPE_BUF
// (4096) bytes: a key and a few lines, never a document.
StartResult StartDetached(const QString &program, const QStringList &arguments, const QByteArray &standardInput);
// Starts the program and waits until it ends; false when it could not start.
bool RunAndWait(const QString &program, const QStringList &arguments, int *exitCode = nullptr);

} // namespace qvn

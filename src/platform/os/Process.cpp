/*
 * Cuts command lines into argument lists and launches programs from such lists through QProcess.
 * Both detached starts ask CheckProgram first, so a caller learns why a program cannot run before
 * any process is made; RunAndWait skips that check and reports only success or failure. The start
 * with input fills a pipe itself and hands its read end to the child by a /proc path, which ties
 * it to Linux.
 */
#include "Process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace qvn {

// One pass with two flags: inArgument is kept apart from the text so that an empty quoted argument
// survives. For example a "b c" "" gives three arguments: a, b c and an empty one. An unclosed
// quote runs to the end of the line.
QStringList SplitCommandLine(const QString &commandLine)
{
    QStringList arguments;
    QString current;
    bool inQuotes = false, inArgument = false;
    for (int i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        if (c == QLatin1Char('"')) {
            if (inQuotes && i + 1 < commandLine.size() && commandLine[i + 1] == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            inArgument = true;
        } else if (!inQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

namespace {

StartResult CheckProgram(const QString &program)
{
    // A bare name is looked up in PATH; Started means here only that nothing speaks against a
    // start.
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program).isEmpty() ? StartResult::FileNotFound : StartResult::Started;
    const QFileInfo info(program);
    // The folder is tested before the file, otherwise a missing folder would be reported as
    // FileNotFound.
    if (!info.dir().exists())
        return StartResult::PathNotFound;
    if (!info.exists())
        return StartResult::FileNotFound;
    if (!info.isFile() || !info.isExecutable())
        return StartResult::NotExecutable;
    return StartResult::Started;
}

} // namespace

StartResult StartDetached(const QString &program, const QStringList &arguments)
{
    const StartResult check = CheckProgram(program);
    if (check != StartResult::Started)
        return check;
    return QProcess::startDetached(program, arguments) ? StartResult::Started : StartResult::Failed;
}

StartResult StartDetached(const QString &program, const QStringList &arguments, const QByteArray &standardInput)
{
    const StartResult check = CheckProgram(program);
    if (check != StartResult::Started)
        return check;
    // Up to PIPE_BUF bytes always fit in an empty pipe: the whole input is
    // written before the program starts, which finds its end at end of input.
    int ends[2];
    // The size is tested first, so an input that is too long opens no pipe. O_CLOEXEC keeps other
    // programs started meanwhile from inheriting the write end, which would hold back the end of
    // input.
    if (standardInput.size() > PIPE_BUF || ::pipe2(ends, O_CLOEXEC) != 0)
        return StartResult::Failed;
    qsizetype written = 0;
    while (written < standardInput.size()) {
        const ssize_t n = ::write(ends[1], standardInput.constData() + written, size_t(standardInput.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::close(ends[1]);
    if (written != standardInput.size()) {
        ::close(ends[0]);
        return StartResult::Failed;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The path names this process's own descriptor, so ends[0] must stay open until startDetached
    // has returned.
    process.setStandardInputFile(QStringLiteral("/proc/self/fd/") + QString::number(ends[0]));
    const bool started = process.startDetached();
    ::close(ends[0]);
    return started ? StartResult::Started : StartResult::Failed;
}

bool RunAndWait(const QString &program, const QStringList &arguments, int *exitCode)
{
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    // Written only after a successful start; a program that ends with an error still makes the
    // function return true.
    if (exitCode)
        *exitCode = process.exitCode();
    return true;
}

} // namespace qvn

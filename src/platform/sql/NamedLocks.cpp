#include "NamedLocks.h"

#include "Collation.h"
#include "SqlEngine.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qvn::sql {

namespace {

QString Folded(const QString &name)
{
    return FoldText(name);
}

// The byte of the lock file that stands for a name: 62 bits of its hash, so
// two names meet only by a collision no caller will see.
qint64 OffsetOf(const QString &folded)
{
    const QByteArray hash = QCryptographicHash::hash(folded.toUtf8(), QCryptographicHash::Sha256);
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<unsigned char>(hash[i]);
    return static_cast<qint64>(value >> 2);
}

} // namespace

NamedLocks::NamedLocks(QString folder) : folder_(std::move(folder))
{}

NamedLocks::~NamedLocks()
{
    ReleaseAll();
}

bool NamedLocks::TryLock(qint64 offset, bool lock)
{
    struct flock region;
    std::memset(&region, 0, sizeof region);
    region.l_type = lock ? F_WRLCK : F_UNLCK;
    region.l_whence = SEEK_SET;
    region.l_start = offset;
    region.l_len = 1;
    if (fcntl(fd_, F_OFD_SETLK, &region) == 0)
        return true;
    if (errno == EAGAIN || errno == EACCES)
        return false;
    throw SqlError(SqlError::Kind::General, QStringLiteral("The lock file of the data folder cannot be used. (%1)")
                                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

void NamedLocks::Acquire(const QString &name, int timeoutMs)
{
    const QString folded = Folded(name);
    if (held_.contains(folded))
        return;
    if (fd_ < 0) {
        const QByteArray path = (folder_ + QStringLiteral("/.locks")).toLocal8Bit();
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            throw SqlError(SqlError::Kind::General,
                           QStringLiteral("The lock file of the data folder cannot be opened. (%1)")
                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    const qint64 offset = OffsetOf(folded);
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    // Polls until the deadline: the wait is bounded by the session's busy time-out.
    int pause = 1;
    while (!TryLock(offset, true)) {
        if (deadline.hasExpired())
            throw SqlError(SqlError::Kind::Locked,
                           QStringLiteral("Record locked by another user. (lock '%1')").arg(name));
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(pause, qMax<qint64>(1, deadline.remainingTime()))));
        pause = qMin(pause * 2, 5);
    }
    held_.insert(folded, offset);
}

bool NamedLocks::Release(const QString &name)
{
    const auto it = held_.find(Folded(name));
    if (it == held_.end())
        return false;
    TryLock(*it, false);
    held_.erase(it);
    return true;
}

void NamedLocks::ReleaseAll()
{
    held_.clear();
    if (fd_ >= 0)
        ::close(fd_); // closing the descriptor frees every lock it held
    fd_ = -1;
}

bool NamedLocks::Holds(const QString &name) const
{
    return held_.contains(Folded(name));
}

} // namespace qvn::sql

// Locks a session takes by name, shared by every process using a data folder
// (the file ".locks" there, which no database name can reach). A name is one
// byte of that file, locked with an open-file-description lock of the
// session's own descriptor: another session, of this process or another,
// cannot take it, and the kernel frees it when the session closes its
// descriptor or its process ends, crash included. Names compare as the
// collation compares texts (case and accents ignored).
#pragma once

#include <QHash>
#include <QString>

namespace qvn::sql {

class NamedLocks
{
public:
    explicit NamedLocks(QString folder);
    ~NamedLocks();
    NamedLocks(const NamedLocks &) = delete;
    NamedLocks &operator=(const NamedLocks &) = delete;

    // Takes the lock, waiting up to timeoutMs while another session holds it;
    // then SqlError Locked "Record locked by another user". A lock this session
    // already holds is held once: the first Release frees it.
    void Acquire(const QString &name, int timeoutMs);
    // False when this session did not hold it.
    bool Release(const QString &name);
    void ReleaseAll();
    bool Holds(const QString &name) const;

private:
    bool TryLock(qint64 offset, bool lock);

    QString folder_;
    int fd_ = -1;
    QHash<QString, qint64> held_; // folded name -> offset
};

} // namespace qvn::sql

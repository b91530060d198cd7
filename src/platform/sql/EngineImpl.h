// The SQLite engine behind Engine::Instance(): the data folder with one file
// per database ("<name in lower case>.db"; master, msdb and tempdb are created on first use),
// and the sessions shared by every connection that names the same database.
#pragma once

#include "SqlEngine.h"

#include <QHash>
#include <QMutex>
#include <atomic>

namespace qvn::sql {

class Session;

class EngineImpl : public Engine
{
public:
    void SetDataFolder(const QString &folder) override;
    QString DataFolder() const override;
    bool DatabaseExists(const QString &database) const override;
    void CreateDatabase(const QString &database) override;
    std::shared_ptr<Connection> Open(const QString &database, const ConnectionOptions &options) override;
    void CloseAll() override;
    void Terminate() override;
    bool Terminated() const override { return terminated_.load(); }

    // A handle on a session already open: the calling connection of a reading scalar function.
    std::shared_ptr<Connection> ConnectionOf(Session &session);
    QString PathOf(const QString &database) const override;
    QStringList CheckIntegrity(const QString &database) const override;
    // Replaces the contents of a database (created when missing) by those of a backup file.
    void Restore(const QString &database, const QString &file);
    // Before a session writes or commits (nullptr: a restore): the other sessions' reads this thread left
    // open take their rows into memory, so their locks never keep the writer waiting on a file (SqlEngine.h).
    void ParkReadsOfOtherSessions(const Session *writer);
    // Reads kept open by the sessions, counted so that a writer finds none to park without a look.
    void ReadOpened() { ++openReads_; }
    void ReadClosed() { --openReads_; }

private:
    mutable QMutex mutex_;
    QString folder_;
    QHash<QString, std::shared_ptr<Session>> sessions_; // by lower-case name
    std::atomic<bool> terminated_{false};
    std::atomic<int> openReads_{0};
};

// A database name is a plain identifier: nothing else ever becomes a path.
bool IsDatabaseName(const QString &name);

} // namespace qvn::sql

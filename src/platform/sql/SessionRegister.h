// The register of live sessions shared by every process using a data folder
// (the file ".sessions.db" there, which no database name can reach): it hands
// out @@SPID values unique among all those processes and answers the
// server's process view, master.dbo.sysprocesses.
#pragma once

#include <QString>
#include <vector>

namespace qvn::sql::SessionRegister {

struct Process
{
    int spid = 0;
    qint64 pid = 0;
    QString host;
    QString user;
    QString program;
    QString loginTime; // stored date form
};

// Registers a new session; rows left by processes of this machine that ended without closing are dropped first.
int Allocate(const QString &folder);
void Release(const QString &folder, int spid);
std::vector<Process> Processes(const QString &folder);

} // namespace qvn::sql::SessionRegister

// The connection component: one database of the engine, configured through
// a list of "KEY=value" parameters kept in step with its properties. The
// server, provider and credential keys are kept and shown in the connection
// string as the system's screens expect; the database name selects the file.
#pragma once

#include <platform/base/TComponent.h>

#include <QStringList>
#include <memory>

namespace qvn::sql {
class Connection;
}

namespace qvn {

enum class TTransIsolation
{
    tiReadCommitted,
    tiDirtyRead,
    tiRepeatableRead
};

class TQVNDatabase : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TQVNDatabase(TComponent *AOwner = nullptr);
    ~TQVNDatabase() override;

    const QString &AliasName() const { return fAliasName; }
    void SetAliasName(const QString &Value);
    const QString &SessionName() const { return fSessionName; }
    void SetSessionName(const QString &Value) { fSessionName = Value; }
    const QString &DatabaseName() const { return fDatabaseName; }
    void SetDatabaseName(const QString &Value);
    const QString &DriverName() const { return fDriverName; }
    void SetDriverName(const QString &Value);
    const QString &ServerName() const { return fServerName; }
    void SetServerName(const QString &Value);
    const QString &UserName() const { return fUserName; }
    void SetUserName(const QString &Value);
    const QString &HostName() const { return fHostName; }
    void SetHostName(const QString &Value);
    const QString &Password() const { return fPassword; }
    void SetPassword(const QString &Value);
    const QString &AutenticacionWindows() const { return fAutenticacionWindows; }
    void SetAutenticacionWindows(const QString &Value);
    const QStringList &Params() const { return fParams; }
    // Replacing the list synchronises the properties and the connection string.
    void SetParams(const QStringList &Value);
    TTransIsolation TransIsolation() const { return fTransIsolation; }
    void SetTransIsolation(TTransIsolation Value) { fTransIsolation = Value; }

    QString GetConnectionString() const { return connectionString_; }
    const QString &ConnectionString() const { return connectionString_; }

    // Connecting opens the database named by DatabaseName; a changed name
    // reconnects on next use.
    bool Connected() const { return connection_ != nullptr; }
    void SetConnected(bool Value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    // The engine connection, connecting first when needed; its literals use FormatoFechaSQL.
    std::shared_ptr<sql::Connection> Conexion();

    void StartTransaction();
    // For work tables only: the commit does not wait for the disk (sql::Connection::BeginUnsyncedTransaction).
    void StartTransactionSinSincronizar();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Date format of this connection's SQL literals.
    QString FormatoFechaSQL = QStringLiteral("mm/dd/yyyy");

private:
    void SetPropiedad(QString &campo, const QString &clave, const QString &Value);
    void Sincronizar();

    QString fAliasName, fSessionName, fDatabaseName, fDriverName, fServerName, fUserName, fHostName, fPassword,
        fAutenticacionWindows;
    QStringList fParams;
    TTransIsolation fTransIsolation = TTransIsolation::tiReadCommitted;
    QString connectionString_;
    std::shared_ptr<sql::Connection> connection_;
};

} // namespace qvn

// The query component: a query dataset whose connection is chosen by a
// logical DatabaseName (see QVNConexiones.h), never timing out.
#pragma once

#include <platform/data/ADOQuery.h>

namespace qvn {

class TQVNDatabase;

class TQVNQuery : public TADOQuery
{
    QVN_PUBLISHED
public:
    explicit TQVNQuery(TComponent *AOwner = nullptr);

    const QString &DatabaseName() const { return fDatabaseName; }
    void SetDatabaseName(const QString &Value);
    bool RequestLive() const { return fRequestLive; }
    void SetRequestLive(bool Value) { fRequestLive = Value; }
    bool UniDirectional() const { return fUniDirectional; }
    void SetUniDirectional(bool Value) { fUniDirectional = Value; }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool Value);

    // The bound connection component, or the connection string of another database.
    TQVNDatabase *Database() const { return database_; }
    const QString &ConnectionString() const { return connectionString_; }

    void Open();
    int ExecSQL();
    // Re-runs the query and returns to the current row; errors are swallowed.
    void Refresh();

private:
    // Gives the query its engine connection before it runs.
    void Conectar();

    QString fDatabaseName;
    bool fRequestLive = false;
    bool fUniDirectional = false;
    bool fReadOnly = false;
    TQVNDatabase *database_ = nullptr;
    QString connectionString_;
};

} // namespace qvn

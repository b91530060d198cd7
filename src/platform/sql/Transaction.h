// A scoped transaction on an engine connection: begun on construction and
// rolled back by the destructor unless Commit ran, so that a failure (an
// exception included) never leaves a transaction open behind the code that
// opened it. It joins a transaction already open on the session; as with the
// connection's own calls, a rollback at any depth ends the whole transaction.
#pragma once

#include <platform/sql/SqlEngine.h>

#include <utility>

namespace qvn::sql {

class Transaction
{
public:
    explicit Transaction(Connection &connection) : connection_(&connection) { connection.BeginTransaction(); }
    ~Transaction()
    {
        if (!connection_)
            return;
        try {
            connection_->Rollback();
        } catch (...) {
            // Unwinding already: the session drops its transaction state on its own.
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // A commit that fails leaves the transaction to the destructor's rollback.
    void Commit()
    {
        if (!connection_)
            return;
        connection_->Commit();
        connection_ = nullptr;
    }
    void Rollback()
    {
        Connection *connection = std::exchange(connection_, nullptr);
        if (connection)
            connection->Rollback();
    }
    bool Active() const { return connection_ != nullptr; }

private:
    Connection *connection_;
};

} // namespace qvn::sql

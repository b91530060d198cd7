/*
 * Runs a query on the connection its DatabaseName resolves to. Setting the name stores the
 * resolved component or connection string, closes an open query and drops its connection. Open and
 * ExecSQL then take the engine connection through Conectar just before running, with the command
 * timeout lifted.
 */
#include "QVNQuery.h"

#include "QVNComponents.h"
#include "QVNConexiones.h"
#include "QVNDatabase.h"

namespace qvn {

const TMetaClass &TQVNQuery::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TQVNQuery"), &TADOQuery::StaticMetaClass())
            .Property(QStringLiteral("DatabaseName"), &TQVNQuery::DatabaseName, &TQVNQuery::SetDatabaseName)
            .Property(QStringLiteral("ReadOnly"), &TQVNQuery::ReadOnly, &TQVNQuery::SetReadOnly);
    return meta;
}

TQVNQuery::TQVNQuery(TComponent *AOwner) : TADOQuery(AOwner)
{}

void TQVNQuery::SetDatabaseName(const QString &Value)
{
    fDatabaseName = Value;
    try {
        // A name that does not resolve leaves the earlier binding in place.
        const TEnlaceConexion enlace = ResolverDatabaseName(Value, this, false);
        if (!enlace.resuelto)
            return;
        database_ = enlace.conexion;
        connectionString_ = enlace.cadena;
        if (Active())
            Close();
        SetConnection(nullptr);
    } catch (const std::exception &e) {
        MostrarMensajeComponentes(TextoErrorDatabaseName(QStringLiteral("TQVNQuery"), Name(), TextoExcepcion(e)));
    }
}

void TQVNQuery::SetReadOnly(bool Value)
{
    fReadOnly = Value;
    SetLockType(Value ? TLockType::ltReadOnly : TLockType::ltOptimistic);
}

void TQVNQuery::Conectar()
{
    // A bound component is asked for its connection at each run; a connection string is opened
    // when the query holds no connection yet.
    if (database_)
        SetConnection(database_->Conexion());
    else if (!connectionString_.isEmpty() && !Connection())
        SetConnection(AbrirCadenaConexion(connectionString_, FormatoFechaSQLActual()));
}

void TQVNQuery::Open()
{
    SetCommandTimeout(0);
    Conectar();
    TADOQuery::Open();
}

int TQVNQuery::ExecSQL()
{
    SetCommandTimeout(0);
    Conectar();
    return TADOQuery::ExecSQL();
}

void TQVNQuery::Refresh()
{
    if (!Active())
        return;
    // The bookmark is checked after the re-run, since its row may be gone.
    try {
        const TBookmark marca = GetBookmark();
        TADOQuery::Refresh();
        if (BookmarkValid(marca))
            GotoBookmark(marca);
    } catch (const std::exception &) {
    }
}

} // namespace qvn

#include "QVNDatabase.h"

#include "QVNComponents.h"
#include <platform/data/DatabaseError.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

QString ValorParametro(const QStringList &parametros, const QString &clave)
{
    const QString prefijo = clave + u'=';
    for (const QString &linea : parametros)
        if (linea.startsWith(prefijo, Qt::CaseInsensitive))
            return linea.mid(prefijo.size());
    return {};
}

} // namespace

const TMetaClass &TQVNDatabase::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TQVNDatabase"), &TComponent::StaticMetaClass())
            .Property(QStringLiteral("AliasName"), &TQVNDatabase::AliasName, &TQVNDatabase::SetAliasName)
            .Property(QStringLiteral("DatabaseName"), &TQVNDatabase::DatabaseName, &TQVNDatabase::SetDatabaseName)
            .Property(QStringLiteral("ServerName"), &TQVNDatabase::ServerName, &TQVNDatabase::SetServerName)
            .Property(QStringLiteral("Connected"), &TQVNDatabase::Connected, &TQVNDatabase::SetConnected);
    return meta;
}

TQVNDatabase::TQVNDatabase(TComponent *AOwner) : TComponent(AOwner)
{
    fParams = {QStringLiteral("ALIAS NAME="),  QStringLiteral("DATABASE NAME="), QStringLiteral("DRIVER NAME="),
               QStringLiteral("SERVER NAME="), QStringLiteral("USER NAME="),     QStringLiteral("HOST NAME="),
               QStringLiteral("PASSWORD=")};
    Sincronizar();
}

TQVNDatabase::~TQVNDatabase() = default;

void TQVNDatabase::SetParams(const QStringList &Value)
{
    fParams = Value;
    Sincronizar();
}

void TQVNDatabase::Sincronizar()
{
    struct Enlace
    {
        const char *clave;
        QString TQVNDatabase::*campo;
    };
    static const Enlace enlaces[] = {
        {"ALIAS NAME", &TQVNDatabase::fAliasName},   {"DATABASE NAME", &TQVNDatabase::fDatabaseName},
        {"DRIVER NAME", &TQVNDatabase::fDriverName}, {"SERVER NAME", &TQVNDatabase::fServerName},
        {"USER NAME", &TQVNDatabase::fUserName},     {"HOST NAME", &TQVNDatabase::fHostName},
        {"PASSWORD", &TQVNDatabase::fPassword},      {"AUTENTICACION WINDOWS", &TQVNDatabase::fAutenticacionWindows}};
    const QString baseAnterior = fDatabaseName;
    for (const Enlace &e : enlaces)
        this->*e.campo = ValorParametro(fParams, QLatin1String(e.clave));
    connectionString_ = CadenaConexionParametros(fParams);
    if (fDatabaseName != baseAnterior)
        connection_.reset();
}

void TQVNDatabase::SetPropiedad(QString &campo, const QString &clave, const QString &Value)
{
    campo = Value;
    if (ValorParametro(fParams, clave) == Value)
        return;
    const QString prefijo = clave + u'=';
    bool escrito = false;
    for (QString &linea : fParams)
        if (linea.startsWith(prefijo, Qt::CaseInsensitive)) {
            linea = prefijo + Value;
            escrito = true;
            break;
        }
    if (!escrito)
        fParams.append(prefijo + Value);
    Sincronizar();
}

void TQVNDatabase::SetAliasName(const QString &Value)
{
    SetPropiedad(fAliasName, QStringLiteral("ALIAS NAME"), Value);
}
void TQVNDatabase::SetDatabaseName(const QString &Value)
{
    if (Value != fDatabaseName)
        connection_.reset();
    SetPropiedad(fDatabaseName, QStringLiteral("DATABASE NAME"), Value);
}
void TQVNDatabase::SetDriverName(const QString &Value)
{
    SetPropiedad(fDriverName, QStringLiteral("DRIVER NAME"), Value);
}
void TQVNDatabase::SetServerName(const QString &Value)
{
    SetPropiedad(fServerName, QStringLiteral("SERVER NAME"), Value);
}
void TQVNDatabase::SetUserName(const QString &Value)
{
    SetPropiedad(fUserName, QStringLiteral("USER NAME"), Value);
}
void TQVNDatabase::SetHostName(const QString &Value)
{
    SetPropiedad(fHostName, QStringLiteral("HOST NAME"), Value);
}
void TQVNDatabase::SetPassword(const QString &Value)
{
    SetPropiedad(fPassword, QStringLiteral("PASSWORD"), Value);
}
void TQVNDatabase::SetAutenticacionWindows(const QString &Value)
{
    SetPropiedad(fAutenticacionWindows, QStringLiteral("AUTENTICACION WINDOWS"), Value);
}

void TQVNDatabase::SetConnected(bool Value)
{
    if (!Value) {
        connection_.reset();
        return;
    }
    if (connection_)
        return;
    sql::ConnectionOptions opciones;
    opciones.dateFormat = FormatoFechaSQL;
    connection_ = EngineCall([&] { return sql::Engine::Instance().Open(fDatabaseName, opciones); });
}

std::shared_ptr<sql::Connection> TQVNDatabase::Conexion()
{
    SetConnected(true);
    if (connection_->Options().dateFormat != FormatoFechaSQL) {
        sql::ConnectionOptions opciones = connection_->Options();
        opciones.dateFormat = FormatoFechaSQL;
        connection_->SetOptions(opciones);
    }
    return connection_;
}

void TQVNDatabase::StartTransaction()
{
    EngineCall([&] { Conexion()->BeginTransaction(); });
}

void TQVNDatabase::StartTransactionSinSincronizar()
{
    EngineCall([&] { Conexion()->BeginUnsyncedTransaction(); });
}

void TQVNDatabase::Commit()
{
    EngineCall([&] { Conexion()->Commit(); });
}

void TQVNDatabase::Rollback()
{
    EngineCall([&] { Conexion()->Rollback(); });
}

bool TQVNDatabase::InTransaction() const
{
    return connection_ && connection_->InTransaction();
}

} // namespace qvn

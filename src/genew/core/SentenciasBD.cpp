/*
 * Runs one statement with bound values and hands back its rows, a single value or the number of
 * changed rows. The public functions share one path: Abrir gets the connection from Enlace,
 * prepares, binds and executes, and the function then reads from the returned TConsulta. Only
 * Abrir deals with a missing table; errors are not turned into text here but leave as
 * sql::SqlError.
 */
#include "SentenciasBD.h"

#include "ServicioSQL.h"

#include <genew/db/QVNDatabase.h>
#include <platform/sql/SqlEngine.h>

#include <memory>

namespace qvn::bd {

namespace {

// The connection of a place, kept alive for the statement's run.
struct TEnlace
{
    // Null when the caller lent its own connection, which the caller then has to keep alive for
    // the whole read.
    std::shared_ptr<sql::Connection> compartida;
    sql::Connection *conexion;
};

TEnlace Enlace(const TConexionSentencia &En)
{
    if (En.Propia())
        return {nullptr, En.Propia()};
    // A connection name without an open connection raises an error here, so that the callers never
    // see a null pointer.
    TQVNDatabase *base = ConexionServicio(En.Nombre());
    std::shared_ptr<sql::Connection> conexion = base ? base->Conexion() : nullptr;
    if (!conexion)
        throw sql::SqlError(sql::SqlError::Kind::General,
                            En.Nombre() == ConexionDatabase
                                ? QStringLiteral("No hay conexión con la base de datos de la empresa")
                                : QStringLiteral("No hay conexión con la base de datos ") + En.Nombre());
    return {conexion, conexion.get()};
}

// A statement prepared, bound and run on the place's connection, with the
// connection it runs on. A missing table gives no statement where the place
// allows it; else a table of the structure file is created once and the
// statement run again. The rows are read by the caller, outside this retry:
// a failure while they are handed out is the caller's, never run twice.
struct TConsulta
{
    // Declared before the statement on purpose: members are destroyed in reverse order, so the
    // statement goes before the hold on its connection.
    TEnlace enlace;
    std::unique_ptr<sql::Statement> consulta;
};

TConsulta Abrir(const QString &Sentencia, const QVariantList &Valores, const TConexionSentencia &En)
{
    // Two turns at most: creada becomes true after the first, and a table still missing on the
    // second raises the error.
    for (bool creada = false;; creada = true) {
        TEnlace enlace = Enlace(En);
        try {
            std::unique_ptr<sql::Statement> consulta = enlace.conexion->Prepare(Sentencia, {.oneStatement = true});
            // Values are bound by position from 0, in the order of the statement's marks.
            for (int i = 0; i < Valores.size(); ++i)
                consulta->Bind(i, Valores[i]);
            consulta->Execute();
            return {std::move(enlace), std::move(consulta)};
        } catch (const sql::SqlError &error) {
            if (error.kind() != sql::SqlError::Kind::MissingObject)
                throw;
            if (En.PuedeFaltarTabla())
                return {std::move(enlace), nullptr};
            // The tests are in order: table creation comes last, so it is not tried on a second
            // failure nor on a connection lent by the caller.
            if (creada || En.Propia() || !CreacionTablasSentenciaSQL(Sentencia, En.Nombre()))
                throw;
        }
    }
}

// A map holds one value per name: when two columns share a name the later one replaces the
// earlier, so joins need aliases.
QVariantMap FilaDe(const sql::Statement &Consulta, const QStringList &Columnas)
{
    QVariantMap fila;
    for (int c = 0; c < Columnas.size(); ++c)
        fila.insert(Columnas[c], Consulta.Value(c));
    return fila;
}

QStringList ColumnasDe(const sql::Statement &Consulta)
{
    QStringList columnas;
    columnas.reserve(Consulta.ColumnCount());
    for (int c = 0; c < Consulta.ColumnCount(); ++c)
        columnas.append(Consulta.Column(c).name);
    return columnas;
}

} // namespace

TConexionSentencia SiHayTabla(TConexionSentencia En)
{
    // En is a copy, so the place the caller passed in stays strict.
    En.puedeFaltarTabla_ = true;
    return En;
}

QList<QVariantMap> Filas(const QString &Sentencia, const QVariantList &Valores, const TConexionSentencia &En)
{
    QList<QVariantMap> filas;
    const TConsulta abierta = Abrir(Sentencia, Valores, En);
    if (!abierta.consulta)
        return filas;
    // The names are read once, before the walk, and serve for all the rows.
    const QStringList columnas = ColumnasDe(*abierta.consulta);
    while (abierta.consulta->Next())
        filas.append(FilaDe(*abierta.consulta, columnas));
    return filas;
}

QVariantMap Fila(const QString &Sentencia, const QVariantList &Valores, const TConexionSentencia &En)
{
    const TConsulta abierta = Abrir(Sentencia, Valores, En);
    return abierta.consulta && abierta.consulta->Next() ? FilaDe(*abierta.consulta, ColumnasDe(*abierta.consulta))
                                                        : QVariantMap();
}

QVariant Valor(const QString &Sentencia, const QVariantList &Valores, const TConexionSentencia &En)
{
    const TConsulta abierta = Abrir(Sentencia, Valores, En);
    // An invalid result means no row or an allowed missing table; it does not tell the two apart.
    return abierta.consulta && abierta.consulta->Next() ? abierta.consulta->Value(0) : QVariant();
}

int Ejecutar(const QString &Sentencia, const QVariantList &Valores, const TConexionSentencia &En)
{
    const TConsulta abierta = Abrir(Sentencia, Valores, En);
    // A table allowed to be missing counts as 0 rows changed.
    return abierta.consulta ? abierta.consulta->RowsAffected() : 0;
}

void Recorrer(const QString &Sentencia, const QVariantList &Valores,
              const std::function<void(const sql::Statement &Fila)> &Cada, const TConexionSentencia &En)
{
    const TConsulta abierta = Abrir(Sentencia, Valores, En);
    if (abierta.consulta)
        while (abierta.consulta->Next())
            Cada(*abierta.consulta);
}

} // namespace qvn::bd

#include "SentenciasVentas.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <platform/sql/SqlEngine.h>

namespace qvn::ventas {

namespace {

template <typename Accion> auto ConTablas(const QString &Sentencia, Accion accion)
{
    try {
        return accion(*ConexionServicio(ConexionDatabase)->Conexion());
    } catch (const sql::SqlError &error) {
        if (error.kind() != sql::SqlError::Kind::MissingObject ||
            !CreacionTablasSentenciaSQL(Sentencia, ConexionDatabase))
            throw;
    }
    return accion(*ConexionServicio(ConexionDatabase)->Conexion());
}

QList<QVariantMap> FilasDe(sql::Connection &Conexion, const QString &Sentencia, const QVariantList &Valores)
{
    auto consulta = Conexion.Prepare(Sentencia);
    for (int i = 0; i < Valores.size(); ++i)
        consulta->Bind(i, Valores[i]);
    consulta->Execute();
    QList<QVariantMap> filas;
    while (consulta->Next()) {
        QVariantMap fila;
        for (int c = 0; c < consulta->ColumnCount(); ++c)
            fila.insert(consulta->Column(c).name, consulta->Value(c));
        filas.append(fila);
    }
    return filas;
}

} // namespace

QString Sql(const QString &Sentencia, const QString &Opciones)
{
    return EjecutarSentenciaSQL(Sentencia, ConexionDatabase, Opciones);
}

bool EsError(const QString &Respuesta)
{
    return Respuesta.startsWith(QLatin1String("Error"));
}

qint64 Entero(const QString &Respuesta, qint64 Defecto)
{
    bool ok = false;
    const qint64 valor = Respuesta.section(QLatin1Char('|'), 0, 0).trimmed().toLongLong(&ok);
    return ok && !EsError(Respuesta) ? valor : Defecto;
}

QList<QVariantMap> Filas(const QString &Sentencia, const QVariantList &Valores)
{
    return ConTablas(Sentencia, [&](sql::Connection &Conexion) { return FilasDe(Conexion, Sentencia, Valores); });
}

QList<QVariantMap> FilasGeneral(const QString &Sentencia, const QVariantList &Valores)
{
    return FilasDe(*ConexionServicio(ConexionDatabaseGeneral)->Conexion(), Sentencia, Valores);
}

int EjecutarGeneral(const QString &Sentencia, const QVariantList &Valores)
{
    return ConexionServicio(ConexionDatabaseGeneral)->Conexion()->Execute(Sentencia, Valores);
}

void Recorrer(const QString &Sentencia, const QVariantList &Valores,
              const std::function<void(const sql::Statement &Fila)> &Fila)
{
    ConTablas(Sentencia, [&](sql::Connection &Conexion) {
        auto consulta = Conexion.Prepare(Sentencia);
        for (int i = 0; i < Valores.size(); ++i)
            consulta->Bind(i, Valores[i]);
        consulta->Execute();
        while (consulta->Next())
            Fila(*consulta);
        return 0;
    });
}

QVariantMap Fila(const QString &Sentencia, const QVariantList &Valores)
{
    const QList<QVariantMap> filas = Filas(Sentencia, Valores);
    return filas.isEmpty() ? QVariantMap() : filas.first();
}

QList<QVariantMap> FilasSiHayTabla(const QString &Sentencia, const QVariantList &Valores)
{
    return FilasDeTabla(Sentencia, Valores).value_or(QList<QVariantMap>());
}

std::optional<QList<QVariantMap>> FilasDeTabla(const QString &Sentencia, const QVariantList &Valores)
{
    // No creation from the structure file first: a table of a module not
    // installed is in no structure, and looking for it there on every call
    // cost each receivable of a run more than writing it.
    try {
        return FilasDe(*ConexionServicio(ConexionDatabase)->Conexion(), Sentencia, Valores);
    } catch (const sql::SqlError &error) {
        if (error.kind() != sql::SqlError::Kind::MissingObject)
            throw;
        return std::nullopt;
    }
}

QVariantMap FilaSiHayTabla(const QString &Sentencia, const QVariantList &Valores)
{
    const QList<QVariantMap> filas = FilasSiHayTabla(Sentencia, Valores);
    return filas.isEmpty() ? QVariantMap() : filas.first();
}

int Ejecutar(const QString &Sentencia, const QVariantList &Valores)
{
    return ConTablas(Sentencia, [&](sql::Connection &Conexion) { return Conexion.Execute(Sentencia, Valores); });
}

void InsertarFila(const QString &Tabla, const QVariantMap &Fila)
{
    QStringList columnas, marcas;
    QVariantList valores;
    for (auto it = Fila.cbegin(); it != Fila.cend(); ++it) {
        columnas << it.key();
        marcas << QStringLiteral("?");
        valores << it.value();
    }
    Ejecutar(QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + columnas.join(u", ") +
                 QStringLiteral(") VALUES (") + marcas.join(u", ") + QLatin1Char(')'),
             valores);
}

QString EnUnidadDeTrabajo(const std::function<QString()> &Trabajo)
{
    TTransaccion transaccion;
    try {
        if (const QString error = Trabajo(); !error.isEmpty()) {
            transaccion.Deshacer();
            return error;
        }
    } catch (const sql::SqlError &error) {
        transaccion.Deshacer();
        return QStringLiteral("Error: ") + error.text();
    }
    if (!transaccion.Finalizar())
        return QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
    return {};
}

Decimal Importe(const QVariant &Valor)
{
    if (Valor.isNull())
        return {};
    if (const std::optional<Decimal> exacto = Decimal::FromVariant(Valor))
        return *exacto;
    return Decimal::Parse(Valor.toString().trimmed()).value_or(Decimal());
}

} // namespace qvn::ventas

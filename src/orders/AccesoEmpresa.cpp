#include "AccesoEmpresa.h"

#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

std::shared_ptr<sql::Connection> ConexionEmpresa()
{
    TQVNDatabase *Base = ConexionServicio(ConexionDatabase);
    return Base ? Base->Conexion() : nullptr;
}

QVariant ValorEmpresa(const QString &Sentencia, const QVariantList &Valores)
{
    try {
        const auto Conexion = ConexionEmpresa();
        if (!Conexion)
            return {};
        auto Consulta = Conexion->Prepare(Sentencia);
        for (int i = 0; i < Valores.size(); ++i)
            Consulta->Bind(i, Valores[i]);
        Consulta->Execute();
        return Consulta->Next() ? Consulta->Value(0) : QVariant();
    } catch (const std::exception &) {
        return {};
    }
}

QList<QList<QPair<QString, QVariant>>> FilasEmpresa(const QString &Sentencia, const QVariantList &Valores)
{
    QList<QList<QPair<QString, QVariant>>> Filas;
    const bool Leidas = RecorrerFilasEmpresa(Sentencia, Valores, [&Filas](const sql::Statement &Consulta) {
        QList<QPair<QString, QVariant>> &Fila = Filas.emplaceBack();
        Fila.reserve(Consulta.ColumnCount());
        for (int i = 0; i < Consulta.ColumnCount(); ++i)
            Fila.append({Consulta.Column(i).name, Consulta.Value(i)});
    });
    return Leidas ? Filas : QList<QList<QPair<QString, QVariant>>>();
}

bool RecorrerFilasEmpresa(const QString &Sentencia, const QVariantList &Valores,
                          const std::function<void(const sql::Statement &)> &Fila)
{
    try {
        const auto Conexion = ConexionEmpresa();
        if (!Conexion)
            return false;
        auto Consulta = Conexion->Prepare(Sentencia);
        for (int i = 0; i < Valores.size(); ++i)
            Consulta->Bind(i, Valores[i]);
        Consulta->Execute();
        while (Consulta->Next())
            Fila(*Consulta);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool EsEntero(const QString &Texto, qint64 &Numero)
{
    bool Ok = false;
    Numero = Texto.trimmed().toLongLong(&Ok);
    return Ok;
}

} // namespace qvn

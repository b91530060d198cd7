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
    try {
        const auto Conexion = ConexionEmpresa();
        if (!Conexion)
            return {};
        auto Consulta = Conexion->Prepare(Sentencia);
        for (int i = 0; i < Valores.size(); ++i)
            Consulta->Bind(i, Valores[i]);
        Consulta->Execute();
        while (Consulta->Next()) {
            QList<QPair<QString, QVariant>> &Fila = Filas.emplaceBack();
            for (int i = 0; i < Consulta->ColumnCount(); ++i)
                Fila.append({Consulta->Column(i).name, Consulta->Value(i)});
        }
    } catch (const std::exception &) {
        return {};
    }
    return Filas;
}

bool EsEntero(const QString &Texto, qint64 &Numero)
{
    bool Ok = false;
    Numero = Texto.trimmed().toLongLong(&Ok);
    return Ok;
}

} // namespace qvn

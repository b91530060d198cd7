#include "CambioEmpresa.h"

#include "ConexionesEmpresa.h"
#include "Mensajes.h"
#include "ParametrosAplicacion.h"
#include "QVNComponents.h"
#include "QVNDatabase.h"
#include "ServicioSQL.h"
#include "SqlEngine.h"

namespace qvn {

namespace {

void Conectar(TQVNDatabase &conexion, const QString &nombre, const QString &alias, const QString &baseDatos,
              const QString &NombreAplicacion, const QString &CodigoUsuario)
{
    conexion.FormatoFechaSQL = ParametrosAplicacion.FormatoFechaSQL;
    conexion.SetConnected(false);
    conexion.SetTransIsolation(TTransIsolation::tiReadCommitted);
    conexion.SetParams(ParametrosConexionEmpresa(baseDatos, NombreAplicacion, CodigoUsuario));
    conexion.SetDatabaseName(baseDatos);
    conexion.SetAliasName(alias);
    conexion.Open();
    EjecutarSentenciaSQL(QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") +
                             ParametrosAplicacion.NivelAislamientoTransaccionesMSSQL,
                         nombre);
}

TQVNDatabase &ConexionRequerida(const QString &nombre)
{
    TQVNDatabase *conexion = ConexionServicio(nombre);
    if (!conexion)
        throw std::runtime_error("the service form has no connection " + nombre.toStdString());
    return *conexion;
}

} // namespace

void ActivarBaseDatosEmpresa(int CodEmpresa, const QString &NombreAplicacion, const QString &CodigoUsuario)
{
    const QString baseDatos = DatabaseNameEmpresa(CodEmpresa);
    Conectar(ConexionRequerida(QStringLiteral("Database")), QStringLiteral("Database"), baseDatos, baseDatos,
             NombreAplicacion, CodigoUsuario);
}

namespace {

void AvisoActivacion(int CodEmpresa, const std::exception &error)
{
    MensajeAviso(QStringLiteral("¡No ha sido posible activar la empresa ") + QString::number(CodEmpresa) +
                 QStringLiteral("!. Motivo: ") + TextoExcepcion(error));
}

} // namespace

bool EmpresaDisponibleOK(int CodEmpresa)
{
    if (CodEmpresa != 0 && !sql::Engine::Instance().DatabaseExists(DatabaseNameEmpresa(CodEmpresa)) &&
        !CreacionBDEmpresaOK(CodEmpresa))
        return false;
    try {
        // A handle of its own reads the catalogue: a file that is no database fails here.
        const auto conexion = sql::Engine::Instance().Open(DatabaseNameEmpresa(CodEmpresa));
        conexion->Execute(QStringLiteral("SELECT COUNT(*) FROM SYSOBJECTS"));
        return true;
    } catch (const std::exception &error) {
        AvisoActivacion(CodEmpresa, error);
        return false;
    }
}

bool ActivarEmpresaOK(int CodEmpresa, const QString &NombreAplicacion, const QString &CodigoUsuario)
{
    if (!EmpresaDisponibleOK(CodEmpresa))
        return false;
    try {
        ActivarBaseDatosEmpresa(CodEmpresa, NombreAplicacion, CodigoUsuario);
        return true;
    } catch (const std::exception &error) {
        AvisoActivacion(CodEmpresa, error);
        return false;
    }
}

void ActivarBaseDatosAltEmpresa(int CodEmpresa, const QString &NombreBaseDatos, const QString &NombreAplicacion,
                                const QString &CodigoUsuario)
{
    TQVNDatabase &alternativa = ConexionRequerida(QStringLiteral("DatabaseAlt"));
    alternativa.FormatoFechaSQL = ParametrosAplicacion.FormatoFechaSQL;
    const QString baseDatos = NombreBaseDatos.isEmpty() ? DatabaseNameEmpresa(CodEmpresa) : NombreBaseDatos;
    if (alternativa.Connected() && alternativa.DatabaseName() == baseDatos)
        return;
    const QString alias = CodEmpresa == -1 ? ParametrosAplicacion.AliasBaseDatosModelo : baseDatos;
    Conectar(alternativa, QStringLiteral("DatabaseAlt"), alias, baseDatos, NombreAplicacion, CodigoUsuario);
}

} // namespace qvn

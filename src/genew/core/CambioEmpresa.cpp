#include "CambioEmpresa.h"

#include "ConexionesEmpresa.h"
#include "ServicioSQL.h"
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNDatabase.h>

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/SqlEngine.h>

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
    Conectar(ConexionRequerida(ConexionDatabase), ConexionDatabase, baseDatos, baseDatos, NombreAplicacion,
             CodigoUsuario);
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
    TQVNDatabase &alternativa = ConexionRequerida(ConexionDatabaseAlt);
    alternativa.FormatoFechaSQL = ParametrosAplicacion.FormatoFechaSQL;
    const QString baseDatos = NombreBaseDatos.isEmpty() ? DatabaseNameEmpresa(CodEmpresa) : NombreBaseDatos;
    if (alternativa.Connected() && alternativa.DatabaseName() == baseDatos)
        return;
    const QString alias = CodEmpresa == -1 ? ParametrosAplicacion.AliasBaseDatosModelo : baseDatos;
    Conectar(alternativa, ConexionDatabaseAlt, alias, baseDatos, NombreAplicacion, CodigoUsuario);
}

bool AsignarDatabaseNameAlternativo(TDataSet *Tabla, int CodEmpresa, const TSolicitanteEmpresa &Solicitante)
{
    auto *tabla = dynamic_cast<TQVNTable *>(Tabla);
    auto *query = dynamic_cast<TQVNQuery *>(Tabla);
    if (!tabla && !query)
        return false;
    ActivarBaseDatosAltEmpresa(CodEmpresa == 0 ? Solicitante.CodigoEmpresaActiva : CodEmpresa, QString(),
                               Solicitante.NombreAplicacion, Solicitante.CodigoUsuario);
    const QString nombre = u'?' + ConexionRequerida(ConexionDatabaseAlt).DatabaseName();
    if (tabla)
        tabla->SetDatabaseName(nombre);
    else
        query->SetDatabaseName(nombre);
    return true;
}

bool CambiarBaseDatosForm(TComponent *Componente, int CodEmpresa, const TSolicitanteEmpresa &Solicitante)
{
    for (int i = 0; Componente && i < Componente->ComponentCount(); ++i) {
        TComponent *componente = Componente->Components(i);
        if (auto *query = dynamic_cast<TQVNQuery *>(componente)) {
            query->Close();
            AsignarDatabaseNameAlternativo(query, CodEmpresa, Solicitante);
        } else if (auto *tabla = dynamic_cast<TQVNTable *>(componente); tabla && !tabla->TableName().isEmpty()) {
            tabla->Close();
            AsignarDatabaseNameAlternativo(tabla, CodEmpresa, Solicitante);
            if (!AperturaTablaOK(*tabla)) {
                MensajeError(QStringLiteral("¡No ha sido posible abrir la tabla ") + tabla->Name());
                return false;
            }
        }
    }
    return true;
}

} // namespace qvn

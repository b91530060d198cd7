#include "PoliticaUsuario.h"

#include "ModuloDatos.h"
#include "SesionAplicacion.h"

#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

QStringList BasesDatosAutorizadas(const QString &CodigoUsuario)
{
    QStringList Bases{ParametrosAplicacion.AliasBaseDatosGeneral};
    const QString Empresas = EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo FROM EMPRESA ORDER BY Codigo"),
                                                  ConexionDatabaseGeneral, QStringLiteral("Silenciosa"));
    if (!ModuloDatos || Empresas.startsWith(QLatin1String("Error")))
        return Bases;
    for (const QString &Codigo : Empresas.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (ModuloDatos->AccesoEmpresaAutorizado(CodigoUsuario, Codigo.toInt()))
            Bases << DatabaseNameEmpresa(Codigo.toInt());
    return Bases;
}

std::shared_ptr<const sql::ColumnPolicy>
PoliticaColumnasUsuario(bool ProtegerRegistroAccesos, bool SoloBasesAutorizadas, std::function<void()> Refusado)
{
    auto Politica = std::make_shared<sql::ColumnPolicy>();
    Politica->hidden = [](const QString &, const QString &Columna) {
        return ModuloDatos && ModuloDatos->EsCampoNoVisibleUsuarioActual(Columna);
    };
    if (ProtegerRegistroAccesos)
        Politica->refused = [Refusado = std::move(Refusado)](const QString &Tabla) {
            const bool Rechazada = Tabla.compare(TablaRegistroAccesos, Qt::CaseInsensitive) == 0;
            if (Rechazada && Refusado)
                Refusado();
            return Rechazada;
        };
    // Known before the run: the engine asks while it prepares, when no statement may run.
    if (SoloBasesAutorizadas)
        Politica->refusedDatabase =
            [Bases = BasesDatosAutorizadas(SesionAplicacion.CodigoUsuario)](const QString &BaseDatos) {
                return !Bases.contains(BaseDatos, Qt::CaseInsensitive);
            };
    return Politica;
}

std::shared_ptr<const sql::ColumnPolicy> PoliticaUsuarioActual(bool Escritura)
{
    const bool Configurador =
        ModuloDatos && ModuloDatos->EsUsuarioConfigurador(SesionAplicacion.CodigoUsuario, QStringLiteral("Silencio"));
    return PoliticaColumnasUsuario(Escritura, !Configurador);
}

bool CondicionPermitida(const QString &BaseDatos, const QString &Origen, const QString &Condicion)
{
    TQVNQuery prueba(nullptr);
    prueba.SetDatabaseName(BaseDatos);
    prueba.SetSQL(QStringLiteral("SELECT COUNT(*) FROM ") + Origen + QStringLiteral(" WHERE (") + Condicion +
                  QLatin1Char(')'));
    prueba.SetReadOnlyRun(true);
    prueba.SetColumnPolicy(PoliticaUsuarioActual(false));
    try {
        prueba.Open();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool CondicionPermitida(const TQVNTable &Tabla, const QString &Condicion)
{
    return CondicionPermitida(Tabla.DatabaseName(), Tabla.TableName(), Condicion);
}

} // namespace qvn

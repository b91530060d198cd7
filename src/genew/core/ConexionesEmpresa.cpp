#include "ConexionesEmpresa.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/ParametrosAplicacion.h>

#include <QFileInfo>
#include <genew/db/QVNConexiones.h>

namespace qvn {

QString DatabaseNameEmpresa(int CodEmpresa)
{
    const QString &AliasBaseDatosModelo = ParametrosAplicacion.AliasBaseDatosModelo;
    return CodEmpresa == 0 ? AliasBaseDatosModelo : AliasBaseDatosModelo + QString::number(CodEmpresa);
}

QString GetFullAPPLICATIONNAME(const QString &Prefijo, const QString &RutaEjecutable)
{
    const QString Inicio = Prefijo.isEmpty() ? QStringLiteral("ZembroERP") : Prefijo;
    return Inicio + u'_' + QFileInfo(RutaEjecutable).fileName();
}

QStringList ParametrosConexionEmpresa(const QString &Database, const QString &NombreAplicacion,
                                      const QString &CodigoUsuario)
{
    const TParametrosAplicacion &Ajustes = ParametrosAplicacion;
    return {
        QStringLiteral("SERVER NAME=") + Ajustes.NombreServidorSQL,
        QStringLiteral("DATABASE NAME=") + Database,
        QStringLiteral("USER NAME=") + Ajustes.CodigoUsuarioSQL,
        QStringLiteral("HOST NAME=") + Ajustes.CodigoUsuarioSQL,
        QStringLiteral("APPLICATION NAME=") + NombreAplicacion + u'|' + CodigoUsuario,
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER="),
        QStringLiteral("SQLQRYMODE="),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("PASSWORD=") + Ajustes.ClaveUsuarioSQL,
        QStringLiteral("DRIVER NAME=") + Ajustes.ProviderMSSQL,
        QStringLiteral("AUTENTICACION WINDOWS=") +
            (Ajustes.AutenticacionWindows ? QStringLiteral("SI") : QStringLiteral("NO")),
    };
}

QString ResolverNombreBaseDatos(const QString &NombreDatabase, const BasesDatosActivas &Activas)
{
    if (NombreDatabase.startsWith(u'?'))
        return NombreDatabase.mid(1);
    if (NombreDatabase == ConexionDatabaseGeneral)
        return Activas.General;
    if (NombreDatabase == ConexionDatabaseAlt)
        return Activas.Alternativa;
    if (NombreDatabase.isEmpty() || NombreDatabase == ConexionDatabase)
        return Activas.Empresa;
    return NombreDatabase;
}

QString DatabaseNameTabla(const QString &NombreTabla, const BasesDatosActivas &Activas)
{
    return EsTablaGeneral(NombreTabla) ? Activas.General : Activas.Empresa;
}

QString GetADOConnectionString(const QString &Database, const QString &NombreServidor, const QString &NombreAplicacion,
                               const QString &CodigoUsuario)
{
    const TParametrosAplicacion &Ajustes = ParametrosAplicacion;
    const QString Servidor = NombreServidor.isEmpty() ? Ajustes.NombreServidorSQL : NombreServidor;
    QString Texto = QStringLiteral("Provider=") + Ajustes.ProviderMSSQL;
    if (Ajustes.AutenticacionWindows)
        Texto += QStringLiteral(";Integrated Security=SSPI;Persist Security Info=False;");
    else
        Texto += QStringLiteral(";Persist Security Info=False;User ID=") + Ajustes.CodigoUsuarioSQL +
                 QStringLiteral(";Password=") + Ajustes.ClaveUsuarioSQL + QStringLiteral(";Connect Timeout=0;");
    Texto += QStringLiteral("Initial Catalog=") + Database + QStringLiteral(";Data Source=") + Servidor +
             QStringLiteral(";Application Name=") + NombreAplicacion + u'|' + CodigoUsuario;
    if (Ajustes.ProviderMSSQL.left(12) == QStringLiteral("MSOLEDBSQL19"))
        Texto += QStringLiteral(";Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True");
    return Texto;
}

} // namespace qvn

#include "DesbloqueoUsuario.h"

#include "ModuloDatos.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <platform/sql/SqlEngine.h>

#include <QFileInfo>

namespace qvn {

ResultadoDesbloqueo DesbloquearUsuario(const QString &ArchivoINI, const QString &Codigo)
{
    ResultadoDesbloqueo resultado;
    if (!QFileInfo(ArchivoINI).isFile()) {
        resultado.Mensaje = QStringLiteral("No existe el archivo de configuración ") + ArchivoINI;
        return resultado;
    }
    // The data folder and the general database as the start reads them.
    const QString carpeta = LeerValorArchivoINI(ArchivoINI, SeccionSQLServer, QStringLiteral("NombreServidorSQL"),
                                                QFileInfo(ArchivoINI).absolutePath());
    const QString general = LeerValorArchivoINI(ArchivoINI, SeccionSQLServer, QStringLiteral("AliasBaseDatosGeneral"),
                                                AliasBaseDatosGeneralInicial);
    sql::Engine &motor = sql::Engine::Instance();
    try {
        motor.SetDataFolder(carpeta);
        if (!motor.DatabaseExists(general)) {
            resultado.Mensaje = QStringLiteral("No existe la base de datos general ") + general +
                                QStringLiteral(" en la carpeta de datos ") + carpeta;
            return resultado;
        }
        const auto conexion = motor.Open(general);
        auto consulta = conexion->Prepare(QStringLiteral("SELECT Codigo, Configuracion FROM USUARIO WHERE Codigo = ?"));
        consulta->Bind(0, Codigo);
        consulta->Execute();
        if (!consulta->Next()) {
            resultado.Mensaje = QStringLiteral("¡El usuario ") + Codigo + QStringLiteral(" no está definido!");
            return resultado;
        }
        const QString codigo = consulta->Value(0).toString();
        const QString configuracion = ConfiguracionConValor(consulta->Value(1).toString(),
                                                            QStringLiteral("ContadorAccesos"), QStringLiteral("0"));
        consulta.reset();
        conexion->Execute(QStringLiteral("UPDATE USUARIO SET Configuracion = ? WHERE Codigo = ?"),
                          {configuracion, codigo});
        resultado.Ok = true;
        resultado.Mensaje = QStringLiteral("El usuario ") + codigo + QStringLiteral(" puede volver a acceder.");
    } catch (const sql::SqlError &error) {
        resultado.Mensaje = QStringLiteral("¡Imposible desbloquear el usuario ") + Codigo +
                            QStringLiteral("!. Motivo: ") + error.text();
    }
    return resultado;
}

} // namespace qvn

#include "CopiasSeguridad.h"

#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/RegistroModulos.h>
#include <genew/forms/UtilidadesFormularios.h>

#include <genew/core/CambioEmpresa.h>
#include <genew/core/ConexionesEmpresa.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNComponents.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/shell/Geneinic.h>
#include <platform/data/ADOQuery.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace qvn {

namespace {

QString NombreAplicacion()
{
    return GetFullAPPLICATIONNAME({}, QCoreApplication::applicationFilePath());
}

// A plain query on the server's msdb database, without a time limit.
void ConectarMsdb(TADOQuery &Consulta)
{
    Consulta.SetConnection(AbrirCadenaConexion(
        GetADOConnectionString(QStringLiteral("msdb"), {}, NombreAplicacion(), SesionAplicacion.CodigoUsuario),
        ParametrosAplicacion.FormatoFechaSQL));
    Consulta.SetCommandTimeout(0);
}

void Ejecutar(TADOQuery &Consulta, const QString &Sentencia)
{
    Consulta.Close();
    Consulta.SetSQL(Sentencia);
    Consulta.ExecSQL();
}

void Progreso(const QString &Funcion, const QString &Titulo = {}, const QString &Texto = {})
{
    if (fGENEINIC)
        fGENEINIC->MensajeProgreso(Funcion, Titulo, Texto, {});
}

// The database named, or the active company's; empty when the name is refused.
QString BaseDatosValida(const QString &NombreBaseDatos)
{
    const QString base =
        NombreBaseDatos.isEmpty() ? DatabaseNameEmpresa(SesionAplicacion.CodigoEmpresa) : NombreBaseDatos;
    if (EsNombreBaseDatosValido(base))
        return base;
    MensajeError(QStringLiteral("¡El nombre de base de datos ") + base + QStringLiteral(" no es válido!"));
    return {};
}

void LeerArchivos(TADOQuery &Consulta, const QString &Sentencia, const QString &CampoTipo, const QVariant &TipoDatos,
                  const QString &CampoFisico, const QString &CampoLogico, TArchivosBaseDatos &Archivos)
{
    Consulta.Close();
    Consulta.SetSQL(Sentencia);
    Consulta.Open();
    for (Consulta.First(); !Consulta.Eof(); Consulta.Next()) {
        const bool datos = Consulta.FieldByName(CampoTipo)->AsString() == TipoDatos.toString();
        (datos ? Archivos.DatosLogico : Archivos.OtroLogico) = Consulta.FieldByName(CampoLogico)->AsString();
        if (!CampoFisico.isEmpty())
            (datos ? Archivos.DatosFisico : Archivos.OtroFisico) = Consulta.FieldByName(CampoFisico)->AsString();
    }
    Consulta.Close();
}

} // namespace

QString NombreArchivoBackup(const QString &Carpeta, const QString &BaseDatos, const QDateTime &Momento)
{
    QString carpeta = Carpeta;
    while (carpeta.endsWith(u'/') || carpeta.endsWith(u'\\'))
        carpeta.chop(1);
    return carpeta + QStringLiteral("/dbb_") + BaseDatos + u'_' + Momento.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".bak");
}

bool EsNombreBaseDatosValido(const QString &Nombre)
{
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z0-9_]+$"));
    return nombre.match(Nombre).hasMatch();
}

QStringList SentenciasRestauracion(const QString &BaseDatos, const QString &Archivo,
                                   const TArchivosBaseDatos &Existente, const TArchivosBaseDatos &Backup)
{
    QString restaurar = QStringLiteral("RESTORE DATABASE ") + BaseDatos + QStringLiteral("  FROM DISK = ") +
                        Entrecomillar(Archivo) + QStringLiteral("WITH REPLACE ");
    const bool mover = !Existente.DatosLogico.isEmpty() && Existente.DatosLogico != Backup.DatosLogico;
    if (!mover)
        return {restaurar};
    restaurar += QStringLiteral(",  MOVE ") + Entrecomillar(Backup.DatosLogico) + QStringLiteral(" TO ") +
                 Entrecomillar(Existente.DatosFisico) + QStringLiteral(",  MOVE ") + Entrecomillar(Backup.OtroLogico) +
                 QStringLiteral(" TO ") + Entrecomillar(Existente.OtroFisico);
    const auto renombrar = [&](const QString &Logico, const QString &Nuevo) {
        return QStringLiteral("ALTER DATABASE ") + BaseDatos + QStringLiteral(" MODIFY FILE (NAME=") +
               Entrecomillar(Logico) + QStringLiteral(", NEWNAME=") + Entrecomillar(Nuevo) + QStringLiteral(") ");
    };
    return {restaurar, renombrar(Backup.DatosLogico, Existente.DatosLogico),
            renombrar(Backup.OtroLogico, Existente.OtroLogico)};
}

bool DoBackupBaseDatos(const QString &NombreBaseDatos, const QString &Carpeta)
{
    const QString base = BaseDatosValida(NombreBaseDatos);
    if (base.isEmpty())
        return false;
    QString carpeta = Carpeta;
    if (carpeta.isEmpty() &&
        !DlgAbrirArchivo(QStringLiteral("Seleccione la carpeta destino para la Copia de Seguridad"), carpeta,
                         QStringLiteral("Carpetas")))
        return false;
    TADOQuery consulta;
    ConectarMsdb(consulta);
    const QString archivo = NombreArchivoBackup(carpeta, base, Clock::Now());
    Progreso(QStringLiteral("ON"), QStringLiteral("Copia de Seguridad de la Base de Datos"),
             QStringLiteral("Generando...") + archivo);
    const auto cerrar = OnScopeExit([] { Progreso(QStringLiteral("OFF")); });
    Ejecutar(consulta, QStringLiteral("BACKUP DATABASE ") + base + QStringLiteral("  TO DISK = ") +
                           Entrecomillar(archivo) + QStringLiteral("  WITH FORMAT"));
    return true;
}

bool DoRestoreBaseDatos(const QString &NombreBaseDatos, const QString &NombreArchivoBackup)
{
    const QString base = BaseDatosValida(NombreBaseDatos);
    if (base.isEmpty())
        return false;
    QString archivo = NombreArchivoBackup;
    if (archivo.isEmpty() && !DlgAbrirArchivo(QStringLiteral("Seleccione el archivo de backup para restaurar"), archivo,
                                              QStringLiteral("Archivos")))
        return false;
    // The forms of the active company must not post rows into the replaced file.
    const bool empresaActiva =
        SesionAplicacion.CodigoEmpresa != 0 &&
        base.compare(DatabaseNameEmpresa(SesionAplicacion.CodigoEmpresa), Qt::CaseInsensitive) == 0;
    if (empresaActiva && !CierraFormsAplicacion())
        return false;
    const auto reactivar = OnScopeExit([empresaActiva] {
        if (empresaActiva &&
            ActivarEmpresaOK(SesionAplicacion.CodigoEmpresa, NombreAplicacion(), SesionAplicacion.CodigoUsuario))
            CrearModulosDatos();
    });
    TADOQuery consulta;
    ConectarMsdb(consulta);
    Progreso(QStringLiteral("ON"), QStringLiteral("Restauración de la Copia de Seguridad de la Base de Datos"),
             QStringLiteral("Restaurando...") + archivo);
    const auto cerrar = OnScopeExit([] { Progreso(QStringLiteral("OFF")); });
    TArchivosBaseDatos existente, backup;
    LeerArchivos(consulta,
                 QStringLiteral("SELECT * FROM sys.sysaltfiles WHERE dbid = DB_ID(") + Entrecomillar(base) +
                     QLatin1Char(')'),
                 QStringLiteral("fileid"), 1, QStringLiteral("filename"), QStringLiteral("name"), existente);
    LeerArchivos(consulta, QStringLiteral("RESTORE FILELISTONLY FROM DISK=") + Entrecomillar(archivo),
                 QStringLiteral("Type"), QStringLiteral("D"), {}, QStringLiteral("LogicalName"), backup);
    for (const QString &sentencia : SentenciasRestauracion(base, archivo, existente, backup))
        Ejecutar(consulta, sentencia);
    return true;
}

} // namespace qvn

// The command queue of the queue manager, the technical log, the external
// dashboard, the attendance operator code and the company that books an
// invoice.
#include "ModuloDatosComandos.h"

#include "ModuloDatos.h"

#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <platform/os/Clock.h>
#include <platform/os/Identity.h>
#include <platform/os/Process.h>
#include <platform/os/TempFolders.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

namespace qvn {

namespace {

QString SinSaltos(const QString &Texto, const QString &Sustituto)
{
    return QString(Texto)
        .replace(QStringLiteral("\r\n"), Sustituto)
        .replace(u'\n', Sustituto)
        .replace(u'\r', Sustituto);
}

} // namespace

QString InsertarComando(TModuloDatos &Modulo, const QString &Comando, const QString &Funcion, const QString &Parametros,
                        const QString &Origen, const QString &Fecha, const QString &Hora, const QString &IdInstanciaQM)
{
    const QString fecha = Fecha.isEmpty() ? DateToStr(Date()) : Fecha;
    QString hora = Hora.isEmpty() || Hora == u"Auto" ? TimeToStr(Time()) : Hora;
    // The time reads as a time on the empty date.
    const QString fechaVacia = ParametrosAplicacion.FechaVaciaSQL.section(u' ', 0, 0);
    if (!hora.startsWith(fechaVacia))
        hora = fechaVacia + u' ' + hora;
    const QString estado = Parametros.contains(QLatin1String("EstadoFinalizado")) ? QStringLiteral("Finalizado")
                                                                                  : QStringLiteral("Encolado");
    // Quiet: a clash with another program's insert is expected and tried again.
    QString opciones = QStringLiteral("SustituirCRLF,SustituirSubCRLF,Silenciosa");
    if (Funcion == u"ModuloDatos.EjecutarSentenciaSQL")
        opciones += QStringLiteral(",NoSustituirComillaSimple");
    const QString equipo = ParametrosAplicacion.NombreEquipo.isEmpty() ? HostName() : ParametrosAplicacion.NombreEquipo;
    for (int intento = 0; intento < IntentosInsertarComando; ++intento) {
        const qint64 id = EjecutarSentenciaSQL(QStringLiteral("SELECT MAX(Id) FROM QMANAGER"), ConexionDatabase,
                                               QStringLiteral("Silenciosa"))
                              .trimmed()
                              .toLongLong() +
                          1;
        const QStringList lista{QStringLiteral("QMANAGER"),
                                QStringLiteral("Id=") + QString::number(id),
                                QStringLiteral("Comando=") + SinSaltos(Comando, QStringLiteral("·")),
                                QStringLiteral("Funcion=") + Funcion,
                                QStringLiteral("Fecha=") + fecha,
                                QStringLiteral("Hora=") + hora,
                                QStringLiteral("Parametros=") + SinSaltos(Parametros, QStringLiteral("·")),
                                QStringLiteral("CodigoUsuario=") + SesionAplicacion.CodigoUsuario,
                                QStringLiteral("CodigoOperario=") + QString::number(Modulo.CodigoOperario),
                                QStringLiteral("Estado=") + estado,
                                QStringLiteral("IdFromDevice=") + equipo,
                                QStringLiteral("Origen=") + Origen,
                                QStringLiteral("IdInstanciaQM=") + IdInstanciaQM};
        if (InsertSQL(lista.join(QStringLiteral("\r\n")), ConexionDatabase, opciones))
            return QString::number(id);
    }
    return QStringLiteral("Error");
}

QString &ArchivoLog()
{
    static QString archivo = LeerValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoLog"), {});
    return archivo;
}

QStringList &LineasLog()
{
    static QStringList lineas;
    return lineas;
}

void RegistrarLog(const QString &Datos)
{
    const QString archivo = ArchivoLog();
    if (archivo.isEmpty())
        return;
    const QDateTime ahora = Clock::Now();
    LineasLog().append(SesionAplicacion.CodigoUsuario + u'|' + ahora.toString(QStringLiteral("yyyy/MM/dd")) + u'|' +
                       ahora.toString(QStringLiteral("HH:mm:ss:zzz")) + u'|' + SinSaltos(Datos, QStringLiteral(" ")));
    QSaveFile salida(archivo);
    if (salida.open(QIODevice::WriteOnly))
        salida.write((LineasLog().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    salida.commit();
}

namespace {

// The dashboard program Nombre ("SB", "QD") names in the settings, by default
// under the program's folder.
QString ProgramaDashboard(const QString &Nombre)
{
    const QString programa =
        LeerValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ProgramaDashboard") + Nombre,
                            QStringLiteral("Dashboard") + Nombre + QStringLiteral("/qvndashboard") + Nombre.toLower());
    return programa.startsWith(u'/') ? programa : ParametrosAplicacion.DirectorioAplicacion + programa;
}

bool MostrarDashboard(const QString &Nombre, const QString &Parametros, const QString &Configuracion)
{
    // The key, even scrambled, never goes on a command line: every local user
    // reads those. It goes to a file only this user can read, removed when the
    // dashboard returns.
    TTempJobFolder carpeta(QStringLiteral("Dashboard") + Nombre);
    const QString archivo = carpeta.File(Nombre + QStringLiteral("_") + NuevoGUID() + QStringLiteral(".TMP"));
    QFile datos(archivo);
    if (!carpeta.IsValid() || !datos.open(QIODevice::WriteOnly) ||
        !datos.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        MensajeAviso(QStringLiteral("No ha sido posible preparar los datos del cuadro de mando: ") +
                     (carpeta.IsValid() ? datos.errorString() : carpeta.ErrorString()));
        return false;
    }
    const QStringList lineas{QStringLiteral("__CodigoUsuario=") + SesionAplicacion.CodigoUsuario,
                             QStringLiteral("__ClaveAcceso=") + EncriptarTextoQVN(SesionAplicacion.ClaveAccesoUsuario),
                             QStringLiteral("__CodigoEmpresa=") + QString::number(SesionAplicacion.CodigoEmpresa),
                             Configuracion};
    datos.write((lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    datos.close();
    const auto borrar = OnScopeExit([&] { QFile::remove(archivo); });

    QStringList argumentos = SplitCommandLine(Parametros);
    argumentos << QStringLiteral("C=") + archivo;
    const TParametrosAplicacion &P = ParametrosAplicacion;
    if (!P.ArchivoINI.isEmpty())
        argumentos << QStringLiteral("I=") + P.ArchivoINI;
    if (QStringList{QStringLiteral("Delhi"), QStringLiteral("Calpe"), QStringLiteral("Habana"),
                    QStringLiteral("Dublin")}
            .contains(P.AspectoAplicacion))
        argumentos << QStringLiteral("A=") + P.AspectoAplicacion;

    const bool cursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const auto restaurar = OnScopeExit([cursor] {
        if (cursor)
            QGuiApplication::restoreOverrideCursor();
    });
    const QString programa = ProgramaDashboard(Nombre);
    if (!RunAndWait(programa, argumentos)) {
        MensajeAviso(QStringLiteral("¡No ha sido posible ejecutar el programa ") + programa + QStringLiteral("!"));
        return false;
    }
    return true;
}

} // namespace

QString ProgramaDashboardSB()
{
    return ProgramaDashboard(QStringLiteral("SB"));
}

bool MostrarDashboardSB(const QString &Parametros, const QString &Configuracion)
{
    return MostrarDashboard(QStringLiteral("SB"), Parametros, Configuracion);
}

QString ProgramaDashboardQD()
{
    return ProgramaDashboard(QStringLiteral("QD"));
}

bool MostrarDashboardQD(const QString &Parametros, const QString &Configuracion)
{
    return MostrarDashboard(QStringLiteral("QD"), Parametros, Configuracion);
}

int CodigoOperarioCalendarios(int CodigoOperario)
{
    bool ok = false;
    const int presencia = EjecutarSentenciaSQL(QStringLiteral("SELECT CodigoOperarioPresencia FROM PERSONAL   WHERE "
                                                              "CodigoOperario = ") +
                                                   QString::number(CodigoOperario),
                                               ConexionDatabase, QStringLiteral("Silenciosa"))
                              .trimmed()
                              .toInt(&ok);
    return ok && presencia != 0 ? presencia : CodigoOperario;
}

QString GetDatosEmpresaContable(TModuloDatos &Modulo, int NumeroFactura)
{
    const int empresa = EjecutarSentenciaSQL(QStringLiteral("SELECT EmpresaContable FROM FACTURA WHERE "
                                                            "NumeroFactura = ") +
                                                 ValorSQL(NumeroFactura),
                                             ConexionDatabase, QStringLiteral("Silenciosa"))
                            .trimmed()
                            .toInt();
    QString cif, razonSocial;
    if (empresa != 0 && empresa != SesionAplicacion.CodigoEmpresa) {
        const QString fila = EjecutarSentenciaSQL(QStringLiteral("SELECT CIF, RazonSocial FROM ") +
                                                      DatabaseNameEmpresa(empresa) + QStringLiteral(".dbo.PARAGENE"),
                                                  ConexionDatabase, QStringLiteral("Silenciosa"))
                                 .section(QStringLiteral("\r\n"), 0, 0);
        if (!fila.startsWith(QLatin1String("Error"))) {
            cif = fila.section(u'|', 0, 0);
            razonSocial = fila.section(u'|', 1);
        }
    } else {
        cif = Modulo.CampoParamGenerales(QStringLiteral("CIF"));
        razonSocial = Modulo.CampoParamGenerales(QStringLiteral("RazonSocial"));
    }
    return QStringLiteral("CIF=") + cif + QStringLiteral("\r\nRazonSocial=") + razonSocial;
}

} // namespace qvn

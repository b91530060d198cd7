// Generic record read by key, the user activity file, application incidents
// and the caption path of a menu item.
#include "ModuloDatos.h"

#include <Clock.h>
#include <EstructuraTablas.h>
#include <FuncionesSistema.h>
#include <FuncionesValores.h>
#include <Mensajes.h>
#include <ParametrosAplicacion.h>
#include <SqlEngine.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextStream>

#include <Identity.h>
#include <genew/db/QVNConexiones.h>

namespace qvn {

namespace {

// The primary key fields of a table, from the installation's structure text.
QStringList CamposClavePrimaria(const QString &NombreTabla)
{
    const QStringList bloque =
        BloqueTabla(LineasEstructura(GetArchivoCfgInstalacion().Texto), NombreTabla, Qt::CaseInsensitive);
    for (const QString &linea : LineasDeTipo(bloque, QStringLiteral("I"))) {
        const QStringList campos = CamposLineaEstructura(linea);
        if (campos.value(3) == u"<Primary>")
            return campos.value(4).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

QString NombreTablaSinPrefijo(const QString &NombreTabla)
{
    return NombreTabla.section(QLatin1Char('.'), -1);
}

} // namespace

QString FechaISODeTexto(const QString &Texto)
{
    if (Texto.count(QLatin1Char('/')) != 2)
        return {};
    const QStringList partes = Texto.split(QLatin1Char('/'));
    bool okD = false, okM = false, okA = false;
    const int dia = partes[0].toInt(&okD), mes = partes[1].toInt(&okM);
    int anio = partes[2].toInt(&okA);
    if (!okD || !okM || !okA)
        return {};
    if (partes[2].size() <= 2)
        anio += anio < 50 ? 2000 : 1900;
    const QDate fecha(anio, mes, dia);
    return fecha.isValid() ? fecha.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QVariant TModuloDatos::MirarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion, const QString &Campos)
{
    const QString tabla = NombreTablaSinPrefijo(NombreTabla);
    const QStringList claves = CamposClavePrimaria(tabla);
    const QStringList valores = Posicion.split(QLatin1Char(';'));
    QStringList condiciones;
    QVariantList parametros;
    for (int i = 0; i < claves.size(); ++i) {
        QString valor = valores.value(i);
        const QString fecha = FechaISODeTexto(valor);
        if (!fecha.isEmpty())
            valor = fecha;
        if (valor.isEmpty()) {
            condiciones.append(QStringLiteral("(") + claves[i] + QStringLiteral(" = '' OR ") + claves[i] +
                               QStringLiteral(" IS NULL)"));
        } else {
            condiciones.append(QStringLiteral("(") + claves[i] + QStringLiteral(" = ?)"));
            parametros.append(valor);
        }
    }
    QString campos =
        Campos.isEmpty() ? QStringLiteral("*") : QString(Campos).replace(QLatin1Char(';'), QStringLiteral(", "));
    QString sentencia = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM ") + NombreTablaReal(tabla);
    if (!condiciones.isEmpty())
        sentencia += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    try {
        const TFilas filas = Consultar(ConexionDeTabla(tabla), sentencia, parametros);
        if (filas.isEmpty())
            return {};
        QVariantList resultado;
        for (const QVariant &valor : filas[0])
            resultado.append(valor.isNull() ? QString() : valor.toString());
        return resultado;
    } catch (const sql::SqlError &) {
        return {};
    }
}

QString TModuloDatos::ArchivoActividadUsuario()
{
    const QString usuario = LoginUserName().isEmpty() ? QStringLiteral("Unknown") : LoginUserName();
    return QDir(ParametrosAplicacion.DirectorioTrabajo).filePath(usuario + QStringLiteral(".log"));
}

void TModuloDatos::RegistrarAccesoAPrograma(const QString &NombreForm, const QString &CaptionForm,
                                            const QString &Accion)
{
    if (NombreForm.isEmpty() || !ParametrosAplicacion.MonitorizarActividadUsuario)
        return;
    QFile archivo(ArchivoActividadUsuario());
    QStringList lineas;
    if (archivo.exists()) {
        if (!archivo.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        lineas = QString::fromUtf8(archivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        archivo.close();
    }
    QString accion = Accion;
    if (accion.contains(QLatin1String("Start"))) {
        lineas.clear();
        accion = accion.section(QLatin1Char(','), 1);
    }
    QString equipo, ip, error;
    const QString origen = NombreEIPEquipo(equipo, ip, error) ? equipo + QLatin1Char('/') + ip : error;
    const QString linea = Clock::Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(", ") + accion +
                          QStringLiteral(", ") + NombreForm + QStringLiteral(", ") + CaptionForm +
                          QStringLiteral(", ") + origen + QStringLiteral(", ");
    while (lineas.size() > 100)
        lineas.removeFirst();
    lineas.append(linea);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    archivo.write((lineas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

void TModuloDatos::GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                                  TComponent *Sender, const QString &Programa)
{
    if (ParametrosAplicacion.NivelCapturaIncidencias == u"Ninguno")
        return;
    QString descripcion = Descripcion;
    if (Sender) {
        descripcion += QStringLiteral("\r\nSender: ") + Sender->Name() + QStringLiteral(" = ") + Sender->ClassName();
        if (Sender->Owner())
            descripcion += QStringLiteral("\r\nOwner: ") + Sender->Owner()->Name();
    }
    try {
        const TFilas maximo =
            Consultar(ConexionDatabaseGeneral, QStringLiteral("SELECT MAX(NumeroIncidencia) FROM INCAPLIC"));
        const int numero = maximo.value(0).value(0).toInt() + 1;
        const QDateTime ahora = Clock::Now();
        Ejecutar(ConexionDatabaseGeneral,
                 QStringLiteral("INSERT INTO INCAPLIC (NumeroIncidencia, Fecha, Hora, CodigoUsuario, CodigoEmpresa, "
                                "Descripcion, Condiciones, Aplicacion, Programa, SistemaOperativo) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {numero, ahora.date().toString(QStringLiteral("yyyy-MM-dd")),
                  ahora.time().toString(QStringLiteral("HH:mm:ss")), SesionAplicacion.CodigoUsuario,
                  SesionAplicacion.CodigoEmpresa, descripcion, Condiciones,
                  QFileInfo(QCoreApplication::applicationFilePath()).fileName(), Programa,
                  ParametrosAplicacion.Plataforma});
    } catch (const sql::SqlError &) {
        MensajeAviso(QStringLiteral("¡Imposible grabar la incidencia de la aplicación!"));
    }
}

QString CaptionDeArbol(const QList<TEslabonMenu> &Cadena)
{
    if (Cadena.isEmpty())
        return {};
    if (Cadena.size() == 1)
        return Cadena[0].Caption;
    QString camino = Cadena[0].Caption;
    // The top-level item (the last of the chain) is never part of the path.
    for (int i = 1; i + 1 < Cadena.size(); ++i) {
        const TEslabonMenu &eslabon = Cadena[i];
        if (eslabon.Caption.isEmpty())
            break;
        if (eslabon.Tag == 102)
            continue;
        if (eslabon.Tag == 101) {
            const QString primera = eslabon.Caption.section(QStringLiteral(" > "), 0, 0);
            const QString segunda = eslabon.Caption.section(QStringLiteral(" > "), 1);
            camino = segunda + QLatin1Char(' ') + camino + QStringLiteral(" (") + primera + QLatin1Char(')');
        } else {
            camino = eslabon.Caption + QLatin1Char(' ') + camino;
        }
    }
    return camino;
}

} // namespace qvn

/*
 * Fills a newly made company database: it creates the missing tables of the installation's
 * structure text and inserts the print formats read from the text file beside it. The format file
 * is read before the database is opened, so an unreadable one stops the work with nothing touched.
 * Tables and rows then go in ahead of a single Commit, and an early return or an exception leaves
 * without reaching it.
 */
#include "EmpresaNueva.h"
#include "EstructuraTablas.h"
#include "ServicioSQL.h"
#include <genew/data/FuncionesSistema.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <platform/sql/Transaction.h>

#include <QDir>
#include <QFileInfo>

namespace qvn {

namespace {

const QString kCabeceraImpreso = QStringLiteral("IMPRESO/");

QString ArchivoImpresosInstalacion()
{
    return QFileInfo(ArchivoDatabaseTxt()).dir().filePath(QStringLiteral("IMPRESOS.TXT"));
}

void EscribirImpresos(sql::Connection &Motor, const QList<TImpresoInstalacion> &Impresos)
{
    // ImpresoraPorDefecto and ControlImpresion are literals in the statement, so the six values
    // must keep the order of the remaining columns.
    for (const TImpresoInstalacion &i : Impresos)
        Motor.Execute(QStringLiteral("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, "
                                     "ImpresoraPorDefecto, ControlImpresion, Instrucciones) "
                                     "VALUES (?, ?, ?, ?, ?, 'Predeterminada', '', ?)"),
                      {i.Codigo, i.Descripcion, i.TipoDocumento, i.Modo, i.Formato, i.Instrucciones});
}

} // namespace

QList<TImpresoInstalacion> LeerImpresosInstalacion(const QString &Texto)
{
    QList<TImpresoInstalacion> impresos;
    // Points into impresos, and append may move the elements; it is therefore used only by cerrar
    // before the next append and set again right after it.
    TImpresoInstalacion *actual = nullptr;
    QStringList lineas;
    // Stores the gathered lines in the open format, or drops them when none is open, as before the
    // first heading or after one without a code.
    const auto cerrar = [&] {
        if (actual)
            actual->Instrucciones = lineas.join(CRLF);
        lineas.clear();
    };
    for (const QString &linea : LineasEstructura(Texto)) {
        if (!linea.startsWith(kCabeceraImpreso)) {
            lineas << linea;
            continue;
        }
        cerrar();
        const QStringList campos = linea.split(u'/');
        if (campos.value(1).trimmed().isEmpty()) {
            actual = nullptr;
            continue;
        }
        impresos.append(
            {campos.value(1).trimmed(), campos.value(2), campos.value(3), campos.value(4), campos.value(5), {}});
        actual = &impresos.last();
    }
    // The last block has no heading after it to close it.
    cerrar();
    // Blank lines that close a block belong to no format.
    for (TImpresoInstalacion &i : impresos)
        while (i.Instrucciones.endsWith(CRLF))
            i.Instrucciones.chop(CRLF.size());
    return impresos;
}

bool PreparacionEmpresaNuevaOK(const QString &NombreBD)
{
    const QString conexion = QStringLiteral("?") + NombreBD;
    QString textoImpresos;
    // A file that does not exist leaves the text empty, which gives no formats and is no failure;
    // one that exists but cannot be read is.
    if (QFileInfo::exists(ArchivoImpresosInstalacion()) &&
        !LeerArchivoEstructura(ArchivoImpresosInstalacion(), textoImpresos)) {
        MensajeAviso(QStringLiteral("No está disponible el archivo ") + ArchivoImpresosInstalacion());
        return false;
    }
    try {
        const std::shared_ptr<sql::Connection> motor = sql::Engine::Instance().Open(NombreBD);
        sql::Transaction transaccion(*motor);
        for (const QString &tabla :
             GetTablasFromArchivoCfg(GetArchivoCfgInstalacion().Texto, QStringLiteral("ExcluirTablasBDGeneral")))
            if (!ExisteTabla(tabla, conexion) && !CreacionTablaSQLOk(tabla, conexion))
                return false;
        // The rows go in after the loop because IMPRESO may itself be one of the tables just
        // created.
        EscribirImpresos(*motor, LeerImpresosInstalacion(textoImpresos));
        transaccion.Commit();
        return true;
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡Imposible preparar la base de datos ") + NombreBD +
                     QStringLiteral("!. Motivo: ") + TextoExcepcion(error));
        return false;
    }
}

} // namespace qvn

/*
 * Turns raw column values into what the tax documents need, and does the database and file work
 * the tax writers share. Values arrive as variants or text and leave as a date, a series and
 * number pair, or a yes or no on services. For the exchange log, InsertarLogSII has to run first,
 * because RelacionarConLogSII needs the Id it returns to link a document to that row. Nothing is
 * kept here between calls.
 */
#include "ValoresTributarios.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/ModuloDatosComandos.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>

#include <QDateTime>
#include <QFile>

namespace qvn::tributario {

// Text is cut to 19 characters, the length of yyyy-MM-ddTHH:mm:ss, so fractions of a second or a
// zone never reach the parser. Null or unreadable text gives an invalid QDate.
QDate FechaDeValor(const QVariant &Valor)
{
    if (Valor.typeId() == QMetaType::QDateTime)
        return Valor.toDateTime().date();
    if (Valor.typeId() == QMetaType::QDate)
        return Valor.toDate();
    return QDateTime::fromString(Valor.toString().left(19), Qt::ISODate).date();
}

std::pair<QString, QString> SerieYNumero(qint64 CodigoSerie, const QString &Numero)
{
    if (CodigoSerie <= 0)
        return {QString(), Numero};
    const QString serie = QString::number(CodigoSerie);
    QString numero = Numero;
    // Series 12 with "120045" gives "12" and "0045"; with "450012" the number stays whole, since
    // only a leading match is cut.
    if (numero.startsWith(serie))
        numero.remove(0, serie.size());
    return {serie, numero};
}

QString DocumentoGuardado(const QString &NombreTabla, int NumeroFactura, const QString &IdObjeto)
{
    return DocumentoGuardado(NombreTabla, QString::number(NumeroFactura), IdObjeto);
}

QString DocumentoGuardado(const QString &NombreTabla, const QString &ClaveTabla, const QString &IdObjeto)
{
    try {
        return QString::fromUtf8(ModuloDatos->GetObjetoEnBLOBTAB(NombreTabla, ClaveTabla, IdObjeto));
    } catch (const sql::SqlError &error) {
        // Only a missing object counts as no document stored. Other SQL errors go on to the
        // caller, so a failed read is not taken for an empty document.
        if (error.kind() != sql::SqlError::Kind::MissingObject)
            throw;
        return {};
    }
}

int InsertarLogSII(const TRegistroLogSII &Registro)
{
    // ISNULL makes the first Id 1 while the table is empty.
    const int id =
        bd::Fila(QStringLiteral("SELECT ISNULL(MAX(Id), 0) + 1 AS Id FROM LOGSII")).value(QStringLiteral("Id")).toInt();
    bd::Ejecutar(
        QStringLiteral("INSERT INTO LOGSII (Id, Fecha, Tipo, XMLEnvio, XMLRespuesta, Procedencia, Documentos, Libro) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, QDateTime(Clock::Today(), QTime(0, 0)), Registro.Tipo, Registro.XMLEnvio, Registro.XMLRespuesta,
         Registro.Procedencia, Registro.Documentos, Registro.Libro});
    return id;
}

void RelacionarConLogSII(const QString &Tabla, const QString &Clave, int IdLog)
{
    bd::Ejecutar(QStringLiteral("INSERT INTO RELACION (NombreTablaA, ClaveTablaA, NombreTablaB, ClaveTablaB) "
                                "VALUES (?, ?, 'LOGSII', ?)"),
                 {Tabla, Clave, QString::number(IdLog)});
}

bool EscribirArchivoPrivado(const QString &Path, const QByteArray &Datos)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(Datos) == Datos.size();
}

QString DatoEmpresaContable(int NumeroFactura, const QString &Dato)
{
    return ValorParametro(Dato, GetDatosEmpresaContable(*ModuloDatos, NumeroFactura));
}

bool EsFacturaDeServicios(const QVariant &Numero, const QString &Columna)
{
    const QList<QVariantMap> funciones =
        bd::Filas(QStringLiteral("SELECT DISTINCT ARTICULO.TipoFuncionContable FROM LALBARAN JOIN ARTICULO ON "
                                 "LALBARAN.CodigoArticulo = ARTICULO.Codigo WHERE LALBARAN.") +
                      Columna + QStringLiteral(" = ?"),
                  {Numero});
    // DISTINCT leaves one row per function, so a single row means the joined lines agree. No
    // lines, or Servicios mixed with another function, give false.
    return funciones.size() == 1 &&
           funciones.first().value(QStringLiteral("TipoFuncionContable")).toString() == u"Servicios";
}

} // namespace qvn::tributario

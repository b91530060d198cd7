// What the tax writers share of an invoice's values: a date read from its
// column (never from a text in the workstation's format), the series and
// number as the tax documents write them, the issuing company's tax id and
// name, whether an invoice is of services, and the accounting module the writers read the company's parameters
// from.
#pragma once

#include <accounting/MDContabilidad.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace qvn::tributario {

// A date as the tax services read it: 31-12-2026.
inline QString FechaTributaria(const QDate &Fecha)
{
    return Fecha.toString(QStringLiteral("dd-MM-yyyy"));
}

// Where the LROE return's schemas live, the start of its namespaces.
inline const QString EspacioLROE = QStringLiteral("https://www.batuz.eus/fitxategiak/batuz/LROE/esquemas/");

QDate FechaDeValor(const QVariant &Valor);
// The series code as text (empty when 0 or less) and the number without it in front.
std::pair<QString, QString> SerieYNumero(qint64 CodigoSerie, const QString &Numero);
// The stored document of an invoice (BLOBTAB of the table's database, "Db.dbo.FACTURA"
// reaching another company's); empty when none is stored.
QString DocumentoGuardado(const QString &NombreTabla, int NumeroFactura, const QString &IdObjeto);
QString DocumentoGuardado(const QString &NombreTabla, const QString &ClaveTabla, const QString &IdObjeto);
// A row of LOGSII, the log of the exchanges with the tax services.
struct TRegistroLogSII
{
    QString Tipo;
    QString XMLEnvio;
    QString XMLRespuesta;
    QString Procedencia;
    QString Documentos;
    QString Libro;
};
// Inserts it under the next Id, in the caller's unit of work, and answers
// the Id; SqlError on failure.
int InsertarLogSII(const TRegistroLogSII &Registro);
// Links a document (FACTURA and its number, EMITIDA and year "|" number) to its log row.
void RelacionarConLogSII(const QString &Tabla, const QString &Clave, int IdLog);
// Writes a working file only its owner reads; false when it could not.
bool EscribirArchivoPrivado(const QString &Path, const QByteArray &Datos);
// "CIF" and "RazonSocial" of the company that books the invoice.
QString DatoEmpresaContable(int NumeroFactura, const QString &Dato);
// A services invoice: every note line of invoice Numero (the lines' column
// Columna holds it) an article of accounting function "Servicios".
bool EsFacturaDeServicios(const QVariant &Numero, const QString &Columna = QStringLiteral("NumeroFactura"));
// Accion run on the active company's accounting module, or on one made for
// the call when none is active (a module used outside a company activation).
template <typename F> auto ConContabilidad(F Accion)
{
    if (MDContabilidad)
        return Accion(*MDContabilidad);
    TMDContabilidad propio;
    return Accion(propio);
}

} // namespace qvn::tributario

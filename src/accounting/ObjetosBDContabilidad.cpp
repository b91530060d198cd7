/*
 * Registers SQL objects in the engine's registry so that statements can use them by name. The
 * scalar function turns its argument into a date, reads the start month through the connection it
 * is handed and passes both to EjercicioDeFecha. The views are plain SELECT texts. Registration
 * happens on the first call, and later calls do nothing.
 */
#include "ObjetosBDContabilidad.h"

#include <accounting/MDContabilidad.h>
#include <platform/sql/SqlDate.h>
#include <platform/sql/SqlEngine.h>

#include <QDateTime>

namespace qvn {

namespace {

QDate FechaArgumento(const QVariant &Valor)
{
    if (Valor.typeId() == QMetaType::QDateTime)
        return Valor.toDateTime().date();
    if (Valor.typeId() == QMetaType::QDate)
        return Valor.toDate();
    const QString texto = Valor.toString().trimmed();
    // The stored form is tried before the day-first form. Text that fits neither gives an invalid
    // date, for which the SQL function returns null.
    std::optional<sql::SqlDate> fecha = sql::SqlDate::FromStored(texto);
    if (!fecha)
        fecha = sql::SqlDate::Parse(texto, QStringLiteral("dd/mm/yyyy"));
    return fecha ? fecha->date : QDate();
}

// The start month of the company's fiscal year on the statement's own connection; 1 without parameters.
int MesInicioDeConexion(sql::Connection &Conexion)
{
    try {
        auto consulta = Conexion.Prepare(QStringLiteral("SELECT TOP 1 MesInicioEjercicio FROM PARACONT"));
        consulta->Execute();
        return consulta->Next() ? consulta->Value(0).toInt() : 1;
    } catch (const sql::SqlError &) {
        // A failed read, like an empty table, falls back to January, so the calling statement goes
        // on.
        return 1;
    }
}

} // namespace

void RegistrarObjetosBDContabilidad()
{
    // A static local is initialised once, even with concurrent callers.
    static const bool registrados = [] {
        sql::Registry::RegisterReadingScalarFunction(
            QStringLiteral("fnZembro_GetEjercicio"), 1,
            [](sql::Connection &Conexion, const QVariantList &Argumentos) -> QVariant {
                const QDate fecha = FechaArgumento(Argumentos.value(0));
                if (!fecha.isValid())
                    return QVariant();
                return EjercicioDeFecha(fecha, MesInicioDeConexion(Conexion));
            });
        sql::Registry::RegisterView(QStringLiteral("vwZembro_CalendarioLaboral"),
                                    QStringLiteral("SELECT Fecha FROM CALLABOR WHERE Laborable = 'SI'"));
        // The invoices the company marks as not computed in its returns.
        for (const char *registro : {"Emitidas", "Recibidas"}) {
            // "Emitidas" becomes the table name "EMITIDA": upper case without the final S.
            const QString tabla = QString::fromLatin1(registro).toUpper().chopped(1);
            sql::Registry::RegisterView(QStringLiteral("vwZembro_") + QString::fromLatin1(registro) +
                                            QStringLiteral("NoComputables"),
                                        QStringLiteral("SELECT Ejercicio, NumeroDocumento, Fecha FROM ") + tabla +
                                            QStringLiteral(" WHERE NoComputable = 'SI'"));
        }
        return true;
    }();
    Q_UNUSED(registrados);
}

} // namespace qvn

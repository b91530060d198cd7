// Fiscal years and tax periods of TMDContabilidad.
#include <accounting/MDContabilidad.h>

#include "ObjetosBDContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>

#include <QStringList>

namespace qvn {

namespace {

// Any month outside 1 to 12 counts as January, so 0 or 13 gives 1 and the dates built from it stay
// valid.
int MesValido(int MesInicio)
{
    return MesInicio >= 1 && MesInicio <= 12 ? MesInicio : 1;
}

// Months counted from year 0: two periods compare with their years.
int MesAbsoluto(int Anio, int Mes)
{
    // Consecutive months differ by 1 even across a year end: December 2023 is 24288 and January
    // 2024 is 24289.
    return Anio * 12 + Mes;
}

} // namespace

void CompletarCalendarioLaboral(int Anio)
{
    RegistrarObjetosBDContabilidad();
    // A single row of the year is enough to take the whole year as filled, so rows changed by hand
    // are not overwritten.
    if (bd::Valor(QStringLiteral("SELECT TOP 1 Fecha FROM CALLABOR WHERE Fecha >= ? AND Fecha <= ?"),
                  {QDate(Anio, 1, 1), QDate(Anio, 12, 31)})
            .isValid())
        return;
    QStringList filas;
    QVariantList valores;
    for (QDate dia(Anio, 1, 1); dia.year() == Anio; dia = dia.addDays(1)) {
        filas << QStringLiteral("(?, ?)");
        // Qt numbers Monday as 1, so 1 to 5 are working days. Public holidays are not known here
        // and go in as "SI" when they fall on a weekday.
        valores << dia << (dia.dayOfWeek() <= 5 ? QStringLiteral("SI") : QStringLiteral("NO"));
    }
    try {
        bd::Ejecutar(QStringLiteral("INSERT INTO CALLABOR (Fecha, Laborable) VALUES ") + filas.join(u','), valores);
    } catch (const sql::SqlError &Error) {
        // Another workstation filled the year meanwhile.
        if (Error.kind() != sql::SqlError::Kind::KeyViolation)
            throw;
    }
}

int EjercicioDeFecha(const QDate &Fecha, int MesInicio)
{
    // A fiscal year bears the number of the calendar year it starts in: with a start in July, 30
    // June 2024 belongs to 2023 and 1 July 2024 to 2024.
    return Fecha.month() < MesValido(MesInicio) ? Fecha.year() - 1 : Fecha.year();
}

QDate InicioEjercicio(int Ejercicio, int MesInicio)
{
    return QDate(Ejercicio, MesValido(MesInicio), 1);
}

QDate FinEjercicio(int Ejercicio, int MesInicio)
{
    // Going back one day from the next start leaves leap years to QDate: a year starting in March
    // 2023 ends on 29 February 2024.
    return InicioEjercicio(Ejercicio, MesInicio).addYears(1).addDays(-1);
}

int TMDContabilidad::GetMesReal(int MesRelativo) const
{
    // With a start in July, relative month 6 gives 12 and relative month 7 gives 13, which wraps
    // to January.
    const int mes = MesRelativo + MesInicioEjercicio - 1;
    return mes > 12 ? mes - 12 : mes;
}

int TMDContabilidad::GetMesRelativo(int MesReal) const
{
    // The inverse of GetMesReal: with a start in July, January gives -5, which wraps to 7.
    const int mes = MesReal - MesInicioEjercicio + 1;
    return mes > 0 ? mes : mes + 12;
}

QDate TMDContabilidad::GetFechaReal(int Ejercicio, int MesRelativo, const QString &Condicion) const
{
    // The year moves on when the month passes December: for 2023 with a start in July, relative
    // month 8 gives 14, so February 2024.
    const int anio = MesRelativo + MesInicioEjercicio - 1 > 12 ? Ejercicio + 1 : Ejercicio;
    const QDate primero(anio, GetMesReal(MesRelativo), 1);
    // Any Condicion other than "Desde" gives the last day of the month.
    return Condicion == u"Desde" ? primero : primero.addMonths(1).addDays(-1);
}

void TMDContabilidad::GetDesdeHastaFechaReal(int Ejercicio, int DesdeMesRelativo, int HastaMesRelativo,
                                             QDate &DesdeFecha, QDate &HastaFecha) const
{
    DesdeFecha = GetFechaReal(Ejercicio, DesdeMesRelativo, QStringLiteral("Desde"));
    HastaFecha = GetFechaReal(Ejercicio, HastaMesRelativo, QStringLiteral("Hasta"));
}

int TMDContabilidad::GetEjercicio(const QDate &Fecha)
{
    if (!Fecha.isValid())
        return 0;
    try {
        return bd::Valor(QStringLiteral("SELECT dbo.fnZembro_GetEjercicio(?)"), {Fecha}).toInt();
    } catch (const sql::SqlError &) {
        // 0 stands for no fiscal year, both for an invalid date and for a failed query.
        return 0;
    }
}

QDate TMDContabilidad::GetFechaInicioEjercicio(int Ejercicio) const
{
    return InicioEjercicio(Ejercicio, MesInicioEjercicio);
}

QDate TMDContabilidad::GetFechaInicioEjercicio(const QDate &Fecha) const
{
    return GetFechaInicioEjercicio(EjercicioDeFecha(Fecha, MesInicioEjercicio));
}

QDate TMDContabilidad::GetFechaFinEjercicio(int Ejercicio) const
{
    return FinEjercicio(Ejercicio, MesInicioEjercicio);
}

QDate TMDContabilidad::GetFechaFinEjercicio(const QDate &Fecha) const
{
    return GetFechaFinEjercicio(EjercicioDeFecha(Fecha, MesInicioEjercicio));
}

bool TMDContabilidad::EsPeriodoImpositivoValido(const QString &Periodo)
{
    if (!EsTextoPeriodoValido(Periodo))
        return false;
    const QDate hoy = Clock::Today();
    // The year is read from the first four characters and the month from the sixth and seventh,
    // after one separator.
    const int periodo = MesAbsoluto(Periodo.left(4).toInt(), Periodo.mid(5, 2).toInt());
    const int actual = MesAbsoluto(hoy.year(), hoy.month());
    bool aPlazo = false;
    if (ParametrosRegimenIva() == u"IVA Normal Mensual") {
        if (actual - 1 > periodo)
            return false;
        if (actual <= periodo)
            return true;
        aPlazo = true; // the month just past
    } else {
        const int mes = Periodo.mid(5, 2).toInt();
        // periodo - mes is December of the year before, so adding the closing month gives the
        // quarter's end: May 2024 is 24293, less 5 plus 6 is 24294, June 2024.
        const int finTrimestre = periodo - mes + (mes <= 3 ? 3 : mes <= 6 ? 6 : mes <= 9 ? 9 : 12);
        if (actual >= finTrimestre - 2 && actual <= finTrimestre)
            return true;
        // A past quarter of this year, or the last one of the year before seen in January.
        aPlazo = actual > finTrimestre && (hoy.year() == Periodo.left(4).toInt() || actual == finTrimestre + 1);
    }
    if (!aPlazo)
        return false;
    int dia = ParametroEntero(QStringLiteral("DiaCortePeriodoImpositivo"));
    if (dia < 1 || dia > 30)
        dia = 15;
    // The cut-off falls in the current month, and a day 30 shrinks to the 28th or 29th in
    // February.
    const QDate corte(hoy.year(), hoy.month(), std::min(dia, hoy.daysInMonth()));
    if (hoy <= corte)
        return true;
    if (hoy > corte.addDays(5))
        return false;
    try {
        CompletarCalendarioLaboral(corte.year());
        // The first working day on or after the cut-off: a cut-off on a holiday waits for it.
        const QVariant laborable = bd::Valor(
            QStringLiteral("SELECT TOP 1 Fecha FROM vwZembro_CalendarioLaboral WHERE Fecha >= ? ORDER BY Fecha"),
            {corte});
        if (!laborable.isValid())
            return false;
        const QDate primero = laborable.toDateTime().date();
        return hoy < primero;
    } catch (const sql::SqlError &) {
        return false;
    }
}

} // namespace qvn

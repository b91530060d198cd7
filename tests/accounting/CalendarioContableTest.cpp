// The fiscal calendar: years that begin in any month, the database function
// that answers the same as the module, and the tax periods still open on a
// day of the settable clock.
#include "ContabilidadFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks the date arithmetic of the module against fixed dates and against the SQL function, and
// then the tax periods that are open on a given day. The tests of the year create the module anew
// with another first month through ConParametro. Those of the periods change the regime and the
// cut-off day with Regimen, move the clock, and ask again. The working days come from CALLABOR,
// which CompletarCalendarioLaboral has to fill before a test can mark exceptions in it.
class CalendarioContable : public ContabilidadFixture
{
protected:
    int EjercicioSQL(const QDate &Fecha)
    {
        return bd::Valor(QStringLiteral("SELECT dbo.fnZembro_GetEjercicio(?)"), {Fecha}).toInt();
    }
    // The module is not created anew here, so the cases rely on the one already there seeing the
    // new values.
    void Regimen(const char *RegimenIva, int DiaCorte)
    {
        Empresa(QStringLiteral("UPDATE PARACONT SET RegimenIva = ?, DiaCortePeriodoImpositivo = ?"),
                {QString::fromLatin1(RegimenIva), DiaCorte});
    }
};

TEST_F(CalendarioContable, EjercicioQueEmpiezaEnJulio)
{
    TMDContabilidad &C = ConParametro(QStringLiteral("MesInicioEjercicio"), 7);
    // A fiscal year takes the name of the calendar year it begins in, so March 2025 still belongs
    // to 2024.
    EXPECT_EQ(C.GetEjercicio(QDate(2025, 3, 10)), 2024);
    // Relative months count from the first month of the year: with July as 1, March is 9 and June
    // 12.
    EXPECT_EQ(C.GetMesRelativo(3), 9);
    EXPECT_EQ(C.GetMesRelativo(6), 12);
    EXPECT_EQ(C.GetMesRelativo(7), 1);
    // The way back from relative to calendar month wraps past December: the seventh month from
    // July is January.
    EXPECT_EQ(C.GetMesReal(7), 1);
    EXPECT_EQ(C.GetFechaInicioEjercicio(2024), QDate(2024, 7, 1));
    EXPECT_EQ(C.GetFechaFinEjercicio(2024), QDate(2025, 6, 30));
    EXPECT_EQ(C.GetFechaInicioEjercicio(QDate(2025, 3, 10)), QDate(2024, 7, 1));
    // Relative month 8 of 2024 is February 2025. "Desde" gives its first day and "Hasta" its last.
    EXPECT_EQ(C.GetFechaReal(2024, 8, QStringLiteral("Desde")), QDate(2025, 2, 1));
    EXPECT_EQ(C.GetFechaReal(2024, 8, QStringLiteral("Hasta")), QDate(2025, 2, 28));
    QDate desde, hasta;
    C.GetDesdeHastaFechaReal(2024, 1, 12, desde, hasta);
    EXPECT_EQ(desde, QDate(2024, 7, 1));
    EXPECT_EQ(hasta, QDate(2025, 6, 30));
    // The database function and the module agree on every day around both ends.
    for (QDate d(2024, 6, 25); d <= QDate(2025, 7, 5); d = d.addDays(1)) {
        const int ejercicio = EjercicioSQL(d);
        ASSERT_EQ(ejercicio, C.GetEjercicio(d)) << d.toString(Qt::ISODate).toStdString();
        // The year found for a day must also contain that day between its own first and last
        // dates.
        EXPECT_TRUE(C.GetFechaInicioEjercicio(ejercicio) <= d && d <= C.GetFechaFinEjercicio(ejercicio));
    }
}

TEST_F(CalendarioContable, FinDeEjercicioEnFebreroBisiesto)
{
    TMDContabilidad &C = ConParametro(QStringLiteral("MesInicioEjercicio"), 3);
    // The end is the last day of the month before the first one, so it has to follow the leap
    // year: 29 February, with 1 March already in 2024.
    EXPECT_EQ(C.GetFechaFinEjercicio(2023), QDate(2024, 2, 29));
    EXPECT_EQ(EjercicioSQL(QDate(2024, 2, 29)), 2023);
    EXPECT_EQ(EjercicioSQL(QDate(2024, 3, 1)), 2024);
    // A null date has no year and gives 0.
    EXPECT_EQ(C.GetEjercicio(QDate()), 0);
}

TEST_F(CalendarioContable, PeriodosAbiertosSegunElRegimen)
{
    struct Caso
    {
        const char *Regimen;
        QDate Hoy;
        const char *Periodo;
        bool Abierto;
    };
    const char *mensual = "IVA Normal Mensual", *trimestral = "IVA Normal Trimestral";
    // With the cut-off on the 20th, the current period is open and the one before it stays open
    // until that day. On 12 May April is open, on 22 May it is not. By quarters, 15 April still
    // admits February, and May as part of the current quarter. In January the period before
    // belongs to the previous year. A month without its leading zero is refused.
    for (const Caso &c : {
             Caso{mensual, QDate(2025, 5, 12), "2025/04", true},
             Caso{mensual, QDate(2025, 5, 12), "2025/05", true},
             Caso{mensual, QDate(2025, 5, 12), "2025/03", false},
             Caso{mensual, QDate(2025, 5, 22), "2025/04", false},
             Caso{mensual, QDate(2025, 1, 10), "2024/12", true},
             Caso{mensual, QDate(2025, 5, 12), "2020/05", false}, // another year's May is not this month
             Caso{mensual, QDate(2025, 5, 12), "2024/04", false},
             Caso{mensual, QDate(2025, 5, 12), "2025/5", false},
             Caso{trimestral, QDate(2025, 4, 15), "2025/02", true},
             Caso{trimestral, QDate(2025, 4, 15), "2025/05", true},
             Caso{trimestral, QDate(2025, 4, 15), "2025/08", false},
             Caso{trimestral, QDate(2025, 4, 28), "2025/02", false},
             Caso{trimestral, QDate(2025, 1, 15), "2024/11", true},
             Caso{trimestral, QDate(2025, 4, 15), "2024/02", false},
         }) {
        Regimen(c.Regimen, 20);
        Clock::Set(QDateTime(c.Hoy, QTime(10, 0)));
        EXPECT_EQ(contabilidad->EsPeriodoImpositivoValido(QString::fromLatin1(c.Periodo)), c.Abierto)
            << c.Regimen << " " << c.Periodo << " " << c.Hoy.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(CalendarioContable, DiaDeCorteFueraDeRangoYFestivos)
{
    // 0 and 31 count as 15: on the 16th the month before is closed (15 May 2025 is a Thursday).
    for (int dia : {0, 31}) {
        Regimen("IVA Normal Mensual", dia);
        // The cut-off day itself still counts as open.
        Clock::Set(QDateTime(QDate(2025, 5, 15), QTime(10, 0)));
        EXPECT_TRUE(contabilidad->EsPeriodoImpositivoValido(QStringLiteral("2025/04"))) << dia;
        Clock::Set(QDateTime(QDate(2025, 5, 16), QTime(10, 0)));
        EXPECT_FALSE(contabilidad->EsPeriodoImpositivoValido(QStringLiteral("2025/04"))) << dia;
    }
    // A cut-off on a holiday stays open until the next working day comes.
    Regimen("IVA Normal Mensual", 20);
    CompletarCalendarioLaboral(2025);
    // An update changes existing rows only, so the calendar of the year is filled first. With the
    // 20th and 21st off, the next working day is Thursday the 22nd.
    Empresa(QStringLiteral("UPDATE CALLABOR SET Laborable = 'NO' WHERE Fecha IN (?, ?)"),
            {QDate(2025, 5, 20), QDate(2025, 5, 21)});
    Clock::Set(QDateTime(QDate(2025, 5, 21), QTime(10, 0)));
    EXPECT_TRUE(contabilidad->EsPeriodoImpositivoValido(QStringLiteral("2025/04")));
    Clock::Set(QDateTime(QDate(2025, 5, 22), QTime(10, 0)));
    EXPECT_FALSE(contabilidad->EsPeriodoImpositivoValido(QStringLiteral("2025/04")));
    // 30 in February is its last day.
    Regimen("IVA Normal Mensual", 30);
    // 28 February 2025 is therefore the cut-off day itself, and January is still open on it.
    Clock::Set(QDateTime(QDate(2025, 2, 28), QTime(10, 0)));
    EXPECT_TRUE(contabilidad->EsPeriodoImpositivoValido(QStringLiteral("2025/01")));
}

TEST_F(CalendarioContable, ElCalendarioLaborableEsDeLunesAViernesSalvoExcepciones)
{
    CompletarCalendarioLaboral(2025);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM CALLABOR")).toInt(), 365);
    // 5 March 2025 is a Wednesday taken off and 8 March a Saturday made a working day.
    Empresa(QStringLiteral("UPDATE CALLABOR SET Laborable = 'NO' WHERE Fecha = ?"), {QDate(2025, 3, 5)});
    Empresa(QStringLiteral("UPDATE CALLABOR SET Laborable = 'SI' WHERE Fecha = ?"), {QDate(2025, 3, 8)});
    CompletarCalendarioLaboral(2025); // a year already there keeps the company's days
    QStringList dias;
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT Fecha FROM vwZembro_CalendarioLaboral WHERE Fecha >= ? AND Fecha <= ? "
                                  "ORDER BY Fecha"),
                   {QDate(2025, 3, 3), QDate(2025, 3, 10)}))
        dias << fila.value(QStringLiteral("Fecha")).toDateTime().date().toString(QStringLiteral("dd"));
    // The view lists working days: the 5th is missing, the 8th is there, and the 9th is an
    // ordinary Sunday.
    EXPECT_EQ(dias.join(u','), u"03,04,06,07,08,10");
}

} // namespace

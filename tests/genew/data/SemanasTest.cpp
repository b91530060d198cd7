/*
 * Checks the conversion of dates into ISO year, week and weekday and back again, above all near
 * the turn of the year, where the week's year can differ from the calendar's.
 */
#include <genew/data/Semanas.h>
#include <platform/rtl/Exceptions.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(Semanas, IsoWeeksAtTheTurnOfTheYear)
{
    struct Caso
    {
        QDate fecha;
        int ejercicio, semana;
    };
    // A week belongs to the year of its Thursday: 29 December 2025 is a Monday whose Thursday is 1
    // January 2026, so it is week 1 of 2026.
    const Caso casos[] = {{QDate(2025, 12, 29), 2026, 1}, {QDate(2026, 1, 5), 2026, 2},
                          {QDate(2021, 1, 1), 2020, 53},  {QDate(2024, 12, 30), 2025, 1},
                          {QDate(2027, 1, 3), 2026, 53},  {QDate(2026, 6, 15), 2026, 25}};
    for (const Caso &c : casos) {
        int ejercicio = 0, semana = 0;
        // The added 0.75 is 18:00, which must not move the date into another week.
        EjercicioYSemana(TDateTime::FromQDate(c.fecha) + 0.75, ejercicio, semana);
        EXPECT_EQ(ejercicio, c.ejercicio) << c.fecha.toString().toStdString();
        EXPECT_EQ(semana, c.semana) << c.fecha.toString().toStdString();
        EXPECT_EQ(Semana(TDateTime::FromQDate(c.fecha)), c.semana);
    }
    EXPECT_EQ(UltimaSemanaEjercicio(2020), 53);
    EXPECT_EQ(UltimaSemanaEjercicio(2021), 52);
    EXPECT_EQ(UltimaSemanaEjercicio(2026), 53);
    EXPECT_EQ(DiaSemana(EncodeDate(2026, 1, 4)), 7);
    EXPECT_EQ(DiaSemana(EncodeDate(2026, 1, 5)), 1);
}

TEST(Semanas, FechaSemanaIsTheInverse)
{
    EXPECT_EQ(FechaSemana(2026, 1, 1), EncodeDate(2025, 12, 29));
    EXPECT_EQ(FechaSemana(2020, 53, 7), EncodeDate(2021, 1, 3));
    // The range crosses ten year ends, including those of 2020 and 2026, which have 53 weeks.
    for (TDateTime fecha = EncodeDate(2018, 12, 20); fecha < EncodeDate(2028, 1, 10); fecha += 1) {
        int ejercicio = 0, semana = 0;
        EjercicioYSemana(fecha, ejercicio, semana);
        ASSERT_EQ(FechaSemana(ejercicio, semana, DiaSemana(fecha)), fecha) << fecha.ToQDate().toString().toStdString();
    }
    EXPECT_THROW(FechaSemana(2021, 53, 1), EConvertError);
    EXPECT_THROW(FechaSemana(2026, 0, 1), EConvertError);
    EXPECT_THROW(FechaSemana(2026, 1, 8), EConvertError);
}

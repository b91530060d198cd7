// Week numbers and week dates of the ISO 8601 calendar (weeks start on
// Monday; week 1 holds the year's first Thursday), used by production plans,
// delivery weeks and period reports. The time part of a date is ignored.
#pragma once

#include <platform/rtl/DateTime.h>

namespace qvn {

// 1 (Monday) to 7 (Sunday).
int DiaSemana(TDateTime fecha);
int Semana(TDateTime fecha);
void EjercicioYSemana(TDateTime fecha, int &ejercicio, int &semana);
// The day (1..7) of a week of a week-numbering year; throws EConvertError for
// a week beyond the year's weeks or a day outside 1..7.
TDateTime FechaSemana(int ejercicio, int semana, int diaDeSemana);
// 52 or 53.
int UltimaSemanaEjercicio(int ejercicio);

} // namespace qvn

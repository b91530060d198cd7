#include "Semanas.h"

#include <platform/rtl/Exceptions.h>

namespace qvn {

int DiaSemana(TDateTime fecha)
{
    return fecha.ToQDate().dayOfWeek();
}

int Semana(TDateTime fecha)
{
    return fecha.ToQDate().weekNumber();
}

void EjercicioYSemana(TDateTime fecha, int &ejercicio, int &semana)
{
    semana = fecha.ToQDate().weekNumber(&ejercicio);
}

int UltimaSemanaEjercicio(int ejercicio)
{
    return QDate(ejercicio, 12, 28).weekNumber();
}

TDateTime FechaSemana(int ejercicio, int semana, int diaDeSemana)
{
    if (semana < 1 || semana > UltimaSemanaEjercicio(ejercicio) || diaDeSemana < 1 || diaDeSemana > 7)
        throw EConvertError(QStringLiteral("Invalid week date %1-W%2-%3").arg(ejercicio).arg(semana).arg(diaDeSemana));
    const QDate cuatroEnero(ejercicio, 1, 4); // always in week 1
    const QDate lunes = cuatroEnero.addDays(1 - cuatroEnero.dayOfWeek());
    return TDateTime::FromQDate(lunes.addDays((semana - 1) * 7 + diaDeSemana - 1));
}

} // namespace qvn

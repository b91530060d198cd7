#include "Vencimientos.h"

#include <cstdlib>

namespace qvn {

namespace {

// Day N of the month of X, or the month's last day when it is shorter.
QDate Dia(const QDate &X, int N)
{
    return QDate(X.year(), X.month(), qBound(1, N, X.daysInMonth()));
}

// Day N of the month before (Desplazamiento -1) or after (+1) the month of X.
QDate DiaDeMes(const QDate &X, int Desplazamiento, int N)
{
    return Dia(QDate(X.year(), X.month(), 1).addMonths(Desplazamiento), N);
}

// Days turned into months of 30, halves away from zero (15 days are a month, 14 none).
int MesesDeDias(int Dias)
{
    const int meses = (std::abs(Dias) * 2 + 30) / 60;
    return Dias < 0 ? -meses : meses;
}

QDate SiguienteDiaPago(int a1, int a2, int a3, const QDate &X)
{
    const int d = X.day();
    if (a1 >= d)
        return Dia(X, a1);
    if (a2 >= 1 && a2 >= d)
        return Dia(X, a2);
    if (a3 >= 1 && a3 >= d)
        return Dia(X, a3);
    return Dia(X.addMonths(1), a1);
}

// The payment day before X and the one after it, the nearer winning (the later on a tie).
QDate DiaPagoMasCercano(int a1, int a2, int a3, const QDate &X)
{
    const int d = X.day();
    const int L = X.daysInMonth();
    QDate antes, despues;
    int distanciaAntes = 0, distanciaDespues = 0;
    const auto fijar = [&](QDate A, int DA, QDate B, int DB) {
        antes = A;
        distanciaAntes = DA;
        despues = B;
        distanciaDespues = DB;
    };
    if (a2 >= 1 && a3 >= 1) {
        if (d < a1)
            fijar(DiaDeMes(X, -1, a3), d + L - a3, Dia(X, a1), a1 - d);
        else if (d < a2)
            fijar(Dia(X, a1), d - a1, Dia(X, a2), a2 - d);
        else if (d < a3)
            fijar(Dia(X, a2), d - a2, Dia(X, a3), a3 - d);
        else
            fijar(Dia(X, a3), d - a3, DiaDeMes(X, 1, a1), L - d + a1);
    } else if (a2 < 1) {
        if (d < a1)
            fijar(DiaDeMes(X, -1, a1), d + L - a1, Dia(X, a1), a1 - d);
        else
            fijar(Dia(X, a1), d - a1, DiaDeMes(X, 1, a1), L - d + a1);
    } else {
        if (d < a1)
            fijar(DiaDeMes(X, -1, a2), d + L - a2, Dia(X, a1), a1 - d);
        else if (d < a2)
            fijar(Dia(X, a1), d - a1, Dia(X, a2), a2 - d);
        else
            fijar(Dia(X, a2), d - a2, DiaDeMes(X, 1, a1), L - d + a1);
    }
    return distanciaAntes < distanciaDespues ? antes : despues;
}

// X falls on payment day A: day 31 is the last day of a shorter month.
bool EsDiaPago(const QDate &X, int A)
{
    return A != 0 && X.day() == qMin(A, X.daysInMonth());
}

// One step of the late-payment rule; an invalid date when it finds no lower payment day.
QDate PasoLeyMorosidad(int a1, int a2, int a3, const QDate &X, const QDate &Limite)
{
    if (a1 == 0 && a2 == 0 && a3 == 0)
        return Limite;
    if (EsDiaPago(X, a3))
        return a2 != 0 ? Dia(X, a2) : a1 != 0 ? Dia(X, a1) : QDate();
    if (EsDiaPago(X, a2))
        return a1 != 0 ? Dia(X, a1) : QDate();
    if (EsDiaPago(X, a1))
        return DiaDeMes(X, -1, a3 != 0 ? a3 : a2 != 0 ? a2 : a1);
    const int g = Limite.day();
    if (a1 == 0)
        return Limite;
    if (a2 == 0 && a3 == 0)
        return a1 < g ? Dia(Limite, a1) : DiaDeMes(Limite, -1, a1);
    for (const int a : {a3, a2, a1})
        if (a != 0 && a < g)
            return Dia(Limite, a);
    return Limite;
}

} // namespace

QDate AjustarDiasFijosPago(const TCondicionesPago &C, const QDate &Fecha)
{
    if (C.DiaPago1 < 1 || (C.SinDiasPagoNoAFavorLibrado && C.AFavorLibrado == u"NO"))
        return Fecha;
    return C.AFavorLibrado == u"NO" ? DiaPagoMasCercano(C.DiaPago1, C.DiaPago2, C.DiaPago3, Fecha)
                                    : SiguienteDiaPago(C.DiaPago1, C.DiaPago2, C.DiaPago3, Fecha);
}

QDate AjustarVtosForzados(const TCondicionesPago &C, const QDate &Fecha)
{
    for (const TVencimientoForzado &forzado : C.Forzados)
        if (forzado.Desde <= Fecha && Fecha <= forzado.Hasta)
            return forzado.Nuevo;
    return Fecha;
}

QDate AjustarMesVacaciones(const TCondicionesPago &C, const QDate &Fecha)
{
    if (C.MesVacaciones != Fecha.month())
        return Fecha;
    const QDate siguiente = Fecha.addMonths(1);
    return C.DiaPago1 >= 1 && C.VacacionesAlDiaPago ? Dia(siguiente, C.DiaPago1) : siguiente;
}

QDate AjustarLeyMorosidad(const TCondicionesPago &C, const QDate &Fecha, const QDate &Base)
{
    bool ok = false;
    const int limite = C.AFavorLibrado.trimmed().toInt(&ok);
    if (!ok || limite == 0)
        return Fecha;
    const QDate fechaLimite = Base.addDays(limite);
    QDate vto = Fecha;
    // Each step moves to an earlier payment day, so the walk ends; a step that
    // finds none lower (days out of order, or no day before) ends at the limit date.
    while (Base.daysTo(vto) > limite) {
        const QDate siguiente = PasoLeyMorosidad(C.DiaPago1, C.DiaPago2, C.DiaPago3, vto, fechaLimite);
        if (!siguiente.isValid() || siguiente >= vto)
            return fechaLimite;
        vto = siguiente;
    }
    return vto;
}

QList<TEfectoFactura> CalcularEfectos(const TCondicionesPago &C, const QDate &Base, const Decimal &Neto, int Decimales)
{
    QList<TEfectoFactura> efectos;
    const Decimal neto = Neto.Rescaled(Decimales);
    const Decimal parte = C.NumeroEfectos > 1 ? neto.Divided(Decimal(C.NumeroEfectos), Decimales) : Decimal();
    Decimal acumulado;
    QDate fecha = Base;
    for (int orden = 1; orden <= C.NumeroEfectos; ++orden) {
        const int dias = orden == 1 ? C.DiasPrimero : C.DiasCadencia;
        fecha = C.DiasNaturales ? fecha.addDays(dias) : fecha.addMonths(MesesDeDias(dias));
        const Decimal importe = orden == C.NumeroEfectos ? (neto - acumulado).Rescaled(Decimales) : parte;
        acumulado += importe;
        fecha = AjustarDiasFijosPago(C, fecha);
        fecha = AjustarVtosForzados(C, fecha);
        fecha = AjustarMesVacaciones(C, fecha);
        fecha = AjustarLeyMorosidad(C, fecha, Base);
        efectos.append({orden, fecha, importe});
    }
    return efectos;
}

} // namespace qvn

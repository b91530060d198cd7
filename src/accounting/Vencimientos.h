// The due dates of a document from its payment form and the holder's
// payment customs, without the database: the raw dates (first after a base
// date, then a cadence), then four adjustments in a fixed order (fixed
// payment days, forced dates, holiday month, late-payment limit), the
// adjusted date of one due date being the start of the next; the amounts
// split exactly, the last taking what the others leave.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QList>
#include <QString>

namespace qvn {

struct TVencimientoForzado
{
    QDate Desde;
    QDate Hasta;
    QDate Nuevo;
};

struct TCondicionesPago
{
    // FPAGO
    int NumeroEfectos = 0;
    int DiasPrimero = 0;
    int DiasCadencia = 0;
    bool DiasNaturales = false; // else the days count as months of 30
    // "NO": the nearest payment day; a number: the late-payment limit in days.
    QString AFavorLibrado;
    // Purchases: "NO" applies no payment day at all.
    bool SinDiasPagoNoAFavorLibrado = false;
    // CLIENTE
    int DiaPago1 = 0;
    int DiaPago2 = 0;
    int DiaPago3 = 0;
    int MesVacaciones = 0;
    // A date in the holiday month moves to the first payment day of the next
    // month; false: it moves a month on with its day (the last when shorter).
    bool VacacionesAlDiaPago = true;
    // VENCIMTO of the customer, in key order.
    QList<TVencimientoForzado> Forzados;
};

struct TEfectoFactura
{
    int NumeroOrden = 0;
    QDate FechaVencimiento;
    Decimal Importe;
};

// Every due date of an invoice of Neto (total less advance and withholding)
// at Decimales decimals from the base date, those of amount 0 included.
QList<TEfectoFactura> CalcularEfectos(const TCondicionesPago &Condiciones, const QDate &Base, const Decimal &Neto,
                                      int Decimales);

// The four adjustments of one due date (CalcularDiasFijosPago,
// CalcularVtosForzados, CalcularMesVacaciones and CalcularLeyMorosidad).
QDate AjustarDiasFijosPago(const TCondicionesPago &Condiciones, const QDate &Fecha);
QDate AjustarVtosForzados(const TCondicionesPago &Condiciones, const QDate &Fecha);
QDate AjustarMesVacaciones(const TCondicionesPago &Condiciones, const QDate &Fecha);
QDate AjustarLeyMorosidad(const TCondicionesPago &Condiciones, const QDate &Fecha, const QDate &Base);

} // namespace qvn

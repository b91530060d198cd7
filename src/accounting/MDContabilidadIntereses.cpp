/*
 * Finds the bills of an invoice that fall due more than a year after it and works out the interest
 * contained in them, split by fiscal year. The long-term bills are chosen in one place, used both
 * to tell whether there is interest to book and to calculate it. The yearly rate comes from the
 * invoice's own financing charge when it has one, and otherwise from the rate table by invoice
 * date. Each bill is discounted to its principal, which then grows year by year up to its final
 * amount. A database error is shown as a warning and gives a result of no interest.
 */
#include <accounting/MDContabilidad.h>
#include <accounting/ValoresContabilidad.h>

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Formatting.h>

#include <cmath>

namespace qvn {

namespace {

// The bills of a document that fall due at least 366 days after their invoice date.
QList<QVariantMap> EfectosLargoPlazo(int Ejercicio, int NumeroFactura, const QString &TipoDocumento)
{
    QList<QVariantMap> efectos;
    // Any type other than "Emitida" reads the payments table. The year is at least 366 days of
    // difference, so a bill from 1 January 2023 to 1 January 2024, 365 days, stays out. A missing
    // date gives a difference of 0 days and leaves the bill out too.
    for (const QVariantMap &efecto :
         bd::Filas(QStringLiteral("SELECT * FROM ") +
                       (TipoDocumento == u"Emitida" ? QStringLiteral("COBRO") : QStringLiteral("PAGO")) +
                       QStringLiteral(" WHERE Ejercicio = ? AND NumeroEfecto = ?"),
                   {Ejercicio, NumeroFactura}))
        if (efecto.value(QStringLiteral("FechaFactura"))
                .toDate()
                .daysTo(efecto.value(QStringLiteral("FechaVencimiento")).toDate()) > 365)
            efectos.append(efecto);
    return efectos;
}

// A quotient that is no finite number counts as 0.
double CocienteFinito(double Dividendo, double Divisor)
{
    // Dividing doubles by zero gives infinity or NaN without an error, and either would spread
    // through every later amount.
    const double cociente = Dividendo / Divisor;
    return std::isfinite(cociente) ? cociente : 0;
}

Decimal ImporteMonedaBase(double Valor)
{
    return Decimal::FromDouble(Valor, SesionAplicacion.DecimalesMonedaBase);
}

} // namespace

bool TMDContabilidad::HayContabilizacionIntereses(int Ejercicio, int NumeroFactura, const QString &TipoDocumento)
{
    try {
        return !EfectosLargoPlazo(Ejercicio, NumeroFactura, TipoDocumento).isEmpty();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return false;
    }
}

double TMDContabilidad::GetInteresTabla(const QDate &FechaReferencia)
{
    try {
        // The rate in force is the one with the latest start not after the date. It is a
        // percentage, so CalculaInteresesFactura divides it by 100. With no such row the rate is
        // 0.
        return bd::Valor(QStringLiteral("SELECT TOP 1 PorcentajeInteres FROM INTERES WHERE FechaInicioVigencia <= ? "
                                        "ORDER BY FechaInicioVigencia DESC"),
                         {FechaReferencia})
            .toDouble();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return 0;
    }
}

double TMDContabilidad::GetTIR(double ImporteFinal, double ImporteInicial, const QDate &FechaReferencia,
                               const QDate &FechaVencimiento)
{
    // Both end days count. The caller passes the day after the invoice, so the result equals the
    // days from invoice to due date.
    const qint64 dias = FechaReferencia.daysTo(FechaVencimiento) + 1;
    const double exponente = dias == 0 ? 0 : 365.0 / double(dias);
    // The growth over the period is turned into a yearly rate as a fraction. For 110.25 from 100
    // in 730 days the exponent is 0.5, and the rate is 1.05 - 1 = 0.05.
    const double tasa = std::pow(CocienteFinito(ImporteFinal, ImporteInicial), exponente) - 1;
    return RedondearDecimales(4, tasa);
}

Decimal TMDContabilidad::CalculaInteresesFactura(int Ejercicio, int NumeroDocumento, const QString &TipoDocumento,
                                                 QString &ListaIntereses)
{
    ListaIntereses.clear();
    const bool emitida = TipoDocumento == u"Emitida";
    try {
        const QVariantMap factura = bd::Fila(QStringLiteral("SELECT * FROM ") +
                                                 (emitida ? QStringLiteral("EMITIDA") : QStringLiteral("RECIBIDA")) +
                                                 QStringLiteral(" WHERE Ejercicio = ? AND NumeroDocumento = ?"),
                                             {Ejercicio, NumeroDocumento});
        auto Suma = [&](const char *Campo) {
            Decimal suma;
            for (int banda = 1; banda <= 3; ++banda)
                suma += ImporteDe(factura.value(QString::fromLatin1(Campo) + QString::number(banda)));
            return suma;
        };
        const Decimal financiacion = ImporteDe(factura.value(QStringLiteral("ImporteRgoFinanciacion")));
        const bool explicito = !financiacion.IsZero();
        double iva = 0, interes = 0;
        if (explicito) {
            // The bases include the financing charge, which is taken out to get the price without
            // interest. With bases of 1100, a charge of 100 and VAT of 231, the base is 1000, iva
            // is 0.231 and interes is 0.1. The surcharge is added to the quotas for issued
            // invoices alone.
            const Decimal base = Suma("BaseImponible") - financiacion;
            const Decimal cuotas = Suma("ImporteIVA") + (emitida ? Suma("ImporteRgo") : Decimal());
            iva = CocienteFinito(cuotas.ToDouble(), base.ToDouble());
            interes = CocienteFinito(financiacion.ToDouble(), base.ToDouble());
            if (iva + interes == 0)
                return {};
        }
        Decimal total;
        for (const QVariantMap &efecto : EfectosLargoPlazo(Ejercicio, NumeroDocumento, TipoDocumento)) {
            // Inside this loop factura is the invoice date and hides the invoice row of the same
            // name.
            const QDate factura = efecto.value(QStringLiteral("FechaFactura")).toDate();
            const QDate vencimiento = efecto.value(QStringLiteral("FechaVencimiento")).toDate();
            const double importe = ImporteDe(efecto.value(QStringLiteral("Importe"))).ToDouble();
            qint64 dias = factura.daysTo(vencimiento);
            double tasa = 0;
            Decimal principal, importeFinal;
            if (explicito) {
                // The bill carries principal, interest and VAT in the invoice's proportions.
                // Following the figures above, a bill of 1331 gives 1331 / 1.331 = 1000 as
                // principal and 1100 as final amount, leaving the VAT out of the interest.
                principal = ImporteMonedaBase(importe / (1 + iva + interes));
                importeFinal = ImporteMonedaBase((1 + interes) * principal.ToDouble());
                tasa = GetTIR(importeFinal.ToDouble(), principal.ToDouble(), factura.addDays(1), vencimiento);
            } else {
                tasa = GetInteresTabla(factura) / 100;
                // Without a stated charge the whole bill is the final amount, and the principal is
                // that amount discounted at the table rate.
                principal = ImporteMonedaBase(importe / std::pow(1 + tasa, (factura.daysTo(vencimiento) + 1) / 365.0));
                importeFinal = ImporteMonedaBase(importe);
            }
            Decimal anterior = principal;
            const int anioEfecto = efecto.value(QStringLiteral("Ejercicio")).toInt();
            for (int q = 0; dias > 0; ++q) {
                // Each turn takes one fiscal year, cut to the life of the bill. With calendar
                // years, an invoice of 1 December 2022 due on 31 December 2023 has 395 days: 30 in
                // the first slice and 365 in the second.
                const QDate inicio = std::max(GetFechaInicioEjercicio(anioEfecto + q), factura.addDays(1));
                const QDate fin = std::min(GetFechaFinEjercicio(anioEfecto + q), vencimiento);
                const qint64 longitud = inicio.daysTo(fin) + 1;
                if (longitud <= 0) // a fiscal calendar without this year: stop rather than loop
                    break;
                dias -= longitud;
                // The last slice ends on the final amount itself and not on a calculated one, so
                // the rounding of earlier slices is absorbed and the interest adds up to final
                // amount minus principal.
                const Decimal valor =
                    dias > 0 ? ImporteMonedaBase(anterior.ToDouble() * std::pow(1 + tasa, longitud / 365.0))
                             : importeFinal;
                // One line per slice: end date, interest of the slice and the bill's order number,
                // separated by bars.
                ListaIntereses += DateToStr(TDateTime::FromQDate(fin)) + u'|' + FloatToStr(valor - anterior) + u'|' +
                                  efecto.value(QStringLiteral("NumeroOrden")).toString() + QStringLiteral("\r\n");
                total += valor - anterior;
                anterior = valor;
            }
        }
        return total;
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        // Lines already written are dropped, so the list agrees with the zero total returned.
        ListaIntereses.clear();
        return {};
    }
}

} // namespace qvn

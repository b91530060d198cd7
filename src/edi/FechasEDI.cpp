/*
 * Turns the date and quantity texts of EDI messages into values by slicing digits at fixed
 * positions. DigitosEDI marks a bad slice with -1, DiaEDI turns that or an impossible day into 0,
 * and the public readers build on both. FechaDeTextoVDA handles its special codes first and leaves
 * the rest to FechaDeTextoEDI.
 */
#include "FechasEDI.h"

#include <genew/data/Mensajes.h>
#include <genew/data/Semanas.h>
#include <platform/rtl/Exceptions.h>

namespace qvn {

namespace {

// The whole text as a number of digits only; -1 otherwise.
int DigitosEDI(const QString &Texto)
{
    bool ok = false;
    const int valor = Texto.toInt(&ok);
    // toInt alone would also take signs, surrounding blanks and, by isDigit, digits of other
    // scripts; an empty text already fails in toInt.
    for (const QChar c : Texto)
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
    return ok ? valor : -1;
}

int AnioDosCifrasEDI(int Anio)
{
    return Anio < 50 ? 2000 + Anio : 1900 + Anio;
}

TDateTime DiaEDI(int Anio, int Mes, int Dia)
{
    TDateTime fecha;
    if (Anio < 0 || Mes < 0 || Dia < 0 || !TryEncodeDate(Anio, Mes, Dia, fecha))
        return 0;
    return fecha;
}

} // namespace

QString TextoFechaEDI(const QString &Texto)
{
    QString texto = Texto;
    texto.remove(u'-').remove(u'/');
    return texto;
}

TDateTime FechaDeTextoEDI(const QString &Texto)
{
    QString texto = TextoFechaEDI(Texto);
    // Drops a trailing time once the separators are gone: "2024-03-15 10:30" becomes "20240315".
    if (texto.size() > 8)
        texto.truncate(8);
    switch (texto.size()) {
    case 8:
        return DiaEDI(DigitosEDI(texto.left(4)), DigitosEDI(texto.mid(4, 2)), DigitosEDI(texto.mid(6, 2)));
    case 6: {
        const int anio = DigitosEDI(texto.left(2));
        // The -1 must skip the century rule, which would turn it into the valid year 1999.
        return DiaEDI(anio < 0 ? -1 : AnioDosCifrasEDI(anio), DigitosEDI(texto.mid(2, 2)), DigitosEDI(texto.mid(4, 2)));
    }
    case 5: {
        const int anio = DigitosEDI(texto.left(1));
        // "40315" is 15 March 2004.
        return DiaEDI(anio < 0 ? -1 : 2000 + anio, DigitosEDI(texto.mid(1, 2)), DigitosEDI(texto.mid(3, 2)));
    }
    default:
        MensajeAviso(QStringLiteral("El formato de la fecha ") + texto + QStringLiteral(" es incorrecto"));
        return 0;
    }
}

TDateTime FechaMensajeDeTextoEDI(const QString &Texto)
{
    const TDateTime fecha = FechaDeTextoEDI(Texto);
    if (fecha.IsEmpty())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(Texto));
    return fecha;
}

Decimal CantidadDeTextoEDI(const QString &Texto)
{
    QString texto = Texto;
    texto.remove(u' ');
    // "1.234,50" gives 0 instead of a guess at which sign marks the decimals; "12,5" goes on as
    // "12.5".
    if (texto.contains(u'.') && texto.contains(u','))
        return 0;
    texto.replace(u',', u'.');
    return Decimal::Parse(texto).value_or(Decimal(0));
}

TFechaVDA FechaDeTextoVDA(const QString &Texto, TDateTime FechaMensaje)
{
    const QString texto = TextoFechaEDI(Texto);
    // Tested before the slices, where 33 would fail as a month.
    if (texto == u"333333")
        return {FechaMensaje, QStringLiteral("3")};
    if (texto == u"444444")
        return {FechaMensaje, QStringLiteral("4")};
    if (texto.size() == 6) {
        const int anio = DigitosEDI(texto.left(2));
        const int mes = DigitosEDI(texto.mid(2, 2));
        const int dia = DigitosEDI(texto.mid(4, 2));
        // "240012" is week 12 of 2024, so Friday 22 March.
        if (anio >= 0 && mes == 0 && dia > 0) {
            try {
                return {FechaSemana(AnioDosCifrasEDI(anio), dia, 5), {}};
            } catch (const EConvertError &) {
                return {};
            }
        }
        if (anio >= 0 && mes > 0 && dia == 0) {
            const TDateTime primero = DiaEDI(AnioDosCifrasEDI(anio), mes, 1);
            if (primero.IsEmpty())
                return {};
            const QDate dia1 = primero.ToQDate();
            // "240200" starts at 1 February 2024 and adds 28 days, giving the 29th.
            return {TDateTime::FromQDate(dia1.addDays(dia1.daysInMonth() - 1)), {}};
        }
    }
    return {FechaDeTextoEDI(texto), {}};
}

} // namespace qvn

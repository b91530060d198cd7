/*
 * Converts values between texts, numbers, dates and variants, checks what users type and builds
 * pieces of SQL. Two notations are kept apart: the user's format settings for shown and typed
 * texts, and FormatoSQL for texts that go into statements. Small type tests sort a variant before
 * ValorSQL, VariantATexto and VariantAEntero convert it. Date format and empty date come from
 * ParametrosAplicacion, which must be filled before SQL dates are built. The checks of typed
 * values return their verdict and warn through MensajeAviso when given a caption.
 */
#include "FuncionesValores.h"

#include "Funciones.h"
#include "Mensajes.h"
#include "NombreTabla.h"
#include "ParametrosAplicacion.h"
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvn {

namespace {

// SQL texts always carry "/" and ":" and "." whatever the user's settings say.
TFormatSettings FormatoSQL()
{
    TFormatSettings formato;
    formato.DecimalSeparator = QLatin1Char('.');
    formato.ThousandSeparator = QLatin1Char(',');
    formato.DateSeparator = QLatin1Char('/');
    formato.TimeSeparator = QLatin1Char(':');
    return formato;
}

// Brings the date types a variant may hold to one TDateTime. fecha is written just when the answer
// is true.
bool EsFecha(const QVariant &valor, TDateTime &fecha)
{
    if (valor.metaType() == QMetaType::fromType<TDateTime>()) {
        fecha = valor.value<TDateTime>();
        return true;
    }
    if (valor.typeId() == QMetaType::QDateTime) {
        fecha = TDateTime::FromQDateTime(valor.toDateTime());
        return true;
    }
    if (valor.typeId() == QMetaType::QDate) {
        fecha = TDateTime::FromQDate(valor.toDate());
        return true;
    }
    return false;
}

bool EsEntero(const QVariant &valor)
{
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool EsUnByte(const QVariant &valor)
{
    const int tipo = valor.typeId();
    return tipo == QMetaType::UChar || tipo == QMetaType::SChar || tipo == QMetaType::Char;
}

bool EsReal(const QVariant &valor)
{
    return valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float;
}

} // namespace

QString FechaSQL(TDateTime fecha, bool conHora)
{
    const QString &formato = ParametrosAplicacion.FormatoFechaSQL;
    // "nn" are the minutes, as "mm" means the month in this notation. FormatoSQL is passed because
    // "/" and ":" in a format stand for the configured separators.
    return FormatDateTime(conHora ? formato + QStringLiteral(" hh:nn:ss") : formato, fecha, FormatoSQL());
}

int AnioDeFecha(TDateTime fecha)
{
    return fecha.ToQDate().year();
}
int MesDeFecha(TDateTime fecha)
{
    return fecha.ToQDate().month();
}
int DiaDeFecha(TDateTime fecha)
{
    return fecha.ToQDate().day();
}

TDateTime SumarMeses(int meses, TDateTime fecha)
{
    // addMonths keeps the day within the new month: 31/01/2023 plus 1 gives 28/02/2023. A QDate
    // has no time, so the time of day is added back.
    const TDateTime nueva = TDateTime::FromQDate(fecha.ToQDate().addMonths(meses));
    return nueva.Value() + TimeOf(fecha).Value();
}

int AnioCuatroCifras(int anio)
{
    // Two-digit years fall between 1950 and 2049: 50 gives 1950, 49 gives 2049.
    if (anio >= 100)
        return anio;
    return anio >= 50 ? anio + 1900 : anio + 2000;
}

QString NombreMes(int mes)
{
    static const QStringList nombres{"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                     "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    return nombres.value(mes - 1);
}

QString NombreDiaSemana(int dia)
{
    static const QStringList nombres{"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
    // 1 is Monday and 7 Sunday, as QDate::dayOfWeek counts; other numbers give an empty text.
    return nombres.value(dia - 1);
}

double TextoAFloat(const QString &texto, const QString &opciones)
{
    QString t = texto;
    if (opciones.contains(QLatin1String("PuntoDecimal"))) {
        // The commas are thousand marks and go first, before the point becomes a comma: "1,234.50"
        // turns into "1234.50", then "1234,50", and reads as 1234.5. In the other order the new
        // decimal comma would be removed too.
        t.remove(QLatin1Char(','));
        t.replace(QLatin1Char('.'), QLatin1Char(','));
        TFormatSettings formato = FormatSettings();
        formato.DecimalSeparator = QLatin1Char(',');
        return StrToFloatDef(t, 0, formato);
    }
    t.remove(FormatSettings().ThousandSeparator);
    return StrToFloatDef(t, 0);
}

std::optional<Decimal> TextoADecimal(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    return StrToDecimal(texto);
}

TDateTime TextoAFechaHora(const QString &texto)
{
    TDateTime fecha;
    return TryStrToDateTime(texto, fecha) ? fecha : TDateTime();
}

QString ValorSQL(const QVariant &valor, const QString &opciones)
{
    QString texto;
    TDateTime fecha;
    // Reals and dates are taken before VariantATexto, which would write them by the user's
    // settings. 2.5 becomes 2.500000; decimals beyond the sixth are rounded away.
    if (EsReal(valor))
        texto = FormatFloat(QStringLiteral("0.000000"), valor.toDouble(), FormatoSQL());
    else if (EsEntero(valor))
        texto = valor.toString();
    else if (EsFecha(valor, fecha))
        texto = fecha.IsEmpty() ? ParametrosAplicacion.FechaVaciaSQL : FechaSQL(fecha, true);
    else
        texto = VariantATexto(valor);
    if (opciones.contains(QLatin1String("Desentrecomillar")))
        return texto;
    return Entrecomillar(texto);
}

QString VariantATexto(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull() || EsUnByte(valor))
        return {};
    // A list stands for its first element; an empty list yields an invalid QVariant and so an
    // empty text.
    if (valor.typeId() == QMetaType::QVariantList)
        return VariantATexto(valor.toList().value(0));
    if (valor.typeId() == QMetaType::QStringList)
        return valor.toStringList().value(0);
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (EsReal(valor))
        return FloatToStr(valor.toDouble());
    // Dates come before the general conversion, since QVariant would write a QDateTime in Qt's own
    // form.
    TDateTime fecha;
    if (EsFecha(valor, fecha))
        return DateTimeToStr(fecha);
    if (valor.canConvert<QString>())
        return valor.toString();
    return {};
}

int VariantAEntero(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return 0;
    if (EsEntero(valor) || EsUnByte(valor)) {
        bool ok = false;
        const qlonglong v = valor.toLongLong(&ok);
        // A number beyond the int range gives 0 instead of being cut: 3000000000 becomes 0.
        return ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? int(v) : 0;
    }
    // Lists are read through the text of their first element, so a QVariantList holding true gives
    // "True" and hence 0, while a bare true gives -1.
    if (valor.typeId() == QMetaType::QVariantList || valor.typeId() == QMetaType::QStringList ||
        valor.typeId() == QMetaType::QString)
        return StrToIntDef(VariantATexto(valor).trimmed(), 0);
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool() ? -1 : 0; // the platform's true is -1
    if (EsReal(valor)) {
        const double v = std::nearbyint(valor.toDouble()); // banker's rounding, as the platform converts
        // 2.5 gives 2 and 3.5 gives 4. NaN fails both comparisons and gives 0, as does a number
        // outside the int range.
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? int(v) : 0;
    }
    return 0;
}

QString SiNo(bool valor)
{
    return valor ? QStringLiteral("SI") : QStringLiteral("NO");
}

double FloatValido(double valor, double defecto)
{
    return std::isfinite(valor) ? valor : defecto;
}

double Redondear(double valor)
{
    // Half goes away from zero: the sign is set aside, a little over one half added and the
    // fraction cut. The extra 0.0000001 lifts halves that binary storage left slightly short:
    // 1.005 * 100 is held as 100.49999999999999 and still gives 101.
    const double absoluto = std::fabs(valor) + 0.5000001;
    double entero;
    // Beyond this bound the cast to qint64 could overflow, which is undefined in C++. NaN fails
    // the comparison too and passes through the other branch as NaN.
    if (absoluto < 9.2e18) {
        entero = static_cast<double>(static_cast<qint64>(absoluto));
    } else {
        const double parte = std::trunc(std::fabs(valor));
        entero = parte + (std::fabs(valor) - parte > 0.5 ? 1 : 0);
    }
    return valor < 0 ? -entero : entero;
}

double RedondearDecimales(int decimales, double valor)
{
    // Negative decimals round before the point: with -2, 1250 becomes 12.5, then 13, then 1300.
    const double escala = std::pow(10.0, decimales);
    const double resultado = Redondear(valor * escala) / escala;
    return std::isfinite(resultado) ? resultado : valor;
}

Decimal DecimalDeDouble(double valor)
{
    // Fifteen significant digits drop the binary remainder: 0.1 + 0.2 is stored as
    // 0.30000000000000004 and becomes 0.3.
    if (std::isfinite(valor))
        if (std::optional<Decimal> exacto = Decimal::Parse(QString::number(valor, 'g', 15)))
            return exacto->Normalized();
    throw EBcdOverflowException(QStringLiteral("'%1' is not a valid BCD value").arg(FloatToStr(valor)));
}

Decimal RedondearDecimales(int decimales, const Decimal &valor)
{
    // The lower limit keeps the unit built below within MaxDigits: 10 raised to MaxDigits - 1 has
    // exactly that many digits.
    decimales = std::clamp(decimales, 1 - Decimal::MaxDigits, Decimal::MaxScale);
    if (decimales >= 0)
        return valor.Rescaled(decimales, Rounding::HalfAwayFromZero);
    Decimal unidad = 1;
    for (int i = decimales; i < 0; ++i)
        unidad *= 10;
    return valor.Divided(unidad, 0, Rounding::HalfAwayFromZero) * unidad;
}

namespace {

// The warning of a typed value that is not of its kind; none without a caption (a silent check).
void AvisarValorIncorrecto(const QString &titulo)
{
    if (!titulo.isEmpty())
        MensajeAviso(QStringLiteral("¡El valor de ") + titulo + QStringLiteral(" es incorrecto! Repita por favor."));
}

} // namespace

QString TextoImporte(const Decimal &valor, int decimales)
{
    const int d = std::clamp(decimales, 0, Decimal::MaxScale);
    return FormatFloat(d > 0 ? QStringLiteral("#,##0.") + QString(d, QLatin1Char('0')) : QStringLiteral("#,##0"),
                       valor);
}

bool EsEnteroValido(const QString &texto, const QString &titulo)
{
    int valor = 0;
    if (TryStrToInt(texto, valor))
        return true;
    AvisarValorIncorrecto(titulo);
    return false;
}

bool EsNumeroValido(const QString &texto, const QString &titulo)
{
    double valor = 0;
    if (TryStrToFloat(texto, valor))
        return true;
    AvisarValorIncorrecto(titulo);
    return false;
}

std::optional<Decimal> NumeroValido(const QString &texto, const QString &titulo)
{
    Decimal valor;
    if (TryStrToDecimal(texto, valor))
        return valor;
    AvisarValorIncorrecto(titulo);
    return std::nullopt;
}

bool EsEnteroCortoValido(const QString &texto, const QString &titulo)
{
    int valor = 0;
    if (TryStrToInt(texto, valor) && valor >= -32768 && valor <= 32767)
        return true;
    AvisarValorIncorrecto(titulo);
    return false;
}

bool EsHoraValida(const QString &texto, const QString &titulo)
{
    TDateTime hora;
    if (TryStrToTime(texto, hora))
        return true;
    if (!titulo.isEmpty())
        MensajeAviso(QStringLiteral("¡La hora de ") + titulo + QStringLiteral(" es incorrecta! Repita por favor."));
    return false;
}

bool EsFechaValida(const QString &texto, const QString &titulo)
{
    TDateTime fecha;
    // The first of January 1890 itself is refused, as the comparison is strict.
    if (TryStrToDate(texto, fecha) && fecha > EncodeDate(1890, 1, 1))
        return true;
    if (!titulo.isEmpty())
        MensajeAviso(QStringLiteral("¡La fecha de ") + titulo + QStringLiteral(" es incorrecta! Repita por favor."));
    return false;
}

bool CondicionUsuarioValida(const QString &condicion, const std::function<bool(const QString &)> &oculta)
{
    // One pass over the text, with quoted stretches skipped whole, so a ";" or "--" inside a
    // literal does not count. An empty condition is accepted.
    int parentesis = 0;
    for (qsizetype i = 0; i < condicion.size(); ++i) {
        const QChar c = condicion[i];
        const QChar siguiente = i + 1 < condicion.size() ? condicion[i + 1] : QChar();
        if (c == u'\'' || c == u'"' || c == u'[') {
            // A literal or a quoted name: up to its closing mark, doubled marks inside.
            const QChar cierre = c == u'[' ? QChar(u']') : c;
            const qsizetype inicio = i + 1;
            for (++i; i < condicion.size(); ++i) {
                if (condicion[i] != cierre)
                    continue;
                // A doubled quote belongs to the content, so both characters are passed: 'a''b'
                // ends at the last quote. A "]" ends the name at once.
                if (cierre != u']' && i + 1 < condicion.size() && condicion[i + 1] == cierre) {
                    ++i;
                    continue;
                }
                break;
            }
            if (i >= condicion.size())
                return false;
            // Names in double quotes or brackets are put to oculta without their marks; texts in
            // single quotes are values and are not.
            if (c != u'\'' && oculta && oculta(condicion.mid(inicio, i - inicio)))
                return false;
            continue;
        }
        if (c == u';' || (c == u'-' && siguiente == u'-') || (c == u'/' && siguiente == u'*') ||
            (c == u'*' && siguiente == u'/'))
            return false;
        // The depth is tested at each ")", so ")(" is refused although its count would end at 0.
        if (c == u'(')
            ++parentesis;
        else if (c == u')' && --parentesis < 0)
            return false;
        else if (c.isLetter() || c == u'_' || c == u'@') {
            // A name is collected whole and a point ends it, so "clientes.nif" asks oculta about
            // "clientes" and then "nif".
            const qsizetype inicio = i;
            while (i + 1 < condicion.size() && (condicion[i + 1].isLetterOrNumber() || condicion[i + 1] == u'_'))
                ++i;
            if (oculta && oculta(condicion.mid(inicio, i - inicio + 1)))
                return false;
        }
    }
    return parentesis == 0;
}

QString TablaDeSentencia(const QString &sentencia)
{
    // Line breaks become blanks so that a FROM beginning a line is found too; it must be in
    // capitals. "SELECT Codigo FROM clientes WHERE Activo = 1" becomes "SELECT Codigo|clientes
    // WHERE Activo = 1", and the first word after the mark gives CLIENTES.
    QString t = sentencia;
    t.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t = t.trimmed();
    t.replace(QStringLiteral("  "), QStringLiteral(" "));
    t.replace(QStringLiteral(" FROM "), QStringLiteral("|"));
    t = t.trimmed();
    const int barra = t.indexOf(QLatin1Char('|'));
    if (barra < 0)
        return {};
    const QString resto = t.mid(barra + 1).trimmed();
    return resto.section(QLatin1Char(' '), 0, 0).trimmed().toUpper();
}

bool EsTablaGeneral(const QString &tabla)
{
    return ResolverNombreTabla(tabla).General;
}

bool EsTablaTemporal(const QString &tabla)
{
    return ResolverNombreTabla(tabla).Temporal;
}

QString CondicionRangoSQL(const QString &campo, const QString &desde, const QString &hasta, const QString &tipo)
{
    const bool comoEntero = tipo == QLatin1String("CAST_AS_INTEGER");
    const bool entero = comoEntero || tipo == QLatin1String("ftInteger") || tipo == QLatin1String("ftSmallint");
    const bool real = tipo == QLatin1String("ftFloat") || tipo == QLatin1String("ftBCD");
    const bool fecha = tipo == QLatin1String("ftDate") || tipo == QLatin1String("ftDateTime");

    // Every value is rewritten from what it means, so no text of a range
    // dialog ever reaches the statement as it was typed.
    auto literal = [&](const QString &valor) {
        if (entero) {
            int n = 0;
            return TryStrToInt(valor, n) ? QString::number(n) : QStringLiteral("0");
        }
        if (real)
            return FloatToStr(TextoAFloat(valor), FormatoSQL());
        if (fecha)
            return Entrecomillar(FechaSQL(TextoAFechaHora(valor), false));
        return Entrecomillar(valor);
    };
    // The bounds are compared after rewriting, so "7" and "07" count as equal for an integer and
    // give one "=" test.
    const QString d = literal(desde), h = literal(hasta);

    // A range open at its start also takes in rows without a value. For numbers, 0 means open: an
    // ftInteger range with both bounds empty on Importe gives ((Importe = 0) OR (Importe IS
    // NULL)).
    bool aceptaNulos = false;
    if (tipo == QLatin1String("ftString") || fecha)
        aceptaNulos = desde.isEmpty();
    else if (entero)
        aceptaNulos = d == QLatin1String("0");
    else if (real)
        aceptaNulos = TextoAFloat(desde) == 0;

    const QString expresion = comoEntero ? QStringLiteral("CAST(") + campo + QStringLiteral(" AS INTEGER)") : campo;
    QString condicion;
    if (d != h) {
        if (comoEntero)
            condicion = QStringLiteral("(") + expresion + QStringLiteral(" >= ") + d + QStringLiteral(" AND  ") +
                        expresion + QStringLiteral(" <= ") + h + QStringLiteral(")");
        else
            condicion = QStringLiteral("(") + campo + QStringLiteral(" >= ") + d + QStringLiteral(" AND ") + campo +
                        QStringLiteral(" <= ") + h + QStringLiteral(")");
    } else {
        condicion = QStringLiteral("(") + expresion + QStringLiteral(" = ") + d + QStringLiteral(")");
    }
    if (aceptaNulos)
        condicion = QStringLiteral("(") + condicion + QStringLiteral(" OR (") + campo + QStringLiteral(" IS NULL))");
    return condicion;
}

QString AjustarNulosSQL(const QString &sentencia)
{
    QString resultado = sentencia;
    bool enLiteral = false;
    // Double quotes outside single-quoted literals become single ones: Nombre = "x" turns into
    // Nombre = 'x'. A doubled single quote inside a literal switches the flag twice and so leaves
    // it set.
    for (QChar &c : resultado) {
        if (c == QLatin1Char('\''))
            enLiteral = !enLiteral;
        else if (c == QLatin1Char('"') && !enLiteral)
            c = QLatin1Char('\'');
    }
    return resultado;
}

} // namespace qvn

// Shared helpers for values: date parts and names, conversions between texts,
// variants and numbers in the user's format, rounding, amounts in Spanish
// words, input checks with the system's warnings, and the pieces of SQL text
// the data services build. Every text value that goes into SQL is quoted by
// Entrecomillar, which doubles inner quotes.
#pragma once

#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace qvn {

int AnioDeFecha(TDateTime fecha);
int MesDeFecha(TDateTime fecha);
int DiaDeFecha(TDateTime fecha);
// The day is kept, or the month's last day when it does not exist; the time too.
TDateTime SumarMeses(int meses, TDateTime fecha);
int AnioCuatroCifras(int anio);
QString NombreMes(int mes);
QString NombreDiaSemana(int dia);

// 0 when the text is not a number. "PuntoDecimal": the text uses "." for the
// decimals and "," for thousands; else the user's thousands separator is dropped.
double TextoAFloat(const QString &texto, const QString &opciones = QString());
// A number as the user writes it, read straight into its exact value
// (StrToDecimal: "1.234,56", "-0,01", "1e3"): std::nullopt for a blank text;
// a text that is not a number, or has more than 38 digits, raises
// EConvertError, never gives 0.
std::optional<Decimal> TextoADecimal(const QString &texto);
TDateTime TextoAFechaHora(const QString &texto);
// The literal of a value inside INSERT and UPDATE texts, quoted unless the
// options hold "Desentrecomillar".
QString ValorSQL(const QVariant &valor, const QString &opciones = QString());
QString VariantATexto(const QVariant &valor);
// The date in FormatoFechaSQL, followed by " hh:nn:ss" when conHora.
QString FechaSQL(TDateTime fecha, bool conHora);
int VariantAEntero(const QVariant &valor);
QString SiNo(bool valor);
double FloatValido(double valor, double defecto);
// Halves away from zero.
double Redondear(double valor);
double RedondearDecimales(int decimales, double valor);
// A double amount as it reads (its 15 significant digits), for the double
// edges of the exact services; past 38 digits, or not finite, it raises
// EBcdOverflowException.
Decimal DecimalDeDouble(double valor);
// The exact rounding of amounts: to decimales decimals (fewer than 0 rounds
// to tens, hundreds, ...), halves away from zero (2.675 -> 2.68, -0.5 -> -1).
Decimal RedondearDecimales(int decimales, const Decimal &valor);

// An amount as the screen shows it outside a grid's mask: the program's
// separators, a zero before the decimal separator and the currency's
// Decimales decimals, halves away from zero ("1.595,00", "0,85").
QString TextoImporte(const Decimal &valor, int decimales);

// The amount in Spanish words, each word followed by a blank: lower-case
// masculine, or upper-case feminine under "FEMENINO". Amounts of one
// thousand million or more are refused with a warning and give "".
// Read on the amount rounded to cents, halves away from zero.
QString NumeroEnLetras(const Decimal &valor, const QString &opciones = QString());
QString NumeroEnLetras(double valor, const QString &opciones = QString());
// Scale "Millones", "Miles" or "Unidades"; three digits.
QString GrupoEnLetras(const QString &escala, const QString &digitos);
QString CentenasEnLetras(const QString &escala, const QString &digitos);
QString DecenasEnLetras(const QString &escala, const QString &digitos);
QString UnidadesEnLetras(const QString &escala, const QString &digitos);

// Checks that warn (collected in a silent process) when a caption is given.
bool EsEnteroValido(const QString &texto, const QString &titulo);
bool EsNumeroValido(const QString &texto, const QString &titulo);
// The exact number of a typed text (TextoADecimal), or std::nullopt after
// EsNumeroValido's warning for a text that is not one, a blank one included.
std::optional<Decimal> NumeroValido(const QString &texto, const QString &titulo);
bool EsFechaValida(const QString &texto, const QString &titulo);
// An integer from -32768 to 32767; its warning is EsEnteroValido's.
bool EsEnteroCortoValido(const QString &texto, const QString &titulo);
bool EsHoraValida(const QString &texto, const QString &titulo);

QString TablaDeSentencia(const QString &sentencia);
// The kind of a table name (ResolverNombreTabla).
bool EsTablaGeneral(const QString &tabla);
bool EsTablaTemporal(const QString &tabla);
// Range condition on a field; the type is a field-type name ("ftString",
// "ftInteger", "ftSmallint", "ftFloat", "ftBCD", "ftDate", "ftDateTime") or "CAST_AS_INTEGER".
QString CondicionRangoSQL(const QString &campo, const QString &desde, const QString &hasta, const QString &tipo);
// A condition a user typed for a WHERE (a saved filter, a listing filter):
// false when, outside its quoted literals, it holds ";" or a comment, when
// its quotes or parentheses do not balance, or when it names a column that
// Oculta hides from the user.
bool CondicionUsuarioValida(const QString &condicion, const std::function<bool(const QString &)> &oculta = {});
// Double quotes become single quotes, except inside quoted literals.
QString AjustarNulosSQL(const QString &sentencia);

} // namespace qvn

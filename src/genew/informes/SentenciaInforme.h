// The statement of a custom report, made from its lists: the SELECT with its
// FROM and JOIN lines, WHERE and ORDER BY; the parameter tokens and column
// titles a statement carries; and the test statement its validation runs.
// Parameters are ":" + a type marker ("$" text, "#" number, "&" date, "*"
// list) + a name, optionally with a default in parentheses, ending at a blank.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// What names a column of a statement (SELECT x AS "Title").
inline const QString AliasColumna = QStringLiteral(" AS ");

struct TDefinicionInforme;

// The text before the first occurrence of Marca (the whole text without one).
QString TextoAntesDe(const QString &Texto, const QString &Marca);
// The text after the first occurrence of Marca (empty without one).
QString TextoDespuesDe(const QString &Texto, const QString &Marca);

// The generator input: five lines "Tablas=", "Campos=", "Restricciones=",
// "Ordenacion=", "Vinculos="; items followed by ",", restrictions by "·".
QString EntradaGeneradorSentencia(const TDefinicionInforme &Definicion);
// The statement, lines ending in CR LF; empty when nothing is selected.
QString GenerarSentenciaSQL(const QString &Entrada);

// The distinct parameter tokens (marker and name, default included), one per
// line, in the marker order ":#", ":&", ":$", ":*".
QString ParametrosSentencia(const QString &Sentencia);
// The distinct column titles (" AS '" + title + "'"), one per line, quoted.
QString TitulosSentencia(const QString &Sentencia);

// The text with every whole occurrence of the token replaced: an occurrence
// followed by a letter, digit, "_" or "(" belongs to a longer token.
QString ReemplazarParametro(const QString &Texto, const QString &Token, const QString &Valor);

// The validation's test statement: one line, "SELECT TOP 1 ", every parameter
// by a neutral literal ("0", '1/1/1900', '' for texts and lists).
QString SentenciaPruebaInforme(const QString &Sentencia);

// The order list is consistent with the groups when it has at least as many
// items and starts with them (compared by the text before the first blank).
bool OrdenacionCoherenteConGrupos(const QStringList &Ordenacion, const QStringList &Grupos);
// Puts the groups at the top of the order list and drops, per position, one
// later item naming the same column (the text before " AS ").
QStringList OrdenacionCorregidaPorGrupos(const QStringList &Ordenacion, const QStringList &Grupos);

} // namespace qvn

// The arithmetic of calculation rules and user formulas. EvaluarExpresion
// reads a formula without parentheses: "." and "," are the decimal point,
// "x" multiplies and ":" divides, terms are added at "+" and "-", factors are
// applied left to right by "*", "/" and "#" (rounds the value so far to a
// multiple of the next factor), and a sign right after an operator belongs to
// the operand. EvaluarFormula puts values in for names and works out the
// innermost parentheses first. Neither ever raises: an unreadable factor
// counts 1, a division by zero gives 0 and unbalanced parentheses give 0, as
// callers wanting only a figure expect; Valida, when given, says whether the
// text was a sound formula (false in exactly those three cases), for the
// callers that must not store a figure from a broken one.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

double EvaluarExpresion(const QString &Expresion, bool *Valida = nullptr);

// Valores: Name=Value lines; each name is replaced where it stands as a whole
// operand, never inside a longer name.
double EvaluarFormula(const QString &Formula, const QStringList &Valores = {}, bool *Valida = nullptr);

// Replaces the operand Nombre (a whole name: not part of a longer one) by Valor.
QString ReemplazarOperando(const QString &Formula, const QString &Nombre, const QString &Valor);

} // namespace qvn

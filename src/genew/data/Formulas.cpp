/*
 * A formula is reduced as text: EvaluarFormula first writes the values over their names, then
 * swaps the innermost parenthesis for its figure, pass after pass, until a flat expression is left
 * for EvaluarExpresion. That one scans once from left to right with a single shared position,
 * building a term from its factors and adding it to the total. Errors do not stop the scan; they
 * only clear a flag that is handed back at the end.
 */
#include "Formulas.h"

#include "FuncionesValores.h"

#include <QRegularExpression>
#include <cmath>

namespace qvn {

namespace {

bool EsOperador(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'#';
}

// A factor's text read as a number; the text must be digits with at most one point.
bool LeerFactor(const QString &Texto, double &Valor)
{
    static const QRegularExpression numero(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!numero.match(Texto).hasMatch())
        return false;
    bool ok = false;
    Valor = Texto.toDouble(&ok);
    return ok;
}

// A number as text the evaluator reads back, never in exponent notation.
QString TextoNumero(double Valor)
{
    // An exponent such as 1e-05 would be split at its minus sign when read back. Twelve decimals
    // are kept, so 0.5 passes through "0.500000000000" to "0.5", and anything that rounds to zero
    // there becomes "0".
    QString texto = QString::number(Valor, 'f', 12);
    if (texto.contains(QLatin1Char('.'))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    return texto == u"-0" ? QStringLiteral("0") : texto;
}

} // namespace

double EvaluarExpresion(const QString &Expresion, bool *Valida)
{
    QString t;
    for (QChar c : Expresion) {
        if (c.isSpace())
            continue;
        if (c == u',')
            c = u'.';
        else if (c == u'x' || c == u'X')
            c = u'*';
        else if (c == u':')
            c = u'/';
        t.append(c);
    }
    bool valida = !t.isEmpty();
    const qsizetype n = t.size();
    qsizetype pos = 0;
    // The signs in front of an operand.
    auto leerSigno = [&] {
        int signo = 1;
        while (pos < n && (t[pos] == u'+' || t[pos] == u'-')) {
            if (t[pos] == u'-')
                signo = -signo;
            ++pos;
        }
        return signo;
    };
    // Takes everything up to the next operator. A name left without a value, or nothing at all as
    // after the last sign of "3+", clears valida and counts 1, so "3+" gives 4.
    auto leerFactor = [&] {
        const qsizetype inicio = pos;
        while (pos < n && !EsOperador(t[pos]))
            ++pos;
        double valor = 0;
        if (!LeerFactor(t.mid(inicio, pos - inicio), valor)) {
            valida = false;
            return 1.0;
        }
        return valor;
    };
    double total = 0;
    while (pos < n) {
        const int signoTermino = leerSigno();
        double termino = leerFactor();
        while (pos < n && (t[pos] == u'*' || t[pos] == u'/' || t[pos] == u'#')) {
            const QChar operador = t[pos++];
            // Read in its own statement because both lambdas move pos: the sign has to be consumed
            // before the factor.
            const int signo = leerSigno();
            const double factor = signo * leerFactor();
            if (operador == u'*') {
                termino *= factor;
            } else if (operador == u'/') {
                if (factor == 0) {
                    valida = false;
                    termino = 0;
                } else {
                    termino /= factor;
                }
            } else if (factor != 0) {
                // 7#5 rounds 1.4 to 1 and gives 5. A zero factor leaves the term as it was and the
                // formula still valid.
                termino = Redondear(termino / factor) * factor;
            }
        }
        total += signoTermino * termino;
    }
    if (Valida)
        *Valida = valida;
    return total;
}

QString ReemplazarOperando(const QString &Formula, const QString &Nombre, const QString &Valor)
{
    if (Nombre.isEmpty())
        return Formula;
    // The name is matched case-sensitively and escaped, so its characters are taken literally.
    // Replacing A in "A*AB+A_1" touches only the first A.
    const QRegularExpression operando(QStringLiteral("(?<![\\p{L}\\p{N}_])") + QRegularExpression::escape(Nombre) +
                                      QStringLiteral("(?![\\p{L}\\p{N}_])"));
    QString resultado = Formula;
    return resultado.replace(operando, Valor);
}

double EvaluarFormula(const QString &Formula, const QStringList &Valores, bool *Valida)
{
    QString texto = Formula;
    // Replacement runs in list order over the text already changed, so a value containing a later
    // name is replaced in turn. "A=" empties the operand, which then counts as unreadable.
    for (const QString &par : Valores) {
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        if (igual > 0)
            texto = ReemplazarOperando(texto, par.left(igual).trimmed(), par.mid(igual + 1).trimmed());
    }
    bool valida = true;
    for (;;) {
        const qsizetype cierre = texto.indexOf(QLatin1Char(')'));
        // The last "(" before the first ")" opens an innermost pair. With no ")" left, a search
        // for any "(" tells a finished formula from an unbalanced one.
        const qsizetype apertura =
            cierre < 0 ? texto.indexOf(QLatin1Char('(')) : texto.lastIndexOf(QLatin1Char('('), cierre);
        if (cierre < 0 && apertura < 0)
            break;
        if (cierre < 0 || apertura < 0) {
            if (Valida)
                *Valida = false;
            return 0;
        }
        bool parcial = true;
        const double valor = EvaluarExpresion(texto.mid(apertura + 1, cierre - apertura - 1), &parcial);
        valida = valida && parcial;
        texto = texto.left(apertura) + TextoNumero(valor) + texto.mid(cierre + 1);
        // A negative result after a minus leaves two signs: 5-(2-4) becomes "5--2", then "5+2",
        // which gives 7.
        texto.replace(QStringLiteral("--"), QStringLiteral("+"));
    }
    bool final = true;
    const double resultado = EvaluarExpresion(texto, &final);
    if (Valida)
        *Valida = valida && final;
    return resultado;
}

} // namespace qvn

#include "ReemplazoTexto.h"

#include <array>
#include <memory>

namespace qvn {

namespace {

char16_t Plegado(QChar c, bool IgnorarMayusculas)
{
    return IgnorarMayusculas ? c.toCaseFolded().unicode() : c.unicode();
}

} // namespace

QString StringReplaceBoyerMoore(const QString &aSourceString, const QString &aFindString, const QString &aReplaceString,
                                TReplaceFlags Flags, const QString & /*Opciones*/)
{
    const qsizetype n = aSourceString.size();
    const qsizetype m = aFindString.size();
    if (m == 0 || m > n)
        return aSourceString;
    const bool ignorar = Flags.testFlag(TReplaceFlag::rfIgnoreCase);
    // One entry per 16-bit code: the distance from a character to the pattern's end.
    auto salto = std::make_unique<std::array<qsizetype, 65536>>();
    salto->fill(m);
    for (qsizetype i = 0; i < m - 1; ++i)
        (*salto)[Plegado(aFindString[i], ignorar)] = m - 1 - i;

    QString resultado;
    qsizetype copiado = 0;
    qsizetype fin = m - 1; // the window's last position
    bool alguno = false;
    while (fin < n) {
        qsizetype k = 0;
        while (k < m && Plegado(aSourceString[fin - k], ignorar) == Plegado(aFindString[m - 1 - k], ignorar))
            ++k;
        if (k < m) {
            fin += (*salto)[Plegado(aSourceString[fin], ignorar)];
            continue;
        }
        const qsizetype inicio = fin - m + 1;
        resultado += QStringView(aSourceString).mid(copiado, inicio - copiado);
        resultado += aReplaceString;
        copiado = inicio + m;
        alguno = true;
        if (!Flags.testFlag(TReplaceFlag::rfReplaceAll))
            break;
        fin = copiado + m - 1;
    }
    if (!alguno)
        return aSourceString;
    resultado += QStringView(aSourceString).mid(copiado);
    return resultado;
}

} // namespace qvn

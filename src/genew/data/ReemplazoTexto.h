// Replacing a pattern in a text with a Boyer-Moore-Horspool search, as the
// SQL layer and the service form use it: all occurrences or the first, with
// or without regard to letter case.
#pragma once

#include <QFlags>
#include <QString>

namespace qvn {

enum class TReplaceFlag
{
    rfReplaceAll = 0x1,
    rfIgnoreCase = 0x2
};
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)

// An empty pattern, or one that does not occur, gives the source unchanged.
// Ignoring case, the skip table is built on case-folded characters, so a
// match in another case is found. Opciones has no effect.
QString StringReplaceBoyerMoore(const QString &aSourceString, const QString &aFindString, const QString &aReplaceString,
                                TReplaceFlags Flags, const QString &Opciones = {});

} // namespace qvn

// Text comparison as the server's SQL_Latin1_General_CP1_CI_AI collation does
// it: case and accents are ignored, trailing blanks do not count, and LIKE
// understands %, _, [set] and [^set]. Shared by the SQLite collation, LIKE,
// CHARINDEX and REPLACE so that every text comparison follows one rule.
#pragma once

#include <QString>

namespace qvn::sql {

// The name under which the collation is installed on every session.
inline constexpr const char *kCollationName = "QVN_CI_AI";

// Compares two UTF-8 texts; < 0, 0 or > 0.
int CompareCiAi(const char *a, int lengthA, const char *b, int lengthB);
// The folded form of one character: lower case without accents.
char32_t FoldChar(char32_t c);
// The folded form of a text, one folded character per character of the text.
QString FoldText(const QString &text);
// T-SQL LIKE, case and accent insensitive; escape is 0 when the pattern has none.
bool LikeCiAi(const QString &pattern, const QString &text, QChar escape = QChar());

} // namespace qvn::sql

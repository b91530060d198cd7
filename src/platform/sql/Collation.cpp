#include "Collation.h"

#include <array>

namespace qvn::sql {

namespace {

// Folding of the Latin ranges precomputed; other characters fold through Qt.
constexpr char32_t kTableSize = 0x250;

const std::array<char32_t, kTableSize> &FoldTable()
{
    static const std::array<char32_t, kTableSize> table = [] {
        std::array<char32_t, kTableSize> t{};
        for (char32_t c = 0; c < kTableSize; ++c) {
            QChar ch(static_cast<char16_t>(c));
            const QString decomposed = ch.decomposition();
            if (!decomposed.isEmpty() && ch.decompositionTag() == QChar::Canonical)
                ch = decomposed.front();
            t[c] = ch.toCaseFolded().unicode();
        }
        // Letters without a canonical decomposition that the collation still equates.
        t[0xF8] = t[0xD8] = U'o';
        t[0xF0] = t[0xD0] = U'd';
        return t;
    }();
    return table;
}

inline char32_t DecodeUtf8(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t value = c & (0x3F >> extra);
    while (extra-- > 0 && p < end)
        value = (value << 6) | (*p++ & 0x3F);
    return value;
}

int TrimmedLength(const char *s, int length)
{
    while (length > 0 && s[length - 1] == ' ')
        --length;
    return length;
}

} // namespace

char32_t FoldChar(char32_t c)
{
    if (c < kTableSize)
        return FoldTable()[c];
    if (c > 0xFFFF)
        return c;
    QChar ch(static_cast<char16_t>(c));
    const QString decomposed = ch.decomposition();
    if (!decomposed.isEmpty() && ch.decompositionTag() == QChar::Canonical)
        ch = decomposed.front();
    return ch.toCaseFolded().unicode();
}

int CompareCiAi(const char *a, int lengthA, const char *b, int lengthB)
{
    lengthA = TrimmedLength(a, lengthA);
    lengthB = TrimmedLength(b, lengthB);
    auto pa = reinterpret_cast<const unsigned char *>(a);
    auto pb = reinterpret_cast<const unsigned char *>(b);
    const auto endA = pa + lengthA;
    const auto endB = pb + lengthB;
    const auto &table = FoldTable();
    while (pa < endA && pb < endB) {
        if (*pa < 0x80 && *pb < 0x80) {
            const char32_t ca = table[*pa++];
            const char32_t cb = table[*pb++];
            if (ca != cb)
                return ca < cb ? -1 : 1;
            continue;
        }
        const char32_t ca = FoldChar(DecodeUtf8(pa, endA));
        const char32_t cb = FoldChar(DecodeUtf8(pb, endB));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (pa < endA)
        return 1;
    if (pb < endB)
        return -1;
    return 0;
}

QString FoldText(const QString &text)
{
    QString folded(text.size(), Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        folded[i] = QChar(static_cast<char16_t>(FoldChar(text[i].unicode())));
    return folded;
}

namespace {

// Matches pattern p from index pi against text t from ti; both folded.
bool Match(const QString &p, int pi, const QString &t, int ti, QChar escape)
{
    while (pi < p.size()) {
        const QChar c = p[pi];
        if (!escape.isNull() && c == escape && pi + 1 < p.size()) {
            if (ti >= t.size() || t[ti] != p[pi + 1])
                return false;
            pi += 2;
            ++ti;
            continue;
        }
        if (c == QLatin1Char('%')) {
            while (pi < p.size() && p[pi] == QLatin1Char('%'))
                ++pi;
            if (pi == p.size())
                return true;
            for (int k = ti; k <= t.size(); ++k)
                if (Match(p, pi, t, k, escape))
                    return true;
            return false;
        }
        if (ti >= t.size())
            return false;
        if (c == QLatin1Char('_')) {
            ++pi;
            ++ti;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const int close = p.indexOf(QLatin1Char(']'), pi + 2);
            if (close > pi) {
                int k = pi + 1;
                const bool negate = p[k] == QLatin1Char('^');
                if (negate)
                    ++k;
                bool found = false;
                for (; k < close; ++k) {
                    if (k + 2 < close && p[k + 1] == QLatin1Char('-')) {
                        if (t[ti] >= p[k] && t[ti] <= p[k + 2])
                            found = true;
                        k += 2;
                    } else if (p[k] == t[ti]) {
                        found = true;
                    }
                }
                if (found == negate)
                    return false;
                pi = close + 1;
                ++ti;
                continue;
            }
        }
        if (c != t[ti])
            return false;
        ++pi;
        ++ti;
    }
    return ti == t.size();
}

} // namespace

bool LikeCiAi(const QString &pattern, const QString &text, QChar escape)
{
    QString folded = FoldText(text);
    // Trailing blanks of the value do not defeat a pattern without them, as on the server.
    QString p = FoldText(pattern);
    if (Match(p, 0, folded, 0, escape))
        return true;
    int end = folded.size();
    while (end > 0 && folded[end - 1] == QLatin1Char(' '))
        --end;
    return end < folded.size() && Match(p, 0, folded.left(end), 0, escape);
}

} // namespace qvn::sql

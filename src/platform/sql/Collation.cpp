#include "Collation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// The character at i, a surrogate pair read as one character as the UTF-8 texts matched hold it; i is left on
// its last unit.
char32_t CharAt(const QString &s, qsizetype &i)
{
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        i += 1;
        return QChar::surrogateToUcs4(s[i - 1], s[i]);
    }
    return s[i].unicode();
}

// The folded form of an ASCII character, as the table holds it: its lower case.
constexpr char32_t FoldAscii(unsigned char c)
{
    return static_cast<unsigned>(c - 'A') < 26u ? c + ('a' - 'A') : c;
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
    // The ASCII bytes both texts start with fold alike: passed over eight at a time, as an index's seeks
    // compare keys that mostly share their start. The loop goes on from the first other byte.
    const auto common = pa + std::min(lengthA, lengthB);
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    while (common - pa >= 8) {
        std::uint64_t wa, wb;
        std::memcpy(&wa, pa, 8);
        std::memcpy(&wb, pb, 8);
        if (wa != wb || (wa & kHighBits) != 0)
            break;
        pa += 8;
        pb += 8;
    }
    while (pa < common && *pa == *pb && *pa < 0x80) {
        ++pa;
        ++pb;
    }
    while (pa < endA && pb < endB) {
        if (*pa < 0x80 && *pb < 0x80) {
            const char32_t ca = FoldAscii(*pa++);
            const char32_t cb = FoldAscii(*pb++);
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

LikePattern::LikePattern(const QString &pattern, QChar escape)
{
    const QString p = FoldText(pattern);
    const QChar folded = escape.isNull() ? QChar() : QChar(static_cast<char16_t>(FoldChar(escape.unicode())));
    segments_.emplace_back();
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        Atom atom;
        if (!folded.isNull() && c == folded && i + 1 < p.size()) {
            atom.c = CharAt(p, ++i);
        } else if (c == QLatin1Char('%')) {
            if (i == 0)
                percentFirst_ = true;
            if (i + 1 == p.size())
                percentLast_ = true;
            if (!segments_.back().empty())
                segments_.emplace_back();
            continue;
        } else if (c == QLatin1Char('_')) {
            atom.any = true;
        } else if (c == QLatin1Char('[') && p.indexOf(QLatin1Char(']'), i + 2) > i) {
            const qsizetype close = p.indexOf(QLatin1Char(']'), i + 2);
            Set set;
            qsizetype k = i + 1;
            set.negate = p[k] == QLatin1Char('^');
            if (set.negate)
                ++k;
            for (; k < close; ++k) {
                const char32_t low = CharAt(p, k);
                if (k + 2 < close && p[k + 1] == QLatin1Char('-')) {
                    k += 2;
                    set.ranges.emplace_back(low, CharAt(p, k));
                } else {
                    set.ranges.emplace_back(low, low);
                }
            }
            atom.set = static_cast<int>(sets_.size());
            sets_.push_back(std::move(set));
            i = close;
        } else {
            atom.c = CharAt(p, i);
        }
        segments_.back().push_back(atom);
    }
    if (segments_.size() > 1 && segments_.back().empty())
        segments_.pop_back();
    ChooseKey();
}

// The key is the atom that the fewest ASCII bytes match, the most selective guess without knowing the texts.
void LikePattern::ChooseKey()
{
    const auto &table = FoldTable();
    int fewest = 129;
    for (const auto &segment : segments_)
        for (const Atom &atom : segment) {
            if (atom.any)
                continue;
            std::array<bool, 128> ascii{};
            int count = 0;
            for (char32_t b = 0; b < 128; ++b)
                count += ascii[b] = AtomMatches(atom, table[b]);
            if (count < fewest) {
                fewest = count;
                key_ = atom;
                keyAscii_ = ascii;
                hasKey_ = true;
            }
        }
}

// Reads the characters as Matches does, so that it sees the same characters at the same places.
bool LikePattern::MayMatch(const unsigned char *p, const unsigned char *end) const
{
    while (p < end) {
        if (*p < 0x80) {
            if (keyAscii_[*p++])
                return true;
        } else if (AtomMatches(key_, FoldChar(DecodeUtf8(p, end)))) {
            return true;
        }
    }
    return false;
}

bool LikePattern::AtomMatches(const Atom &atom, char32_t c) const
{
    if (atom.any)
        return true;
    if (atom.set < 0)
        return atom.c == c;
    const Set &set = sets_[atom.set];
    bool found = false;
    for (const auto &[low, high] : set.ranges)
        if (c >= low && c <= high) {
            found = true;
            break;
        }
    return found != set.negate;
}

std::vector<std::u32string> LikePattern::FixedRuns() const
{
    std::vector<std::u32string> runs;
    for (const auto &segment : segments_) {
        std::u32string run;
        for (const Atom &atom : segment) {
            char32_t c = atom.c;
            bool fixed = !atom.any;
            if (fixed && atom.set >= 0) {
                const Set &set = sets_[atom.set];
                c = set.ranges.empty() ? 0 : set.ranges.front().first;
                for (const auto &[low, high] : set.ranges)
                    fixed = fixed && low == c && high == c;
                fixed = fixed && !set.negate && !set.ranges.empty();
            }
            if (fixed) {
                run += c;
            } else if (!run.empty()) {
                runs.push_back(std::move(run));
                run.clear();
            }
        }
        if (!run.empty())
            runs.push_back(std::move(run));
    }
    return runs;
}

bool LikePattern::SegmentAt(const std::vector<Atom> &segment, const char32_t *text) const
{
    for (size_t i = 0; i < segment.size(); ++i)
        if (!AtomMatches(segment[i], text[i]))
            return false;
    return true;
}

// Without backtracking: between '%' each part is taken at its leftmost place, which never loses a match.
bool LikePattern::MatchesFolded(const char32_t *text, qsizetype length) const
{
    const qsizetype count = static_cast<qsizetype>(segments_.size());
    if (count == 1 && !percentFirst_ && !percentLast_)
        return static_cast<qsizetype>(segments_[0].size()) == length && SegmentAt(segments_[0], text);
    qsizetype at = 0;
    for (qsizetype s = 0; s < count; ++s) {
        const std::vector<Atom> &segment = segments_[s];
        const qsizetype size = static_cast<qsizetype>(segment.size());
        if (size == 0)
            continue;
        if (s == 0 && !percentFirst_) {
            if (size > length || !SegmentAt(segment, text))
                return false;
            at = size;
            continue;
        }
        if (s == count - 1 && !percentLast_) {
            const qsizetype from = length - size;
            return from >= at && SegmentAt(segment, text + from);
        }
        const Atom &first = segment[0];
        bool found = false;
        for (qsizetype k = at; k + size <= length; ++k) {
            if (!first.any && first.set < 0 && text[k] != first.c)
                continue;
            if (SegmentAt(segment, text + k)) {
                at = k + size;
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool LikePattern::Matches(const char *utf8, int length) const
{
    auto p = reinterpret_cast<const unsigned char *>(utf8);
    const auto end = p + length;
    if (hasKey_ && !MayMatch(p, end))
        return false;
    thread_local std::vector<char32_t> folded;
    if (folded.size() < static_cast<size_t>(length))
        folded.resize(static_cast<size_t>(length));
    const auto &table = FoldTable();
    qsizetype n = 0;
    while (p < end)
        folded[n++] = *p < 0x80 ? table[*p++] : FoldChar(DecodeUtf8(p, end));
    if (MatchesFolded(folded.data(), n))
        return true;
    // Trailing blanks of the value do not defeat a pattern without them, as on the server.
    qsizetype trimmed = n;
    while (trimmed > 0 && folded[trimmed - 1] == U' ')
        --trimmed;
    return trimmed < n && MatchesFolded(folded.data(), trimmed);
}

bool LikeCiAi(const QString &pattern, const QString &text, QChar escape)
{
    const QByteArray utf8 = text.toUtf8();
    return LikePattern(pattern, escape).Matches(utf8.constData(), static_cast<int>(utf8.size()));
}

} // namespace qvn::sql

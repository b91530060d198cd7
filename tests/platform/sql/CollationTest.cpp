// LIKE with the case- and accent-insensitive collation: a text is refused
// from its bytes when none of its characters matches the pattern's most
// selective atom, and that refusal never changes an answer: the key letter
// accented, at either end of the text, behind a set, '_' or an escape,
// multi-byte characters and empty parts answer as the folded comparison does.
#include <platform/sql/Collation.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace qvn::sql;

namespace {

TEST(Collation, LikeAnswersAsTheFoldedComparison)
{
    const struct
    {
        const char *pattern;
        const char *text;
        bool matches;
        char escape = 0;
    } cases[] = {
        // the word anywhere, its letters in any case and accented
        {"%word%", "Tornillo 12 WÓRD", true},
        {"%word%", "Tornillo 12 Camión", false},
        {"%word%", "wórd", true},
        {"%word%", "ŴÒRD", true},
        {"%word%", "wor", false},
        {"%word%", "", false},
        {"%w[oó]rd%", "Acción 7 WÖRD", true},
        {"%w[oó]rd%", "Acción 7 WARD", false},
        // the key letter at the very start or end, or only accented
        {"w%", "Wx", true},
        {"w%", "xw", false},
        {"%w", "xW", true},
        {"%w", "xŵ", true},
        {"%w", "wx", false},
        {"w", "W", true},
        {"w", "ẃ", true},
        {"w", "", false},
        {"%d", "WÓRD  ", true},
        {"%d ", "word", false},
        {"%d ", "word ", true},
        // a set or '_' first, negated sets refusing the accented letter
        {"[wv]ord%", "Vórdice", true},
        {"%[wv]ord%", "xxord", false},
        {"[^a]%", "b", true},
        {"[^a]%", "á", false},
        {"%[^a]%", "ááá", false},
        {"%[^a]%", "ááb", true},
        {"[a-c]", "Ç", true},
        {"_ord", "word", true},
        {"_ord", "ord", false},
        {"%_ó%", "xo", true},
        {"___", "ñáé", true},
        {"___", "ña", false},
        {"%", "", true},
        {"_%", "", false},
        // escapes
        {"%!%%", "10%", true, '!'},
        {"%!%%", "100", false, '!'},
        {"%!_x", "a_X", true, '!'},
        {"%!_x", "abx", false, '!'},
        // multi-byte characters of two, three and four bytes
        {"%n%", "ÑU", true},
        {"%ñ%", "NINO", true},
        {"%e%", "5 €", false},
        {"%€", "precio 5 €", true},
        {"%€%", "precio 5 E", false},
        {"%😀%", "a😀b", true},
        {"a_b", "a😀b", true},
        {"%[😀-😂]", "x😁", true},
        {"%😀%", "a😁b", false},
        // empty parts between '%'
        {"", "", true},
        {"", "a", false},
        {"%%", "", true},
        {"a%%b", "ab", true},
        {"%%á%%", "xAx", true},
        {"%%á%%", "xx", false},
    };
    for (const auto &c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        const QString text = QString::fromUtf8(c.text);
        const QChar escape = c.escape ? QChar(QLatin1Char(c.escape)) : QChar();
        EXPECT_EQ(LikeCiAi(pattern, text, escape), c.matches) << c.pattern << " on " << c.text;
    }
}

// Texts that share their start: what they share decides nothing, what follows is folded as ever, however long
// the shared part and whether it ends inside a character of two bytes.
TEST(Collation, TextsSharingTheirStartCompareByWhatFollows)
{
    const struct
    {
        const char *a;
        const char *b;
        int order; // -1, 0 or 1
    } cases[] = {
        {"A-0001", "A-0002", -1},
        {"ARTICULO-000123", "ARTICULO-000123", 0},
        {"ARTICULO-000123", "articulo-000123", 0},
        {"ARTICULO-000124", "ARTICULO-000123", 1},
        {"ARTICULO-0001", "ARTICULO-00012", -1},
        {"ARTICULO-00012  ", "ARTICULO-00012", 0},
        {"ARTICULO-00012 x", "ARTICULO-00012", 1},
        {"Tornillá", "Tornillà", 0},
        {"Tornillo cabeza plana á", "Tornillo cabeza plana à", 0},
        {"Camión", "Camiòn", 0},
        {"Camión", "CAMIONES", -1},
        {"Tornillo cabeza plana é", "Tornillo cabeza plana á", 1},
        {"Tornillo cabeza plana ñ", "Tornillo cabeza plana N", 0},
        {"12345678ABCDEFGHb", "12345678ABCDEFGHA", 1},
        {"ZAPATO", "zapato", 0},
        {"A_1", "AB1", -1},
        {"[", "a", -1},
        {"", "", 0},
        {"", "  ", 0},
        {"a", "", 1},
    };
    for (const auto &c : cases) {
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(CompareCiAi(c.a, int(std::strlen(c.a)), c.b, int(std::strlen(c.b)))), c.order)
            << c.a << " / " << c.b;
        EXPECT_EQ(sign(CompareCiAi(c.b, int(std::strlen(c.b)), c.a, int(std::strlen(c.a)))), -c.order)
            << c.b << " / " << c.a;
    }
}

} // namespace

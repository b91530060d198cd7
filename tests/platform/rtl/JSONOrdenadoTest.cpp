// The ordered JSON writer of the outside services' bodies.
#include <platform/rtl/JSONOrdenado.h>

#include <gtest/gtest.h>

namespace qvn {
namespace {

TEST(JSONOrdenado, GuardaElOrdenYEscapaFueraDelASCII)
{
    TJSONOrdenado o;
    o[QStringLiteral("b")] = TJSONOrdenado::Numero(QStringLiteral("12.50"));
    // The quote, backslash, newline and euro sign come out escaped, while 0x7f, still ASCII,
    // passes through as a raw byte.
    o[QStringLiteral("a")][QStringLiteral("x")] = QStringLiteral("\"\\\n\x7f€");
    o[QStringLiteral("lista")].Agregar(true);
    o[QStringLiteral("lista")].Agregar(TJSONOrdenado());
    EXPECT_EQ(o.ToJSON(),
              QByteArray("{\"b\":12.50,\"a\":{\"x\":\"\\\"\\\\\\u000A\x7f\\u20AC\"},\"lista\":[true,null]}"));
    // A decimal comma makes no JSON number, so the text is replaced by 0.
    EXPECT_EQ(TJSONOrdenado::Numero(QStringLiteral("1,5")).ToJSON(), QByteArray("0"));
}

} // namespace
} // namespace qvn

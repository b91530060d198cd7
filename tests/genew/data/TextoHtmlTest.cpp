/*
 * Pins the plain text that HtmlToText makes of a piece of HTML. One parameterised test runs over a
 * table of named cases, each pairing an input with its exact result, line breaks and blanks
 * included.
 */
#include <genew/data/TextoHtml.h>

#include <gtest/gtest.h>

namespace {

struct CasoHtml
{
    // Becomes part of the test's name through the lambda below, so it must be unique and hold only
    // letters, digits or underscores.
    const char *Nombre;
    const char *Html;
    const char *Texto;
};

class HtmlToTextCasos : public ::testing::TestWithParam<CasoHtml>
{
};

TEST_P(HtmlToTextCasos, GivesThePlainText)
{
    EXPECT_EQ(qvn::HtmlToText(QString::fromUtf8(GetParam().Html)), QString::fromUtf8(GetParam().Texto));
}

// White lines are emptied before breaks are counted: three br tags with only blanks between them
// end as two breaks. Only br and hr break a line; a closing p joins the texts.
INSTANTIATE_TEST_SUITE_P(
    Casos, HtmlToTextCasos,
    ::testing::Values(
        CasoHtml{"BlockTagsGiveNoBreak", "<p>Uno</p><p>Dos</p>", "UnoDos"},
        CasoHtml{"BrBreaksTheLine", "Uno<br>Dos", "Uno\r\nDos"},
        CasoHtml{"BrAndHrInAnyForm", "Uno<BR />Dos<br/>Tres<hr class=\"x\">Cuatro", "Uno\r\nDos\r\nTres\r\nCuatro"},
        CasoHtml{"ScriptAndStyleGoWithTheirContent",
                 "<style type=\"text/css\">\np { color: red; }\n</style>Hola<SCRIPT>\nalert('<b>x</b>');\n</script> "
                 "mundo",
                 "Hola mundo"},
        CasoHtml{"TagsAcrossLines", "<a\nhref=\"x\">enlace</a>", "enlace"},
        CasoHtml{"EntitiesAreDecoded", "Se&ntilde;or &amp; Cia &lt;S.L.&gt; &#8364; &#xE1; &quot;x&quot; &copy;",
                 "Señor & Cia <S.L.> € á \"x\" ©"},
        CasoHtml{"NonBreakingSpacesAreBlanks", "a&nbsp;b\u00a0c", "a b c"},
        CasoHtml{"UnknownReferencesStay", "&desconocida; &#0;", "&desconocida; &#0;"},
        CasoHtml{"BlanksAndTabsCollapse", "a  \t  b", "a b"},
        CasoHtml{"ThreeBreaksBecomeTwo", "Uno<br><br><br>Dos", "Uno\r\n\r\nDos"},
        CasoHtml{"WhiteLinesAreEmptiedBeforeCounting", "Uno<br>  <br> \t <br>Dos", "Uno\r\n\r\nDos"},
        CasoHtml{"EndsAreTrimmed", "\r\n  <br> Texto <br>\t", "Texto"}),
    [](const ::testing::TestParamInfo<CasoHtml> &info) { return std::string(info.param.Nombre); });

} // namespace

/*
 * Fixes the exact results of the text helpers, above all at their edges: empty input, missing
 * separators, repeated marks and differences of case. No fixture is needed, since what a helper
 * works on is passed to it. Most give their result as the return value, but a few change an
 * argument in place, so some tests run as a sequence in which each call starts from the text the
 * previous one left.
 */
#include <genew/data/Funciones.h>

#include <QSet>

#include <gtest/gtest.h>

using namespace qvn;

TEST(Funciones, Tokens)
{
    // An empty separator stands for "|". Tokens count from 0, and an index past the last one gives
    // an empty text.
    EXPECT_EQ(ObtenerToken(0, "a|b", ""), "a");
    EXPECT_EQ(ObtenerToken(1, "a|b", ""), "b");
    EXPECT_EQ(ObtenerToken(2, "a|b", ""), "");
    // Neighbouring separators enclose an empty token, which keeps its index: "b" is number 2, not
    // 1.
    EXPECT_EQ(ObtenerToken(1, "a||b", "|"), "");
    EXPECT_EQ(ObtenerToken(2, "a||b", "|"), "b");
    EXPECT_EQ(ObtenerToken(1, " x ;y", ";"), "y");
    EXPECT_EQ(ObtenerToken(0, " x ;y", ";"), " x ");
    EXPECT_EQ(ObtenerTokenDesdeFinal(0, "a|b|c", "|"), "c");
    EXPECT_EQ(ObtenerTokenDesdeFinal(1, "a|b|c", "|"), "b");
    // Counting from the end stops at the first token, whereas ObtenerToken gives an empty text
    // when the index is too large.
    EXPECT_EQ(ObtenerTokenDesdeFinal(7, "a|b|c", "|"), "a");
}

TEST(Funciones, CountingAndSearching)
{
    EXPECT_EQ(ContarSubcadena("ab", "aabb"), 2); // removing "ab" forms another
    EXPECT_EQ(ContarSubcadena("a", "banana"), 3);
    EXPECT_EQ(ContarSubcadena("", "x"), 0);
    EXPECT_EQ(ContarCaracter('a', "banana"), 3);
    // The search goes down from character 255, so a text that already contains 255 gets 254.
    EXPECT_EQ(CaracterNoUsado("abc"), QString(QChar(255)));
    EXPECT_EQ(CaracterNoUsado(QString(QChar(255)) + "x"), QString(QChar(254)));
    EXPECT_EQ(TextoEntre("x[a]y[b]", "[", "]"), "a");
    EXPECT_EQ(TextoEntre("abc", "[", "]"), "");
    // A second opening mark ends the text as a closing one does; with no closing mark the text
    // runs to the end.
    EXPECT_EQ(TextoEntre("[a[b]", "[", "]"), "a");
    EXPECT_EQ(TextoEntre("[abc", "[", "]"), "abc");
}

TEST(Funciones, Replacing)
{
    // The replacement is repeated until the pair is gone, so five spaces shrink to one.
    EXPECT_EQ(ReemplazarRepetido("  ", " ", "a     b"), "a b");
    // Here the new text contains the old one, and repeating would never end, so each "a" is
    // doubled just once.
    EXPECT_EQ(ReemplazarRepetido("a", "aa", "aba"), "aabaa");
    // Removing the inner "ab" leaves another "ab", which goes as well.
    EXPECT_EQ(ReemplazarRepetido("ab", "", "aabb"), "");
    QString texto = "a-b-c";
    // The third argument is changed in place and also returned.
    EXPECT_EQ(ReemplazarTodo("-", "+", texto), "a+b+c");
    EXPECT_EQ(texto, "a+b+c");
}

TEST(Funciones, LettersAndDigits)
{
    EXPECT_TRUE(EsMinuscula(QChar(u'ñ')));
    EXPECT_FALSE(EsMinuscula(QChar(u'Ñ')));
    EXPECT_TRUE(EsMayuscula(QChar(u'Ü')));
    EXPECT_FALSE(EsMayuscula('1'));
    EXPECT_TRUE(EsDigito('0'));
    EXPECT_FALSE(EsDigito(QChar(u'²')));
}

TEST(Funciones, SepararPalabras)
{
    // The cases fit one rule: a space goes between a small letter and a capital or digit after it.
    // "NIFCliente" has no such place before its second word and stays whole, while "CodigoIVA" is
    // split before the run of capitals.
    const std::pair<const char *, const char *> cases[] = {
        {"CodigoCliente", "Codigo Cliente"}, {"Recargo15", "Recargo 15"},
        {"NIFCliente", "NIFCliente"},        {"Iva1", "Iva 1"},
        {"CodigoIVA", "Codigo IVA"},         {"codigo", "codigo"},
        {"codigoCliente", "codigo Cliente"}, {"A", "A"},
    };
    for (const auto &[identificador, esperado] : cases)
        EXPECT_EQ(SepararPalabras(identificador), esperado) << identificador;
    EXPECT_EQ(AbreviarTexto("CodigoCliente", 3), "Cod.Cliente");
    // At least one letter of the first word is kept, even when 0 are asked for.
    EXPECT_EQ(AbreviarTexto("CodigoCliente", 0), "C.Cliente");
    EXPECT_EQ(AbreviarTexto("Cliente", 3), "Cliente");
    EXPECT_EQ(AbreviarTexto("1Cliente", 3), "1Cliente");
}

TEST(Funciones, MemoAVariant)
{
    // The final line break adds no element, but a blank line between two others is kept as an
    // empty one.
    EXPECT_EQ(MemoAVariant("a\r\nb\r\n").toList(), (QVariantList{"a", "b"}));
    EXPECT_EQ(MemoAVariant("a\r\n\r\nb").toList(), (QVariantList{"a", "", "b"}));
    EXPECT_EQ(MemoAVariant("a|b").toList(), (QVariantList{"a", "b"}));
    EXPECT_EQ(MemoAVariant("(Memo)x").toList(), (QVariantList{"x"}));
    // An empty memo gives an invalid variant, not an empty list.
    EXPECT_FALSE(MemoAVariant("").isValid());
}

TEST(Funciones, SmallTextHelpers)
{
    EXPECT_EQ(Espacios(3), "   ");
    EXPECT_EQ(Espacios(-1), "");
    EXPECT_EQ(QuitarSaltoFinal("a\r\n"), "a");
    // Only the full "\r\n" pair is removed; a lone "\n" stays.
    EXPECT_EQ(QuitarSaltoFinal("a\n"), "a\n");
    EXPECT_EQ(QuitarSufijo("abc", "x"), "abc");
    EXPECT_EQ(QuitarSufijo("abc", ""), "ab");
    EXPECT_EQ(QuitarSufijo("abc", "bc"), "a");
    EXPECT_TRUE(EsTextoVacio(" \t\r\n "));
    EXPECT_FALSE(EsTextoVacio(" a "));
    // Case is ignored and the first spelling wins, so "A" goes and "a" stays. A final separator is
    // kept.
    EXPECT_EQ(QuitarDuplicados("a,B,A,c,", ","), "a,B,c,");
    EXPECT_EQ(QuitarDuplicados("a,b,a", ","), "a,b");
    // Each line of the result ends in "\r\n", even the one that came last without a line break.
    EXPECT_EQ(OrdenarLineas("b\r\nA\r\nc"), "A\r\nb\r\nc\r\n");
}

TEST(Funciones, ListaEntrecomilladaQuotesEveryValueSafely)
{
    // Values are trimmed, empty ones dropped and inner quotes doubled: "A , B ," gives 'A','B'.
    // When no value is left the list is still '', so it can stand where SQL needs at least one
    // element.
    const struct
    {
        const char *Texto;
        const char *Lista;
    } Casos[] = {
        {"O'Brien,X", "'O''Brien','X'"},
        {"A , B ,", "'A','B'"},
        {"A,,B", "'A','B'"},
        {"", "''"},
        {"\"\"", "''"},
        {" , ", "''"},
    };
    for (const auto &Caso : Casos)
        EXPECT_EQ(ListaEntrecomillada(QString::fromUtf8(Caso.Texto)), QString::fromUtf8(Caso.Lista)) << Caso.Texto;
}

TEST(Funciones, TextoEntreParentesisJoinsEveryBracketedText)
{
    EXPECT_EQ(TextoEntreParentesis("FormatoFicha(2,5),OrientacionApaisada,"), "2,5");
    EXPECT_EQ(TextoEntreParentesis("a(1)b(2)"), "1,2");
    EXPECT_EQ(TextoEntreParentesis("sin nada"), "");
    // A bracket that is never closed adds nothing.
    EXPECT_EQ(TextoEntreParentesis("abierto(3"), "");
}

TEST(Funciones, EntrecomillarDoublesInnerQuotes)
{
    EXPECT_EQ(Entrecomillar("abc"), "'abc'");
    EXPECT_EQ(Entrecomillar("O'Brien"), "'O''Brien'");
    // The first quote of the value is doubled, so it does not end the literal and the rest stays
    // data.
    EXPECT_EQ(Entrecomillar("'; DROP TABLE X; --"), "'''; DROP TABLE X; --'");
    EXPECT_EQ(Entrecomillar(""), "''");
}

TEST(Funciones, NuevoGUID)
{
    QSet<QString> vistos;
    for (int i = 0; i < 20; ++i) {
        const QString guid = NuevoGUID();
        // 32 hexadecimal digits and 4 hyphens make 36 characters, without braces.
        EXPECT_EQ(guid.size(), 36);
        EXPECT_EQ(guid.count('-'), 4);
        EXPECT_FALSE(guid.contains('{'));
        vistos.insert(guid);
    }
    EXPECT_EQ(vistos.size(), 20);
}

TEST(Funciones, NameValueTexts)
{
    const QString texto = "Nombre=Ana\r\nUrl=a=b\r\nVacio=";
    EXPECT_EQ(ValorParametro("nombre", texto), "Ana");
    // The value starts after the first "=", so later ones belong to it.
    EXPECT_EQ(ValorParametro("Url", texto), "a=b");
    EXPECT_EQ(ValorParametro("Falta", texto), "");
    // A name that is present with an empty value takes the default too.
    EXPECT_EQ(ValorParametroDef("Vacio", texto, "def"), "def");
    EXPECT_EQ(ValorParametro("Nombre", "Nombre =Ana"), ""); // the name is not trimmed

    QString editado = "A=1\r\nB=2\r\n";
    // The line is found ignoring case and rewritten with the name as given here, so "B" becomes
    // "b".
    AsignarValorParametro("b", "3", editado);
    EXPECT_EQ(editado, "A=1\r\nb=3\r\n");
    // Assigning an empty value removes the whole line.
    AsignarValorParametro("A", "", editado);
    EXPECT_EQ(editado, "b=3\r\n");
    AsignarValorParametro("C", "x", editado);
    EXPECT_EQ(editado, "b=3\r\nC=x\r\n");

    QStringList lista{"X=1"};
    AsignarValorLista("Y", "2", lista);
    EXPECT_EQ(ValorLista("y", lista), "2");
}

TEST(Funciones, SectionsOfTexts)
{
    const QString texto = "[General]\r\na=1\r\n[Usuario]\r\nb=2";
    // A section runs up to the next header and keeps its line breaks. The brackets around the name
    // are optional, an empty name returns the whole text, and case matters.
    EXPECT_EQ(SeccionTexto("General", texto), "a=1\r\n");
    EXPECT_EQ(SeccionTexto("[Usuario]", texto), "b=2");
    EXPECT_EQ(SeccionTexto("", texto), texto);
    EXPECT_EQ(SeccionTexto("Otra", texto), "");
    EXPECT_EQ(SeccionTexto("general", texto), "");
    EXPECT_EQ(GetSeccionesTexto("[General]\r\na=1\r\n[Usuario]\r\n"), "General\r\nUsuario\r\n");
    EXPECT_EQ(GetSeccionesTexto("x [a] y [b]\r\n"), "a y b\r\n");
    // The old content "y=2" is dropped, and a blank line sets the section apart from what comes
    // before it.
    EXPECT_EQ(ReemplazarSeccionTexto("[Fav]", "[A]\r\nx=1\r\n[Fav]\r\ny=2\r\n", "z=3"),
              "[A]\r\nx=1\r\n\r\n[Fav]\r\nz=3");
    EXPECT_EQ(ReemplazarSeccionTexto("Fav", "", "z=3"), "[Fav]\r\nz=3");
    // With no name and no content only the blank lines are tidied: leading breaks go, and the four
    // after "a" become two.
    EXPECT_EQ(ReemplazarSeccionTexto("", "\r\na\r\n\r\n\r\n\r\nb", ""), "a\r\n\r\nb");
}

TEST(Funciones, IdentifiersAndMissingTables)
{
    QString resultado;
    // "1", "ª", the space and "í" each become "_". False says that the text was not a valid
    // identifier, while resultado still receives the corrected form.
    EXPECT_FALSE(NormalizarIdentificador(QStringLiteral("1ª línea"), resultado));
    EXPECT_EQ(resultado, "___l_nea");
    EXPECT_TRUE(NormalizarIdentificador("Campo_1", resultado));
    EXPECT_EQ(resultado, "Campo_1");
    // Identifiers are cut to 25 characters, and needing the cut counts as not valid.
    EXPECT_FALSE(NormalizarIdentificador(QString(30, 'a'), resultado));
    EXPECT_EQ(resultado, QString(25, 'a'));
    EXPECT_FALSE(NormalizarIdentificador("", resultado));

    EXPECT_TRUE(EsErrorTablaInexistente("Table does not exist."));
    // Servers report a missing table in their own language, so both wordings are recognised, in
    // either case and with or without the final full stop.
    EXPECT_TRUE(EsErrorTablaInexistente(QStringLiteral("El nombre de objeto 'X' no es válido.")));
    EXPECT_TRUE(EsErrorTablaInexistente(QStringLiteral("EL NOMBRE DE OBJETO 'X' NO ES VÁLIDO")));
    EXPECT_TRUE(EsErrorTablaInexistente("table UNKNOWN"));
    EXPECT_FALSE(EsErrorTablaInexistente("Syntax error"));
}

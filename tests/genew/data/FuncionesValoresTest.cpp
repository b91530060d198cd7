/*
 * Checks the conversions between typed values, the text shown to the user and the text sent to the
 * database. Screen text has a decimal comma, points between thousands and the day first; SQL text
 * has a decimal point and its own date order, set through AsignarFormatoFechaSQL. The fixture
 * supplies servicio, so the checks are tested both for their answer and for the warning they give.
 * Some tests change FormatSettings, ParametrosAplicacion or the SQL date format halfway, and the
 * expectations after that depend on it, so their order matters.
 */
#include <genew/data/FuncionesValores.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Formatting.h>
#include <support/datos/ConServicioMensajes.h>

#include <cmath>
#include <limits>

using namespace qvn;
using Valores = qvn::test::ConServicioMensajes;

TEST_F(Valores, Dates)
{
    // Two-digit years turn at 50: 49 is 2049 and 50 is 1950. A year with four digits is left
    // alone.
    EXPECT_EQ(AnioCuatroCifras(49), 2049);
    EXPECT_EQ(AnioCuatroCifras(50), 1950);
    EXPECT_EQ(AnioCuatroCifras(0), 2000);
    EXPECT_EQ(AnioCuatroCifras(1999), 1999);
    EXPECT_EQ(NombreMes(1), "Enero");
    EXPECT_EQ(NombreMes(13), "");
    // Day 1 is Monday, so 3 is Wednesday. A number outside the range gives an empty name.
    EXPECT_EQ(NombreDiaSemana(3), QStringLiteral("Miércoles"));
    EXPECT_EQ(NombreDiaSemana(0), "");
    // A day the target month lacks becomes its last one: 31 January gives 28 February in 2026, and
    // 31 March gives 29 February in the leap year 2024.
    EXPECT_EQ(SumarMeses(1, EncodeDate(2026, 1, 31)), EncodeDate(2026, 2, 28));
    EXPECT_EQ(SumarMeses(-1, EncodeDate(2024, 3, 31)), EncodeDate(2024, 2, 29));
    // The fraction of a TDateTime is the time of day, so 0.5 is noon and must survive the change
    // of month.
    EXPECT_EQ(SumarMeses(12, EncodeDate(2025, 5, 10) + 0.5), EncodeDate(2026, 5, 10) + 0.5);
    const TDateTime fecha = EncodeDate(2026, 7, 9);
    // Packs the three parts into one number: 2026 * 10000 + 7 * 100 + 9 = 20260709.
    EXPECT_EQ(AnioDeFecha(fecha) * 10000 + MesDeFecha(fecha) * 100 + DiaDeFecha(fecha), 20260709);
}

TEST_F(Valores, TextToNumberAndDate)
{
    // PuntoDecimal swaps the roles of point and comma for texts that do not follow the screen
    // format.
    EXPECT_DOUBLE_EQ(TextoAFloat("1,234.5", "PuntoDecimal"), 1234.5);
    EXPECT_DOUBLE_EQ(TextoAFloat("1.234,5"), 1234.5);
    // Here an unreadable text counts as 0; TextoADecimal throws instead, so the two are not
    // interchangeable.
    EXPECT_DOUBLE_EQ(TextoAFloat("abc"), 0);
    EXPECT_EQ(TextoAFechaHora("05/03/2026"), EncodeDate(2026, 3, 5));
    EXPECT_EQ(TextoAFechaHora("05/03/2026 10:30"), EncodeDate(2026, 3, 5) + EncodeTime(10, 30, 0, 0));
    EXPECT_TRUE(TextoAFechaHora("x").IsEmpty());
}

// A typed amount: blank is no value, a text that is not a number an error (never 0), the rest exact.
TEST_F(Valores, TypedAmountsAreExactOrRefused)
{
    // FromUnits(123456, 2) is 123456 with two decimals, that is 1234.56, built without passing
    // through a double.
    EXPECT_EQ(TextoADecimal(QStringLiteral("1.234,56")), Decimal::FromUnits(123456, 2));
    EXPECT_EQ(TextoADecimal(QStringLiteral("  ")), std::nullopt);
    // "1.5" is refused because the point separates thousands, so it is not silently read as 15.
    // The 40-digit number is refused rather than rounded.
    for (const char *texto : {"abc", "1.5", "1234567890123456789012345678901234567890"})
        EXPECT_THROW(TextoADecimal(QString::fromUtf8(texto)), EConvertError) << texto;

    EXPECT_EQ(NumeroValido(QStringLiteral("-0,01"), QStringLiteral("Precio")), Decimal::FromUnits(-1, 2));
    EXPECT_EQ(NumeroValido(QStringLiteral("abc"), QStringLiteral("Precio")), std::nullopt);
    // A blank text is a failure here, although TextoADecimal accepts it as no value.
    EXPECT_EQ(NumeroValido(QString(), QStringLiteral("Cantidad")), std::nullopt);
    // Without a caption nothing is shown, so three failures leave two warnings.
    EXPECT_EQ(NumeroValido(QStringLiteral("x"), QString()), std::nullopt);
    EXPECT_EQ(servicio.Lineas(),
              (QStringList{QStringLiteral("A:¡El valor de Precio es incorrecto! Repita por favor."),
                           QStringLiteral("A:¡El valor de Cantidad es incorrecto! Repita por favor.")}));
}

// The one text of an amount on screen: the program's separators, a leading zero, the currency's decimals.
TEST_F(Valores, AnAmountOnScreen)
{
    // Halves go away from zero: 2.675 becomes 2,68 and -2.5 becomes -3. The last amount has 19
    // digits, more than a double can hold, so it comes out right only if the whole path stays
    // decimal.
    const struct
    {
        const char *valor;
        int decimales;
        const char *texto;
    } casos[] = {{"25.65", 2, "25,65"},
                 {"0.85", 2, "0,85"},
                 {"-0.01", 2, "-0,01"},
                 {"1595", 2, "1.595,00"},
                 {"1234567.891", 3, "1.234.567,891"},
                 {"2.675", 2, "2,68"},
                 {"-2.5", 0, "-3"},
                 {"0", 2, "0,00"},
                 {"12345678901234567.89", 2, "12.345.678.901.234.567,89"}};
    for (const auto &c : casos)
        EXPECT_EQ(TextoImporte(*Decimal::Parse(QString::fromUtf8(c.valor)), c.decimales), QString::fromUtf8(c.texto))
            << c.valor;
}

TEST_F(Valores, ValorSQLLiterals)
{
    const QDateTime momento(QDate(2026, 3, 5), QTime(7, 8, 9));
    // Numbers with decimals are written with six of them, and both kinds of null become ''. An
    // empty date is day zero of TDateTime, 30 December 1899. The month comes first until another
    // format is set.
    const std::pair<QVariant, const char *> cases[] = {
        {2.5, "'2.500000'"},
        {1234.5, "'1234.500000'"},
        {5, "'5'"},
        {QVariant(), "''"},
        {QVariant(QMetaType::fromType<QString>()), "''"},
        {QStringLiteral("abc"), "'abc'"},
        {QStringLiteral("O'Brien"), "'O''Brien'"},
        {momento, "'03/05/2026 07:08:09'"},
        {QVariant::fromValue(TDateTime()), "'12/30/1899 00:00:00'"},
        {QDate(1899, 12, 30), "'12/30/1899 00:00:00'"},
    };
    for (const auto &[valor, esperado] : cases)
        EXPECT_EQ(ValorSQL(valor), esperado) << esperado;
    // Desentrecomillar only takes off the quotes; the number is written as before.
    EXPECT_EQ(ValorSQL(5, "Desentrecomillar"), "5");
    EXPECT_EQ(ValorSQL(-0.125, "Desentrecomillar"), "-0.125000");

    // From here on the day comes before the month in the literals, while the time part keeps its
    // form.
    AsignarFormatoFechaSQL("dd/mm/yyyy");
    EXPECT_EQ(ValorSQL(momento), "'05/03/2026 07:08:09'");
    EXPECT_EQ(ValorSQL(QVariant::fromValue(TDateTime())), "'30/12/1899 00:00:00'");
    // The user's separators never reach an SQL text.
    FormatSettings().DateSeparator = QLatin1Char('-');
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    FormatSettings().ThousandSeparator = QLatin1Char(',');
    EXPECT_EQ(ValorSQL(momento), "'05/03/2026 07:08:09'");
    EXPECT_EQ(ValorSQL(1234.5), "'1234.500000'");
}

TEST_F(Valores, VariantConversions)
{
    // A list stands for its first element.
    EXPECT_EQ(VariantATexto(QVariantList{"x", "y"}), "x");
    EXPECT_EQ(VariantATexto(QVariant()), "");
    EXPECT_EQ(VariantATexto(QVariant::fromValue<uchar>(5)), "");
    EXPECT_EQ(VariantATexto(2.5), "2,5");
    EXPECT_EQ(VariantATexto(true), "True");
    EXPECT_EQ(VariantATexto(QVariant::fromValue(EncodeDate(2026, 3, 5))), "05/03/2026");

    // Halves go to the even neighbour here, 2.5 to 2 and 3.5 to 4, unlike Redondear, which gives 3
    // for 2.5. 1e12 does not fit in an int and gives 0, as an unreadable text does.
    const std::pair<QVariant, int> enteros[] = {
        {7, 7},
        {QStringLiteral("12"), 12},
        {QStringLiteral("abc"), 0},
        {QVariantList{"42"}, 42},
        {QVariant(), 0},
        {2.5, 2},
        {3.5, 4},
        {1e12, 0},
    };
    for (const auto &[valor, esperado] : enteros)
        EXPECT_EQ(VariantAEntero(valor), esperado) << valor.toString().toStdString();
    EXPECT_EQ(SiNo(true), "SI");
    EXPECT_EQ(SiNo(false), "NO");
}

TEST_F(Valores, Rounding)
{
    EXPECT_EQ(Redondear(2.5), 3);
    EXPECT_EQ(Redondear(-2.5), -3);
    EXPECT_EQ(Redondear(-0.5), -1);
    EXPECT_EQ(Redondear(0.4), 0);
    // 1e19 is beyond a 64-bit integer, so rounding must not go through one.
    EXPECT_EQ(Redondear(1e19), 1e19);
    EXPECT_DOUBLE_EQ(RedondearDecimales(2, 2.345), 2.35);
    EXPECT_DOUBLE_EQ(RedondearDecimales(2, -2.345), -2.35);
    EXPECT_DOUBLE_EQ(RedondearDecimales(0, 1.5), 2);
    // Multiplying 1e307 by 100 would overflow to infinity; such a value comes back unchanged.
    EXPECT_DOUBLE_EQ(RedondearDecimales(2, 1e307), 1e307);
    // NaN and infinity are replaced by the second argument, and a finite value passes through.
    EXPECT_EQ(FloatValido(std::nan(""), 1), 1);
    EXPECT_EQ(FloatValido(std::numeric_limits<double>::infinity(), 2), 2);
    EXPECT_EQ(FloatValido(3, 1), 3);
}

// The exact rounding of amounts: half cents go away from zero on the value
// as written, never on its nearest double.
TEST_F(Valores, ExactRoundingOfHalfCents)
{
    // The double nearest to 1.005 lies slightly below it and would round to 1.00, so the values
    // are read from text. A negative number of decimals rounds to the left of the point: with -2,
    // 1250 becomes 1300.
    const std::tuple<const char *, int, const char *> casos[] = {
        {"1.005", 2, "1.01"},     {"2.675", 2, "2.68"},   {"30.015", 2, "30.02"}, {"-2.675", 2, "-2.68"},
        {"1.0049999", 2, "1.00"}, {"-0.5", 0, "-1"},      {"2.4999999", 0, "2"},  {"1250", -2, "1300"},
        {"-1249.9", -2, "-1200"}, {"13.3326", 2, "13.33"}};
    for (const auto &[valor, decimales, esperado] : casos)
        EXPECT_EQ(RedondearDecimales(decimales, Decimal::FromString(QString::fromUtf8(valor))).ToString(),
                  QString::fromUtf8(esperado))
            << valor << " " << decimales;
    // The double is really a little under 2.675; the conversion takes the short decimal that
    // stands for it, so a later rounding sees the true half.
    EXPECT_EQ(DecimalDeDouble(2.675).ToString(), "2.675");
    EXPECT_THROW(DecimalDeDouble(1e40), EBcdOverflowException);
}

TEST_F(Valores, ChecksWarnWithTheCaption)
{
    EXPECT_TRUE(EsEnteroValido("12", "Cantidad"));
    EXPECT_FALSE(EsEnteroValido("1,5", "Cantidad"));
    EXPECT_FALSE(EsEnteroValido("x", ""));
    EXPECT_TRUE(EsNumeroValido("1,5", "Precio"));
    EXPECT_FALSE(EsNumeroValido("1.5", "Precio"));
    // The first accepted date is 2 January 1890.
    EXPECT_FALSE(EsFechaValida("01/01/1890", "Entrega"));
    EXPECT_TRUE(EsFechaValida("02/01/1890", ""));
    EXPECT_FALSE(EsFechaValida("31/02/2024", ""));
    // Six checks fail, but the two without a caption say nothing, so the list holds one line for
    // each of the others that failed.
    EXPECT_EQ(servicio.Lineas(),
              (QStringList{QStringLiteral("A:¡El valor de Cantidad es incorrecto! Repita por favor."),
                           QStringLiteral("A:¡El valor de Precio es incorrecto! Repita por favor."),
                           QStringLiteral("A:¡La fecha de Entrega es incorrecta! Repita por favor.")}));
}

TEST_F(Valores, ChecksAreCollectedInASilentProcess)
{
    // In this grade the warning is not shown but added to Proceso, after a line break that
    // separates it from earlier ones.
    servicio.Grado = "Silenciosa";
    EXPECT_FALSE(EsEnteroValido("x", "Cantidad"));
    EXPECT_TRUE(servicio.Lineas().isEmpty());
    EXPECT_EQ(servicio.Proceso, QStringLiteral("\r\n¡El valor de Cantidad es incorrecto! Repita por favor."));
}

TEST_F(Valores, TablesOfStatements)
{
    EXPECT_EQ(TablaDeSentencia("SELECT * FROM Clientes WHERE X=1"), "CLIENTES");
    // A line break after FROM is skipped like a space; the owner stays in the name, and the result
    // is in capitals.
    EXPECT_EQ(TablaDeSentencia("SELECT COUNT(*) FROM\r\n  dbo.Pedido"), "DBO.PEDIDO");
    EXPECT_EQ(TablaDeSentencia("UPDATE X SET A=1"), "");

    // A table is general when its name starts with this alias or when it is a known general table
    // such as USUARIO, with or without "dbo.". The comparison is exact in case.
    ParametrosAplicacion.AliasBaseDatosGeneral = "GENERAL";
    EXPECT_TRUE(EsTablaGeneral("dbo.USUARIO"));
    EXPECT_TRUE(EsTablaGeneral("USUARIO"));
    EXPECT_TRUE(EsTablaGeneral("GENERAL.dbo.X"));
    EXPECT_FALSE(EsTablaGeneral("dbo.usuario"));
    EXPECT_FALSE(EsTablaGeneral("PEDIDO"));
    // Every text starts with an empty alias, so without one that rule must not apply, or PEDIDO
    // would count as general.
    ParametrosAplicacion.AliasBaseDatosGeneral.clear();
    EXPECT_FALSE(EsTablaGeneral("PEDIDO"));
    EXPECT_TRUE(EsTablaGeneral("USUARIO"));

    EXPECT_TRUE(EsTablaTemporal("dbo.TEMPPEDIDO"));
    EXPECT_TRUE(EsTablaTemporal("tempabcdef"));
    // The prefix alone is not enough, and neither is TEMP at the end of the name.
    EXPECT_FALSE(EsTablaTemporal("TEMP1234"));
    EXPECT_FALSE(EsTablaTemporal("PEDIDOTEMP"));
}

TEST_F(Valores, RangeConditions)
{
    // Each row holds field, lower end, upper end, type and expected SQL. Equal ends shrink to one
    // "=". When the lower end is the empty value of its type ('', 0 or day zero), records with
    // NULL are included too. For numeric types an end that is not a number becomes 0, so "5; DROP
    // TABLE T" never reaches the statement. Dates typed day first come out month first: 28/02/2026
    // becomes '02/28/2026'.
    const std::array<const char *, 5> cases[] = {
        {"Nombre", "", "ZZZ", "ftString", "((Nombre >= '' AND Nombre <= 'ZZZ') OR (Nombre IS NULL))"},
        {"Nombre", "A", "A", "ftString", "(Nombre = 'A')"},
        {"Nombre", "O'B", "P", "ftString", "(Nombre >= 'O''B' AND Nombre <= 'P')"},
        {"Num", "5", "5", "ftInteger", "(Num = 5)"},
        {"Num", "0", "99", "ftSmallint", "((Num >= 0 AND Num <= 99) OR (Num IS NULL))"},
        {"Num", "x", "5; DROP TABLE T", "ftInteger", "((Num = 0) OR (Num IS NULL))"},
        {"Cod", "1", "20", "CAST_AS_INTEGER", "(CAST(Cod AS INTEGER) >= 1 AND  CAST(Cod AS INTEGER) <= 20)"},
        {"Cod", "7", "7", "CAST_AS_INTEGER", "(CAST(Cod AS INTEGER) = 7)"},
        {"Importe", "1,5", "10", "ftFloat", "(Importe >= 1.5 AND Importe <= 10)"},
        {"Importe", "0", "10", "ftBCD", "((Importe >= 0 AND Importe <= 10) OR (Importe IS NULL))"},
        {"Importe", "1", "1) OR (1=1", "ftFloat", "(Importe >= 1 AND Importe <= 0)"},
        {"Fecha", "01/02/2026", "28/02/2026", "ftDate", "(Fecha >= '02/01/2026' AND Fecha <= '02/28/2026')"},
        {"Fecha", "", "28/02/2026", "ftDateTime",
         "((Fecha >= '12/30/1899' AND Fecha <= '02/28/2026') OR (Fecha IS NULL))"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CondicionRangoSQL(c[0], c[1], c[2], c[3]), c[4]) << c[4];
}

TEST_F(Valores, AjustarNulosSQL)
{
    const QString vacio = "SELECT * FROM T WHERE A = ''";
    EXPECT_EQ(AjustarNulosSQL(vacio), vacio);
    // A value in double quotes becomes a normal SQL literal in single quotes.
    EXPECT_EQ(AjustarNulosSQL("SELECT * FROM T WHERE A = \"x\""), "SELECT * FROM T WHERE A = 'x'");
    // A double quote inside a literal is data: turning it into a quote would end the literal.
    const QString dato = "UPDATE T SET A = 'dice \"hola\"'";
    EXPECT_EQ(AjustarNulosSQL(dato), dato);
}

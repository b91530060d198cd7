// The two rules of a series' block of numbers, code 0 and the digit counts
// outside 4 to 9 under each, and the next free number of a block in a table.
#include <support/datos/ModuloFixture.h>

#include <genew/core/ServicioSQL.h>
#include <genew/modulo/NumeracionSeries.h>
#include <platform/sql/SqlEngine.h>

namespace qvn::test {

namespace {

TEST(NumeracionSeries, BloquesDeLasDosReglas)
{
    enum TRegla
    {
        Relleno,
        Cortado
    };
    const struct
    {
        TRegla regla;
        qint64 codigo, digitos, desde, hasta;
    } casos[] = {
        // Both rules agree while the code is shorter than 4 to 9 digits.
        {Relleno, 7, 4, 7000, 7999},
        {Cortado, 7, 4, 7000, 7999},
        {Relleno, 12, 9, 120000000, 129999999},
        {Cortado, 12, 9, 120000000, 129999999},
        {Cortado, 12, 6, 120000, 129999},
        // Digit counts outside 4 to 9: the cut rule takes 9, the padded rule pads as told.
        {Cortado, 7, 3, 700000000, 799999999},
        {Cortado, 7, 12, 700000000, 799999999},
        {Cortado, 7, 0, 700000000, 799999999},
        {Relleno, 7, 3, 700, 799},
        {Relleno, 7, 12, 700000000000LL, 799999999999LL},
        {Relleno, 9, 10, 9000000000LL, 9999999999LL},
        // A code as long as its digits or longer: padded it is its own block, cut it loses its tail.
        {Relleno, 12, 2, 12, 12},
        {Relleno, 12345, 4, 12345, 12345},
        {Cortado, 12345, 4, 1234, 1234},
        {Cortado, 1234567890, 9, 123456789, 123456789},
        // Code 0 under each rule (GetRangoSerie gives it every number instead).
        {Relleno, 0, 4, 0, 999},
        {Cortado, 0, 4, 0, 999},
        {Cortado, 0, 12, 0, 99999999},
    };
    for (const auto &c : casos) {
        const TRangoSerie r = c.regla == Relleno ? RangoSerieCodigoRelleno(c.codigo, int(c.digitos))
                                                 : RangoSerieCodigoCortado(c.codigo, c.digitos);
        EXPECT_EQ(r.Desde, c.desde) << c.regla << ' ' << c.codigo << '/' << c.digitos;
        EXPECT_EQ(r.Hasta, c.hasta) << c.regla << ' ' << c.codigo << '/' << c.digitos;
    }
    EXPECT_EQ(RangoSinSerie.Desde, 0);
    EXPECT_EQ(RangoSinSerie.Hasta, 999999999);
    EXPECT_EQ(DigitosSerieValidos(4), 4);
    EXPECT_EQ(DigitosSerieValidos(9), 9);
    EXPECT_EQ(DigitosSerieValidos(-4), 9);
    EXPECT_EQ(DigitosSerieValidos(Q_INT64_C(4294967300)), 9); // not cut to 4 on the way
}

class NumeracionSeriesTabla : public ModuloFixture
{
protected:
    qint64 Siguiente(qint64 Codigo, qint64 Digitos)
    {
        return SiguienteNumeroSerie(*Conexion(ConexionDatabase), QStringLiteral("NUMERO"), QStringLiteral("Numero"),
                                    RangoSerieCodigoCortado(Codigo, Digitos));
    }
};

// Purchase orders will be numbered by the cut rule: these are the figures they rely on.
TEST_F(NumeracionSeriesTabla, SiguienteNumeroLibreDelBloque)
{
    Modulo();
    Empresa(QStringLiteral("CREATE TABLE NUMERO (Numero INTEGER NOT NULL PRIMARY KEY)"));
    EXPECT_EQ(Siguiente(7, 4), 7001);
    EXPECT_EQ(Siguiente(7, 12), 700000001);
    EXPECT_EQ(Siguiente(7, 3), 700000001);
    EXPECT_EQ(Siguiente(12, 9), 120000001);
    // Numbers of other blocks, the series 70's among them, are not counted.
    for (const qint64 n : {6999, 7041, 8000, 70000, 700000005})
        Empresa(QStringLiteral("INSERT INTO NUMERO (Numero) VALUES (?)"), {n});
    EXPECT_EQ(Siguiente(7, 4), 7042);
    EXPECT_EQ(Siguiente(7, 9), 700000006);
    EXPECT_EQ(Siguiente(70, 5), 70001);
    // Full: the next number would be series 8's.
    Empresa(QStringLiteral("INSERT INTO NUMERO (Numero) VALUES (7999)"));
    EXPECT_EQ(Siguiente(7, 4), -1);
    // A table that cannot be read is an error, never a number.
    EXPECT_THROW(SiguienteNumeroSerie(*Conexion(ConexionDatabase), QStringLiteral("NOEXISTE"), QStringLiteral("Numero"),
                                      RangoSerieCodigoCortado(7, 4)),
                 sql::SqlError);
}

} // namespace

} // namespace qvn::test

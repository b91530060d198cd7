#include <genew/modulo/ClavesAcceso.h>
#include <support/ClavesRapidas.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(ClavesAcceso, HashVerifiesOnlyTheExactKey)
{
    const QString hash = CifrarClaveAcceso(QStringLiteral("Clave Secreta ñ"));
    EXPECT_TRUE(EsClaveCifrada(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("Clave")));
    EXPECT_TRUE(VerificarClaveAcceso(QStringLiteral("Clave Secreta ñ"), hash));
    for (const char *otra : {"clave secreta ñ", "Clave Secreta", "", "Clave Secreta ñ "})
        EXPECT_FALSE(VerificarClaveAcceso(QString::fromUtf8(otra), hash)) << otra;
}

TEST(ClavesAcceso, EachHashHasItsOwnSalt)
{
    const QString a = CifrarClaveAcceso(QStringLiteral("igual"));
    const QString b = CifrarClaveAcceso(QStringLiteral("igual"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(VerificarClaveAcceso(QStringLiteral("igual"), a));
    EXPECT_TRUE(VerificarClaveAcceso(QStringLiteral("igual"), b));
}

TEST(ClavesAcceso, ClearStoredKeysCompareAsTextAndDamagedHashesNeverMatch)
{
    EXPECT_TRUE(VerificarClaveAcceso(QStringLiteral("Antigua"), QStringLiteral("Antigua")));
    EXPECT_FALSE(VerificarClaveAcceso(QStringLiteral("antigua"), QStringLiteral("Antigua")));
    const QString hash = CifrarClaveAcceso(QStringLiteral("x"));
    for (const QString &roto : {hash.left(hash.size() - 4), QStringLiteral("$pbkdf2-sha256$"),
                                QStringLiteral("$pbkdf2-sha256$0$AAAA$BBBB"), QStringLiteral("$pbkdf2-sha256$abc$$")})
        EXPECT_FALSE(VerificarClaveAcceso(QStringLiteral("x"), roto)) << roto.toStdString();
}

TEST(ClavesAcceso, OlderHashesAndClearKeysAreMadeAgainWithTodaysIterations)
{
    EXPECT_EQ(qvn::test::IteracionesDelPrograma, 600000);
    const qvn::test::ConIteracionesDelPrograma delPrograma;
    const QString hoy = CifrarClaveAcceso(QStringLiteral("x"));
    EXPECT_TRUE(hoy.startsWith(QStringLiteral("$pbkdf2-sha256$600000$"))) << hoy.toStdString();
    EXPECT_FALSE(ClaveAccesoARecifrar(hoy));
    QString antigua = hoy;
    antigua.replace(QStringLiteral("$600000$"), QStringLiteral("$120000$"));
    EXPECT_TRUE(ClaveAccesoARecifrar(antigua));
    EXPECT_TRUE(ClaveAccesoARecifrar(QStringLiteral("EnClaro")));
}

/*
 * Checks the reversible scrambling of texts and the functions that identify the machine.
 * EncriptarTextoQVN writes three decimal digits per character, which DesencriptarTexto turns back,
 * or two hexadecimal digits when asked for "HEX". Both directions use the key word in
 * ParametrosAplicacion, so a text has to be restored under the word it was written with.
 */
#include <genew/data/Encriptacion.h>
#include <support/datos/ConServicioMensajes.h>

#include <QRegularExpression>

using namespace qvn;
using Encriptacion = qvn::test::ConServicioMensajes;

TEST_F(Encriptacion, ThreeDigitsOrTwoHexDigitsPerCharacter)
{
    const QString decimal = EncriptarTextoQVN("abc");
    EXPECT_TRUE(QRegularExpression("^[0-9]{9}$").match(decimal).hasMatch()) << decimal.toStdString();
    const QString hex = EncriptarTextoQVN("abc", "HEX");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{6}$").match(hex).hasMatch()) << hex.toStdString();
    EXPECT_EQ(EncriptarTextoQVN(""), "");
}

TEST_F(Encriptacion, TheDefaultKeyWordKeepsStoredTextsReadable)
{
    // Stored INI values and command lines were scrambled with the default word.
    EXPECT_EQ(EncriptarTextoQVN("a"), "023");
    EXPECT_EQ(DesencriptarTexto("023"), "a");
}

TEST_F(Encriptacion, RoundTrips)
{
    for (const QString &texto : {QString(), QStringLiteral("clave"), QStringLiteral("Contraseña123"),
                                 QStringLiteral("VinculacionModular"), QStringLiteral("VC-VF"), QStringLiteral("ü ~")})
        EXPECT_EQ(DesencriptarTexto(EncriptarTextoQVN(texto)), texto) << texto.toStdString();

    const QString conDefecto = EncriptarTextoQVN("secreto");
    // Another key word has to give other digits and still restore its own text.
    ParametrosAplicacion.ClaveEncriptacion = "otrapw";
    EXPECT_NE(EncriptarTextoQVN("secreto"), conDefecto);
    EXPECT_EQ(DesencriptarTexto(EncriptarTextoQVN("secreto")), "secreto");
}

TEST_F(Encriptacion, ACharacterThatCouldNotBeRestoredIsRefused)
{
    // "€" is code 8364, too large for a group of three digits. The whole text is refused with an
    // empty result, and one logged line names the character.
    EXPECT_EQ(EncriptarTextoQVN(QStringLiteral("precio 5€")), "");
    ASSERT_EQ(servicio.Lineas().size(), 1);
    EXPECT_TRUE(servicio.Lineas()[0].contains(QStringLiteral("€")));
    // The hexadecimal form is never restored three digits at a time.
    EXPECT_FALSE(EncriptarTextoQVN(QStringLiteral("5€"), "HEX").isEmpty());
}

TEST_F(Encriptacion, RestoringIgnoresATrailingPartialGroup)
{
    // Seven digits are two groups of three and one left over, which is dropped; two digits make no
    // group at all.
    EXPECT_EQ(DesencriptarTexto("1234567").size(), 2);
    EXPECT_EQ(DesencriptarTexto("12"), "");
}

TEST_F(Encriptacion, TheFirstAddressThatIsNotAllZerosIdentifiesTheMachine)
{
    const QString cero = "00:00:00:00:00:00";
    EXPECT_EQ(ElegirDireccionMAC({cero, "0A:1B:2C:3D:4E:5F", "11:11:11:11:11:11"}, ""), "0A-1B-2C-3D-4E-5F");
    EXPECT_EQ(ElegirDireccionMAC({cero, "0A:1B:2C:3D:4E:5F"}, "SinSeparadores"), "0A1B2C3D4E5F");
    EXPECT_EQ(ElegirDireccionMAC({}, ""), "");
    EXPECT_EQ(ElegirDireccionMAC({}, "SinSeparadores"), "000000000000");
}

TEST_F(Encriptacion, MachineIdentity)
{
    const QString mac = GetMACAddress();
    EXPECT_TRUE(mac.isEmpty() || QRegularExpression("^([0-9A-F]{2}-){5}[0-9A-F]{2}$").match(mac).hasMatch())
        << mac.toStdString();
    // Unlike the form with dashes, this one is never empty: with no address it gives twelve zeros.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{12}$").match(GetMACAddress("SinSeparadores")).hasMatch());
    EXPECT_EQ(GetUNCName("/srv/datos/x.txt"), "/srv/datos/x.txt");
}

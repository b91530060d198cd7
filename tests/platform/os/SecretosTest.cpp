/*
 * Covers encrypting short texts with a key held in a file. CifrarSecreto makes the key file when
 * there is none and returns a marked text; DescifrarSecreto needs that same file and tells through
 * its flag whether the result can be used. The flag matters because a failure also returns an
 * empty string.
 */
#include <platform/os/Secretos.h>

#include <support/TempFolder.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using qvn::CifrarSecreto;
using qvn::DescifrarSecreto;

TEST(Secretos, RoundTripUnderAnOwnerOnlyKeyMadeOnFirstUse)
{
    qvn::test::TempFolder carpeta;
    const QString clave = carpeta.File(QStringLiteral("QVNWIN.KEY"));
    const QString secreto = QStringLiteral("Clave-Prueba-ñ");
    const QString cifrado = CifrarSecreto(secreto, clave);
    ASSERT_TRUE(QFile::exists(clave));
    // Masks out the group and other bits and expects none of them left, whatever the owner bits
    // are.
    EXPECT_EQ(QFile::permissions(clave) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(qvn::EsSecretoCifrado(cifrado));
    EXPECT_FALSE(cifrado.contains(QStringLiteral("Prueba")));
    // Equal texts under one key must give different results, so encrypted values cannot be
    // compared to find out whether the secrets match.
    EXPECT_NE(CifrarSecreto(secreto, clave), cifrado) << "each value gets its own nonce";
    bool ok = false;
    EXPECT_EQ(DescifrarSecreto(cifrado, clave, &ok), secreto);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CifrarSecreto(cifrado, clave), cifrado) << "an encrypted value is not encrypted twice";
    // An empty secret stays empty, so an unset value is not turned into an encrypted one.
    EXPECT_EQ(CifrarSecreto(QString(), clave), QString());
}

TEST(Secretos, ClearValuesReadAsTheyAreAndForeignOrDamagedValuesGiveNothing)
{
    qvn::test::TempFolder carpeta;
    const QString clave = carpeta.File(QStringLiteral("a.key"));
    const QString otra = carpeta.File(QStringLiteral("b.key"));
    bool ok = false;
    // A value without the encryption mark counts as a success and comes back unchanged, even
    // though the key file does not exist yet.
    EXPECT_EQ(DescifrarSecreto(QStringLiteral("en-claro"), clave, &ok), QStringLiteral("en-claro"));
    EXPECT_TRUE(ok);

    const QString cifrado = CifrarSecreto(QStringLiteral("secreto"), clave);
    // Called for its side effect: it creates the second key file, so the next check meets a wrong
    // key and not a missing one.
    CifrarSecreto(QStringLiteral("x"), otra);
    EXPECT_EQ(DescifrarSecreto(cifrado, otra, &ok), QString());
    EXPECT_FALSE(ok);

    QString danado = cifrado;
    // Swaps one character near the end for A, or for B if it was A already, so the text is sure to
    // change while its leading part stays intact.
    danado[danado.size() - 3] = danado[danado.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_EQ(DescifrarSecreto(danado, clave, &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(DescifrarSecreto(cifrado, carpeta.File(QStringLiteral("ninguna.key")), &ok), QString());
    EXPECT_FALSE(ok);
}

// A program stopped between making the key file and writing it left it empty:
// the next save makes the key again instead of failing for ever; a key file
// written whole is never replaced, and no half-written file is left beside it.
TEST(Secretos, AnEmptyKeyFileIsMadeAgainAndAWholeOneIsKept)
{
    qvn::test::TempFolder carpeta;
    const QString clave = carpeta.File(QStringLiteral("QVNWIN.KEY"));
    QFile vacia(clave);
    ASSERT_TRUE(vacia.open(QIODevice::WriteOnly));
    vacia.close();
    QString cifrado;
    ASSERT_NO_THROW(cifrado = CifrarSecreto(QStringLiteral("secreto"), clave));
    EXPECT_EQ(DescifrarSecreto(cifrado, clave), QStringLiteral("secreto"));
    QFile escrita(clave);
    ASSERT_TRUE(escrita.open(QIODevice::ReadOnly));
    const QByteArray contenido = escrita.readAll();
    EXPECT_EQ(contenido.size(), 65);
    CifrarSecreto(QStringLiteral("otro"), clave);
    escrita.seek(0);
    EXPECT_EQ(escrita.readAll(), contenido);
    // Names the key file as the sole entry, so a leftover temporary file would fail the test.
    EXPECT_EQ(QDir(carpeta.Path()).entryList(QDir::Files), QStringList{QStringLiteral("QVNWIN.KEY")});
}

} // namespace

/*
 * Exercises TRegistry with its store redirected to a temporary folder, so the tests share no
 * values. Keys are opened under a named root, values are written and read through the open key,
 * and a second object on the same root must see what the first one wrote.
 */
#include <platform/os/Registry.h>
#include <platform/rtl/Exceptions.h>

#include <support/TempFolder.h>

#include <gtest/gtest.h>

using namespace qvn;

class Registry : public ::testing::Test
{
protected:
    // The folder is set before the test body and reset before the member is destroyed, so the path
    // does not outlive the fixture.
    void SetUp() override { SetRegistryFolder(folder.Path()); }
    void TearDown() override { SetRegistryFolder({}); }
    test::TempFolder folder;
};

TEST_F(Registry, RootsByTheirExactNames)
{
    for (const char *raiz :
         {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG"})
        EXPECT_EQ(TRegistry::RootKeyByName(QLatin1String(raiz)), QLatin1String(raiz));
    // Root names are matched with their case, unlike the keys and values below them, and short
    // forms give no root.
    EXPECT_FALSE(TRegistry::RootKeyByName(QStringLiteral("hkey_current_user")));
    EXPECT_FALSE(TRegistry::RootKeyByName(QStringLiteral("HKCU")));
}

TEST_F(Registry, TypedValuesRoundTripUnderAKeyMatchedWithoutCase)
{
    TRegistry escritor(QStringLiteral("HKEY_CURRENT_USER"));
    ASSERT_TRUE(escritor.OpenKey(QStringLiteral("Software\\QVN\\Pedidos"), true));
    escritor.WriteInteger(QStringLiteral("Ventanas"), 42);
    // The text mixes a backslash, a line break and a non-ASCII letter, which a text-based store
    // would have to escape or encode.
    escritor.WriteString(QStringLiteral("Ruta"), QStringLiteral("C:\\datos\r\nseñal"));
    // A lone 0xFF byte is not valid UTF-8, so it survives only if binary data is not passed
    // through text.
    escritor.WriteBinaryData(QStringLiteral("Marca"), QByteArray("\xff", 1));

    // The writer is still alive here, so its values must be visible to others before it is
    // destroyed.
    TRegistry lector(QStringLiteral("HKEY_CURRENT_USER"));
    ASSERT_TRUE(lector.OpenKey(QStringLiteral("SOFTWARE\\qvn\\pedidos"), false));
    EXPECT_EQ(lector.ReadInteger(QStringLiteral("ventanas")), 42);
    EXPECT_EQ(lector.ReadString(QStringLiteral("Ruta")), QStringLiteral("C:\\datos\r\nseñal"));
    EXPECT_EQ(lector.ReadBinaryData(QStringLiteral("Marca")), QByteArray("\xff", 1));
    // Another root is another store.
    TRegistry maquina(QStringLiteral("HKEY_LOCAL_MACHINE"));
    EXPECT_FALSE(maquina.OpenKey(QStringLiteral("Software\\QVN\\Pedidos"), false));
}

TEST_F(Registry, MissingValuesAndKeys)
{
    TRegistry registro(QStringLiteral("HKEY_CURRENT_USER"));
    EXPECT_FALSE(registro.OpenKey(QStringLiteral("No\\Existe"), false));
    // The failed open above must not have created the key as a side effect.
    EXPECT_FALSE(registro.KeyExists(QStringLiteral("No\\Existe")));
    // A missing text reads empty; a missing or mistyped number raises.
    EXPECT_EQ(registro.ReadString(QStringLiteral("Nada")), QString());
    EXPECT_THROW(registro.ReadInteger(QStringLiteral("Nada")), EConvertError);
    registro.WriteString(QStringLiteral("Texto"), QStringLiteral("x"));
    EXPECT_THROW(registro.ReadInteger(QStringLiteral("Texto")), EConvertError);
    // A key created empty exists.
    ASSERT_TRUE(registro.OpenKey(QStringLiteral("Vacia"), true));
    EXPECT_TRUE(registro.KeyExists(QStringLiteral("vacia")));
}

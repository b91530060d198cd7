// Help videos and the web browser: names from hints, and addresses from data
// reaching the desktop's opener only as http or https.
#include <support/AbridorGrabador.h>
#include <support/datos/MensajesGuionados.h>

#include <genew/menu/AyudaWeb.h>
#include <platform/ui/StdCtrls.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// The message service is registered by address, so TearDown withdraws it while the member it
// points to still exists. Warnings are collected in mensajes and opened addresses in abridor, so
// each test can check both that something was refused and that nothing was opened.
class AyudaWeb : public testing::Test
{
protected:
    void SetUp() override { RegistrarServicioMensajes(&mensajes); }
    void TearDown() override { RegistrarServicioMensajes(nullptr); }

    test::MensajesGuionados mensajes;
    test::AbridorGrabador abridor;
};

const QString kUrlIncorrecta = QStringLiteral("¡La URL no es correcta!");

} // namespace

TEST(NombreVideoAyuda, TheTextBetweenTheFirstParenthesesWithBlanksAsUnderscores)
{
    // In "x) (y z) (w)" the closing parenthesis before the first opening one is ignored and the
    // second pair is not read, which leaves "y_z". A missing or unclosed pair gives an empty name.
    const std::pair<const char *, const char *> casos[] = {
        {"Vídeo de ayuda (Entrada de pedidos)", "Entrada_de_pedidos"},
        {"x) (y z) (w)", "y_z"},
        {"Sin paréntesis", ""},
        {"Abierto (sin cerrar", ""},
        {"()", ""},
    };
    for (const auto &[hint, nombre] : casos)
        EXPECT_EQ(NombreVideoAyuda(QString::fromUtf8(hint)), QString::fromUtf8(nombre)) << hint;
}

TEST(DireccionWeb, OnlyHttpAndHttpsWithHttpBeforeATextWithoutAScheme)
{
    // Outer blanks are dropped and the scheme comes back in lower case. An absolute path such as
    // /usr/bin/xterm has no scheme either, yet it is refused instead of getting http in front.
    const std::pair<const char *, const char *> casos[] = {
        {"videos.example/pedidos", "http://videos.example/pedidos"},
        {" https://videos.example/a?b=1 ", "https://videos.example/a?b=1"},
        {"HTTP://videos.example", "http://videos.example"},
        {"ftp://videos.example/a", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"/usr/bin/xterm", ""},
        {"", ""},
    };
    for (const auto &[texto, url] : casos)
        EXPECT_EQ(DireccionWeb(QString::fromUtf8(texto)), QString::fromUtf8(url)) << texto;
}

TEST_F(AyudaWeb, AButtonsVideoOpensItsAddressFromTheMapOrWarns)
{
    // Each map entry is name=address, and the name must match the hint's text after its blanks
    // have become underscores.
    const QStringList mapa{"Entrada_de_pedidos=videos.example/pedidos", "Otro=file:///etc/passwd"};
    TSpeedButton boton(nullptr, nullptr);
    boton.SetHint(QStringLiteral("Vídeo (Entrada de pedidos)"));
    MostrarVideoAyuda(&boton, mapa);
    EXPECT_EQ(abridor.Recibidos(1), QStringList{"http://videos.example/pedidos"});
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());

    // Three different failures end in the same warning: "Otro" is in the map but with a file
    // address, "Desconocido" is not in the map, and the last hint has no parentheses to take a
    // name from.
    for (const char *hint : {"Vídeo (Otro)", "Vídeo (Desconocido)", "Sin vídeo"}) {
        boton.SetHint(QString::fromUtf8(hint));
        MostrarVideoAyuda(&boton, mapa);
    }
    EXPECT_EQ(mensajes.Textos(), QStringList(3, kUrlIncorrecta));
    // Only speed buttons are help-video buttons.
    TEdit edit(nullptr, nullptr);
    MostrarVideoAyuda(&edit, mapa);
    // The count stays at three, so a control of another class is passed over silently, without
    // even a warning.
    EXPECT_EQ(mensajes.Mostrados.size(), 3);
    EXPECT_EQ(abridor.Recibidos(), QStringList{"http://videos.example/pedidos"});
}

TEST_F(AyudaWeb, WithoutTheBrowserFormAWebAddressOpensOnTheDesktop)
{
    ShowWebBrowser(QStringLiteral("www.example.com/x"), QString());
    EXPECT_EQ(abridor.Recibidos(1), QStringList{"http://www.example.com/x"});
    // The second argument does not loosen the address check: the file address only adds a warning,
    // and the opener's list below still holds just the first address.
    ShowWebBrowser(QStringLiteral("file:///etc/passwd"), QStringLiteral("Interactivo"));
    EXPECT_EQ(mensajes.Textos(), QStringList{kUrlIncorrecta});
    EXPECT_EQ(abridor.Recibidos(), QStringList{"http://www.example.com/x"});
}

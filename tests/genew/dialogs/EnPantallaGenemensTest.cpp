// The message box as a desktop shows it (virtual display, window manager):
// the keys go where the window system sends them, so a box that opens with
// no button focused, or an Enter that moves the focus, shows here.
#include <genew/dialogs/Genemens.h>
#include <support/ventanas/EnPantalla.h>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

TModalResult Responder(const QString &Tipo, const QString &Respuesta, const QString &Defecto, const QString &Teclas)
{
    TfGENEMENS *caja = TForm::Create<TfGENEMENS>(nullptr);
    MensajeTipo = Tipo;
    MensajeTexto = QStringLiteral("¿Desea cancelar la grabación?");
    MensajeRespuesta = Respuesta;
    MensajeValorDefecto = Defecto;
    AlAparecerModal([Teclas](QWidget &) { Teclear(Teclas); });
    QTimer::singleShot(5000, caja, [caja] { caja->SetModalResult(mrAbort); }); // a box nobody answered
    const TModalResult resultado = caja->ShowModal();
    caja->Free();
    return resultado;
}

} // namespace

// Enter answers the default of a question as it opens, and after Tab the
// button that then has the focus; the prompt's proposal is overtyped.
TEST(EnPantallaMensajes, EnterAnswersAsTheBoxOpensAndAfterTab)
{
    QVN_SOLO_EN_PANTALLA();
    struct Caso
    {
        const char *tipo, *defecto, *teclas;
        TModalResult resultado;
    };
    const Caso casos[] = {
        {"C", "NO", "\r", mrNo},   {"C", "SI", "\r", mrYes}, {"C", "NO", "\t\r", mrYes},
        {"C", "SI", "\t\r", mrNo}, {"I", "NO", "\r", mrOk},  {"P", "NO", "ADMIN\r", mrOk},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.defecto + "/" + (c.teclas[0] == '\t' ? "Tab" : "Enter"));
        EXPECT_EQ(Responder(QString::fromUtf8(c.tipo), QStringLiteral("root"), QString::fromUtf8(c.defecto),
                            QString::fromUtf8(c.teclas)),
                  c.resultado);
    }
    EXPECT_EQ(MensajeRespuesta, QStringLiteral("ADMIN"));
}

// The shared dialogs reach the form framework through the program's form
// services: with them installed a dialog gets the standard keys and the
// standard configuration; the service form's own answers still come through.
#include <genew/dialogs/Genemens.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/shell/Geneinic.h>
#include <platform/ui/ModalScript.h>

#include <QTest>

#include <gtest/gtest.h>
#include <optional>

using namespace qvn;
using namespace qvn::vk;

namespace {

TEST(ServiciosFormulariosPrograma, ASharedDialogGetsTheStandardKeysOnlyThroughTheProgramServices)
{
    for (const bool instalados : {false, true}) {
        SCOPED_TRACE(instalados ? "installed" : "defaults");
        EstadoTeclado = TEstadoTeclado();
        ListadoCancelado = false;
        std::optional<TServiciosFormulariosPrograma> servicios;
        if (instalados)
            servicios.emplace();
        TComponent dueno;
        auto *caja = TForm::Create<TfGENEMENS>(&dueno);

        // The keypad's decimal point types the decimal comma.
        Word tecla = VK_DECIMAL;
        caja->OnKeyDown()(caja, tecla, {});
        QChar caracter = QLatin1Char('.');
        caja->OnKeyPress()(caja, caracter);
        EXPECT_EQ(caracter, instalados ? QLatin1Char(',') : QLatin1Char('.'));

        // Escape cancels a running listing.
        tecla = VK_ESCAPE;
        caja->OnKeyDown()(caja, tecla, {});
        EXPECT_EQ(ListadoCancelado, instalados);
    }
}

// Enter, where the standard keys make it a Tab on data forms, answers a
// question: its default wherever the focus is, or the button that has it.
TEST(ServiciosFormulariosPrograma, EnterAnswersAQuestionsDefaultOrTheFocusedButton)
{
    EstadoTeclado = TEstadoTeclado();
    TServiciosFormulariosPrograma servicios;
    TComponent dueno;
    auto *caja = TForm::Create<TfGENEMENS>(&dueno);
    struct Case
    {
        QString defecto;
        const char *focused; // nullptr: the box itself
        TModalResult answer;
    };
    const Case cases[] = {
        {"NO", "pbNO", mrNo},   {"SI", "pbSI", mrYes}, {"NO", nullptr, mrNo},
        {"SI", nullptr, mrYes}, {"NO", "pbSI", mrYes}, {"SI", "pbNO", mrNo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.defecto + "/" + (c.focused ? c.focused : "caja")).toStdString());
        MensajeTipo = QStringLiteral("C");
        MensajeTexto = QStringLiteral("¿Desea continuar?");
        MensajeValorDefecto = c.defecto;
        TModalScript script;
        script.Answer([&](TForm &f) {
            QWidget *destino = c.focused ? dynamic_cast<QWidget *>(f.FindComponent(c.focused)) : &f;
            destino->setFocus();
            QTest::keyClick(destino, Qt::Key_Return);
        });
        EXPECT_EQ(caja->ShowModal(), c.answer);
    }
}

TEST(ServiciosFormulariosPrograma, TheServiceFormKeepsItsOwnAnswersAndGetsBackItsPlaceAtTheEnd)
{
    TComponent dueno;
    auto *servicio = TForm::Create<TfGENEINIC>(&dueno);
    {
        TServiciosFormulariosPrograma programa;
        EXPECT_EQ(&ServiciosFormularios(), &programa);
        servicio->SetFormularioPrincipalActivado(true);
        EXPECT_TRUE(ServiciosFormularios().FormularioPrincipalActivado());

        // The progress window's creation configures it as every form: the
        // standard key press is installed where it has none of its own.
        auto *progreso = TForm::Create<TfGENEPROG>(&dueno);
        EXPECT_TRUE(bool(progreso->OnKeyPress()));
    }
    EXPECT_EQ(&ServiciosFormularios(), static_cast<IServiciosFormularios *>(servicio));
}

} // namespace

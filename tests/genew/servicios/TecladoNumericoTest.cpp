// The on-screen keypad: nothing while the run does not use it; otherwise it
// appears beside the dialog that asked for it and types into the dialog's
// focused control, and it goes when the dialog no longer needs it.
#include <genew/servicios/ActividadAplicacion.h>
#include <genew/servicios/TecladoNumerico.h>
#include <genew/shell/Geneinic.h>
#include <platform/ui/StdCtrls.h>

#include <QTest>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

struct TecladoNumerico : ::testing::Test
{
    TComponent dueno;
    TfGENEINIC *servicio = TForm::Create<TfGENEINIC>(&dueno);
    TForm *dialogo = TForm::Create<TForm>(&dueno, QStringLiteral("fDIALOGO"));
    TEdit *cantidad = dialogo->Add<TEdit>(dialogo, QStringLiteral("EditCantidad"), TBounds{8, 8, 120, 21});

    TecladoNumerico()
    {
        dialogo->SetClientSize(300, 120);
        dialogo->Show();
        cantidad->SetFocus();
    }
    ~TecladoNumerico() override { DesactivarKeyPad(); }
};

TEST_F(TecladoNumerico, ARunWithoutTheKeypadShowsNothing)
{
    ASSERT_EQ(servicio->Servicios().TecladoNumericoActivado, QStringLiteral("NO"));
    ActivarKeyPad(dialogo, QStringLiteral("Posicion=Derecha"));
    QTest::qWait(250);
    EXPECT_EQ(fGENEKPAD, nullptr);
}

TEST_F(TecladoNumerico, AppearsBesideTheDialogAfterItIsShownAndTypesIntoItsFocusedControl)
{
    servicio->Servicios().TecladoNumericoActivado = QStringLiteral("SI");
    ActivarKeyPad(dialogo, QStringLiteral("Opciones;Posicion=Derecha"));
    EXPECT_EQ(fGENEKPAD, nullptr) << "only once the dialog is on screen";
    QTest::qWait(250);
    ASSERT_NE(fGENEKPAD, nullptr);
    EXPECT_TRUE(fGENEKPAD->isVisible());
    EXPECT_EQ(fGENEKPAD->Caption(), QStringLiteral("Teclado Numérico"));
    // With QVN_CAPTURAS set the pad is saved there to be looked at.
    if (const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS"); !carpeta.isEmpty())
        fGENEKPAD->grab().save(carpeta + QStringLiteral("/teclado-numerico.png"));
    EXPECT_EQ(fGENEKPAD->frameGeometry().left(), dialogo->frameGeometry().right() + 1 + 4);

    for (const char *tecla : {"1", "2", "←", "7", ",", "5", "-"})
        fGENEKPAD->PulsarTecla(QString::fromUtf8(tecla));
    EXPECT_EQ(cantidad->Text(), QStringLiteral("17,5-"));
    EXPECT_TRUE(cantidad->hasFocus() || dialogo->focusWidget() == cantidad);

    // A pressed key on the pad goes the same way.
    auto *siete = dynamic_cast<TButton *>(fGENEKPAD->FindComponent(QStringLiteral("pbTecla00")));
    ASSERT_NE(siete, nullptr);
    siete->Click();
    EXPECT_EQ(cantidad->Text(), QStringLiteral("17,5-7"));

    DesactivarKeyPad();
    EXPECT_EQ(fGENEKPAD, nullptr);
}

TEST_F(TecladoNumerico, APadWithoutItsDialogTypesNowhere)
{
    servicio->Servicios().TecladoNumericoActivado = QStringLiteral("SI");
    ActivarKeyPad(dialogo, {});
    TimerKeyPadTimer();
    ASSERT_NE(fGENEKPAD, nullptr);
    dialogo->Free();
    fGENEKPAD->PulsarTecla(QStringLiteral("4"));
    SUCCEED();
}

} // namespace

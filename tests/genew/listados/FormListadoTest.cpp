// The listing forms' base: one run at a time, never closed in the middle of
// one, and left closable and rerunnable however the run ends.
#include <genew/listados/FormListado.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace qvn {
namespace {

// A listing whose run notes what it sees from inside: the status line, the cursor and the answer
// to a close request. The test compares them once the run is over, when the form has gone back to
// rest.
class TfPRUEBALISTADO : public TFormListado
{
public:
    explicit TfPRUEBALISTADO(TComponent *AOwner) : TFormListado(AOwner, QStringLiteral("fPRUEBALISTADO"))
    {
        SetClientSize(470, 330);
        pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 290,
                                     [this](TComponent *) { Listar(); });
    }
    void Listar()
    {
        if (Listando())
            return;
        // Taken after the Listando() check, so a nested call returns before it touches the running
        // one's state. As a local it is destroyed on a normal return and while an exception
        // unwinds, which is how both endings release the form.
        const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
        ++Ejecuciones;
        EstadoDurante = StatusBar1->SimpleText();
        CursorDurante = QApplication::overrideCursor() != nullptr;
        // Starts as caFree, so a caNone read afterwards can have come from nowhere but FormClose.
        TCloseAction accion = TCloseAction::caFree;
        FormClose(this, accion);
        CierreDurante = accion;
        if (Reentrar)
            Listar();
        // Thrown last, so a failing run has recorded the same values as one that succeeds.
        if (Fallar)
            throw std::runtime_error("fallo");
    }
    void AlCerrar() override { ++Cierres; }

    TButton *pbListar;
    int Ejecuciones = 0, Cierres = 0;
    bool Fallar = false, Reentrar = false, CursorDurante = false;
    QString EstadoDurante;
    TCloseAction CierreDurante = TCloseAction::caFree;
};

TEST(FormListado, ARunHoldsTheFormAndEndsClosableWhetherItSucceedsOrFails)
{
    for (const bool fallar : {false, true}) {
        TfPRUEBALISTADO form(nullptr);
        form.Fallar = fallar;
        form.Reentrar = true;
        if (fallar)
            EXPECT_THROW(form.pbListar->Click(), std::runtime_error);
        else
            form.pbListar->Click();
        EXPECT_EQ(form.Ejecuciones, 1) << "a second start inside a run does nothing";
        EXPECT_EQ(form.EstadoDurante, QStringLiteral("Creando informe..."));
        EXPECT_TRUE(form.CursorDurante);
        EXPECT_EQ(form.CierreDurante, TCloseAction::caNone);
        EXPECT_EQ(form.Cierres, 0);

        EXPECT_FALSE(form.Listando());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(form.StatusBar1->SimpleText().isEmpty());
        // Starts from the opposite value to the one inside the run, so caFree proves that
        // FormClose answered.
        TCloseAction accion = TCloseAction::caNone;
        form.FormClose(&form, accion);
        EXPECT_EQ(accion, TCloseAction::caFree);
        EXPECT_EQ(form.Cierres, 1);
    }
}

// Esc reaches the form's published "pbCancelarClick", as the standard keys
// call it: the listing closes as the other windows do.
TEST(FormListado, EscClosesTheListing)
{
    // The close destroys the form, so a QPointer watches it and turns null. Cierres has to be read
    // before the events are processed.
    QPointer<TfPRUEBALISTADO> form = new TfPRUEBALISTADO(nullptr);
    ASSERT_TRUE(form->InvokeMethod(QStringLiteral("pbCancelarClick")));
    EXPECT_EQ(form->Cierres, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isNull());
}

TEST(FormListado, ThePanelHoldsTheActionAndSalirSideBySide)
{
    TfPRUEBALISTADO form(nullptr);
    auto *salir = dynamic_cast<TButton *>(form.FindComponent(QStringLiteral("pbSalir")));
    ASSERT_EQ(salir, form.pbSalir);
    EXPECT_EQ(salir->Caption(), QStringLiteral("&Salir"));
    EXPECT_EQ(form.pbListar->Caption(), QStringLiteral("&Listar"));
    EXPECT_EQ(form.pbListar->parentWidget(), salir->parentWidget());
    // x() counts from the parent's edge; the distance means something because both buttons share
    // the parent checked above.
    EXPECT_EQ(salir->x() - form.pbListar->x(), 88);
    EXPECT_TRUE(form.KeyPreview());
}

} // namespace
} // namespace qvn

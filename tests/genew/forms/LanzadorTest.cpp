// The launcher's reuse rules on a main MDI window.
#include <genew/forms/Lanzador.h>
#include <platform/ui/Application.h>
#include <platform/ui/TForm.h>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn;

namespace {

class TfPEDIPEDI : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPEDIPEDI(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPEDIPEDI"))
    {
        SetFormStyle(TFormStyle::fsMDIChild);
        SetCaption(QStringLiteral("Pedidos"));
        // Closing destroys the form instead of keeping it. The tests rely on this when they count
        // the MDI children and when a QPointer to a closed form must turn null.
        SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
    }
};

const TMetaClass &TfPEDIPEDI::StaticMetaClass()
{
    // Built once, on the first call, and linked to the metaclass of TForm as its parent.
    static const TMetaClass meta(QStringLiteral("TfPEDIPEDI"), &TForm::StaticMetaClass());
    return meta;
}

// Each test starts with a visible MDI main form that has no children, and with fPEDIPEDI null.
// LlamarPrograma takes that variable and leaves in it the form it found or created.
struct Lanzador : ::testing::Test
{
    TForm *main = TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"));
    TForm *fPEDIPEDI = nullptr;
    TFormClass clase = ClaseForm<TfPEDIPEDI>();
    Lanzador()
    {
        main->SetFormStyle(TFormStyle::fsMDIForm);
        main->SetClientSize(800, 600);
        Application().SetMainForm(main);
        main->Show();
    }
    ~Lanzador() override
    {
        // Counting down keeps the remaining indexes valid while each Free shortens the list of
        // children. The children go before the main form that holds them.
        for (int i = main->MDIChildCount() - 1; i >= 0; --i)
            main->MDIChildren(i)->Free();
        main->Free();
        Application().SetMainForm(nullptr);
    }
    int Instancias()
    {
        // Pending events run first, so that whatever a close left queued is finished before the
        // children are counted.
        Application().ProcessMessages();
        return main->MDIChildCount();
    }
};

} // namespace

TEST_F(Lanzador, SameProgramTwiceKeepsOneInstanceAndRestoresAMinimisedOne)
{
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"));
    TForm *primero = fPEDIPEDI;
    // With the variable emptied, the second call can find the open form by its name alone, and
    // must write the pointer back.
    fPEDIPEDI = nullptr;
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"));
    EXPECT_EQ(fPEDIPEDI, primero);
    EXPECT_EQ(Instancias(), 1);
    primero->SetWindowState(TWindowState::wsMinimized);
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"), QStringLiteral("Show"));
    EXPECT_EQ(fPEDIPEDI, primero);
    EXPECT_EQ(primero->WindowState(), TWindowState::wsNormal);
    EXPECT_TRUE(FormActivado(QStringLiteral("fPEDIPEDI")));
}

TEST_F(Lanzador, CreateReplacesTheOpenInstanceAfterTheNewOneExists)
{
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"));
    // A QPointer turns null when its object is destroyed, so it can still be asked about the old
    // form after the replacement.
    QPointer<TForm> viejo = fPEDIPEDI;
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"), QStringLiteral("Create"));
    EXPECT_NE(fPEDIPEDI, viejo.data());
    EXPECT_EQ(fPEDIPEDI->Name(), QStringLiteral("fPEDIPEDI_1")); // created while the old one still existed
    EXPECT_EQ(Instancias(), 1);
    EXPECT_TRUE(viejo.isNull());
    // A second instance answers to its design name in the launcher, not in FormActivado.
    EXPECT_FALSE(FormActivado(QStringLiteral("fPEDIPEDI")));
    // This instance is named "fPEDIPEDI_1", yet a launch of "fPEDIPEDI" must return it and not
    // open another.
    TForm *actual = fPEDIPEDI;
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"));
    EXPECT_EQ(fPEDIPEDI, actual);
}

TEST_F(Lanzador, TagsSeparateTwoUsesOfOneForm)
{
    // The number after "Tag" ends up in the form's Tag(): "Show,Tag2" gives 2. The following call
    // with Tag1 finds no form with that tag and opens a second one, although class and name are
    // the same.
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"), QStringLiteral("Show,Tag2"));
    TForm *dos = fPEDIPEDI;
    EXPECT_EQ(dos->Tag(), 2);
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"), QStringLiteral("Show,Tag1"));
    TForm *uno = fPEDIPEDI;
    EXPECT_NE(uno, dos);
    EXPECT_EQ(uno->Tag(), 1);
    EXPECT_EQ(Instancias(), 2);
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"), QStringLiteral("Tag2"));
    EXPECT_EQ(fPEDIPEDI, dos);
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"), QStringLiteral("Tag3"));
    EXPECT_EQ(Instancias(), 3); // a third tag never matches
}

TEST_F(Lanzador, AnUnknownNameNeverMatchesAndCreateClosesNothing)
{
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDI"));
    // Both launches use the same class, but no open form answers to "fPEDIPEDIX", so Create has
    // nothing to replace and the first form stays: two children.
    LlamarPrograma(clase, fPEDIPEDI, QStringLiteral("fPEDIPEDIX"), QStringLiteral("Create"));
    EXPECT_EQ(Instancias(), 2);
    EXPECT_EQ(CerrarForm(nullptr), QString());
    // Closes the form launched last. The null call before it returned the same empty string and
    // closed nothing, so one child remains.
    EXPECT_EQ(CerrarForm(fPEDIPEDI, QStringLiteral("Delay=0")), QString());
    EXPECT_EQ(Instancias(), 1);
}

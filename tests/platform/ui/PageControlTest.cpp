// A page control taken down with its change handler set.
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

using namespace qvn;

TEST(PageControl, GoingAwayRunsNoHandlerOnItsHalfDestroyedSelf)
{
    auto paginas = std::make_unique<TPageControl>(nullptr, nullptr);
    QStringList cambios;
    // A handler holding state of its own, as forms' handlers do: running it after the control's
    // members are gone reads freed memory.
    auto registro = std::make_shared<QStringList>();
    paginas->SetOnChange([registro, &cambios](TComponent *) {
        registro->append(QStringLiteral("x"));
        cambios = *registro;
    });
    TTabSheet *hojas[3];
    for (TTabSheet *&hoja : hojas)
        hoja = new TTabSheet(paginas.get(), paginas.get());
    paginas->SetActivePage(hojas[2]);
    const qsizetype vistos = cambios.size();
    EXPECT_GE(vistos, 1);
    paginas.reset();
    EXPECT_EQ(cambios.size(), vistos);
}

namespace {
// A form whose page handler reads its own members, as every document form's does.
class TfPAGINAS : public TForm
{
public:
    using TForm::TForm;
    QStringList *Cambios = nullptr;
    QString Estado = QStringLiteral("vivo");
    void Preparar()
    {
        auto *paginas = Add<TPageControl>(this, QStringLiteral("PageControl1"), TBounds{0, 0, 200, 100});
        for (int i = 0; i < 3; ++i)
            Add<TTabSheet>(paginas, QStringLiteral("Hoja%1").arg(i), TBounds{0, 0, 10, 10});
        paginas->SetOnChange([this](TComponent *) { Cambios->append(Estado); });
        paginas->SetActivePage(paginas->Pages(2));
    }
};
} // namespace

TEST(PageControl, AFormGoingAwayRunsNoPageHandlerOfItsDestroyedPart)
{
    QStringList cambios;
    auto *form = TForm::Create<TfPAGINAS>(nullptr, QStringLiteral("fPAGINAS"));
    form->Cambios = &cambios;
    form->Preparar();
    ASSERT_EQ(cambios, QStringList{QStringLiteral("vivo")});
    delete form;
    EXPECT_EQ(cambios, QStringList{QStringLiteral("vivo")});
}

namespace {
// Counts the layout requests a widget receives.
class ContadorDisposicion : public QObject
{
public:
    int Peticiones = 0;
    bool eventFilter(QObject *, QEvent *Evento) override
    {
        Peticiones += Evento->type() == QEvent::LayoutRequest;
        return false;
    }
};
} // namespace

// A tab's visibility set by the form on every record: each state is what was
// asked, and asking the state it already has lays nothing out again.
TEST(PageControl, ATabKeepsTheVisibilityAskedAndTheSameAgainLaysNothingOut)
{
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr, QStringLiteral("fPESTANAS")));
    auto *paginas = form->Add<TPageControl>(form.get(), QStringLiteral("PageControl1"), TBounds{0, 0, 200, 100});
    TTabSheet *hojas[3];
    for (int i = 0; i < 3; ++i)
        hojas[i] = form->Add<TTabSheet>(paginas, QStringLiteral("Hoja%1").arg(i), TBounds{0, 0, 10, 10});
    form->Show();
    QApplication::processEvents();
    ContadorDisposicion contador;
    form->installEventFilter(&contador);
    struct Paso
    {
        int Hoja;
        bool Visible;
        bool Dispone; // a layout request reaches the form
        int Actual;   // the current page afterwards
    };
    const Paso pasos[] = {
        {1, true, false, 0},  // already shown
        {1, false, true, 0},  // hidden
        {1, false, false, 0}, // already hidden
        {0, false, true, 2},  // the current one hidden: the next shown takes its place
        {1, true, true, 2},   // shown again
        {0, true, true, 2},   // shown again behind the current one
        {0, true, false, 2},  // already shown
    };
    for (const Paso &p : pasos) {
        contador.Peticiones = 0;
        hojas[p.Hoja]->SetTabVisible(p.Visible);
        QApplication::processEvents();
        const QString paso = QStringLiteral("hoja %1 %2").arg(p.Hoja).arg(p.Visible);
        EXPECT_EQ(hojas[p.Hoja]->TabVisible(), p.Visible) << qPrintable(paso);
        EXPECT_EQ(contador.Peticiones > 0, p.Dispone) << qPrintable(paso);
        EXPECT_EQ(paginas->currentIndex(), p.Actual) << qPrintable(paso);
        EXPECT_EQ(paginas->currentWidget(), hojas[p.Actual]) << qPrintable(paso);
        for (TTabSheet *hoja : hojas)
            EXPECT_EQ(hoja->isVisible(), hoja == hojas[p.Actual]) << qPrintable(paso);
    }
    // A page shown by hand while its tab is hidden is hidden again when its tab is.
    hojas[1]->SetTabVisible(false);
    hojas[1]->setVisible(true);
    hojas[1]->SetTabVisible(false);
    EXPECT_TRUE(hojas[1]->isHidden());
}

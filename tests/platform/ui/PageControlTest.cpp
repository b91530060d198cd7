// A page control taken down with its change handler set.
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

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

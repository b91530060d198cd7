// A page control taken down with its change handler set.
#include <platform/ui/StdCtrls.h>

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

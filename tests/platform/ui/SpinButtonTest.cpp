// The spin button's arrows: a click on each reaches its own event, and the
// arrows never take the focus from the edit beside them.
#include <platform/ui/Spin.h>

#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace qvn;

TEST(SpinButton, EachArrowClicksItsOwnEventAndTakesNoFocus)
{
    auto flechas = std::make_unique<TSpinButton>(nullptr, nullptr);
    flechas->resize(16, 24);
    QStringList pulsadas;
    flechas->SetOnUpClick([&](TComponent *) { pulsadas << QStringLiteral("arriba"); });
    flechas->SetOnDownClick([&](TComponent *) { pulsadas << QStringLiteral("abajo"); });
    const QList<QToolButton *> botones = flechas->findChildren<QToolButton *>();
    ASSERT_EQ(botones.size(), 2);
    for (QToolButton *boton : botones) {
        EXPECT_EQ(boton->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(boton, Qt::LeftButton);
    }
    EXPECT_EQ(pulsadas, (QStringList{QStringLiteral("arriba"), QStringLiteral("abajo")}));
}

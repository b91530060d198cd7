// The group bar as a user meets it: captions open and close their groups,
// and only enabled rows answer the mouse.
#include <platform/ui/GroupBar.h>
#include <platform/ui/TForm.h>

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qvn;

TEST(GroupBar, CaptionsOpenAndCloseGroupsAndOnlyEnabledRowsAnswerTheMouse)
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fBARRA"));
    auto *barra = form->Add<TGroupBar>(form, QStringLiteral("GroupBarMenu"), TBounds{0, 0, 200, 400});
    TGroupBarGroup *grupo = barra->AddGroup(QStringLiteral("Procesos"));
    QStringList pulsadas;
    const auto fila = [&](const QString &Caption, bool Activa) {
        TGroupItem *item = grupo->AddItem(Caption);
        item->SetEnabled(Activa);
        item->SetOnClick([&pulsadas](TGroupItem *Item) { pulsadas << Item->Caption(); });
        return item;
    };
    TGroupItem *pedidos = fila(QStringLiteral("Pedidos"), true);
    TGroupItem *ofertas = fila(QStringLiteral("Ofertas"), false);
    form->Show();

    QTest::mouseClick(pedidos, Qt::LeftButton);
    QTest::mouseClick(ofertas, Qt::LeftButton);
    EXPECT_EQ(pulsadas, QStringList{QStringLiteral("Pedidos")});

    auto *caption = grupo->findChild<QToolButton *>();
    ASSERT_NE(caption, nullptr);
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_FALSE(grupo->Opened());
    EXPECT_FALSE(pedidos->isVisibleTo(form));
    EXPECT_TRUE(pedidos->Visible()) << "a row of a closed group keeps its own flag";
    barra->OpenAll();
    EXPECT_TRUE(pedidos->isVisibleTo(form));

    barra->ClearGroups();
    EXPECT_EQ(barra->GroupCount(), 0);
    form->Free();
}

// A row narrower than its caption shows it whole over more lines, broken
// between words, and grows to hold them; a short row keeps its one line and a
// separator is cut at the edge.
TEST(GroupBar, ALongCaptionGoesOnInAFurtherLineWhole)
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fBARRA"));
    auto *barra = form->Add<TGroupBar>(form, QStringLiteral("GroupBarMenu"), TBounds{0, 0, 160, 400});
    TGroupBarGroup *grupo = barra->AddGroup(QStringLiteral("Procesos"));
    grupo->SetItemHeight(15);
    const QString largo = QStringLiteral("Introducción de Pedidos de Cliente por Artículo");
    TGroupItem *fila = grupo->AddItem(largo);
    TGroupItem *corta = grupo->AddItem(QStringLiteral("Albaranes"));
    TGroupItem *separador = grupo->AddItem(QString(60, u'.'));
    separador->SetEnabled(false);
    form->Show();
    QTest::qWait(10);

    const QString mostrada = fila->ShownCaption();
    EXPECT_GE(mostrada.count(u'\n'), 1) << mostrada.toStdString();
    EXPECT_EQ(QString(mostrada).replace(u'\n', u' '), largo);
    for (const QString &linea : mostrada.split(u'\n'))
        EXPECT_LE(fila->fontMetrics().horizontalAdvance(linea), fila->width()) << linea.toStdString();
    EXPECT_GT(fila->height(), corta->height());
    EXPECT_EQ(fila->Caption(), largo);
    EXPECT_EQ(corta->ShownCaption(), QStringLiteral("Albaranes"));
    EXPECT_EQ(corta->height(), 15);
    EXPECT_FALSE(separador->ShownCaption().contains(u'\n'));
    EXPECT_EQ(separador->height(), 15);
    form->Free();
}

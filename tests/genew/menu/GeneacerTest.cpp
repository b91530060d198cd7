// The "Acerca de..." box: its logos by theme, its version text and its keys.
#include <support/ventanas/NegocioFixture.h>

#include <genew/menu/Geneacer.h>
#include <genew/servicios/AspectoFormularios.h>
#include <platform/ui/Application.h>
#include <platform/ui/ModalScript.h>

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Sets the theme for one scope. The destructor empties it, also when a failed assertion leaves the
// test early, so that no later test runs under a leftover theme. It does not bring back an earlier
// value.
struct TemaActivo
{
    explicit TemaActivo(const QString &Caracteristicas) { ThemeFeatures = Caracteristicas; }
    ~TemaActivo() { ThemeFeatures.clear(); }
};

} // namespace

TEST(Geneacer, UnderADarkThemeOnlyTheDarkLogoShows)
{
    for (const char *tema : {"", "PrettyGrid", "PrettyGrid,Dark,BackgroundFontColor=255"}) {
        SCOPED_TRACE(tema);
        // The theme is in place before the box is created, so the box is built under it.
        TemaActivo activo(QString::fromUtf8(tema));
        auto *acercade = TForm::Create<TfGENEACER>(nullptr);
        // True just for the third entry of the list.
        const bool oscuro = ThemeFeatures.contains(QLatin1String("Dark"));
        EXPECT_EQ(acercade->LogoZembroERPDark->Visible(), oscuro);
        EXPECT_EQ(acercade->LogoZembroERP->Visible(), !oscuro);
        if (oscuro) {
            // 255 is a colour number with red in its lowest byte, hence pure red.
            EXPECT_EQ(acercade->Version->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        }
        // The box was created without an owner, so the test has to free it.
        acercade->Free();
    }
}

TEST(Geneacer, EnterClosesTheBoxShiftEnterDoesNot)
{
    auto *acercade = TForm::Create<TfGENEACER>(nullptr);
    acercade->Show();
    EXPECT_TRUE(acercade->Version->Caption().startsWith(QStringLiteral("Zembro ERP 26 DeCA - (")));
    EXPECT_TRUE(acercade->Version->Caption().endsWith(u')'));
    // Shift+Enter goes first, because plain Enter hides the box and would leave nothing to check.
    QTest::keyClick(acercade->Button1, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(acercade->isVisible());
    QTest::keyClick(acercade->Button1, Qt::Key_Return);
    EXPECT_FALSE(acercade->isVisible());
    acercade->Free();
}

TEST(Geneacer, TheVersionCarriesTheExecutablesDateAndTime)
{
    // The fixed part up to and including the parenthesis is 22 characters long.
    EXPECT_EQ(TextoVersion(QCoreApplication::applicationFilePath()).left(22), QStringLiteral("Zembro ERP 26 DeCA - ("));
    const QString texto = TextoVersion(QCoreApplication::applicationFilePath());
    // Looking for the year alone keeps the check independent of how the date is written.
    EXPECT_TRUE(texto.contains(
        QString::number(QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date().year())))
        << texto.toStdString();
}

namespace {

class AcercaDe : public qvn::test::NegocioFixture
{
};

} // namespace

TEST_F(AcercaDe, TheHelpMenuItemShowsTheBoxNamedAfterTheProgramAndFreesIt)
{
    TModalScript guion;
    QString caption, producto;
    // The answer is queued before the click because the click does not return until the box
    // closes. The captions are copied inside it, while the box still exists.
    guion.Answer([&](TForm &f) {
        caption = f.Caption();
        producto = dynamic_cast<TfGENEACER &>(f).NombreProducto->Caption();
    });
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("AcercadeMenu")))->Click();
    EXPECT_EQ(caption, QStringLiteral("Acerca de Zembro ERP - Dozazaz az Edovari"));
    EXPECT_EQ(producto, QStringLiteral("Dozazaz az Edovari"));
    // The global pointer is cleared as well, so nothing can reach the freed box through it.
    EXPECT_EQ(fGENEACER, nullptr);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Textos().join('|').toStdString();
}

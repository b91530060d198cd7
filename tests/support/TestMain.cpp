// Runs every test inside an offscreen Qt application with a fixed locale, so
// no test depends on the machine's display or regional settings. Tests of
// libraries without a user interface get a plain core application; those with
// forms get the program's own, so exceptions escaping event handlers reach the
// global handler as they do in the program. The suites run on a display
// (EnPantalla...) are watched for a modal window left unanswered.
#if defined(QVN_TEST_WIDGETS)
#include <platform/ui/Application.h>
#include <support/ventanas/EnPantalla.h>

#include <memory>
using TAplicacionPrueba = qvn::TGuardedApplication;

namespace {
class VigilanciaEnPantalla : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &Prueba) override
    {
        if (QLatin1String(Prueba.test_suite_name()).startsWith(QLatin1String("EnPantalla")))
            vigilante_ = std::make_unique<qvn::test::VigilanteModales>();
    }
    void OnTestEnd(const ::testing::TestInfo &) override { vigilante_.reset(); }

    std::unique_ptr<qvn::test::VigilanteModales> vigilante_;
};
} // namespace
#elif defined(QVN_TEST_GUI)
#include <QGuiApplication>
using TAplicacionPrueba = QGuiApplication;
#else
#include <QCoreApplication>
using TAplicacionPrueba = QCoreApplication;
#endif

#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale::c());
    TAplicacionPrueba app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#if defined(QVN_TEST_WIDGETS)
    ::testing::UnitTest::GetInstance()->listeners().Append(new VigilanciaEnPantalla);
#endif
    return RUN_ALL_TESTS();
}

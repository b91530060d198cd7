// Runs every test inside an offscreen Qt application with a fixed locale, so
// no test depends on the machine's display or regional settings. CTest runs a
// test program as a few processes, each taking its share of the suites
// (QVN_PARTE="k/n", see qvn_discover_tests): a process per case cost more in
// start-ups than the cases themselves. Tests of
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
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Narrows the run to the suites of share k of n: whole suites, so a suite's
// cases keep running together and in order, dealt to the share that holds the
// fewest cases so far. The variable is removed at once, so the processes a
// test starts (a second workstation) run exactly the cases they name.
void TomarParte()
{
    const QString parte = qEnvironmentVariable("QVN_PARTE");
    qunsetenv("QVN_PARTE");
    const QStringList kn = parte.split(QLatin1Char('/'));
    bool okK = false, okN = false;
    const int k = kn.value(0).toInt(&okK), n = kn.value(1).toInt(&okN);
    if (kn.size() != 2 || !okK || !okN || n < 1 || k < 1 || k > n)
        return;
    const ::testing::UnitTest &pruebas = *::testing::UnitTest::GetInstance();
    std::vector<int> casos(n, 0);
    std::string suites;
    for (int i = 0; i < pruebas.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *pruebas.GetTestSuite(i);
        const auto menor = std::min_element(casos.begin(), casos.end()) - casos.begin();
        casos[menor] += suite.total_test_count();
        if (menor == k - 1)
            suites += (suites.empty() ? "" : ":") + std::string(suite.name()) + ".*";
    }
    // Only a filter that leaves cases out (CTest's "-EnPantalla*") combines with a share.
    const std::string filtro = GTEST_FLAG_GET(filter);
    if (filtro != "*" && filtro.rfind('-', 0) != 0)
        return;
    const std::string negativo = filtro == "*" ? "" : filtro;
    GTEST_FLAG_SET(filter, suites.empty() ? "-*" : suites + negativo);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale::c());
    TAplicacionPrueba app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TomarParte();
#if defined(QVN_TEST_WIDGETS)
    ::testing::UnitTest::GetInstance()->listeners().Append(new VigilanciaEnPantalla);
#endif
    return RUN_ALL_TESTS();
}

// Runs every test inside an offscreen Qt application with a fixed locale, so
// no test depends on the machine's display or regional settings. Tests of
// libraries without a user interface get a plain core application; those with
// forms get the program's own, so exceptions escaping event handlers reach the
// global handler as they do in the program.
#if defined(QVN_TEST_WIDGETS)
#include <platform/ui/Application.h>
using TAplicacionPrueba = qvn::TGuardedApplication;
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
    return RUN_ALL_TESTS();
}

// Scope guards: when each runs, and which exception the caller sees.
#include <platform/rtl/ScopeGuard.h>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace qvn;

TEST(ScopeGuard, ExitRunsAlwaysFailureOnlyWhenAnExceptionLeaves)
{
    int salidas = 0, fallos = 0;
    {
        auto salida = OnScopeExit([&] { ++salidas; });
        // The guards act at the closing brace, the later one first; leaving normally counts one
        // exit and no failure.
        auto fallo = OnScopeFailure([&] { ++fallos; });
    }
    EXPECT_EQ(salidas, 1);
    EXPECT_EQ(fallos, 0);
    try {
        auto salida = OnScopeExit([&] { ++salidas; });
        auto fallo = OnScopeFailure([&] { ++fallos; });
        // Unwinding destroys both guards before the handler is entered, so both counts are already
        // final when checked below.
        throw std::runtime_error("fallo");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(salidas, 2);
    EXPECT_EQ(fallos, 1);
    {
        auto descartado = OnScopeExit([&] { ++salidas; });
        // A dismissed guard drops its action, so the count stays at 2.
        descartado.Dismiss();
    }
    EXPECT_EQ(salidas, 2);
}

TEST(ScopeGuard, TheCallerSeesTheFirstFailureNotTheRestoresOne)
{
    try {
        // This action throws during unwinding, where an exception leaving a destructor would end
        // the program through std::terminate; the guard has to contain it for the original to
        // arrive.
        auto restaurar = OnScopeFailure([] { throw std::logic_error("al restaurar"); });
        throw std::runtime_error("original");
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "original");
    } catch (...) {
        ADD_FAILURE() << "the restore's failure replaced the original";
    }
    // Without an exception in flight, a failing action reaches the caller.
    EXPECT_THROW({ auto salida = OnScopeExit([] { throw std::logic_error("al salir"); }); }, std::logic_error);
}

TEST(ScopeGuard, AGuardMadeWhileUnwindingStillTellsItsOwnScopesEnd)
{
    int fallos = 0;
    struct AlDestruir
    {
        int &fallos;
        ~AlDestruir()
        {
            // The destructor runs while the runtime_error is in flight. A guard that merely asked
            // whether some exception is active would count 1 here; it has to tell that none began
            // after it was made.
            auto fallo = OnScopeFailure([&] { ++fallos; }); // its own scope ends normally
        }
    };
    try {
        AlDestruir destruir{fallos};
        throw std::runtime_error("fallo");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(fallos, 0);
}

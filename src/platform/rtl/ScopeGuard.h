// Scope guards for state that a failure must put back: OnScopeExit runs its
// action whenever the scope ends, OnScopeFailure only when it ends by an
// exception (the "catch everything, restore, rethrow" shape). The exception
// on its way out is the one the caller sees: a failure of the action itself
// while unwinding is dropped, never allowed to end the program. Saving and
// restoring one variable is QScopedValueRollback's job.
#pragma once

#include <exception>
#include <utility>

namespace qvn {

template <typename Action> class TScopeGuard
{
public:
    TScopeGuard(Action action, bool onlyOnFailure) : action_(std::move(action)), onlyOnFailure_(onlyOnFailure) {}
    ~TScopeGuard() noexcept(false)
    {
        if (dismissed_)
            return;
        const bool unwinding = std::uncaught_exceptions() > exceptions_;
        if (!unwinding) {
            if (!onlyOnFailure_)
                action_();
            return;
        }
        try {
            action_();
        } catch (...) {
        }
    }
    TScopeGuard(const TScopeGuard &) = delete;
    TScopeGuard &operator=(const TScopeGuard &) = delete;

    void Dismiss() { dismissed_ = true; }

private:
    Action action_;
    int exceptions_ = std::uncaught_exceptions(); // already in flight when the guard was made
    bool onlyOnFailure_;
    bool dismissed_ = false;
};

template <typename Action> [[nodiscard]] TScopeGuard<Action> OnScopeExit(Action action)
{
    return TScopeGuard<Action>(std::move(action), false);
}

template <typename Action> [[nodiscard]] TScopeGuard<Action> OnScopeFailure(Action action)
{
    return TScopeGuard<Action>(std::move(action), true);
}

} // namespace qvn

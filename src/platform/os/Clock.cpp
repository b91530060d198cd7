#include "Clock.h"

#include <atomic>
#include <limits>

namespace qvn {

namespace {
constexpr qint64 kNotFixed = std::numeric_limits<qint64>::min();
std::atomic<qint64> fixedMSecs{kNotFixed};
} // namespace

QDateTime Clock::Now()
{
    const qint64 fixed = fixedMSecs.load();
    if (fixed == kNotFixed)
        return QDateTime::currentDateTime();
    return QDateTime::fromMSecsSinceEpoch(fixed);
}

QDate Clock::Today() { return Now().date(); }

qint64 Clock::NowMSecsSinceEpoch()
{
    const qint64 fixed = fixedMSecs.load();
    return fixed == kNotFixed ? QDateTime::currentMSecsSinceEpoch() : fixed;
}

void Clock::Set(const QDateTime &fixed) { fixedMSecs.store(fixed.toMSecsSinceEpoch()); }

void Clock::Advance(qint64 msecs)
{
    qint64 current = fixedMSecs.load();
    while (current != kNotFixed && !fixedMSecs.compare_exchange_weak(current, current + msecs)) {
    }
}

void Clock::Reset() { fixedMSecs.store(kNotFixed); }

bool Clock::IsFixed() { return fixedMSecs.load() != kNotFixed; }

} // namespace qvn

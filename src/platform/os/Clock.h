// The one clock of the program: no code reads the system time directly, so
// tests can fix or move the time that every layer sees.
#pragma once

#include <QDateTime>

namespace qvn {

class Clock
{
public:
    // The current local date and time: the fixed time when one is set, else the system's.
    static QDateTime Now();
    static QDate Today();
    static qint64 NowMSecsSinceEpoch();

    // Fixes the time every caller sees until Reset(); Advance() moves a fixed time on.
    static void Set(const QDateTime &fixed);
    static void Advance(qint64 msecs);
    static void Reset();
    static bool IsFixed();
};

} // namespace qvn

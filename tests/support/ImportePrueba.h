// An exact amount written as the tests write it: D("108.90").
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>

namespace qvn::test {

inline Decimal D(const char *Texto)
{
    return Decimal::FromString(QString::fromLatin1(Texto));
}

} // namespace qvn::test

// Times typed by people: hours written as hours.minutes ("1.30" is an hour
// and a half) read as decimal hours, exactly.
#pragma once

#include <platform/rtl/Decimal.h>

namespace qvn {

// The whole hours plus the fraction read as minutes (× 100/60): 1.30 gives
// 1.5, 0.45 gives 0.75; a negative value keeps its sign on both parts. Ten
// decimals where the minutes do not divide evenly.
Decimal HorasSexagesimalesADecimales(const Decimal &Horas);

} // namespace qvn

// The local time zone read once for the whole run. With TZ unset the C library
// checks /etc/localtime again on every local date-time the program builds (a
// file status each time, most of the cost of a ledger posting's dates); TZ
// naming that same file keeps the zone and reads it once.
#pragma once

namespace qvn {

// Call first thing in main(), before any thread starts; a TZ already set is kept.
void LeerZonaHorariaUnaVez();

} // namespace qvn

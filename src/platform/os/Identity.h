// Who and where the program runs: the login user, the host, its network
// addresses and the hardware addresses of its network adapters.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// The login name of the user running the process; empty when unknown.
QString LoginUserName();
QString HostName();
// The first IPv4 address of an active adapter, loopback only when there is no
// other; empty when the machine has none.
QString HostAddress();
// Hardware addresses of the adapters in the system's order, as "AA:BB:CC:DD:EE:FF".
QStringList HardwareAddresses();

} // namespace qvn

/*
 * Points an unset TZ at /etc/localtime and loads that zone with tzset.
 */
#include "ZonaHoraria.h"

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace qvn {

void LeerZonaHorariaUnaVez()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

} // namespace qvn

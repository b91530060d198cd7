#include "Identity.h"

#include <QNetworkInterface>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace qvn {

QString LoginUserName()
{
    if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    for (const char *variable : {"USER", "LOGNAME"})
        if (const QByteArray value = qgetenv(variable); !value.isEmpty())
            return QString::fromLocal8Bit(value);
    return {};
}

QString HostName()
{
    return QSysInfo::machineHostName();
}

QString HostAddress()
{
    QString loopback;
    for (const QNetworkInterface &adapter : QNetworkInterface::allInterfaces()) {
        if (!(adapter.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : adapter.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (!address.isLoopback())
                return address.toString();
            if (loopback.isEmpty())
                loopback = address.toString();
        }
    }
    return loopback;
}

QStringList HardwareAddresses()
{
    QStringList result;
    for (const QNetworkInterface &adapter : QNetworkInterface::allInterfaces())
        if (const QString address = adapter.hardwareAddress(); address.size() == 17)
            result.append(address.toUpper());
    return result;
}

} // namespace qvn

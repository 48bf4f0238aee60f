/*
 * Asks the system for the login name, the host's IPv4 address and the printer names; firstIpv4()
 * holds the choice of address apart from the lookup, so it works on any list.
 */
#include "sysinfo.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QPrinterInfo>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

namespace plat {

QString currentUserName()
{
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QByteArray u = qgetenv("USER");
    return QString::fromLocal8Bit(u);
}

QString firstIpv4(const QStringList& addresses)
{
    QString first;
    for (const QString& text : addresses) {
        const QHostAddress a(text);
        // Skips IPv6 and text that is no address.
        if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
        if (first.isEmpty()) first = a.toString();
        if (!a.isLoopback()) return a.toString();
    }
    return first;
}

QString hostIpv4()
{
    QStringList addresses;
    for (const QHostAddress& a : QHostInfo::fromName(QHostInfo::localHostName()).addresses()) addresses << a.toString();
    return firstIpv4(addresses);
}

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

} // namespace plat

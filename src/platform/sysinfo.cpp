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

QString hostIpv4()
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    QString first;
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
        if (first.isEmpty()) first = a.toString();
        if (!a.isLoopback()) return a.toString();
    }
    return first;
}

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

} // namespace plat

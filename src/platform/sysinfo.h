#pragma once
#include <QString>
#include <QStringList>

namespace plat {
// The login name of the user running the program; empty when it cannot be told.
QString currentUserName();
// The first IPv4 address of the host's own name that is not a loopback address,
// else the first one, else empty.
QString hostIpv4();
// The same rule over a given list of addresses ("%d.%d.%d.%d" text or IPv6 text).
QString firstIpv4(const QStringList& addresses);
// Names of the printers the system lists.
QStringList printerNames();
} // namespace plat

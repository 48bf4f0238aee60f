#pragma once
#include <QString>
#include <QStringList>

namespace plat {
// The login name of the user running the program; empty when it cannot be told.
QString currentUserName();
// The first IPv4 address of the host's own name that is not a loopback address,
// else the first one, else empty.
QString hostIpv4();
// Names of the printers the system lists.
QStringList printerNames();
} // namespace plat

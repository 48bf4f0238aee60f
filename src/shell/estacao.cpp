/*
 * Forwards the user name and IPv4 address from the platform layer.
 */
#include "shell/estacao.h"

#include "platform/sysinfo.h"

QString ObtemUsuarioWindows() { return plat::currentUserName(); }
QString ObtemIp() { return plat::hostIpv4(); }

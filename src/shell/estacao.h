#pragma once
// The account and the address of this workstation, as the audit and the login record them.
#include <QString>

QString ObtemUsuarioWindows();
QString ObtemIp();

#pragma once
// The process's memory as the kernel counts it, for the benchmarks' memory goals.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

namespace bench {

// A value of /proc/self/status in MB ("VmRSS:", "VmHWM:").
inline double MemoriaMB(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo)) return l.mid(qsizetype(std::strlen(campo)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Sets the kernel's peak resident set back to the current one.
inline void ZeraPicoMemoria()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

} // namespace bench

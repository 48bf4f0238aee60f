/*
 * Switches the process to a test's own directory through an environment variable and restores the
 * former value afterwards; two helpers read and write files by host path.
 */
#include "testprefix.h"

#include "testserver.h"

#include "shell/globais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// qgetenv returns empty for both an unset and an empty variable; the flag tells them apart on
// restore.
TestPrefix::TestPrefix() : m_old(qgetenv("PAYMORA_PREFIX")), m_hadOld(qEnvironmentVariableIsSet("PAYMORA_PREFIX"))
{
    qputenv("PAYMORA_PREFIX", m_dir.path().toLocal8Bit());
    if (testserver::wanted() && testserver::available()) m_server = std::make_unique<testserver::Database>(m_dir.path());
    ResetGlobais();
}

TestPrefix::~TestPrefix()
{
    if (m_hadOld) qputenv("PAYMORA_PREFIX", m_old);
    else qunsetenv("PAYMORA_PREFIX");
    ResetGlobais();
    m_server.reset();
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray readHostFile(const QString& hostPath)
{
    QFile f(hostPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeHostFile(const QString& hostPath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(hostPath).absolutePath());
    QFile f(hostPath);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write test file");
    f.write(bytes);
}

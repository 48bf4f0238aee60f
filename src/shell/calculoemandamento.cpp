#include "calculoemandamento.h"

#include "platform/db.h"
#include "platform/winpath.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray arquivoMarca(const QString& baseDados)
{
    return QFile::encodeName(plat::hostPath(plat::Aliases::resolve(baseDados)) + QStringLiteral("/calculo.lock"));
}

} // namespace

CalculoEmAndamento::CalculoEmAndamento(const QString& baseDados)
{
    m_fd = ::open(arquivoMarca(baseDados).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (m_fd < 0) return;
    // Waits only while a test holds the exclusive lock, which it gives back at once.
    while (::flock(m_fd, LOCK_SH) != 0 && errno == EINTR) {}
}

CalculoEmAndamento::~CalculoEmAndamento()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool CalculoEmAndamento::NaPasta(const QString& baseDados)
{
    // No file: no calculation ever ran on the folder.
    const int fd = ::open(arquivoMarca(baseDados).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool livre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !livre;
}

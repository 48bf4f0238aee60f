// Named folder locks: a flock file in a SQLite folder, an advisory lock on the server of a
// server folder.
#include "data/dbconn_p.h"
#include "platform/winpath.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

namespace {

QByteArray lockFile(const QString& folder, const QString& name)
{
    return QFile::encodeName(hostPath(folder) + u'/' + name + QStringLiteral(".lock"));
}

} // namespace

FolderLock::FolderLock(const QString& databaseName, const QString& name) : m_name(name)
{
    const QString folder = Aliases::resolve(databaseName);
    if (!serverFor(folder).isEmpty()) {
        try {
            auto c = Database::Conn::forFolder(folder, false);
            if (c && c->drv->holdNamed(name, true)) m_conn = std::move(c);
        } catch (const DbError&) {
        }
        return;
    }
    m_fd = ::open(lockFile(folder, name).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (m_fd < 0) return;
    // Waits only while someone tests the name, which takes the exclusive lock for an instant.
    while (::flock(m_fd, LOCK_SH) != 0 && errno == EINTR) {}
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0) ::close(m_fd);
    if (m_conn) {
        try {
            m_conn->drv->holdNamed(m_name, false);
        } catch (const DbError&) {
            // A connection lost on the way took the hold with it.
        }
    }
}

bool FolderLock::heldAnywhere(const QString& databaseName, const QString& name)
{
    const QString folder = Aliases::resolve(databaseName);
    if (!serverFor(folder).isEmpty()) {
        try {
            const auto c = Database::Conn::forFolder(folder, false);
            return c && c->drv->namedHeld(name);
        } catch (const DbError&) {
            return false;
        }
    }
    // No file: nobody ever held the name in the folder.
    const int fd = ::open(lockFile(folder, name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

} // namespace plat

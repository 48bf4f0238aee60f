/*
 * Replaces a file as a whole: the bytes go to a hidden temporary file in the same folder, which
 * commit() renames over the target. Callers write through write() or the QIODevice from device(),
 * both on the same descriptor, and then call commit() once. Until the rename the old file is
 * untouched, and a SafeFile destroyed without a commit removes its temporary file. m_fd of -1
 * means that the descriptor is closed, and further writing is refused. A lock on the temporary
 * file tells a live writer from a dead one's leftovers. Errors are thrown with a Portuguese
 * reason.
 */
#include "safefile.h"

#include "winpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

mode_t currentUmask()
{
    // The umask can be read just by setting it, and it belongs to the whole process. With 0077 in
    // between, a file that another thread creates at that moment comes out private rather than too
    // open.
    const mode_t m = ::umask(0077);
    ::umask(m);
    return m;
}


// For "dados.ini" this gives ".dados.ini.". The constructor and removeStaleTemporaries must build
// the same prefix, or leftovers would not be found.
QString temporaryPrefix(const QString& fileName) { return QStringLiteral(".") + fileName + QStringLiteral("."); }

} // namespace

QString systemReason(int error)
{
    // The C library's texts are English whatever the clerk's language.
    switch (error) {
    case ENOSPC: return QStringLiteral("não há espaço livre no disco");
    case EDQUOT: return QStringLiteral("a cota de disco do usuário acabou");
    case EFBIG: return QStringLiteral("o arquivo passou do tamanho máximo permitido");
    case ENAMETOOLONG: return QStringLiteral("o nome do arquivo é longo demais");
    case EACCES:
    case EPERM: return QStringLiteral("acesso negado");
    case EROFS: return QStringLiteral("o disco só permite leitura");
    case ENOENT: return QStringLiteral("a pasta não existe");
    case ENOTDIR: return QStringLiteral("uma parte do caminho não é uma pasta");
    case EISDIR: return QStringLiteral("já existe uma pasta com esse nome");
    case EEXIST: return QStringLiteral("o arquivo já existe");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("o arquivo está em uso");
    case EMFILE:
    case ENFILE: return QStringLiteral("há arquivos abertos demais");
    case EIO: return QStringLiteral("erro de leitura ou gravação no disco");
    case EBADF: return QStringLiteral("o arquivo não está aberto");
    case EINVAL: return QStringLiteral("nome ou operação inválida");
    // The number is kept in the text so that an unlisted error can still be looked up.
    default: return QStringLiteral("erro do sistema %1").arg(error);
    }
}

QString deviceReason(const QFileDevice& device)
{
    // A device keeps only an English text of the system's error, so its kind is told instead.
    switch (device.error()) {
    case QFileDevice::NoError: return QString();
    case QFileDevice::ReadError: return QStringLiteral("erro de leitura");
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError: return QStringLiteral("erro de gravação (o disco pode estar cheio)");
    case QFileDevice::OpenError: return systemReason(errno);   // right after the failed open
    case QFileDevice::PermissionsError: return QStringLiteral("acesso negado");
    case QFileDevice::ResourceError: return QStringLiteral("faltam recursos do sistema (espaço em disco ou memória)");
    case QFileDevice::TimeOutError: return QStringLiteral("o tempo de espera acabou");
    default: return QStringLiteral("erro do sistema");
    }
}

SafeFile::SafeFile(const QString& hostFile, unsigned mode, const QString& shownName)
    : m_shown(shownName.isEmpty() ? shownPath(hostFile) : shownName)
{
    const QFileInfo info(hostFile);
    // What an interrupted writer of the same file left (a killed export, an INI write) goes first.
    removeStaleTemporaries(hostFile);
    m_final = QFile::encodeName(info.absoluteFilePath());
    // The temporary file sits in the target's folder because rename() works within one file
    // system.
    m_temporary = QFile::encodeName(info.absolutePath() + QLatin1Char('/') + temporaryPrefix(info.fileName()) + QStringLiteral("XXXXXX"));
    // mkostemp replaces the six X in the buffer itself, so from here on m_temporary holds the real
    // name.
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    // A constructor that throws gets no destructor call, so fail() does the clean-up itself.
    if (m_fd < 0) fail(errno, "criar");
    // Held while the file is being written, so that a later run's clean-up leaves it alone.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    // The owner's bits always; a group or others only as far as the umask lets them.
    const mode_t wanted = mode_t(mode) & 0777;
    // With mode 0664 and umask 0022, the owner keeps 0600 and the rest is 0064 without 0022, or
    // 0044: the file gets 0644. fchmod does not apply the umask, so it is worked in here.
    const mode_t effective = (wanted & 0700) | (wanted & 0077 & ~currentUmask());
    if (::fchmod(m_fd, effective) != 0) fail(errno, "criar");
}

SafeFile::~SafeFile()
{
    if (!m_committed) closeTemporary();
    delete m_device;
}

// Drops the temporary file; a second call finds m_fd at -1 and does nothing more to it.
void SafeFile::closeTemporary()
{
    // The device closes first, because its buffered bytes still go to the descriptor, whose number
    // could belong to another file once closed.
    if (m_device) m_device->close();
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temporary.constData());
}

// Does not return: it cleans up and throws. The error comes as an argument because the clean-up
// may overwrite errno.
void SafeFile::fail(int error, const char* action)
{
    closeTemporary();
    throw std::runtime_error(QStringLiteral("Não foi possível %1 o arquivo %2: %3").arg(QLatin1String(action), m_shown, systemReason(error)).toStdString());
}

void SafeFile::write(const QByteArray& bytes)
{
    if (m_fd < 0 || m_committed) throw std::runtime_error(QStringLiteral("O arquivo %1 já foi fechado.").arg(m_shown).toStdString());
    // Bytes buffered in the device go out first, so that output mixed from device() and write()
    // keeps its order.
    if (m_device && !m_device->flush()) fail(ENOSPC);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // The system may take fewer bytes than asked: of 10000 it may take 4096, and the loop goes
        // on with the other 5904. A signal that interrupts the call just repeats it.
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += n;
        left -= n;
    }
}

QIODevice* SafeFile::device()
{
    if (!m_device) {
        m_device = new QFile;
        // DontCloseHandle leaves the descriptor open when the device closes, since commit() still
        // has to sync it. The device is made on the first call and belongs to this object, so
        // callers must not delete it.
        if (m_fd < 0 || !m_device->open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) fail(EBADF);
    }
    return m_device;
}

QString SafeFile::temporaryPath() const { return QFile::decodeName(m_temporary); }

void SafeFile::commit()
{
    if (m_fd < 0 || m_committed) throw std::runtime_error(QStringLiteral("O arquivo %1 já foi fechado.").arg(m_shown).toStdString());
    if (m_device) {
        // QFile keeps the system's error only as text; a device that failed is a full disk as a rule.
        const bool ok = m_device->flush() && m_device->error() == QFileDevice::NoError;
        if (!ok) {
            // The reason is read before the clean-up closes the device, which can reset its error.
            const QString why = deviceReason(*m_device);
            closeTemporary();
            throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_shown, why).toStdString());
        }
        m_device->close();
    }
    // The contents must be on disk before the name changes, or a power cut could leave an
    // incomplete file under the final name.
    if (::fsync(m_fd) != 0) fail(errno);
    if (::close(m_fd) != 0) {
        // The descriptor counts as gone even after a failed close; closing it again could hit a
        // number already reused. As closeTemporary() skips the unlink when m_fd is -1, the file is
        // removed here, and errno is saved before that.
        m_fd = -1;
        const int error = errno;
        ::unlink(m_temporary.constData());
        fail(error);
    }
    m_fd = -1;
    // The rename swaps the file in one step: a reader finds either the old contents or the new.
    if (::rename(m_temporary.constData(), m_final.constData()) != 0) {
        const int error = errno;
        ::unlink(m_temporary.constData());
        fail(error);
    }
    m_committed = true;
    // The new name is on disk only once the folder is.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_final)).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) fail(errno);
    const int error = ::fsync(dir) == 0 ? 0 : errno;
    ::close(dir);
    if (error) fail(error);
}

void SafeFile::discard()
{
    // After a commit there is nothing to discard; before it, the object can no longer be written
    // or committed.
    if (!m_committed) closeTemporary();
}

void writeFileSafely(const QString& hostFile, const QByteArray& bytes, unsigned mode, const QString& shownName)
{
    // If write() or commit() throws, the destructor of f removes what is left of the temporary
    // file.
    SafeFile f(hostFile, mode, shownName);
    f.write(bytes);
    f.commit();
}

void removeStaleTemporaries(const QString& hostFile)
{
    const QFileInfo info(hostFile);
    const QString prefix = temporaryPrefix(info.fileName());
    const QDir dir(info.absolutePath());
    // The six question marks match the six characters mkostemp fills in, and Hidden is needed for
    // the leading dot.
    const QStringList found = dir.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : found) {
        const QByteArray path = QFile::encodeName(dir.absoluteFilePath(name));
        // O_NOFOLLOW refuses a symbolic link of that name, which is then skipped like any file
        // that cannot be opened.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // The system drops a lock when its holder ends, so getting it at once means no writer is
        // at work and the file can go; a locked one is left alone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.constData());
        ::close(fd);
    }
}

} // namespace plat

#pragma once
// A full disk under a test's own folder. Where the test may mount (root), a small tmpfs is
// mounted on the folder and filled by enche(); elsewhere enche() limits the size of the files
// the process writes to what they have, so that a write fails as on a full disk (EFBIG instead
// of ENOSPC). Either way the writes after enche() fail and the folder's files stay readable.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

class DiscoCheio {
public:
    explicit DiscoCheio(const QString& pastaHost) : m_pasta(QFile::encodeName(pastaHost))
    {
        QDir().mkpath(pastaHost);
        m_montado = ::mount("tmpfs", m_pasta.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k") == 0;
    }
    ~DiscoCheio()
    {
        if (m_limitado) {
            ::setrlimit(RLIMIT_FSIZE, &m_antes);
            ::signal(SIGXFSZ, m_sinal);
        }
        if (m_montado) ::umount2(m_pasta.constData(), MNT_DETACH);
    }
    DiscoCheio(const DiscoCheio&) = delete;
    DiscoCheio& operator=(const DiscoCheio&) = delete;

    bool montado() const { return m_montado; }

    // From now on no file under the folder grows.
    void enche()
    {
        if (m_montado) {
            const QByteArray nome = m_pasta + "/.enchimento";
            const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const QByteArray bloco(4096, 'x');
            while (fd >= 0 && ::write(fd, bloco.constData(), size_t(bloco.size())) > 0) {}
            // The last bytes of a page the block did not fit in.
            while (fd >= 0 && ::write(fd, "x", 1) > 0) {}
            if (fd >= 0) ::close(fd);
            return;
        }
        m_sinal = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_antes);
        struct rlimit limite = m_antes;
        limite.rlim_cur = 0;
        m_limitado = ::setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }

private:
    QByteArray m_pasta;
    bool m_montado = false;
    bool m_limitado = false;
    struct rlimit m_antes {};
    sighandler_t m_sinal = SIG_DFL;
};

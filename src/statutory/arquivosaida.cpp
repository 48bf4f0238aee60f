#include "arquivosaida.h"

#include "platform/winpath.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kModo = 0640;

QString motivo(int erro) { return QString::fromLocal8Bit(std::strerror(erro)); }

} // namespace

ArquivoSaida::ArquivoSaida(const QString& winPath) : m_winPath(winPath)
{
    const QString host = plat::hostPath(winPath);
    m_final = QFile::encodeName(host);
    const QFileInfo info(host);
    m_temporario = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    m_fd = ::mkostemp(m_temporario.data(), O_CLOEXEC);
    if (m_fd < 0) falha("criar", errno);
    // mkostemp makes it 0600; the mode is set outright, whatever the umask.
    if (::fchmod(m_fd, kModo) != 0) falha("criar", errno);
}

ArquivoSaida::~ArquivoSaida()
{
    if (!m_confirmado) fechaTemporario();
}

void ArquivoSaida::fechaTemporario()
{
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temporario.constData());
}

void ArquivoSaida::falha(const char* acao, int erro)
{
    fechaTemporario();
    throw ErroArquivo(QStringLiteral("Não foi possível %1 o arquivo %2: %3").arg(QLatin1String(acao), m_winPath, motivo(erro)));
}

void ArquivoSaida::grava(const QByteArray& linha)
{
    if (m_fd < 0 || m_confirmado) throw ErroArquivo(QStringLiteral("O arquivo %1 já foi fechado.").arg(m_winPath));
    const char* p = linha.constData();
    qsizetype falta = linha.size();
    while (falta > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(falta));
        if (n < 0) {
            if (errno == EINTR) continue;
            falha("gravar", errno);
        }
        p += n;
        falta -= n;
    }
    ++m_linhas;
}

void ArquivoSaida::confirma()
{
    if (m_fd < 0 || m_confirmado) throw ErroArquivo(QStringLiteral("O arquivo %1 já foi fechado.").arg(m_winPath));
    if (::fsync(m_fd) != 0) falha("gravar", errno);
    if (::close(m_fd) != 0) {
        m_fd = -1;
        const int erro = errno;
        ::unlink(m_temporario.constData());
        falha("gravar", erro);
    }
    m_fd = -1;
    if (::rename(m_temporario.constData(), m_final.constData()) != 0) {
        const int erro = errno;
        ::unlink(m_temporario.constData());
        falha("gravar", erro);
    }
    m_confirmado = true;
    // The new name is on disk only once the folder is.
    const QByteArray pasta = QFile::encodeName(QFileInfo(QFile::decodeName(m_final)).absolutePath());
    const int dir = ::open(pasta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) falha("gravar", errno);
    const int erro = ::fsync(dir) == 0 ? 0 : errno;
    ::close(dir);
    if (erro) falha("gravar", erro);
}

void ArquivoSaida::descarta()
{
    if (!m_confirmado) fechaTemporario();
}

#include "arquivosaida.h"

#include "platform/winpath.h"

#include <QSaveFile>

ArquivoSaida::ArquivoSaida(const QString& winPath) : m_winPath(winPath)
{
    m_arquivo = std::make_unique<QSaveFile>(plat::hostPath(winPath));
    // Never write into the final file itself, even where no temporary file can be made.
    m_arquivo->setDirectWriteFallback(false);
    if (!m_arquivo->open(QIODevice::WriteOnly))
        throw ErroArquivo(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                              .arg(winPath, m_arquivo->errorString()));
}

ArquivoSaida::~ArquivoSaida()
{
    if (m_arquivo && !m_confirmado) m_arquivo->cancelWriting();
}

void ArquivoSaida::grava(const QByteArray& linha)
{
    if (!m_arquivo || m_confirmado || !m_arquivo->isOpen())
        throw ErroArquivo(QStringLiteral("O arquivo %1 já foi fechado.").arg(m_winPath));
    if (m_arquivo->write(linha) != linha.size() || !m_arquivo->flush())
        throw ErroArquivo(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(m_winPath, m_arquivo->errorString()));
    ++m_linhas;
}

void ArquivoSaida::confirma()
{
    if (!m_arquivo || m_confirmado || !m_arquivo->isOpen())
        throw ErroArquivo(QStringLiteral("O arquivo %1 já foi fechado.").arg(m_winPath));
    if (!m_arquivo->commit())
        throw ErroArquivo(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(m_winPath, m_arquivo->errorString()));
    m_confirmado = true;
}

void ArquivoSaida::descarta()
{
    if (m_arquivo && !m_confirmado && m_arquivo->isOpen()) m_arquivo->cancelWriting();
    m_arquivo.reset();
}

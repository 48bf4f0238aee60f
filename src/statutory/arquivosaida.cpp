/*
 * Writes an output file line by line through a SafeFile, with creation, writing and commit passing
 * through one wrapper that turns runtime errors into ErroArquivo.
 */
#include "arquivosaida.h"

#include "platform/winpath.h"

#include <stdexcept>

// The return type is deduced, so this definition must stay above the methods that use it.
template <typename F> auto ArquivoSaida::traduz(F&& f)
{
    try {
        return f();
    } catch (const std::runtime_error& e) {
        throw ErroArquivo(QString::fromStdString(e.what()));
    }
}

ArquivoSaida::ArquivoSaida(const QString& winPath) : m_winPath(winPath)
{
    const QString host = plat::hostPath(winPath);
    // What an interrupted run left beside the file goes first.
    plat::removeStaleTemporaries(host);
    traduz([&] { m_arquivo = std::make_unique<plat::SafeFile>(host, plat::kPrivateFileMode, winPath); });
}

ArquivoSaida::~ArquivoSaida() = default;

void ArquivoSaida::grava(const QByteArray& linha)
{
    traduz([&] { m_arquivo->write(linha); });
    // Reached only after a successful write, so a failed line is not counted.
    ++m_linhas;
}

void ArquivoSaida::confirma()
{
    traduz([&] { m_arquivo->commit(); });
    m_confirmado = true;
}

void ArquivoSaida::descarta() { m_arquivo->discard(); }

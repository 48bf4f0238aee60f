#pragma once
// The output file of a statutory generator (SEFIP.TXT, GRRF.TXT): the government programs
// import whatever file they find, so a run never leaves a partial one.
//
// Lines go into a temporary file in the folder of the final file, each handed to the system
// before the next is built. confirma() syncs it to disk, renames it over the final name in one
// step and syncs the folder, so the rename too survives a power loss; an error, descarta() or
// destruction without confirma() deletes it. The final file is therefore the complete new one
// or the previous one untouched, and no other file is left.
//
// The files hold PIS numbers, names and pay: they are made readable by their owner only. The
// hidden temporary files of an interrupted run are removed by the next one. An error names the
// system's own reason ("No space left on device").
#include "statutory/erros.h"

#include "platform/safefile.h"

#include <QByteArray>
#include <QString>
#include <memory>

class ArquivoSaida {
public:
    // winPath: the final file ("c:\CAIXA\SEFIP\SEFIP.TXT"); its folder must exist. Throws
    // ErroArquivo when the temporary file cannot be created.
    explicit ArquivoSaida(const QString& winPath);
    ~ArquivoSaida();
    ArquivoSaida(const ArquivoSaida&) = delete;
    ArquivoSaida& operator=(const ArquivoSaida&) = delete;

    // Writes the line's bytes as given; throws ErroArquivo.
    void grava(const QByteArray& linha);
    // Puts the complete file in place of the final name; throws ErroArquivo (the previous file
    // then stays as it was). Nothing can be written afterwards.
    void confirma();
    // Deletes what was written; the final file stays as it was.
    void descarta();

    QString caminho() const { return m_winPath; }
    int linhas() const { return m_linhas; }
    bool confirmado() const { return m_confirmado; }

private:
    template <typename F> static auto traduz(F&& f);

    QString m_winPath;
    std::unique_ptr<plat::SafeFile> m_arquivo;
    int m_linhas = 0;
    bool m_confirmado = false;
};

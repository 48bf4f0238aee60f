#pragma once
// A fresh prefix with a pinned clock, scripted message boxes and a recording launcher,
// and the login values the page header reads.
#include "support/testprefix.h"

#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/messages.h"

#include <QByteArray>
#include <QString>

class PrintTest : public PrefixTest {
protected:
    PrintTest();
    ~PrintTest() override;

    // Text report to the viewer, 132 columns, the compressed prefix.
    void ConfiguraRelatorioTexto(int linhasPorPagina);
    // Opens the viewer output with page 1 of the given size blanked; false when it failed.
    bool AbrePaginaUm(const QString& prefixo, int tamanho, int largura);
    QByteArray Golden(const QString& nome) const;
    // Bytes of the temporary report file just written.
    QByteArray ArquivoGerado() const;

    plat::FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};
    plat::ScriptedMessages msgs;
    plat::RecordingLauncher launches;
};

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

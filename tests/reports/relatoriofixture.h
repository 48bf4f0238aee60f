#pragma once
// The fixture of the report tests: a fresh prefix with a company data folder made from the
// catalogue behind the alias "Folha", the login state the page header reads, a pinned clock,
// scripted message boxes, a recording launcher and a scripted destination dialog.
//
// The dialog is scripted by installing DestinoRoteirizado as the page engine
// (setMotorImpressao): the pages go through the real engine into a temporary report file
// (destination "V", the viewer, whose start is only recorded), while EscolheImpressao answers
// at once as the dialog's OK would: `linhas` lines per page, destination `destino`.
// SaidaGerada() is the bytes of the file of the last print.
#include "support/testprefix.h"

#include "platform/clock.h"
#include "data/db.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "shell/relatoriopadrao.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

class DestinoRoteirizado : public MotorPaginas {
public:
    void EscolheImpressao() override;
    bool AbreImpressao() override;
    void FechaImpressao() override;
    void DescartaImpressao() override;

    int linhas = 66;
    QChar destino = QLatin1Char('V');
    // Called when the dialog is shown (before it answers).
    std::function<void()> aoEscolher;
    int escolhas = 0, aberturas = 0, fechamentos = 0, descartes = 0;
    QString titulo;   // the last print's TituloRelatorio as it was handed over (the preview's caption)
};

class RelatorioTest : public PrefixTest {
protected:
    RelatorioTest();
    ~RelatorioTest() override;

    // Appends one row to a table of the company folder.
    void Grava(const QString& tabela, const plat::FieldValues& valores);
    // Bytes of the report file of the last print (empty when none was written).
    QByteArray SaidaGerada() const;
    // Compares with tests/golden/reports/<nome>; PAYMORA_GRAVA_GOLDEN=1 writes it instead.
    // On a difference the bytes made go to <build>/golden-diff/<nome>.
    void ComparaGolden(const QString& nome, const QByteArray& feito) const;
    // Texts of the boxes shown so far.
    QStringList Mensagens() const { return msgs.texts(); }

    const QString pasta = QStringLiteral("E:\\FOLHA\\TESTE\\");
    plat::FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};
    plat::ScriptedMessages msgs;
    plat::RecordingLauncher launches;
    DestinoRoteirizado destino;
};

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']'; }

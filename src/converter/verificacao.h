#pragma once
// The table check of a company data folder, run by the program "verimax" that Datrella starts
// after a conversion: every table of the folder is opened exclusively (nobody else may work
// there meanwhile), the data layer checks its storage, and the catalogue check compares the
// folder's tables with the definitions Paymora expects.
#include <QString>
#include <QStringList>

namespace conv {

enum class ResultadoVerificacao {
    Limpa,       // exit code 0
    Achados,     // exit code 1: findings printed
    EmUso,       // exit code 254 (-2 in eight bits): a table is open elsewhere
    Invalida,    // exit code 2: bad arguments or no such folder
};

// Checks the folder; findings (and the reason of EmUso / Invalida) go to `achados`. First it
// removes the indexes of a catalogue table that copy another of its indexes under a name the
// catalogue no longer has (every write paid for each copy); what it removed goes to
// `corrigidos`, which is no finding.
ResultadoVerificacao verificaPasta(const QString& pasta, QStringList& achados, QStringList* corrigidos = nullptr);

// The program: arguments "-Q+", "-R1", "-P+", "-L+" (accepted; the check repairs only the
// index copies above and packs nothing) and "/F" followed by the folder. Prints what it
// repaired and the findings, one a line; returns the exit code.
int programaVerificador(const QStringList& argumentos, QString& saida);

} // namespace conv

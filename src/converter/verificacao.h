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

// Checks the folder; findings (and the reason of EmUso / Invalida) go to `achados`.
ResultadoVerificacao verificaPasta(const QString& pasta, QStringList& achados);

// The program: arguments "-Q+", "-R1", "-P+", "-L+" (accepted; the check neither repairs nor
// packs) and "/F" followed by the folder. Prints the findings, one a line; returns the exit code.
int programaVerificador(const QStringList& argumentos, QString& saida);

} // namespace conv

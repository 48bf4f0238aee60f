// Another workstation writing the audit log, driven by the login tests:
//   log_helper TEXTO N    on the line "go" writes N audit rows through GravaLog, their texts
//                         "TEXTO 1" ... "TEXTO N", says "DONE N" (else the boxes shown) and ends.
// It works in the prefix PAYMORA_PREFIX names, on the backend its server settings choose, at
// the moment the tests fix (the pauses between rows skipped).
#include "platform/clock.h"
#include "platform/messages.h"
#include "shell/auditoria.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    plat::FixedClock relogio(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    plat::ScriptedMessages msgs;
    std::string line;
    if (!std::getline(std::cin, line) || line != "go") return 2;
    const QString texto = QString::fromUtf8(argv[1]);
    const int n = std::atoi(argv[2]);
    for (int i = 1; i <= n; ++i)
        GravaLog(1, QStringLiteral("Cadastro de Funcionários"), QStringLiteral("E"), QStringLiteral("000001"),
                 QStringLiteral("CADFUN"), texto + QStringLiteral(" %1").arg(i));
    if (!msgs.shown.empty()) {
        std::cout << msgs.texts().join(QStringLiteral(" | ")).toStdString() << std::endl;
        return 1;
    }
    std::cout << "DONE " << n << std::endl;
    return 0;
}

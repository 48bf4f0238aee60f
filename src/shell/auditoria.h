#pragma once
// The audit log of the enterprise database (alias "Tovian").
#include <QString>

// Appends one audit row to the month's table of the enterprise database (alias "Tovian").
void GravaLog(int filial, const QString& janela, const QString& acao, const QString& usuario,
              const QString& tabela, const QString& texto);
// The action word the audit registers for a letter; empty for an unknown letter.
QString PalavraAcaoLog(const QString& acao);

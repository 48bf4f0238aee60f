#pragma once
// The work tables of this process.
#include <QString>

namespace plat {
class Table;
} // namespace plat

// Re-creates the work table empty in this process's folder under "TmpDb" (sets DirTmpDb).
void CriaTabelaTemporaria(const QString& nomeTabela, plat::Table& tabela);
// Writes the changes already posted to the table through to disk.
void SalvaAlteracoes(plat::Table& tabela);

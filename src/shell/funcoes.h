#pragma once
// Free routines shared by every subsystem: INI keys, text helpers, user and host.
#include <QDate>
#include <QString>

// Day zero of the date fields: a blank date reads as 30/12/1899.
inline QDate DataZero() { return QDate(1899, 12, 30); }

// The key's value, or an empty text when the file, section or key is missing.
QString LeIni(const QString& arquivo, const QString& secao, const QString& chave);
// Writes the key into folder + file name (the folder ends with a backslash).
void GravaIni(const QString& valor, const QString& secao, const QString& chave,
              const QString& pasta, const QString& arquivo);

QString SoNumeros(const QString& texto);
QString CompletaEsquerda(const QString& texto, int tamanho, QChar caracter);
QString CompletaDireita(const QString& texto, int tamanho, QChar caracter);
QString FormataCpfCnpj(const QString& texto);
// Year and month, "YYYYMM"; an invalid date counts as day zero.
QString AnoMesData(const QDate& data);

QString ObtemUsuarioWindows();
QString ObtemIp();

// ---- Services over the data layer ----
class QComboBox;
namespace plat {
class DataSet;
class Table;
} // namespace plat

// Puts the current record into edit mode, offering to retry while another workstation
// holds it. True when in edit mode; False when the user gave up. Errors other than a
// lock conflict propagate.
bool EditaRegistro(plat::Table& tabela);
// The question EditaRegistro asks when another workstation holds the record: true to try
// again, false when the user gives up.
bool PerguntaRegistroBloqueado();
// Makes the index current, retrying while the table cannot be reopened. False when the
// user gave up (the table may then be closed): the caller must end its run.
[[nodiscard]] bool MudaChave(plat::Table& tabela, const QString& indice);
// Re-creates the work table empty in this process's folder under "TmpDb" (sets DirTmpDb).
void CriaTabelaTemporaria(const QString& nomeTabela, plat::Table& tabela);
// Writes the changes already posted to the table through to disk.
void SalvaAlteracoes(plat::Table& tabela);
void ListaCamposTabela(plat::DataSet& ds, QComboBox* combo);
QString CampoPorRotulo(plat::DataSet& ds, const QString& rotulo);
// Appends one audit row to the month's table of the enterprise database (alias "Tovian").
void GravaLog(int filial, const QString& janela, const QString& acao, const QString& usuario,
              const QString& tabela, const QString& texto);
// The action word the audit registers for a letter; empty for an unknown letter.
QString PalavraAcaoLog(const QString& acao);

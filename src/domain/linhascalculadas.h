#pragma once
// The record of the event rows that the monthly engine wrote, so that a month calculated twice
// without the undo comes out as calculated once.
//
// "CALCOCOR.db" in the company data folder holds one row per row of "OCORRENC.db" that the
// engine wrote (same five key values). An employee's calculation comes out as if it first
// deleted its recorded rows of that employee, period and type that still carry FLAG "*", and
// their records; typed rows (FLAG empty) stay. The engine gets there without deleting what it
// writes again: such a row counts as absent to the calculation, is stored over in place (left
// alone when it holds what the write would store) and keeps its record; the recorded rows and
// records that the calculation does not write again are deleted when the employee ends. The
// undo and the saving of an event, which delete every "*" row of an employee, period and type,
// go through ApagaLinhasCalculadas so that the records go with the rows.
//
// A calculation that writes its own "*" rows of a period and then runs the engine (vacation,
// 13th salary, termination) releases those keys with LiberaLinhaCalculada after writing them, so
// that the engine's guard keeps them even when the engine wrote the same key in an earlier run.
#include "data/db.h"

#include <QString>
#include <memory>

namespace calculadas {

struct Chave {
    QString ano;      // OCORRANO, four characters
    QString mes;      // OCORRMES, two characters
    QString tipo;     // TIPOFOLHA
    QString codfun;   // CODFUN
};

// The record table's definition: the key fields of "OCORRENC.db", keyed by period, type,
// employee and item.
const plat::TableDef& tabelaLinhasCalculadas();
inline const QString NomeTabela = QStringLiteral("CALCOCOR");

// Creates the record table in the folder (alias or Windows folder) when it lacks it.
void GaranteTabela(const QString& baseDados);

// The engine's recorded rows of one run, its statements prepared once for every employee.
// apaga() deletes the rows of the employee, period and type that still carry FLAG "*", and
// every record of that employee, period and type; rows that another calculation or the user
// wrote since stay; it returns the number of event rows deleted. A re-run that keeps the rows
// it writes again deletes only the others, one item at a time: apagaLinha deletes the item's
// row when it still carries FLAG "*", apagaRegistro the item's record.
class GuardaRecalculo {
public:
    explicit GuardaRecalculo(const QString& baseDados);
    ~GuardaRecalculo();
    GuardaRecalculo(const GuardaRecalculo&) = delete;
    GuardaRecalculo& operator=(const GuardaRecalculo&) = delete;
    int apaga(const Chave& chave);
    void apagaLinha(const Chave& chave, const QString& hcodigo);
    void apagaRegistro(const Chave& chave, const QString& hcodigo);

private:
    std::unique_ptr<plat::Query> m_linhas, m_registros, m_linha, m_registro;
};

// The employee's calculation lock: the lock of her record in "CADFUN.db", which the monthly
// engine holds from the start of her calculation until the commit of the group that holds
// her (on a server, other workstations write while that group is open and could not see its
// rows). Whoever deletes her calculated rows holds it first, so that a calculation never
// commits rows that were to go. Waits for it at most the layer's busy timeout, then throws
// FuncionarioEmCalculo; an employee without a record (none to calculate) takes none.
class FuncionarioEmCalculo : public plat::LockConflict {
    using plat::LockConflict::LockConflict;
};
class TravaCalculo {
public:
    TravaCalculo(const QString& baseDados, const QString& codfun);
    ~TravaCalculo();
    TravaCalculo(const TravaCalculo&) = delete;
    TravaCalculo& operator=(const TravaCalculo&) = delete;
    // The employee's code as her record holds it ("" for none).
    const QString& codfun() const { return m_codfun; }

private:
    QString m_codfun;
    std::unique_ptr<plat::Table> m_cadfun;
};

// The undo and the event save: deletes every row marked "*" of the employee, period and type
// and the matching records, inside the caller's write batch on the folder, so that both go
// or neither does. Year and month are padded with leading zeros to the key widths; the
// employee is the one the code names (codfun::Gravado), else the code padded to six. Holds
// the employee's calculation lock for the deletes unless the caller holds it (`trava`).
// Returns the number of event rows deleted.
int ApagaLinhasCalculadas(const QString& baseDados, const Chave& chave, const TravaCalculo* trava = nullptr);

// Takes one key out of the record, so that the engine's guard keeps the row under it.
void LiberaLinhaCalculada(const QString& baseDados, const Chave& chave, const QString& hcodigo);

} // namespace calculadas

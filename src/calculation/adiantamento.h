#pragma once
// The salary advance: for a range of employees, a percentage (PERC_ADI) of the salary or of a
// monthly item's amount, rounded up to the branch's rounding unit (FILIAL FVALOR), written as
// the row of role 043 of the advance payroll ("A") of the payroll month, FLAG "*". With
// "Gravar o Liquido" the total-earnings (026) and net (028) rows of that payroll follow.
// The monthly engine deducts it later through role 053.
//
// Rules:
// - Employees are walked in CODFUN order from the first code at or after the initial code;
//   with both codes given, codes outside them (as texts) are passed over. CALC_FLAG 1 is
//   passed over; only CONDICAO 1 and CALCULO 1 get an advance; PERC_ADI 0 gives none; a
//   negative PERC_ADI refuses the employee (nothing written) with a line in the log.
// - amount = Arredonda(PERC_ADI x base, 2) / 100, held with four decimals; an hourly-paid
//   employee (TIPO_PAG 5) on the salary base has an hourly rate: x the month's hours that the
//   monthly payroll pays him (HR_SEMAN x 5), rounded to the cent; without weekly hours no
//   advance and a line in the log.
// - Rounding: an amount that is not a multiple of the unit goes up to the next multiple. For a
//   whole unit that is Trunc(Trunc(amount) / unit) x unit + unit as the system always did; a unit
//   with cents rounds the amount itself (dropping its cents first would give less than it).
// - A role without a FIXAOCOR row writes nothing; a zero amount writes nothing; a row of the
//   key that a calculation wrote (FLAG "*") is updated in place. A row the user typed is never
//   taken over: it keeps its values, the totals count its amount, and a line of the run's log
//   names the calculated amount not written.
// - An empty, non-numeric or negative VLR_SALAR on the salary base gives no advance and a line
//   in the log, as in the monthly engine.
// - Each employee's rows are written in one write batch: an error leaves the employee as before
//   and ends the run; the employees before it stay calculated.
#include "domain/moeda.h"

#include <QString>
#include <QStringList>

struct OpcoesAdiantamento {
    QString codInicial;       // eFtCodInicial
    QString codFinal;         // eFtCodFinal
    bool gravaLiquido = false;
    QString baseSalario = QStringLiteral("Sim");   // "Sim": VLR_SALAR; "Não": an item's VALOR
    QString anoMesBase;       // YYYYMM of the base item's monthly payroll
    QString ocorrBase;        // the base item
};

// The advance of one employee before the rounding unit and after it.
Moeda ValorAdiantamento(Moeda percAdi, Moeda base, bool horista, int hrSeman);
Moeda ArredondaAdiantamento(Moeda valor, Moeda unidade);

class CalculoAdiantamento {
public:
    explicit CalculoAdiantamento(const QString& baseDados = QStringLiteral("Folha")) : m_base(baseDados) {}
    // The run (Button1Click) without its closing message; returns the employees written. A
    // branch without its payroll month (folhafilial.h) refuses the run before any write: the
    // text to show instead of the closing message is left in `recusa`.
    int executa(const OpcoesAdiantamento& o);
    QString recusa;
    // The run's log (`Memo1`): employees without an advance for a reason the clerk can mend.
    QStringList linhas;
    // The employees of the range the run would pay (CONDICAO and CALCULO 1) with a percentage
    // ("% Adicional", PERC_ADI) other than zero: none, and the form says so.
    int comPercentual = 0;

private:
    QString m_base;
};

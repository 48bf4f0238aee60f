#pragma once
// The 13th-salary calculation: for a range of employees, the rows of the 13th-salary payroll
// ("D") of the payroll month (13th hours 052, the averages 561..565, 781, 782, 203, 204 and the
// deduction 066 of the advance already paid), then the monthly engine for the employee in mode 2.
//
// Rules:
// - It runs only while the branch has its payroll month (folhafilial.h) and its TIPO_FOL is
//   "D" (the engine calculates the branch's type, and role 066 is written under it); the months of the commission average must be a whole
//   number above 0. A refusal writes nothing.
// - Employees in CODFUN order; with both codes given only codes between them (as texts). Only
//   CONDICAO 1 and CALC_FLAG other than 1 (CALCULO plays no part).
// - Months: 12 for an admission before 1 January of the payroll year; otherwise 12 less the
//   admission month, plus 1 when at least 15 days of that month were worked (up to the 17th of
//   a month of 31 days, the 16th of one of 30, the 14th of February, its 15th in a leap year);
//   none for an admission after the payroll year. 13th hours: Arredonda(HR_SEMAN / 6 x 2.5 x months, 2).
// - Averages over January of the payroll year up to the payroll month, left out: hour items / 11
//   (3 decimals), value items / 11 (2 decimals), both only with 13th hours above 0; commissions
//   over the given number of months up to the payroll month, included, / months (2 decimals). The advance paid: the rows of role 059's item
//   from January up to the payroll month, left out, in whichever payroll paid them
//   (medias::SomaAdiantamento13Pago); written under 066 when its VALOR sum is above 0.
// - An employee's rows are written in one write batch, committed before the engine runs; an
//   error ends the run, the employees before keep their rows and engine results.
#include "medias.h"

#include <QDate>
#include <QString>

struct OpcoesDecimo {
    QString codInicial;
    QString codFinal;
    QString meses = QStringLiteral("12");   // a year of commissions
};

// The months of the 13th salary of the payroll year for an admission date (an empty date counts
// as before the year).
int Meses13(const QDate& admissao, int anoFolha);
// Arredonda(HR_SEMAN / 6 x 2.5 x months, 2).
Moeda Horas13(int hrSeman, int meses);

class CalculoDecimo : public medias::CalculoComMedias {
public:
    explicit CalculoDecimo(medias::InteracaoMedias* interacao = nullptr,
                           const QString& baseDados = QStringLiteral("Folha"))
        : CalculoComMedias(interacao, baseDados)
    {
    }
    // BotaoCalcular13Click: checks, calculates and shows "Procedimento concluído!", or that
    // nobody was calculated (fimcalculo.h). The form has no log: its closing box begins with the
    // run's log lines (an employee whose termination is calculated, the engine's warnings).
    medias::FimMedias executa(const OpcoesDecimo& o);
};

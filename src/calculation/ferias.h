#pragma once
// The vacation calculation: for a range of employees, the rows of the vacation payroll ("I") of
// the payroll month (vacation hours 051, sold-days hours 068, the absence reduction, the
// averages 551..555, 201, 202, 751, 752), then the monthly engine for the employee in mode 3.
//
// Rules:
// - It runs only while the branch has its payroll month (folhafilial.h) and its TIPO_FOL is "I"
//   (the engine calculates the branch's type); the months of the commission average must be a whole number above 0. A refusal writes
//   nothing.
// - Employees in CODFUN order; with both codes given only codes between them (as texts). Only
//   CONDICAO 1, CALCULO 1 and CALC_FLAG other than 1, with both acquisition dates set.
// - Hours of a span of days: Arredonda(HR_SEMAN / 6 x days, 2), both ends counted; a half day
//   (MEIO_DIA "F" for the enjoyment, "A" for the sold days, any letter case) takes off 3.667.
//   Enjoyment or sold-days dates that are missing or end before they start give no hours and a
//   line in the log.
// - Absences: the REFER of the employee's monthly-payroll rows ("F") of role 054's item over the
//   acquisition period, from the month of DT_INIFERI to the month of DT_FINFERI, both included:
//   the absences of the acquisition period that reduce the vacation by law are entered in the
//   monthly payroll (rows of the vacation payroll do not count). The last row of
//   "TABELAS.db" "31".."34" whose COL1_TAB..COL2_TAB holds the count gives the days lost (COL3_TAB);
//   30 less the days lost is the vacation the employee has a right to: the hours of 051 lose
//   7.3334 an hour per day booked (enjoyment plus sold days) beyond it, at most the days lost,
//   and never go below 0; a booking beyond it is named in the log.
// - Averages: hour items over DT_INIFERI..DT_FINFERI months / 12 (5 decimals); commissions over
//   the given number of months before the month of DT_FINFERI (left out), / months (2
//   decimals); value items like the hour items, 751 with 2 decimals, 752 with 5.
//   Hour and value averages need vacation hours above 0.
// - An employee's rows are written in one write batch, committed before the engine runs; an
//   error ends the run, the employees before keep their rows and engine results.
#include "medias.h"

#include <QString>

struct OpcoesFerias {
    QString codInicial;                     // eFtCodInicial
    QString codFinal;                       // eFtCodFinal
    QString meses = QStringLiteral("12");   // a year of commissions   // ewMes9
};

// Hours of a span of days; Arredonda(HR_SEMAN / 6 x days, 2), less 3.667 for a half day.
Moeda HorasDeDias(int hrSeman, int dias, bool meioDia);
// The days lost for an absence count: the last of the rows (in key order) whose range holds it.
struct FaixaFaltas {
    QString codigo;
    Moeda de, ate, dias;
};
Moeda DiasPerdidos(Moeda faltas, const std::vector<FaixaFaltas>& faixas);

class CalculoFerias : public medias::CalculoComMedias {
public:
    // interacao is not owned (nullptr: the default boxes).
    explicit CalculoFerias(medias::InteracaoMedias* interacao = nullptr,
                           const QString& baseDados = QStringLiteral("Folha"))
        : CalculoComMedias(interacao, baseDados)
    {
    }
    // Button1Click: clears the log, checks, calculates and shows "Procedimento concluído!", or
    // that nobody was calculated (fimcalculo.h).
    medias::FimMedias executa(const OpcoesFerias& o);
};

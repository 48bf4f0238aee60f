#pragma once
// An employee whose termination is calculated is paid nothing more: the monthly payroll, the
// advance, the vacation and the 13th salary of the termination's month or of a later one pass
// him over with a line in the run's log. The termination stays his last pay even while his
// CONDICAO is still 1; an undone termination (its rows gone) lets him be calculated again.
//
// A termination counts as calculated when the monthly payroll "F" of the month of DT_AFAST
// holds a calculated row (FLAG "*") of the termination's net (055) or of one of its main items
// (081, 061, 045, 046, 047, 048). A DT_AFAST of a leave leaves no such row.
#include "data/db.h"

#include <QDate>
#include <QString>

namespace calc {

// Without reading anything: DT_AFAST set, and its month not after the period "YYYYMM".
bool AfastadoAte(const QDate& dtAfast, const QString& anoMes);

// The log line naming the employee on the current row of `cadfun` (CODFUN, NOME, DT_AFAST)
// when his termination is calculated for the period "YYYYMM" or before it; empty otherwise.
QString RescisaoJaCalculada(const QString& baseDados, plat::Table& cadfun, const QString& anoMes);

} // namespace calc

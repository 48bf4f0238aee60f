#pragma once
// The walk that the advance, the vacation and the 13th salary share: CADFUN in key order, the
// run's own choice of each employee first, then the two rules every calculation keeps. An
// employee held back from calculation (CALC_FLAG 1) is passed over in silence; one whose
// termination is calculated (RescisaoJaCalculada) is passed over with his line in the log.
//
// The monthly engine walks its range by key and locks ahead, and keeps its own loop.
#include "data/db.h"

#include <QString>
#include <functional>

namespace calc {

struct PercursoFuncionarios {
    // Whether the run takes the employee on the row (its range, its own conditions).
    std::function<bool(const QString& codfun)> toma;
    // The payroll period "YYYYMM" a termination is checked against, read for every employee
    // that gets that far.
    std::function<QString()> anoMes;
    // Where the line of an employee passed over for his termination goes.
    std::function<void(const QString& linha)> log;
};

// Calls `calcula` with the code of every employee of `cadfun` the walk keeps, on his row.
void ParaCadaFuncionario(const QString& baseDados, plat::Table& cadfun, const PercursoFuncionarios& p,
                         const std::function<void(const QString& codfun)>& calcula);

} // namespace calc

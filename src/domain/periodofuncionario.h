#pragma once
// A payroll period and an employee, as the period and employee chooser picks them: year,
// month, payroll-type text (an item text or a bare letter) and employee.
#include <QString>

struct PeriodoFuncionario {
    QString ano, mes, tipoFolha, codFun;
    bool operator==(const PeriodoFuncionario&) const = default;
};

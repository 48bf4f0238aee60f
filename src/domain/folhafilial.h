#pragma once
// The branch record that every calculation works on: the first row of "FILIAL.db" in key
// order, with its payroll month (DATA_FOLHA) and payroll type (TIPO_FOL).
//
// A calculation (the monthly engine, the advance, vacation, 13th salary) refuses to run,
// before it writes anything, when the folder has no branch row or the branch's DATA_FOLHA is
// empty or not a date: the month would come out as "189912" and the run would end as if it
// had calculated that payroll. The payroll sheet and the payslip refuse such a branch by the
// same rule, with a message of their own.
#include <QDate>
#include <QString>

struct FolhaFilial {
    bool existe = false;   // the folder has a branch row
    QDate data;            // DATA_FOLHA; null when empty
    QString tipo;          // TIPO_FOL
};

FolhaFilial LeFolhaFilial(const QString& baseDados);
namespace plat { class DataSet; }
// The branch record on which the cursor stands (none when it is at the end).
FolhaFilial FolhaDaFilial(plat::DataSet& filial);

// The text that refuses the run, or an empty text when the branch has its payroll month.
QString RecusaFolhaFilial(const FolhaFilial& f);

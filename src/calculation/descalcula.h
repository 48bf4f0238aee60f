#pragma once
// The undo of a calculation ("Descalcular"): deletes the rows that the calculations wrote
// (FLAG "*") for one employee, year, month and payroll type. Typed rows stay, and the employee
// record is not touched.
//
// Rules:
// - The four values come only from the period and employee chooser; the employee comes back
//   as its digits.
// - Checked in order, the first empty one refuses with its own error box: year, month,
//   payroll-type text, employee.
// - Then the confirmation "Tem certeza que deseja descalcular a folha?"; anything but Yes
//   deletes nothing and keeps the form open.
// - The payroll type is the first character of the type text ("F - Folha" or "F"). Year and
//   month are padded with leading zeros to the key widths (a month chosen as "3" is month
//   "03"); the employee is the one the code names, stored as "000007" or, in a converted
//   company, as "7"; all bound as parameters (calculadas::ApagaLinhasCalculadas). The rows and
//   the engine's records of them are deleted in one write batch.
// - When rows went, the undo ends with "Ok, procedimento concluído!" and the form closes; when
//   none matched, a warning says so and the form stays open.
#include "domain/periodofuncionario.h"

#include <QString>

class DescalculaControle {
public:
    explicit DescalculaControle(const QString& baseDados = QStringLiteral("Folha")) : m_base(baseDados) {}

    PeriodoFuncionario valores;

    // The chooser's confirmed values: the employee as its digits.
    void TomaEscolha(const PeriodoFuncionario& escolha);
    // The message of the first empty value, or an empty text.
    QString Falta() const;
    // The delete of step 3; returns the rows deleted.
    int Apaga() const;
    // Button1Click without widgets: the checks, the question, the delete and the closing box.
    // True when the undo deleted rows (the form then closes).
    bool Descalcular() const;

private:
    QString m_base;
};

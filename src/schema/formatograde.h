#pragma once
// How grids show the number fields of the payroll tables.
#include <QString>

namespace schema {

// The format grids show a number field with: amounts and quantities (hours, counts, percentages)
// "#,##0.00"; empty for the other number fields (codes, document numbers, rate-table columns
// of mixed meaning, the FAP index of four decimals), which show their display text.
QString formatoGrade(const QString& campo);

} // namespace schema

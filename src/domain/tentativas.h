#pragma once
// What the payroll does while another workstation holds a record or a table: it asks the clerk
// whether to try again.
#include <QString>

namespace plat {
class Table;
} // namespace plat

// Puts the current record into edit mode, offering to retry while another workstation
// holds it. True when in edit mode; False when the user gave up. Errors other than a
// lock conflict propagate.
bool EditaRegistro(plat::Table& tabela);
// The question EditaRegistro asks when another workstation holds the record: true to try
// again, false when the user gives up.
bool PerguntaRegistroBloqueado();
// Makes the index current, retrying while the table cannot be reopened. False when the
// user gave up (the table may then be closed): the caller must end its run.
[[nodiscard]] bool MudaChave(plat::Table& tabela, const QString& indice);

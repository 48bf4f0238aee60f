#pragma once
// Appends one row to a table of a folder (alias or Windows folder), for test fixtures.
#include "data/db.h"

inline void GravaLinhaTeste(const QString& pasta, const QString& tabela, const plat::FieldValues& v)
{
    plat::Table t(pasta, tabela + QStringLiteral(".db"));
    t.open();
    t.append();
    for (const auto& [c, x] : v) t.fieldByName(c).setValue(x);
    t.post();
}

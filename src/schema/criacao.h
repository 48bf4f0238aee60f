#pragma once
// Creating and checking the tables of a folder from the catalogue.
#include "data/dbdefs.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace plat {
class Table;
}

namespace schema {

// Creates the tables of the list that the folder (alias or Windows folder) lacks.
void criaTabelas(const QString& pasta, const std::vector<plat::TableDef>& tabelas);

// What a folder lacks against the list: missing tables, missing fields, fields of
// another type or size. Empty when the folder holds every table as defined.
QStringList verifica(const QString& pasta, const std::vector<plat::TableDef>& tabelas);

// Opens the table and checks that it holds every field the catalogue declares for it;
// throws plat::DbError naming the first missing or different field (the table is closed).
void abreVerificada(plat::Table& tabela);

} // namespace schema

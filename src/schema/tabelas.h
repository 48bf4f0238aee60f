#pragma once
// Catalogue of every table the payroll system reads or creates: the tables of a company data
// folder, the company list of the installation folder, the login-folder tables and the audit
// tables of the enterprise database. One place, so that the converter, the forms, the test
// fixtures and the demo installation create and check the same tables.
#include "data/dbdefs.h"

#include <QDate>
#include <QString>
#include <span>
#include <vector>

namespace schema {

// Where a table lives.
enum class Pasta {
    Empresa,     // a company data folder (alias "Folha")
    Instalacao,  // the installation folder: the company list
    Login,       // the login folder (maintained by outside tools; read only here)
    Auditoria,   // the enterprise database (alias "Tovian")
};

// The 22 tables of a company data folder, in the order the system lists them.
const std::vector<plat::TableDef>& tabelasEmpresa();

// The company list "empresaFOLHA.DB" (no primary key).
const plat::TableDef& tabelaEmpresaFolha();

// The six tables of the login folder.
const std::vector<plat::TableDef>& tabelasLogin();

// Audit tables: the monthly table "LogSys_MM_YYYY" of the given month and the name table
// "LogSys_Tipos".
QString nomeTabelaLogSys(const QDate& dia);
plat::TableDef tabelaLogSys(const QDate& dia);
const plat::TableDef& tabelaLogSysTipos();
// The bank table "Banco.DB" of the enterprise database, kept by the enterprise applications:
// the fields of the payroll BANCO, keyed by COD_BANCO, with the name index "Nome do Banco".
const plat::TableDef& tabelaBancoEmpresa();
// The two audit tables for the month of the given day.
std::vector<plat::TableDef> tabelasAuditoria(const QDate& dia);

// Looks a table up by name, letter case ignored, with or without a ".db" extension (any case):
// "CadFun.db", "centcust" and "EMPRESAFOLHA.DB" all resolve. A monthly audit name such as
// "LogSys_03_2012.db" resolves to that month's definition. Null when the name is unknown.
const plat::TableDef* findTable(const QString& nome);
// The same, limited to the tables of one folder kind.
const plat::TableDef* findTable(const QString& nome, Pasta pasta);

// The field of a definition by name, letter case ignored; null when it has none.
const plat::FieldDef* findField(const plat::TableDef& tabela, const QString& nome);
// A secondary index by its exact name, letter case ignored; null when it has none.
const plat::IndexDef* findIndex(const plat::TableDef& tabela, const QString& nome);

// A table name without a trailing ".db" (any case), as the catalogue keys its tables.
QString semExtensao(const QString& nome);

// Code of a new company-list row: the highest Codigo in use plus 1 (1 for an empty list).
// "Last row plus 1" could hand out a code still in use after rows were removed or reordered,
// and user rights are granted per company code.
int proximoCodigoEmpresa(std::span<const int> codigosEmUso);

} // namespace schema

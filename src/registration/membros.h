#pragma once
// The registration screens of the master tables other than the employees': banks, job
// positions, cost centres, dependants, leave codes, payroll items, transport lines, fixed
// roles, shift kinds, the responsible party, unions, service takers, employees' leaves, rate
// tables, amounts per service taker, shift movements, the SEFIP companies and the branch.
//
// Each is the template (cadastro.h) with its description and nothing else: where a member
// departs from the template it does so through its data.
// - Banks list without asking a permission (no list permission) under a title without the
//   closing colon; banks and SEFIP companies have no primary key, so their grids show the
//   stored order and the template addresses each row by its identity.
// - The rate tables' permission names begin with "Fol-Fol-", as the permission tables hold them.
// - The payroll items keep six lists of fixed entries; the pricing rule HPARAMETRO has an
//   edit and a list that stay in step; HFLAGMED has no caption and shows its name.
// - Employees' leaves, amounts per service taker and shift movements add lookup fields (a
//   name shown from another table, its list storing the code); the last two have no code
//   control, so every field, keys included, stays editable and takes the focus on insert.
// - The branch screen's panel is one page, its payroll type edit turns letters into capitals,
//   and its audit texts carry no data of the row.
// - The responsible party's Enter walks its own tab order, not the field order.
#include "registration/cadastro.h"

#include <vector>

// The eighteen descriptions, in the order above; they live for the program.
const std::vector<DescricaoCadastro>& DescricoesMembros();
// A member's description by class name ("TfoCadBancos"); null when none.
const DescricaoCadastro* DescricaoMembro(const QString& classe);

#pragma once
// The shift hours of the monthly payroll (`CalculaPlantoes`), a step of the engine before the
// events loop.
//
// Rules:
// - Only the monthly payroll ("F") of an active employee (CONDICAO 1) who is calculated
//   (CALCULO 1) has shift hours.
// - The employee's shift rows of the month ("MOVPLANT.db", same year, month and payroll type)
//   each add, per hour column of their shift kind ("PLANTOES.db") that is above 0,
//   Arredonda(hours x QUANTIDADE, 2) to that column's total; a row of an unknown kind adds
//   nothing.
// - Each total above 0 becomes one row of its role, in the column order HRS_NORMA 077,
//   ADIC_NOT 605, EXTRA_50 601, EXTRA_100 604, N40_EXT50 097, N40_EXT100 098, HRS_REDUC 090,
//   CALC_LEI 091, with the hours as REFER and the placeholder amount 1.00: the events loop then
//   prices it by its item's rule and accumulates it. The rows are written, not accumulated, here.

class MotorCalculo;

void CalculaPlantoes(MotorCalculo& m);

#pragma once
// The vacation import of the monthly payroll (`ImportaFeriasMes`), a step of the engine before
// the events loop, after the shift hours.
//
// Only the monthly payroll ("F") of an active employee (CONDICAO 1) who is calculated
// (CALCULO 1) imports. The vacation payroll ("I") of the same month is read through the roles'
// items; every row written is a monthly row marked "*" that the events loop then prices and
// accumulates.
// - With a vacation net (the vacation row of 028 above 0): the net goes to role 057 and to
//   `LiquidoFerias`; `HorasTrabalhadas` takes the REFER of the monthly 077 row (plus 078 for an
//   hourly-paid employee); then the copy list, in its order, each copied only when its vacation
//   row is above 0 (025 goes to 060; the value averages 751 and 752 follow the hour averages);
//   then every other earning or deduction the user typed in the vacation payroll, under its own
//   item. So the month holds every row of the vacation payroll that bears on pay, and 057 takes
//   them all back once: what the vacation's run generated outside the list (its INSS, the
//   income tax of its other bases, reflexes, fixed items, SAL_FAM) the month works out again on
//   its whole pay. Rows brought in keep their amounts (the events loop does not price them).
//   A row that cannot be brought in (a typed monthly row holds its key, its role has no row)
//   stays paid by the vacation payroll: 057 leaves it out.
// - The vacation INSS base (013 less 049) and FGTS base (031 less 075) join the month's bases,
//   less the part of the vacation payroll's pay rows of normal or 13th incidence, which the
//   month accumulates itself (brought in or worked out again). The INSS that the vacation's
//   income tax took off (its 012, at most its vacation base less the dependants) is kept for the
//   month's income tax, which takes off only the rest of the month's INSS.
// - Without: the automatic hours (077, 078, or 092 for category 11) when the form's
//   "Automatico" box is ticked, written with the placeholder amount 1.00; then 059, and 073
//   only when 059 was there.
// - An unconfigured role's two texts go to the run's log instead of message boxes; a role
//   without a row skips what needs it.
class MotorCalculo;

void ImportaFeriasMes(MotorCalculo& m);

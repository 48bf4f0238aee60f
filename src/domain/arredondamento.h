#pragma once
// The rounding routine of plain numbers: half away from zero at `decimais`, after fixing the
// value to four decimals as the calculations' intermediates are.
double Arredonda(double valor, int decimais);

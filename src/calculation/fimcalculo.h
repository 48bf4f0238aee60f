#pragma once
// How a calculation run ends: "Procedimento concluído!" only when it calculated someone. A run
// that calculated nobody (a range, a payroll type or the employees' situation left every one
// out) says so, so that an empty run is not taken for a result.
#include <QString>

QString MensagemFimCalculo(int calculados);

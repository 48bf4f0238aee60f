#pragma once
// The window sum under the termination's averages and advance deductions: the REFER and VALOR
// of one employee's rows of one item and payroll type whose period (OCORRANO + OCORRMES, as
// text) is not below the first month and below the end month. Rows count whatever their FLAG;
// each value is taken with four decimals and an empty one adds zero.
#include "shell/moeda.h"

#include <QString>

struct SomasJanela {
    Moeda refer;
    Moeda valor;
};

struct JanelaOcorrencias {
    QString codfun;
    QString tipoFolha;
    QString hcodigo;
    QString anoMesInicial;  // YYYYMM, included
    QString anoMesFinal;    // YYYYMM, not included
};

SomasJanela SomaJanelaOcorrencias(const QString& baseDados, const JanelaOcorrencias& janela);

// The month after a YYYYMM text ("200512" -> "200601").
QString ProximoAnoMes(const QString& anoMes);

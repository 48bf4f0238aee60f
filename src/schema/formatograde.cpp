/*
 * Picks a grid format by field name alone, letter case ignored, so a name shared by several
 * tables, such as VALOR, gets the same format in each. A name off the list yields an empty string.
 */
#include "schema/formatograde.h"

#include <QStringList>

namespace schema {

QString formatoGrade(const QString& campo)
{
    static const QStringList duasCasas = {
        // amounts
        "VLR_SALAR", "ARREDOND", "VLR_FGTSBA", "VLRCONTINS", "VALOR", "VALOR13", "VALORAFAST", "FVALOR", "TETO_INSS",
        "V_ASSOCIAC", "VLR_MINIMO",
        // quantities
        "REFER", "QUANTIDADE", "DIAS_FER", "HRS_NORMA", "ADIC_NOT", "EXTRA_50", "EXTRA_100", "N40_EXT50", "N40_EXT100",
        "HRS_REDUC", "HRS_PLANTA", "HORAS_MES", "HORAS_DESC", "HPERC", "PERC_ADI", "RETENCAO", "PER_GRPS17",
        "PER_GRPS18", "PER_PROLAB", "PER_FILANT"};
    return duasCasas.contains(campo, Qt::CaseInsensitive) ? QStringLiteral("#,##0.00") : QString();
}

} // namespace schema

/*
 * Walks the employee table once and hands each kept code to the caller's calculation, testing the
 * conditions held on the row itself before the termination check, which may have to query other
 * tables.
 */
#include "percursofuncionarios.h"

#include "rescisaocalculada.h"

namespace calc {

void ParaCadaFuncionario(const QString& baseDados, plat::Table& cadfun, const PercursoFuncionarios& p,
                         const std::function<void(const QString& codfun)>& calcula)
{
    for (cadfun.first(); !cadfun.eof(); cadfun.next()) {
        const QString codfun = cadfun.fieldByName(QStringLiteral("CODFUN")).asString();
        if (!p.toma(codfun)) continue;
        if (cadfun.fieldByName(QStringLiteral("CALC_FLAG")).asInteger() == 1) continue;
        if (const QString l = RescisaoJaCalculada(baseDados, cadfun, p.anoMes()); !l.isEmpty()) {
            p.log(l);
            continue;
        }
        calcula(codfun);
    }
}

} // namespace calc

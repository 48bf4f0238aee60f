/*
 * Decides whether a termination already counts as calculated and, if so, builds the log line. The
 * date on the employee's row is tested first, so most of the work, resolving the items and
 * querying the month's rows, is done only for someone with a termination date in or before the
 * period.
 */
#include "rescisaocalculada.h"

#include "schema/papeis.h"
#include "domain/datas.h"

#include <QSet>

namespace calc {

bool AfastadoAte(const QDate& dtAfast, const QString& anoMes)
{
    // Year and month in fixed width compare as text in date order: "202312" comes before "202401".
    return dtAfast.isValid() && AnoMesData(dtAfast) <= anoMes;
}

QString RescisaoJaCalculada(const QString& baseDados, plat::Table& cadfun, const QString& anoMes)
{
    namespace pp = schema::papel;
    const plat::Field afast = cadfun.fieldByName(QStringLiteral("DT_AFAST"));
    const QDate dtAfast = afast.isNull() ? QDate() : afast.asDate();
    if (!AfastadoAte(dtAfast, anoMes)) return QString();

    QSet<QString> itens;
    {
        plat::Table fixa(baseDados, QStringLiteral("FIXAOCOR.db"));
        fixa.open();
        for (const QString& papel : {pp::LiquidoRescisao, pp::SaldoSalario, pp::DecimoSobreAviso, pp::DecimoProporcional,
                                     pp::AvisoIndenizado, pp::FeriasVencidas, pp::FeriasProporcionais})
            if (fixa.findKey({{QStringLiteral("FCODIGO"), papel}}))
                itens.insert(fixa.fieldByName(QStringLiteral("FHISTORICO")).asString());
    }
    // With none of the roles configured, no row could prove a termination.
    if (itens.isEmpty()) return QString();

    const QString codfun = cadfun.fieldByName(QStringLiteral("CODFUN")).asString();
    // The rows are looked up in the month of the termination, not in the period being calculated,
    // which may be later.
    const QString mesRescisao = AnoMesData(dtAfast);
    plat::Query q(baseDados);
    q.setSql(QStringLiteral("SELECT HCODIGO FROM OCORRENC WHERE OCORRANO = :a AND OCORRMES = :m AND TIPOFOLHA = 'F' "
                            "AND CODFUN = :c AND FLAG = '*'"));
    q.setParam(QStringLiteral("a"), mesRescisao.left(4));
    q.setParam(QStringLiteral("m"), mesRescisao.mid(4, 2));
    q.setParam(QStringLiteral("c"), codfun);
    q.open();
    bool calculada = false;
    // One matching item is enough, so the loop stops there.
    for (; !q.eof() && !calculada; q.next()) calculada = itens.contains(q.field(0).asString());
    q.close();
    if (!calculada) return QString();
    return QString::fromUtf8("Funcionário ") + codfun + QLatin1Char(' ') + cadfun.fieldByName(QStringLiteral("NOME")).asString() +
           QString::fromUtf8(": rescisão calculada em ") + mesRescisao.mid(4, 2) + QLatin1Char('/') + mesRescisao.left(4) +
           QString::fromUtf8("; não calculado");
}

} // namespace calc

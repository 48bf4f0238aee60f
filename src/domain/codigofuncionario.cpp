/*
 * Resolves a typed employee code to the form stored in CADFUN and lists the stored codes inside a
 * range. FormaGravada builds on Gravado, which tries the candidate forms by key, while NaFaixa
 * queries the table and lets the range object make the final choice.
 */
#include "domain/codigofuncionario.h"

#include "data/db.h"
#include "schema/codigos.h"

#include <algorithm>

namespace codfun {

QString Gravado(const QString& baseDados, const QString& codigo)
{
    if (codigo.trimmed().isEmpty() || !plat::Database(baseDados).tableExists(QStringLiteral("CADFUN"))) return {};
    plat::Table t(baseDados, QStringLiteral("CADFUN.db"));
    t.open();
    for (const QString& f : schema::formasCodigo(schema::TipoCodigo::Funcionario, codigo))
        if (t.findKey({{QStringLiteral("CODFUN"), f}})) return f;
    return {};
}

QString FormaGravada(const QString& baseDados, const QString& codigo)
{
    QString gravado;
    try {
        gravado = Gravado(baseDados, codigo);
    } catch (const plat::DbError&) {
        // Without the employee table the code is only filled.
    }
    return gravado.isEmpty() ? schema::CompletaCodigo(schema::TipoCodigo::Funcionario, codigo) : gravado;
}

QStringList NaFaixa(const QString& baseDados, const schema::FaixaCodigos& faixa)
{
    plat::Query q(baseDados);
    if (faixa.ativa()) {
        // Text order puts a short "7" after "000010", so a range of 000001 to 000010 would miss
        // it: codes not exactly six characters long (six LIKE wildcards) are read too, and
        // contem() below decides.
        q.setSql(QStringLiteral("SELECT CODFUN FROM \"CADFUN.db\" WHERE (CODFUN >= :i AND CODFUN <= :f)"
                                " OR CODFUN NOT LIKE '______' ORDER BY CODFUN"));
        q.setParam(QStringLiteral("i"), faixa.inicial());
        q.setParam(QStringLiteral("f"), faixa.final());
    } else {
        q.setSql(QStringLiteral("SELECT CODFUN FROM \"CADFUN.db\" ORDER BY CODFUN"));
    }
    q.open();
    QStringList r;
    for (; !q.eof(); q.next())
        if (const QString c = q.field(0).asString(); faixa.contem(c)) r << c;
    q.close();
    return r;
}

} // namespace codfun

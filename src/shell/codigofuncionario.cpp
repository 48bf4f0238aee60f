/*
 * Matches typed employee codes with stored ones by padding digits to six places and trying each
 * shorter spelling against the table.
 */
#include "codigofuncionario.h"

#include "funcoes.h"
#include "platform/db.h"

#include <algorithm>

namespace codfun {
namespace {
constexpr int kTamanho = 6;

bool soDigitos(const QString& t)
{
    // all_of is true for an empty text, hence the separate test.
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
} // namespace

QString Completo(const QString& codigo)
{
    const QString t = codigo.trimmed();
    // Seven digits or more stay as they are.
    return soDigitos(t) && t.size() < kTamanho ? CompletaEsquerda(t, kTamanho, QLatin1Char('0')) : t;
}

QStringList Formas(const QString& codigo)
{
    const QString completo = Completo(codigo);
    if (!soDigitos(completo) || completo.size() != kTamanho) return {completo};
    // The six-digit form first; then each shorter form down to the significant digits.
    QStringList r{completo};
    // "000120" has three zeros to drop, down to "120". Stopping at five leaves "000000" its last
    // form "0" instead of an empty text.
    qsizetype zeros = 0;
    while (zeros < kTamanho - 1 && completo[zeros] == u'0') ++zeros;
    for (qsizetype i = 1; i <= zeros; ++i) r << completo.mid(i);
    return r;
}

QString Gravado(const QString& baseDados, const QString& codigo)
{
    // A blank code would otherwise be searched as an empty key.
    if (codigo.trimmed().isEmpty() || !plat::Database(baseDados).tableExists(QStringLiteral("CADFUN"))) return {};
    plat::Table t(baseDados, QStringLiteral("CADFUN.db"));
    t.open();
    for (const QString& f : Formas(codigo))
        if (t.findKey({{QStringLiteral("CODFUN"), f}})) return f;
    return {};
}

} // namespace codfun

/*
 * Turns text typed into a form into an amount, a whole number or a date, or throws ErroEntrada
 * with the message the form shows. The labelled overloads run the plain readers through ComRotulo,
 * which puts the box's label in front of that message.
 */
#include "entrada.h"

#include "data/controls/dbcontrols.h"

#include <QRegularExpression>

QString MsgNumeroInvalido(const QString& texto) { return QLatin1Char('\'') + texto + QStringLiteral("' não é um número válido"); }
QString MsgDataInvalida(const QString& texto) { return QLatin1Char('\'') + texto + QStringLiteral("' não é uma data válida"); }

Moeda LeNumero(const QString& texto)
{
    const std::optional<QString> maquina = plat::typedNumberText(texto);
    if (!maquina) throw ErroEntrada(MsgNumeroInvalido(texto));
    try {
        return Moeda::deTexto(*maquina);
    } catch (const std::exception&) {
        throw ErroEntrada(MsgNumeroInvalido(texto)); // out of range
    }
}

qint64 LeInteiro(const QString& texto)
{
    // Eighteen digits at most keep the value inside a qint64, so the conversion below cannot
    // overflow.
    static const QRegularExpression forma(QStringLiteral("^[+-]?\\d{1,18}$"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch()) throw ErroEntrada(MsgNumeroInvalido(texto));
    return t.toLongLong();
}

QDate LeData(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const auto m = forma.match(texto.trimmed());
    if (!m.hasMatch()) throw ErroEntrada(MsgDataInvalida(texto));
    int ano = m.captured(3).toInt();
    // A two-digit 49 becomes 2049 and 50 becomes 1950; four digits are taken as typed.
    if (m.captured(3).size() == 2) ano += ano < 50 ? 2000 : 1900;
    // The pattern lets 31/02/2024 through; QDate's own validity check rejects it.
    const QDate d(ano, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid()) throw ErroEntrada(MsgDataInvalida(texto));
    return d;
}

namespace {
// Only ErroEntrada is caught and relabelled; another exception passes through unchanged.
template <typename F>
auto ComRotulo(const QString& rotulo, F leitura)
{
    try {
        return leitura();
    } catch (const ErroEntrada& e) {
        throw ErroEntrada(rotulo + QStringLiteral(": ") + e.texto());
    }
}
} // namespace

Moeda LeNumero(const QString& texto, const QString& rotulo) { return ComRotulo(rotulo, [&] { return LeNumero(texto); }); }
qint64 LeInteiro(const QString& texto, const QString& rotulo) { return ComRotulo(rotulo, [&] { return LeInteiro(texto); }); }
QDate LeData(const QString& texto, const QString& rotulo) { return ComRotulo(rotulo, [&] { return LeData(texto); }); }

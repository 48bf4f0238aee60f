/*
 * Builds report text from Moeda amounts, integers and dates without consulting the system locale.
 * The amount formats with thousands points share digitosComMilhar, which rounds first and then
 * adds points and sign, while FormataD supplies the zero-filled day and year of the date texts.
 * Padding is applied last, to finished text.
 */
#include "formatos.h"

#include <array>

namespace {

// Digits of |bruto| / 10^4 with `decimais` decimals, already rounded half away from zero.
QString digitosComMilhar(Moeda valor, int decimais, bool milhar)
{
    // Rounding comes before the sign test below, so -0.004 with two decimals becomes zero and
    // prints "0,00" without a minus.
    const Moeda r = valor.arredondaMeioAcima(decimais);
    QString t = r.abs().texto(decimais, QLatin1Char(','));
    if (milhar) {
        const qsizetype virgula = t.indexOf(QLatin1Char(','));
        qsizetype fimInteiro = virgula < 0 ? t.size() : virgula;
        // Working from the right keeps the positions still to visit valid: "1234567,50" gets
        // points at 4 and then 1, giving "1.234.567,50".
        for (qsizetype i = fimInteiro - 3; i > 0; i -= 3) t.insert(i, QLatin1Char('.'));
    }
    if (r.sinal() < 0) t.prepend(QLatin1Char('-'));
    return t;
}

} // namespace

QString FormataN(Moeda valor, int largura, int decimais)
{
    return AlinhaDireita(digitosComMilhar(valor, decimais, true), largura);
}

QString FormataD(qint64 valor, int digitos)
{
    QString t = QString::number(valor < 0 ? -valor : valor);
    if (t.size() < digitos) t.prepend(QString(digitos - t.size(), QLatin1Char('0')));
    // The sign goes on after the zeros and is not counted in the width, so -5 with three digits
    // gives "-005".
    if (valor < 0) t.prepend(QLatin1Char('-'));
    return t;
}

QString FormataValor(Moeda valor) { return digitosComMilhar(valor, 2, true); }

QString FormataReais(Moeda valor)
{
    const QString t = digitosComMilhar(valor.abs(), 2, true);
    // The sign is taken from the rounded amount, so -0.004 prints "R$ 0,00"; t comes from the
    // absolute value and has no minus of its own.
    return (valor.arredondaMeioAcima(2).sinal() < 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + t;
}

QString DecimalCurto(Moeda valor)
{
    // Asking for four decimals guarantees a comma that stops the zero stripping: 100 goes
    // "100,0000", "100,", "100".
    QString t = valor.texto(4, QLatin1Char(','));
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char(','))) t.chop(1);
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

QString AlinhaDireita(const QString& texto, int largura)
{
    return texto.size() >= largura ? texto : QString(largura - texto.size(), QLatin1Char(' ')) + texto;
}

QString AlinhaEsquerda(const QString& texto, int largura)
{
    return texto.size() >= largura ? texto : texto + QString(largura - texto.size(), QLatin1Char(' '));
}

QString Coluna(const QString& texto, int largura) { return AlinhaEsquerda(texto.left(largura), largura); }

QString NomeMes(int mes)
{
    static const std::array<const char*, 12> nomes = {"janeiro", "fevereiro", "março",    "abril",
                                                      "maio",    "junho",     "julho",    "agosto",
                                                      "setembro", "outubro",  "novembro", "dezembro"};
    if (mes < 1 || mes > 12) return {};
    return QString::fromUtf8(nomes[std::size_t(mes - 1)]);
}

QString DataPorExtenso(const QDate& data)
{
    if (!data.isValid()) return {};
    return FormataD(data.day(), 2) + QStringLiteral(" de ") + NomeMes(data.month()) + QStringLiteral(" de ") +
           FormataD(data.year(), 4);
}

QString PeriodoFolha(const QDate& data)
{
    if (!data.isValid()) return {};
    return NomeMes(data.month()).toUpper() + QLatin1Char('/') + FormataD(data.year(), 4);
}

/*
 * Turns an amount of money into Portuguese words by rounding it to whole cents, splitting the
 * whole part into groups of three digits and joining their words with the currency name and the
 * cents. Extenso does this without any object state; the object keeps the inputs and runs it again
 * through recompute after a change, so the stored text and the label follow the properties.
 */
#include "valorporextenso.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

const char* const kUnidades[] = {"", "UM", "DOIS", "TRÊS", "QUATRO", "CINCO", "SEIS", "SETE", "OITO", "NOVE", "DEZ",
                                 "ONZE", "DOZE", "TREZE", "CATORZE", "QUINZE", "DEZESSEIS", "DEZESSETE", "DEZOITO",
                                 "DEZENOVE"};
const char* const kDezenas[] = {"", "DEZ", "VINTE", "TRINTA", "QUARENTA", "CINQUENTA", "SESSENTA", "SETENTA",
                                "OITENTA", "NOVENTA"};
const char* const kCentenas[] = {"", "CENTO", "DUZENTOS", "TREZENTOS", "QUATROCENTOS", "QUINHENTOS", "SEISCENTOS",
                                 "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};

QString u(const char* s) { return QString::fromUtf8(s); }

QString ate99(int n)
{
    // Numbers below 20 have a word of their own; 45 becomes QUARENTA E CINCO, and 40 skips the
    // second part.
    if (n < 20) return u(kUnidades[n]);
    QString r = u(kDezenas[n / 10]);
    if (n % 10) r += QStringLiteral(" E ") + u(kUnidades[n % 10]);
    return r;
}

QString grupo(int n)
{
    if (n == 0) return QString();
    if (n < 100) return ate99(n);
    // Exactly 100 is CEM; CENTO serves 101 to 199, so 101 gives CENTO E UM.
    if (n == 100) return QStringLiteral("CEM");
    QString r = u(kCentenas[n / 100]);
    if (n % 100) r += QStringLiteral(" E ") + ate99(n % 100);
    return r;
}

// Four groups of three digits at most, judged on the amount rounded to the cent; NaN is no
// amount either.
void verificaValor(long double v)
{
    if (v < 0) throw std::invalid_argument("O valor deve ser maior ou igual a 0,00");
    // The comparison is negated because it is false for NaN, which is refused that way;
    // 999999999999.996 rounds up to 10^14 cents and is refused too.
    if (!(std::floor(v * 100.0L + 0.5L) < 1e14L))
        throw std::out_of_range("O valor deve ser menor que 1.000.000.000.000,00");
}

} // namespace

TValorPorExtenso::TValorPorExtenso(QObject* owner)
    : QObject(owner), m_singular(QStringLiteral("REAL")), m_plural(QStringLiteral("REAIS"))
{
    recompute();
}

QString TValorPorExtenso::Extenso(long double valor, const QString& singular, const QString& plural, TTipoTexto tipo)
{
    verificaValor(valor);
    // Half-up to the cent; every later step works on the rounded amount.
    const int64_t centavos = static_cast<int64_t>(std::floor(valor * 100.0L + 0.5L));
    // For 1234567.89 the groups are 1, 234 and 567 with 89 cents, giving UM MILHÃO, DUZENTOS E
    // TRINTA E QUATRO MIL E QUINHENTOS E SESSENTA E SETE REAIS, OITENTA E NOVE CENTAVOS.
    const int64_t n = centavos / 100;
    const int c = static_cast<int>(centavos % 100);
    QString t;
    if (centavos == 0) {
        t = QStringLiteral("ZERO ") + plural;
    } else {
        const int bilhoes = static_cast<int>(n / 1000000000);
        const int milhoes = static_cast<int>((n / 1000000) % 1000);
        const int milhares = static_cast<int>((n / 1000) % 1000);
        const int unidades = static_cast<int>(n % 1000);
        if (bilhoes > 0)
            t += grupo(bilhoes) + (bilhoes == 1 ? u(" BILHÃO") : u(" BILHÕES"));
        if (milhoes > 0) {
            if (!t.isEmpty()) t += QStringLiteral(", ");
            t += grupo(milhoes) + (milhoes == 1 ? u(" MILHÃO") : u(" MILHÕES"));
        }
        if (milhares > 0) {
            if (!t.isEmpty()) t += QStringLiteral(", ");
            t += grupo(milhares) + QStringLiteral(" MIL");
        }
        if (unidades > 0) {
            if (!t.isEmpty()) t += QStringLiteral(" E ");
            t += grupo(unidades);
        }
        if (n == 1)
            t += QLatin1Char(' ') + singular;
        else if (n == 1000000 || n == 10000000 || n == 100000000 || n == 1000000000)
            t += QStringLiteral(" DE ") + plural;
        else if (n > 0)
            t += QLatin1Char(' ') + plural;
        if (c > 0) {
            if (n > 0) t += QStringLiteral(", ");
            t += ate99(c) + (c == 1 ? QStringLiteral(" CENTAVO") : QStringLiteral(" CENTAVOS"));
            // Without a whole part the currency has not been named yet, so 0.50 ends as CINQUENTA
            // CENTAVOS DE REAL.
            if (n == 0) t += QStringLiteral(" DE ") + singular;
        }
    }
    return tipo == ttMaiuscula ? t.toUpper() : t.toLower();
}

void TValorPorExtenso::recompute()
{
    m_texto = Extenso(m_valor, m_singular, m_plural, m_tipo);
    if (m_label) m_label->setText(m_texto);
}

void TValorPorExtenso::SetValor(long double v)
{
    if (v == m_valor) return;
    // Checked before the assignment, so a refused amount leaves value, text and label as they
    // were.
    verificaValor(v);
    m_valor = v;
    recompute();
}

void TValorPorExtenso::SetMoedaNoSingular(const QString& s)
{
    // Letter case does not count, because Extenso converts the whole text to one case anyway.
    if (s.compare(m_singular, Qt::CaseInsensitive) == 0) return;
    m_singular = s;
    recompute();
}

void TValorPorExtenso::SetMoedaNoPlural(const QString& s)
{
    if (s.compare(m_plural, Qt::CaseInsensitive) == 0) return;
    m_plural = s;
    recompute();
}

void TValorPorExtenso::SetTipoDoTexto(TTipoTexto t)
{
    if (t == m_tipo) return;
    m_tipo = t;
    recompute();
}

void TValorPorExtenso::SetLabelAssociado(QLabel* l)
{
    if (l == m_label.data()) return;
    m_label = l;
    // The words already exist, so a new label shows them at once; the label it replaces keeps its
    // last text.
    if (m_label) m_label->setText(m_texto);
}

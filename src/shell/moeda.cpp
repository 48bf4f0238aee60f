/*
 * Does exact money arithmetic in two forms: Moeda, a 64-bit count of ten-thousandths, and Fracao,
 * a 128-bit ratio for the steps in between. An amount is widened to a Fracao, calculated on, and
 * brought back by fixa, trunca or Arredonda. The helpers mul, add and paraInt64 throw on a value
 * out of range instead of letting it wrap. fixa breaks ties to even, while Arredonda and
 * Moeda::texto round halves away from zero.
 */
#include "moeda.h"

#include "platform/db.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using i128 = __int128;

constexpr int64_t kPot10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

[[noreturn]] void estouro() { throw std::overflow_error("Valor fora da faixa do tipo monetario"); }

int64_t paraInt64(i128 v)
{
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        estouro();
    return static_cast<int64_t>(v);
}

i128 mul(i128 a, i128 b)
{
    i128 r;
    if (__builtin_mul_overflow(a, b, &r)) estouro();
    return r;
}

i128 add(i128 a, i128 b)
{
    i128 r;
    if (__builtin_add_overflow(a, b, &r)) estouro();
    return r;
}

i128 absI(i128 v) { return v < 0 ? -v : v; }

bool cabe64(i128 v) { return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max(); }

// The quotient and remainder of 128-bit integers in the processor's own 64-bit division when
// both fit (amounts and rates almost always do): the 128-bit one is a library call.
i128 quociente(i128 a, i128 b) { return cabe64(a) && cabe64(b) && b != -1 ? i128(int64_t(a) / int64_t(b)) : a / b; }
// The test b != -1 keeps the lowest int64 divided by -1 out of the 64-bit path, where the result
// would not fit.
i128 resto(i128 a, i128 b) { return cabe64(a) && cabe64(b) && b != -1 ? i128(int64_t(a) % int64_t(b)) : a % b; }

// Euclid's algorithm in 128 bits until both numbers fit in 64, then in native steps. mdc(0, n)
// gives n, which is how the Fracao constructor turns 0/7 into 0/1.
i128 mdc(i128 a, i128 b)
{
    a = absI(a);
    b = absI(b);
    if (a == 1 || b == 1) return 1;   // a whole number or a unit fraction: nothing to reduce
    constexpr i128 k64 = std::numeric_limits<uint64_t>::max();
    while (b != 0) {
        if (a <= k64 && b <= k64) {
            auto x = uint64_t(a), y = uint64_t(b);
            while (y != 0) {
                const uint64_t t = x % y;
                x = y;
                y = t;
            }
            return i128(x);
        }
        const i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// num/den (den > 0) to the nearest integer, ties to even.
i128 divPar(i128 num, i128 den)
{
    // For -7/2 the division gives q = -3 and r = -1, the floor step makes them -4 and 1, and the
    // tie keeps -4 because it is even.
    i128 q = quociente(num, den);
    i128 r = resto(num, den);
    if (r < 0) { r += den; --q; }          // floor division: 0 <= r < den
    const i128 dobro = 2 * r;
    if (dobro > den || (dobro == den && (q & 1) != 0)) ++q;
    return q;
}

// Half up on the magnitude: the sign mirrors.
int64_t meioAcima(int64_t bruto, int64_t unidade)
{
    // With -12350 in units of 100 the magnitude leaves 50, twice that reaches 100, so 123 becomes
    // 124 and the result is -12400.
    const bool neg = bruto < 0;
    const i128 mag = neg ? -i128(bruto) : i128(bruto);
    i128 w = mag / unidade;
    if ((mag % unidade) * 2 >= unidade) ++w;
    const i128 r = w * unidade;
    return paraInt64(neg ? -r : r);
}

// Size of the last kept decimal in ten-thousandths: 2 decimals give 100, 4 give 1.
int64_t unidadeDe(int decimais)
{
    if (decimais < 0 || decimais > 4)
        throw std::invalid_argument("Numero de decimais fora de 0 a 4");
    return kPot10[4 - decimais];
}

} // namespace

Moeda Moeda::deInteiro(int64_t inteiro) { return deBruto(paraInt64(mul(inteiro, kEscala))); }

Moeda Moeda::deDouble(double valor)
{
    // NaN has to go first: it compares false with everything, so the range test below would let it
    // reach the integer cast.
    if (std::isnan(valor) || std::isinf(valor)) estouro();
    const long double u = std::nearbyint(static_cast<long double>(valor) * 10000.0L);
    constexpr long double kMax = 9223372036854775807.0L;
    if (std::fabs(u) >= kMax) estouro();
    return deBruto(static_cast<int64_t>(u));
}

// Reads an optional sign, ASCII digits and one comma or point; "1.234,56" throws. The digits build
// num and den exactly, so "12,34567" is 1234567/100000 and becomes 123457 ten-thousandths, that is
// 12.3457.
Moeda Moeda::deTexto(const QString& texto)
{
    const QString t = texto.trimmed();
    int i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        neg = t[i] == QLatin1Char('-');
        ++i;
    }
    i128 num = 0, den = 1;
    bool digitos = false, separador = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            num = add(mul(num, 10), c.unicode() - '0');
            if (separador) den = mul(den, 10);
            digitos = true;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !separador) {
            separador = true;
        } else {
            digitos = false;
            break;
        }
    }
    if (!digitos) throw std::invalid_argument(("'" + texto + "' não é um número válido").toStdString());
    return deBruto(paraInt64(divPar(mul(neg ? -num : num, kEscala), den)));
}

double Moeda::toDouble() const { return static_cast<double>(m_bruto) / kEscala; }

Moeda Moeda::trunca(int decimais) const
{
    const int64_t u = unidadeDe(decimais);
    return deBruto(m_bruto / u * u);
}

Moeda Moeda::arredondaMeioAcima(int decimais) const
{
    return deBruto(meioAcima(m_bruto, unidadeDe(decimais)));
}

// The sign is taken after rounding, so -0.0040 with two decimals prints as zero without a minus.
// The remainder is padded to four digits before the cut: 500 becomes "0500" and then "05".
QString Moeda::texto(int decimais, QChar separador) const
{
    const int64_t v = arredondaMeioAcima(decimais).m_bruto;
    const bool neg = v < 0;
    const uint64_t mag = neg ? 0 - uint64_t(v) : uint64_t(v);
    QString s = QString::number(mag / kEscala);
    if (decimais > 0) {
        const QString frac = QStringLiteral("%1").arg(mag % kEscala, 4, 10, QLatin1Char('0'));
        s += separador + frac.left(decimais);
    }
    return neg ? QLatin1Char('-') + s : s;
}

Moeda Moeda::operator-() const
{
    if (m_bruto == std::numeric_limits<int64_t>::min()) estouro();
    return deBruto(-m_bruto);
}

Moeda& Moeda::operator+=(Moeda o)
{
    if (__builtin_add_overflow(m_bruto, o.m_bruto, &m_bruto)) estouro();
    return *this;
}

Moeda& Moeda::operator-=(Moeda o)
{
    if (__builtin_sub_overflow(m_bruto, o.m_bruto, &m_bruto)) estouro();
    return *this;
}

// Keeps the denominator positive and the pair in lowest terms; the equality, ordering and rounding
// code depends on it.
Fracao::Fracao(__int128 num, __int128 den)
{
    if (den == 0) throw std::domain_error("Divisao por zero");
    if (den < 0) { num = -num; den = -den; }
    const i128 g = mdc(num, den);
    m_num = g > 1 ? quociente(num, g) : num;
    m_den = g > 1 ? quociente(den, g) : den;
}

Fracao::Fracao(Moeda m) : Fracao(i128(m.bruto()), i128(Moeda::kEscala)) {}

Fracao Fracao::deInteiro(int64_t inteiro) { return Fracao(i128(inteiro), i128(1)); }

Moeda Fracao::fixa() const { return Moeda::deBruto(paraInt64(divPar(mul(m_num, Moeda::kEscala), m_den))); }

// Cuts the ratio itself, not its four-decimal rounding: 99999/100000 with 4 decimals gives 0.9999,
// where fixa gives 1.0000.
Moeda Fracao::trunca(int decimais) const
{
    const int64_t u = unidadeDe(decimais);
    // Cut toward zero at 10^-decimais.
    const i128 passos = mul(m_num, Moeda::kEscala / u) / m_den;
    return Moeda::deBruto(paraInt64(mul(passos, u)));
}

double Fracao::toDouble() const
{
    return static_cast<double>(static_cast<long double>(m_num) / static_cast<long double>(m_den));
}

Fracao Fracao::operator-() const { return Fracao(-m_num, m_den); }

// Uses the least common denominator to keep the numbers small: 1/6 + 1/4 has g = 2, so the sum is
// 2 + 3 over 12.
Fracao operator+(const Fracao& a, const Fracao& b)
{
    const i128 g = mdc(a.m_den, b.m_den);
    const i128 da = quociente(a.m_den, g);
    return Fracao(add(mul(a.m_num, quociente(b.m_den, g)), mul(b.m_num, da)), mul(da, b.m_den));
}

Fracao operator-(const Fracao& a, const Fracao& b) { return a + (-b); }

Fracao operator*(const Fracao& a, const Fracao& b)
{
    // Cross-reduce first so that chained formulas stay far from the 128-bit limit.
    const i128 g1 = mdc(a.m_num, b.m_den), g2 = mdc(b.m_num, a.m_den);
    const i128 n1 = g1 > 1 ? quociente(a.m_num, g1) : a.m_num, d2 = g1 > 1 ? quociente(b.m_den, g1) : b.m_den;
    const i128 n2 = g2 > 1 ? quociente(b.m_num, g2) : b.m_num, d1 = g2 > 1 ? quociente(a.m_den, g2) : a.m_den;
    return Fracao(mul(n1, n2), mul(d1, d2));
}

Fracao operator/(const Fracao& a, const Fracao& b)
{
    if (b.m_num == 0) throw std::domain_error("Divisao por zero");
    return a * Fracao(b.m_den, b.m_num);
}

bool operator==(const Fracao& a, const Fracao& b) { return a.m_num == b.m_num && a.m_den == b.m_den; }

std::strong_ordering operator<=>(const Fracao& a, const Fracao& b)
{
    // Cross-multiplying keeps the order because both denominators are positive; a product beyond
    // 128 bits throws.
    const i128 l = mul(a.m_num, b.m_den), r = mul(b.m_num, a.m_den);
    return l < r ? std::strong_ordering::less
                 : (l > r ? std::strong_ordering::greater : std::strong_ordering::equal);
}

// 1.005 to 2 decimals: times 100 is 100.5000, half up gives 101, and 101/100 is 1.01. Decimals
// outside 0 to 6 count as 0 instead of throwing, and the closing fixa keeps four decimals at most.
Moeda Arredonda(const Fracao& valor, int decimais)
{
    const int d = (decimais >= 0 && decimais <= 6) ? decimais : 0;
    const int64_t f = kPot10[d];
    // S = f x value held with four decimals, then half up on its first decimal.
    const Moeda s = (valor * Fracao::deInteiro(f)).fixa();
    const int64_t w = meioAcima(s.bruto(), Moeda::kEscala) / Moeda::kEscala;
    return (Fracao::deInteiro(w) / Fracao::deInteiro(f)).fixa();
}

Moeda Arredonda(Moeda valor, int decimais) { return Arredonda(Fracao(valor), decimais); }

Moeda MoedaCampo(const plat::Field& campo) { return campo.isNull() ? Moeda() : Moeda::deDouble(campo.asFloat()); }

void GravaMoedaCampo(const plat::Field& campo, Moeda valor) { campo.setAsFloat(valor.toDouble()); }

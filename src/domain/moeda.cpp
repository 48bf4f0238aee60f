#include "domain/moeda.h"

#include "data/db.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

void moeda_detalhe::estouro() { throw std::overflow_error("Valor fora da faixa do tipo monetario"); }
void moeda_detalhe::divisaoPorZero() { throw std::domain_error("Divisao por zero"); }
void moeda_detalhe::decimaisInvalidos() { throw std::invalid_argument("Numero de decimais fora de 0 a 4"); }

namespace {

using i128 = __int128;
using moeda_detalhe::estouro;
using moeda_detalhe::magnitude;
using moeda_detalhe::mdc64;

constexpr int64_t kPot10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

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

// The quotient of 128-bit integers in the processor's own 64-bit division when both fit
// (amounts and rates almost always do): the 128-bit one is a library call.
i128 quociente(i128 a, i128 b) { return cabe64(a) && cabe64(b) && b != -1 ? i128(int64_t(a) / int64_t(b)) : a / b; }

i128 mdc(i128 a, i128 b)
{
    a = absI(a);
    b = absI(b);
    if (a == 1 || b == 1) return 1;   // a whole number or a unit fraction: nothing to reduce
    constexpr i128 k64 = std::numeric_limits<uint64_t>::max();
    while (b != 0) {
        if (a <= k64 && b <= k64) return i128(mdc64(uint64_t(a), uint64_t(b)));
        const i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// num/den (den > 0) to the nearest integer, ties to even, in 64 bits.
int64_t divPar64(int64_t num, int64_t den)
{
    int64_t q = num / den;
    int64_t r = num % den;
    if (r < 0) { r += den; --q; }          // floor division: 0 <= r < den
    const int64_t falta = den - r;         // 2r compared with den without overflow
    if (r > falta || (r == falta && (q & 1) != 0)) ++q;
    return q;
}

// num/den (den > 0) to the nearest integer, ties to even.
i128 divPar(i128 num, i128 den)
{
    if (cabe64(num) && cabe64(den)) return divPar64(int64_t(num), int64_t(den));
    i128 q = num / den;
    i128 r = num % den;
    if (r < 0) { r += den; --q; }          // floor division: 0 <= r < den
    const i128 dobro = 2 * r;
    if (dobro > den || (dobro == den && (q & 1) != 0)) ++q;
    return q;
}

// Half up on the magnitude: the sign mirrors.
int64_t meioAcima(int64_t bruto, int64_t unidade)
{
    const uint64_t mag = magnitude(bruto), u = uint64_t(unidade);
    uint64_t w = mag / u;
    if ((mag % u) * 2 >= u) ++w;
    const uint64_t r = w * u;              // at most 2^63 + unidade: no wrap
    if (bruto < 0) {
        if (r > uint64_t(1) << 63) estouro();
        return int64_t(0 - r);
    }
    if (r > uint64_t(std::numeric_limits<int64_t>::max())) estouro();
    return int64_t(r);
}

// v x k, k > 0, held in 64 bits.
int64_t vezes64(int64_t v, int64_t k)
{
    int64_t r;
    if (__builtin_mul_overflow(v, k, &r)) estouro();
    return r;
}

} // namespace

Moeda Moeda::deInteiro(int64_t inteiro) { return deBruto(paraInt64(mul(inteiro, kEscala))); }

Moeda Moeda::deDouble(double valor)
{
    const long double produto = static_cast<long double>(valor) * 10000.0L;
    // Rounded to an integer by the addition of 1.5 x 2^63: the sum lies in [2^63, 2^64), where
    // the 64-bit significand of the long double has no fraction bits, so the addition rounds
    // the product as nearbyint does (the current mode, nearest-even by default) and the
    // significand is then the integer itself. nearbyintl saves and restores the FP environment.
    // Only where long double is the x87 extended format, whose significand is its first 8 bytes.
#if defined(__x86_64__) || defined(__i386__)
    static_assert(std::numeric_limits<long double>::digits == 64);
    constexpr long double kDeslocamento = 0x1.8p63L;
    if (std::fabs(produto) < 0x1p61L) {
        const long double soma = produto + kDeslocamento;
        uint64_t significando;
        std::memcpy(&significando, &soma, sizeof significando);
        return deBruto(int64_t(significando - (uint64_t(3) << 62)));
    }
#endif
    if (std::isnan(valor) || std::isinf(valor)) estouro();
    const long double u = std::nearbyint(produto);
    constexpr long double kMax = 9223372036854775807.0L;
    if (std::fabs(u) >= kMax) estouro();
    return deBruto(static_cast<int64_t>(u));
}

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

Moeda Moeda::arredondaMeioAcima(int decimais) const
{
    return deBruto(meioAcima(m_bruto, moeda_detalhe::unidade(decimais)));
}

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

Fracao::Fracao(__int128 num, __int128 den)
{
    if (den == 0) moeda_detalhe::divisaoPorZero();
    if (den < 0) { num = -num; den = -den; }
    const i128 g = mdc(num, den);
    m_num = g > 1 ? quociente(num, g) : num;
    m_den = g > 1 ? quociente(den, g) : den;
}

Moeda Fracao::fixa() const
{
    if (cabe64(m_num) && m_den <= Moeda::kEscala && Moeda::kEscala % int64_t(m_den) == 0)
        return Moeda::deBruto(vezes64(int64_t(m_num), Moeda::kEscala / int64_t(m_den)));
    return Moeda::deBruto(paraInt64(divPar(mul(m_num, Moeda::kEscala), m_den)));
}

Moeda Fracao::trunca(int decimais) const
{
    const int64_t u = moeda_detalhe::unidade(decimais);
    // Cut toward zero at 10^-decimais.
    int64_t escalado;
    if (cabe64(m_num) && cabe64(m_den) && !__builtin_mul_overflow(int64_t(m_num), Moeda::kEscala / u, &escalado))
        return Moeda::deBruto(vezes64(escalado / int64_t(m_den), u));
    const i128 passos = mul(m_num, Moeda::kEscala / u) / m_den;
    return Moeda::deBruto(paraInt64(mul(passos, u)));
}

double Fracao::toDouble() const
{
    return static_cast<double>(static_cast<long double>(m_num) / static_cast<long double>(m_den));
}

Fracao operator+(const Fracao& a, const Fracao& b)
{
    const i128 g = mdc(a.m_den, b.m_den);
    const i128 da = quociente(a.m_den, g);
    return Fracao(add(mul(a.m_num, quociente(b.m_den, g)), mul(b.m_num, da)), mul(da, b.m_den));
}

Fracao operator-(const Fracao& a, const Fracao& b) { return a + (-b); }

Fracao operator*(const Fracao& a, const Fracao& b)
{
    if (cabe64(a.m_num) && cabe64(a.m_den) && cabe64(b.m_num) && cabe64(b.m_den)) {
        // Terms in 64 bits: the products cannot leave 128 bits, and after the cross-reduction
        // of two fractions in lowest terms the product is in lowest terms too.
        const int64_t an = int64_t(a.m_num), ad = int64_t(a.m_den), bn = int64_t(b.m_num), bd = int64_t(b.m_den);
        const int64_t g1 = int64_t(mdc64(magnitude(an), uint64_t(bd)));
        const int64_t g2 = int64_t(mdc64(magnitude(bn), uint64_t(ad)));
        return Fracao(Fracao::Reduzida{}, i128(an / g1) * (bn / g2), i128(ad / g2) * (bd / g1));
    }
    // Cross-reduce first so that chained formulas stay far from the 128-bit limit.
    const i128 g1 = mdc(a.m_num, b.m_den), g2 = mdc(b.m_num, a.m_den);
    const i128 n1 = g1 > 1 ? quociente(a.m_num, g1) : a.m_num, d2 = g1 > 1 ? quociente(b.m_den, g1) : b.m_den;
    const i128 n2 = g2 > 1 ? quociente(b.m_num, g2) : b.m_num, d1 = g2 > 1 ? quociente(a.m_den, g2) : a.m_den;
    return Fracao(mul(n1, n2), mul(d1, d2));
}

std::strong_ordering operator<=>(const Fracao& a, const Fracao& b)
{
    const i128 l = mul(a.m_num, b.m_den), r = mul(b.m_num, a.m_den);
    return l < r ? std::strong_ordering::less
                 : (l > r ? std::strong_ordering::greater : std::strong_ordering::equal);
}

Moeda Arredonda(const Fracao& valor, int decimais)
{
    const int d = (decimais >= 0 && decimais <= 6) ? decimais : 0;
    const int64_t f = kPot10[d];
    // S = f x value held with four decimals, then half up on its first decimal.
    if (cabe64(valor.m_num) && cabe64(valor.m_den)) {
        // The same steps on the terms in 64 bits (the products cannot leave 128 bits): S is
        // num x f x 10^4 / den to the nearest, ties to even, exact when den divides f x 10^4
        // (an amount or a product of amounts); the result w / f held with four decimals.
        const int64_t num = int64_t(valor.m_num), den = int64_t(valor.m_den), k = f * Moeda::kEscala;
        const int64_t s = k % den == 0 ? vezes64(num, k / den) : paraInt64(divPar(i128(num) * k, den));
        return Moeda::deBruto(divPar64(meioAcima(s, Moeda::kEscala), f));
    }
    const Moeda s = (valor * Fracao::deInteiro(f)).fixa();
    const int64_t w = meioAcima(s.bruto(), Moeda::kEscala) / Moeda::kEscala;
    return (Fracao::deInteiro(w) / Fracao::deInteiro(f)).fixa();
}

Moeda Arredonda(Moeda valor, int decimais) { return Arredonda(Fracao(valor), decimais); }

// asFloat reads NULL as 0.
Moeda MoedaCampo(const plat::Field& campo)
{
    try {
        return Moeda::deDouble(campo.asFloat());
    } catch (const std::overflow_error&) {
        // The stored value is what has to be mended: its field is named.
        throw std::overflow_error(("Valor fora da faixa do tipo monetario (campo " + campo.fieldName() + ")").toStdString());
    }
}

void GravaMoedaCampo(const plat::Field& campo, Moeda valor) { campo.setAsFloat(valor.toDouble()); }

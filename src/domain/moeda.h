#pragma once
// Money and quantities of the payroll.
//
// `Moeda` is a signed fixed-point number with four decimals held in a 64-bit integer (the value
// times 10000; range +/- 922,337,203,685,477.5807). Sums and differences are exact. Products and
// quotients give a `Fracao`, an exact fraction, so that a formula is evaluated without any
// rounding until the point where it is held: `fixa()` holds it with four decimals (nearest, ties
// to even), `trunca(n)` cuts it to n decimals, `Arredonda` rounds it as the rounding routine does.
// Tables store amounts in floating-point fields: `deDouble` reads them (nearest ten-thousandth,
// ties to even), `toDouble` writes them. A double is never used for arithmetic on money.
//
// Example: INSS of 7.5% on 1025.60 is (Moeda("1025.60") * Moeda("7.5") / 100).trunca(2) = 76.92,
// where the double product 1025.6 * 0.075 = 76.91999... would be cut to 76.91.
//
// Arithmetic that leaves the range throws std::overflow_error; a division by zero throws
// std::domain_error; a text that is not a number throws std::invalid_argument.
#include <QString>
#include <compare>
#include <cstdint>

namespace plat { class Field; }

class Fracao;

// The checks of the arithmetic: the throws live out of line so that the small operations below
// stay small.
namespace moeda_detalhe {
[[noreturn]] void estouro();
[[noreturn]] void divisaoPorZero();
[[noreturn]] void decimaisInvalidos();

// Greatest common divisor of two magnitudes. gcd(0, b) = b. One division brings the larger
// below the smaller (an amount against a denominator of a few digits), then the binary method
// finishes without any.
inline uint64_t mdc64(uint64_t a, uint64_t b)
{
    if (a == 0) return b;
    if (b == 0) return a;
    if (a == 1 || b == 1) return 1;   // a whole number or a unit fraction: the common case
    if (a > b) a %= b;
    else b %= a;
    if (a == 0) return b;
    if (b == 0) return a;
    const int comum = __builtin_ctzll(a | b);
    a >>= __builtin_ctzll(a);
    do {
        b >>= __builtin_ctzll(b);
        if (a > b) { const uint64_t t = a; a = b; b = t; }
        b -= a;
    } while (b != 0);
    return a << comum;
}

inline uint64_t magnitude(int64_t v) { return v < 0 ? 0 - uint64_t(v) : uint64_t(v); }

// The step of 10^-decimais in ten-thousandths (decimais 0..4).
inline int64_t unidade(int decimais)
{
    constexpr int64_t kUnidade[] = {10000, 1000, 100, 10, 1};
    if (decimais < 0 || decimais > 4) decimaisInvalidos();
    return kUnidade[decimais];
}
} // namespace moeda_detalhe

class Moeda {
public:
    static constexpr int64_t kEscala = 10000;

    constexpr Moeda() = default;
    // Whole units: Moeda(220) is 220.0000.
    constexpr Moeda(int inteiro) : m_bruto(int64_t(inteiro) * kEscala) {}
    // A decimal text with "." or "," as separator ("1025.60", "-0,5", "7"); more than four
    // decimals are held with four (ties to even).
    explicit Moeda(const char* texto) : Moeda(deTexto(QString::fromLatin1(texto))) {}

    static constexpr Moeda deBruto(int64_t bruto) { Moeda m; m.m_bruto = bruto; return m; }
    static Moeda deInteiro(int64_t inteiro);
    static Moeda deDouble(double valor);
    static Moeda deTexto(const QString& texto);

    constexpr int64_t bruto() const { return m_bruto; }
    double toDouble() const { return static_cast<double>(m_bruto) / kEscala; }
    // The whole part, cut toward zero.
    int64_t parteInteira() const { return m_bruto / kEscala; }
    bool zero() const { return m_bruto == 0; }
    int sinal() const { return (m_bruto > 0) - (m_bruto < 0); }
    Moeda abs() const { return m_bruto < 0 ? -*this : *this; }

    // Cut toward zero to 0..4 decimals.
    Moeda trunca(int decimais) const
    {
        const int64_t u = moeda_detalhe::unidade(decimais);
        return deBruto(m_bruto / u * u);
    }
    // Half away from zero to 0..4 decimals (1234.565 -> 1234.57, -0.005 -> -0.01): the rule of
    // printed amounts and of the statutory files.
    Moeda arredondaMeioAcima(int decimais) const;

    // "1234.5600" with the given number of decimals (0..4, half away from zero) and separator;
    // no thousands separator.
    QString texto(int decimais = 4, QChar separador = QLatin1Char('.')) const;

    Moeda operator-() const
    {
        if (m_bruto == INT64_MIN) moeda_detalhe::estouro();
        return deBruto(-m_bruto);
    }
    Moeda& operator+=(Moeda o)
    {
        if (__builtin_add_overflow(m_bruto, o.m_bruto, &m_bruto)) moeda_detalhe::estouro();
        return *this;
    }
    Moeda& operator-=(Moeda o)
    {
        if (__builtin_sub_overflow(m_bruto, o.m_bruto, &m_bruto)) moeda_detalhe::estouro();
        return *this;
    }
    friend Moeda operator+(Moeda a, Moeda b) { return a += b; }
    friend Moeda operator-(Moeda a, Moeda b) { return a -= b; }
    friend constexpr bool operator==(Moeda a, Moeda b) = default;
    friend constexpr std::strong_ordering operator<=>(Moeda a, Moeda b) = default;

private:
    int64_t m_bruto = 0;
};

// An exact fraction num/den (den > 0, in lowest terms) in 128-bit integers.
class Fracao {
public:
    Fracao() = default;
    Fracao(Moeda m);
    Fracao(int inteiro) : m_num(inteiro) {}
    static Fracao deInteiro(int64_t inteiro) { return Fracao(Reduzida{}, inteiro, 1); }

    // Held with four decimals: the nearest ten-thousandth, ties to even.
    Moeda fixa() const;
    // Cut toward zero to 0..4 decimals (the INSS amount is cut to the cent).
    Moeda trunca(int decimais) const;
    double toDouble() const;
    int sinal() const { return (m_num > 0) - (m_num < 0); }

    Fracao operator-() const { return Fracao(Reduzida{}, -m_num, m_den); }
    friend Fracao operator+(const Fracao& a, const Fracao& b);
    friend Fracao operator-(const Fracao& a, const Fracao& b);
    friend Fracao operator*(const Fracao& a, const Fracao& b);
    friend Fracao operator/(const Fracao& a, const Fracao& b)
    {
        if (b.m_num == 0) moeda_detalhe::divisaoPorZero();
        // The reciprocal of a fraction in lowest terms is in lowest terms.
        return a * (b.m_num < 0 ? Fracao(Reduzida{}, -b.m_den, -b.m_num) : Fracao(Reduzida{}, b.m_den, b.m_num));
    }
    friend bool operator==(const Fracao& a, const Fracao& b) { return a.m_num == b.m_num && a.m_den == b.m_den; }
    friend std::strong_ordering operator<=>(const Fracao& a, const Fracao& b);

private:
    friend Moeda Arredonda(const Fracao& valor, int decimais);
    // Terms already in lowest terms, den > 0.
    struct Reduzida {};
    Fracao(Reduzida, __int128 num, __int128 den) : m_num(num), m_den(den) {}
    Fracao(__int128 num, __int128 den);
    __int128 m_num = 0;
    __int128 m_den = 1;
};

inline Fracao::Fracao(Moeda m)
{
    // gcd(m, 10000) from its factors 2^4 x 5^4: no division loop.
    const uint64_t mag = moeda_detalhe::magnitude(m.bruto());
    if (mag == 0) return;
    const int dois = __builtin_ctzll(mag) < 4 ? __builtin_ctzll(mag) : 4;
    const int64_t cinco = mag % 625 == 0 ? 625 : mag % 125 == 0 ? 125 : mag % 25 == 0 ? 25 : mag % 5 == 0 ? 5 : 1;
    const int64_t g = cinco << dois;
    m_num = m.bruto() / g;
    m_den = Moeda::kEscala / g;
}

// Products and quotients of amounts are exact fractions.
inline Fracao operator*(Moeda a, Moeda b) { return Fracao(a) * Fracao(b); }
inline Fracao operator/(Moeda a, Moeda b) { return Fracao(a) / Fracao(b); }
inline Fracao operator*(Moeda a, int b) { return Fracao(a) * Fracao(b); }
inline Fracao operator/(Moeda a, int b) { return Fracao(a) / Fracao(b); }

// The rounding routine on the money type: S = value x 10^decimais held with four decimals
// (ties to even), then half up on the magnitude (the sign mirrors); a count outside 0..6
// rounds to whole units. Results of 5 or 6 decimals are held with four (ties to even).
Moeda Arredonda(Moeda valor, int decimais);
Moeda Arredonda(const Fracao& valor, int decimais);

// Floating-point table fields: NULL reads 0.
Moeda MoedaCampo(const plat::Field& campo);
void GravaMoedaCampo(const plat::Field& campo, Moeda valor);

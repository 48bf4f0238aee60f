#include "domain/moeda.h"
#include "domain/arredondamento.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace {
Moeda M(const char* t) { return Moeda(t); }
}

TEST(Moeda, ExactProductWhereADoubleIsWrong)
{
    // 7.5% of 1025.60: the double product is 76.9199..., cut to the cent 76.91.
    EXPECT_EQ((M("1025.60") * M("7.5") / 100).trunca(2), M("76.92"));
    EXPECT_EQ(std::trunc(1025.6 * 0.075 * 100) / 100, 76.91);
    // A quotient is exact until it is held: 2200 / 44 * 1.5 * 10.
    EXPECT_EQ((M("2200") / M("44") * M("1.5") * 10).fixa(), M("750"));
    EXPECT_EQ((Moeda(1) / 3 * 3).fixa(), Moeda(1));
}

TEST(Moeda, HeldWithFourDecimalsIsNearestTiesToEven)
{
    struct Case { const char* num; int den; const char* held; };
    const Case cases[] = {
        {"0.0001", 2, "0"},      {"0.0003", 2, "0.0002"}, {"0.0005", 2, "0.0002"},
        {"-0.0003", 2, "-0.0002"}, {"-0.0001", 2, "0"},   {"1", 3, "0.3333"},
        {"2", 3, "0.6667"},      {"-2", 3, "-0.6667"},    {"1234.56", 1, "1234.56"},
    };
    for (const Case& c : cases)
        EXPECT_EQ((M(c.num) / c.den).fixa(), M(c.held)) << c.num << "/" << c.den;
    // 40% of 1234.56 keeps its four decimals.
    EXPECT_EQ((Arredonda(M("40") * M("1234.56"), 2) / 100).fixa(), M("493.8240"));
}

TEST(Moeda, TruncationAndHalfUpGoByMagnitude)
{
    EXPECT_EQ(M("76.9299").trunca(2), M("76.92"));
    EXPECT_EQ(M("-76.9299").trunca(2), M("-76.92"));
    EXPECT_EQ((M("-1") / 3).trunca(2), M("-0.33"));
    EXPECT_EQ(M("1234.565").arredondaMeioAcima(2), M("1234.57"));
    EXPECT_EQ(M("0.005").arredondaMeioAcima(2), M("0.01"));
    EXPECT_EQ(M("-0.005").arredondaMeioAcima(2), M("-0.01"));
    EXPECT_EQ(M("0.0049").arredondaMeioAcima(2), Moeda());
    EXPECT_EQ(M("4.35").texto(2, QLatin1Char(',')), "4,35");
    EXPECT_EQ(M("-12.345").texto(2), "-12.35");
    EXPECT_EQ(M("1080.7").texto(), "1080.7000");
    EXPECT_EQ(M("12.5").texto(0), "13");
}

TEST(Moeda, ArredondaAgreesWithTheRoutineOnDoubles)
{
    const char* valores[] = {"2.345", "2.3449", "0.004", "7.5", "1.005", "0.125", "0.1249",
                             "1234.5", "-2.345", "-2.344", "-7.5", "123.4567", "0"};
    for (const char* v : valores)
        for (int d : {0, 1, 2, 3, 4, 7, -1})
            EXPECT_DOUBLE_EQ(Arredonda(M(v), d).toDouble(), Arredonda(M(v).toDouble(), d))
                << v << " to " << d;
    // Five decimals are held with four afterwards (ties to even).
    EXPECT_EQ(Arredonda(M("160") / 220, 5), M("0.7273"));
}

TEST(Moeda, TableValuesAndTexts)
{
    for (const char* t : {"1025.6", "0.0001", "-0.29", "92233720368.5477", "1234.565"})
        EXPECT_EQ(Moeda::deDouble(M(t).toDouble()), M(t)) << t;
    EXPECT_EQ(Moeda::deDouble(0.1 + 0.2), M("0.3"));
    EXPECT_THROW(Moeda::deTexto(" 1.234,5 "), std::invalid_argument);
}

TEST(Moeda, BadTextOverflowAndZeroDivisorThrow)
{
    EXPECT_THROW(Moeda::deTexto("abc"), std::invalid_argument);
    EXPECT_THROW(Moeda::deTexto(""), std::invalid_argument);
    EXPECT_THROW(Moeda::deTexto("1.2.3"), std::invalid_argument);
    EXPECT_THROW(Moeda::deDouble(1e16), std::overflow_error);
    EXPECT_THROW(Moeda::deBruto(INT64_MAX) + Moeda::deBruto(1), std::overflow_error);
    EXPECT_THROW(M("1") / Moeda(), std::domain_error);
    EXPECT_THROW(M("1").trunca(5), std::invalid_argument);
}

TEST(Moeda, FractionsPastSixtyFourBitsStayExact)
{
    // Terms past 64 bits are reduced in 128 bits, those within by the processor's division:
    // a chain that crosses the boundary both ways comes back to the value in lowest terms.
    for (const char* v : {"1", "-1", "1234.5678", "-0.0001", "92233720368.5477"}) {
        Fracao f(M(v));
        for (int64_t p : {999983, 999979, 999961, 999959}) f = f / Fracao::deInteiro(p);
        EXPECT_EQ(f.sinal(), M(v).bruto() > 0 ? 1 : -1) << v;
        for (int64_t p : {999959, 999961, 999979, 999983}) f = f * Fracao::deInteiro(p);
        EXPECT_EQ(f, Fracao(M(v))) << v;
        EXPECT_EQ(f.fixa(), M(v)) << v;
    }
    const Fracao grande = Fracao(M("92233720368.5477")) * Fracao::deInteiro(1000003);
    EXPECT_EQ((grande / Fracao::deInteiro(2000006)).fixa(), M("46116860184.2738"));
    EXPECT_EQ((grande / Fracao::deInteiro(-2000006)).fixa(), M("-46116860184.2738"));
    EXPECT_EQ((grande + Fracao(M("-1")) * Fracao::deInteiro(1000003)) / Fracao::deInteiro(1000003), Fracao(M("92233720367.5477")));
}

namespace {

// A plain exact model of the money arithmetic (Euclid's gcd, 128-bit terms, every step as the
// header states it) against which the shortcuts of the fast paths are checked.
using i128 = __int128;

// Set when a step of the model leaves 128 bits: the value is then far outside the money range.
bool gModeloEstourou = false;

i128 vezes(i128 a, i128 b)
{
    i128 r = 0;
    if (__builtin_mul_overflow(a, b, &r)) gModeloEstourou = true;
    return r;
}

i128 mdcModelo(i128 a, i128 b)
{
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        const i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

struct Modelo {
    i128 n = 0, d = 1;
    static Modelo de(i128 n, i128 d)
    {
        if (d < 0) { n = -n; d = -d; }
        const i128 g = mdcModelo(n, d);
        return {n / g, d / g};
    }
    static Modelo de(Moeda m) { return de(m.bruto(), Moeda::kEscala); }
    friend Modelo operator*(Modelo a, Modelo b) { return de(vezes(a.n, b.n), vezes(a.d, b.d)); }
    friend Modelo operator/(Modelo a, Modelo b) { return de(vezes(a.n, b.d), vezes(a.d, b.n)); }
};

i128 pisoModelo(i128 n, i128 d) { return n / d - (n % d < 0 ? 1 : 0); }

// Nearest, ties to even; none when outside the 64-bit range.
std::optional<int64_t> parModelo(i128 n, i128 d)
{
    i128 q = pisoModelo(n, d);
    const i128 r = n - q * d;
    if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
    if (q > INT64_MAX || q < INT64_MIN) return std::nullopt;
    return int64_t(q);
}

std::optional<Moeda> fixaModelo(Modelo m)
{
    const auto b = parModelo(vezes(m.n, Moeda::kEscala), m.d);
    return b ? std::optional(Moeda::deBruto(*b)) : std::nullopt;
}

std::optional<Moeda> truncaModelo(Modelo m, int decimais)
{
    const int64_t u = int64_t(std::pow(10, 4 - decimais));
    const i128 q = vezes(m.n, Moeda::kEscala / u) / m.d * u;
    if (q > INT64_MAX || q < INT64_MIN) return std::nullopt;
    return Moeda::deBruto(int64_t(q));
}

std::optional<Moeda> arredondaModelo(Modelo m, int decimais)
{
    const int d = decimais >= 0 && decimais <= 6 ? decimais : 0;
    const int64_t f = int64_t(std::pow(10, d));
    const std::optional<Moeda> s = fixaModelo(m * Modelo::de(i128(f), i128(1)));
    if (!s) return std::nullopt;
    const i128 mag = s->bruto() < 0 ? -i128(s->bruto()) : i128(s->bruto());
    const i128 w = mag / Moeda::kEscala + (mag % Moeda::kEscala * 2 >= Moeda::kEscala ? 1 : 0);
    if (w * Moeda::kEscala > INT64_MAX + i128(s->bruto() < 0 ? 1 : 0)) return std::nullopt;
    return fixaModelo(Modelo::de(s->bruto() < 0 ? -w : w, f));
}

std::string caso(Moeda a, Moeda b) { return (a.texto() + QLatin1Char(' ') + b.texto()).toStdString(); }

// The model's value, none when one of its steps left 128 bits.
template <class F>
std::optional<Moeda> modelo(F f)
{
    gModeloEstourou = false;
    const std::optional<Moeda> r = f();
    return gModeloEstourou ? std::nullopt : r;
}

template <class F>
std::optional<Moeda> semEstouro(F f)
{
    try {
        return f();
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

// Amounts of every size the payroll meets: cents, four decimals, rates, hours, and values near
// the edges of the 64-bit terms.
std::vector<Moeda> amostraDeValores()
{
    std::vector<Moeda> v;
    for (const char* t : {"0", "1", "-1", "0.0001", "-0.0001", "0.5", "1.25", "7.5", "0.075", "220", "44", "1025.60",
                          "18.50", "2847.33", "0.3333", "99999999.9999", "-12345.6789", "922337203685477.5807",
                          "-922337203685477.5808", "92233720368.5477", "30"})
        v.push_back(M(t));
    std::mt19937_64 gerador(20240611);
    const int64_t faixas[] = {100, 10000, 1000000, 100000000, 10000000000, 1000000000000, 100000000000000000};
    for (int64_t faixa : faixas)
        for (int i = 0; i < 12; ++i) {
            int64_t b = int64_t(gerador() % uint64_t(faixa));
            if (i % 3 == 0) b -= b % 100;             // whole cents
            if (i % 4 == 1) b = -b;
            v.push_back(Moeda::deBruto(b));
        }
    return v;
}

} // namespace

TEST(Moeda, FastPathsAgreeWithTheExactModel)
{
    const std::vector<Moeda> valores = amostraDeValores();
    int comparados = 0;
    for (Moeda a : valores)
        for (Moeda b : valores) {
            const Modelo ma = Modelo::de(a), mb = Modelo::de(b);
            // A product (or quotient) of amounts, and one more product of an amount: the terms of
            // one step reach 128 bits, where the general path takes over.
            std::vector<std::pair<Fracao, Modelo>> termos = {{a * b, ma * mb}, {Fracao(a), ma}};
            if (!b.zero()) termos.push_back({a / b, ma / mb});
            if (!b.zero() && a.bruto() > -10000000000 && a.bruto() < 10000000000)
                termos.push_back({Fracao(a) * Fracao(a) / b, ma * ma / mb});
            for (const auto& [f, m] : termos) {
                // In lowest terms: equal to the fraction built from the model's own terms.
                if (m.n >= INT64_MIN && m.n <= INT64_MAX && m.d <= INT64_MAX) {
                    EXPECT_EQ(f, Fracao::deInteiro(int64_t(m.n)) / Fracao::deInteiro(int64_t(m.d))) << caso(a, b);
                }
                EXPECT_EQ(semEstouro([&] { return f.fixa(); }), modelo([&] { return fixaModelo(m); })) << caso(a, b);
                for (int d = 0; d <= 4; ++d)
                    EXPECT_EQ(semEstouro([&] { return f.trunca(d); }), modelo([&] { return truncaModelo(m, d); }))
                        << caso(a, b) << " " << d;
                for (int d : {0, 1, 2, 3, 4, 5, 6, 7, -1})
                    EXPECT_EQ(semEstouro([&] { return Arredonda(f, d); }), modelo([&] { return arredondaModelo(m, d); }))
                        << caso(a, b) << " " << d;
                ++comparados;
            }
        }
    EXPECT_GT(comparados, 10000);
}

TEST(Moeda, DoubleReadingAgreesWithNearbyintOnLongDouble)
{
    // The rule as written: the long double product by 10^4 to the nearest integer (ties to
    // even), outside the 64-bit range an overflow.
    const auto regra = [](double v) -> std::optional<Moeda> {
        if (std::isnan(v) || std::isinf(v)) return std::nullopt;
        const long double u = std::nearbyint(static_cast<long double>(v) * 10000.0L);
        if (std::fabs(u) >= 9223372036854775807.0L) return std::nullopt;
        return Moeda::deBruto(static_cast<int64_t>(u));
    };
    std::vector<double> v = {0.0, -0.0, 5e-324, -5e-324, 1e-300, 0.00005, -0.00005, 0.00015, 0.000049999999999999996,
                             1e15, -1e15, 9.2e14, 922337203685477.5, -922337203685477.5, 1e16, 1e300, -1e300,
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 0x1p61 / 10000, -0x1p61 / 10000,
                             0x1p62 / 10000, 0x1p63 / 10000};
    // Exact ties of the product: odd multiples of 1/32 times 10^4 end in .5.
    for (int64_t m = 1; m < 4000; m += 2) {
        v.push_back(double(m) / 32);
        v.push_back(-double(m) / 32);
        v.push_back(double(m * 1000003) / 32);
    }
    // Amounts as the tables store them, their neighbours, and arbitrary doubles of every size.
    std::mt19937_64 gerador(77);
    for (int i = 0; i < 20000; ++i) {
        const double amount = double(int64_t(gerador() % 2000000000000) - 1000000000000) / 100;
        v.push_back(amount);
        v.push_back(std::nextafter(amount, 1e300));
        v.push_back(std::nextafter(amount, -1e300));
        const double expoente = double(int(gerador() % 120) - 60);
        v.push_back((gerador() % 2 ? 1 : -1) * std::ldexp(double(gerador() >> 11), int(expoente) - 53));
    }
    for (double d : v)
        EXPECT_EQ(semEstouro([&] { return Moeda::deDouble(d); }), regra(d)) << d;
}

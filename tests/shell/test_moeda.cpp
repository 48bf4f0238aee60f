#include "shell/moeda.h"
#include "shell/rotinas.h"

#include <gtest/gtest.h>
#include <stdexcept>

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

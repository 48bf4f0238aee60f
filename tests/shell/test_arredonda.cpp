/*
 * Pins down the rounding rule of Arredonda, including negatives, odd digit counts and very large
 * values, and then checks small helpers for dates and text. Plain tables and calls are enough, as
 * nothing here touches a file.
 */
#include "domain/arredondamento.h"
#include "domain/datas.h"
#include "shell/rotinas.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(Arredonda, TableOfCases)
{
    struct Case { double v; int d; double r; };
    // 2.3449999 gives 2.35 because four further decimals are kept first: 234.49999 becomes
    // 234.5000 and then 235, while 234.449 stays below the half. Digit counts of -1, 8 and 9 act
    // like 0.
    const Case cases[] = {
        {2.345, 2, 2.35},      {2.3449999, 2, 2.35}, {2.34449, 2, 2.34}, {0.004, 2, 0},
        {7.5, 0, 8},           {7.5, 8, 8},          {7.5, -1, 8},       {7.4, 9, 7},
        {1.005, 2, 1.01},      {0.125, 2, 0.13},     {0.1249, 2, 0.12},  {0, 0, 0},
        {0, 6, 0},             {123.4567895, 6, 123.45679}, {1234.5, 0, 1235},
        // Negatives round by magnitude, the mirror of the positive rule.
        {-2.345, 2, -2.35},    {-2.349, 2, -2.35},   {-2.344, 2, -2.34}, {-7.5, 0, -8},
        {-0.004, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Arredonda(c.v, c.d), c.r) << c.v << " to " << c.d;
    // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(Arredonda(-0.004, 2)));
}

TEST(Arredonda, ValuesBeyondTheFixedPointRangeStillRound)
{
    // 1e15 * 1e6 * 1e4 leaves the 64-bit range: same rule in long double.
    EXPECT_DOUBLE_EQ(Arredonda(1e15 + 0.5, 0), 1e15 + 1);
    // 9.3e12 * 1e6 is 9.3e18, already above the 64-bit limit of about 9.22e18.
    EXPECT_DOUBLE_EQ(Arredonda(9.3e12, 6), 9.3e12);
    EXPECT_DOUBLE_EQ(Arredonda(-9.3e12, 6), -9.3e12);
    EXPECT_DOUBLE_EQ(Arredonda(1e300, 2), 1e300);
    EXPECT_TRUE(std::isnan(Arredonda(std::numeric_limits<double>::quiet_NaN(), 2)));
}

TEST(DateAndText, Helpers)
{
    const QDate d(2012, 3, 15);
    EXPECT_EQ(DiaData(d), 15);
    EXPECT_EQ(MesData(QDateTime(d, QTime(23, 10))), 3);
    EXPECT_EQ(AnoData(d), 2012);
    EXPECT_EQ(RetiraCaracter("LPT1:", ':'), "LPT1");
    EXPECT_EQ(RetiraCaracter("", ':'), "");
    // Positions count from 1, and 0 means not found.
    EXPECT_EQ(PosicaoTexto("HP on LPT1:", " on "), 3);
    EXPECT_EQ(PosicaoTexto("abc", "bc"), 2);
    EXPECT_EQ(PosicaoTexto("abc", "abc"), 1);
    EXPECT_EQ(PosicaoTexto("abc", "abcd"), 0);
    EXPECT_EQ(PosicaoTexto("abc", "x"), 0);
}

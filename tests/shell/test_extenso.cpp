/*
 * Checks the wording of money amounts in Portuguese, first through the static Extenso and then
 * through a TValorPorExtenso object that keeps a value, currency names and letter case and copies
 * its text to a label. The object test runs as one sequence, so later expectations depend on the
 * setters called before them. The last test holds the static call to the same limits as SetValor.
 */
#include "shell/valorporextenso.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

static QString words(long double v) { return TValorPorExtenso::Extenso(v, "REAL", "REAIS", ttMaiuscula); }

TEST(ValorPorExtenso, ExamplesOfTheAmountInWords)
{
    // Amounts are rounded to the cent before being split into reais and centavos: 1.999 becomes
    // 200 cents and reads DOIS REAIS, while 0.004 becomes 0 cents and reads ZERO REAIS.
    const std::pair<long double, const char*> cases[] = {
        {1, "UM REAL"},
        {2, "DOIS REAIS"},
        {0.01L, "UM CENTAVO DE REAL"},
        {0.50L, "CINQUENTA CENTAVOS DE REAL"},
        {1.50L, "UM REAL, CINQUENTA CENTAVOS"},
        {100, "CEM REAIS"},
        {110, "CENTO E DEZ REAIS"},
        {1001, "UM MIL E UM REAIS"},
        {1234.57L, "UM MIL E DUZENTOS E TRINTA E QUATRO REAIS, CINQUENTA E SETE CENTAVOS"},
        {1000000, "UM MILHÃO DE REAIS"},
        {1000001, "UM MILHÃO E UM REAIS"},
        {2000000, "DOIS MILHÕES REAIS"},
        {10000000, "DEZ MILHÕES DE REAIS"},
        {2500300, "DOIS MILHÕES, QUINHENTOS MIL E TREZENTOS REAIS"},
        {1000000000, "UM BILHÃO DE REAIS"},
        {0, "ZERO REAIS"},
        {0.004L, "ZERO REAIS"},
        {1.999L, "DOIS REAIS"},
        {3000000, "TRÊS MILHÕES REAIS"},
        {200, "DUZENTOS REAIS"},
        {221, "DUZENTOS E VINTE E UM REAIS"},
        {999999999999.99L, "NOVECENTOS E NOVENTA E NOVE BILHÕES, NOVECENTOS E NOVENTA E NOVE MILHÕES, "
                           "NOVECENTOS E NOVENTA E NOVE MIL E NOVECENTOS E NOVENTA E NOVE REAIS, "
                           "NOVENTA E NOVE CENTAVOS"},
    };
    for (const auto& [v, w] : cases)
        EXPECT_EQ(words(v), QString::fromUtf8(w)) << static_cast<double>(v);
    EXPECT_EQ(TValorPorExtenso::Extenso(0, "REAL", "REAIS", ttMinuscula), "zero reais");
    EXPECT_EQ(TValorPorExtenso::Extenso(3000000, "REAL", "REAIS", ttMinuscula), QString::fromUtf8("três milhões reais"));
}

TEST(ValorPorExtenso, ComponentPropertiesAndLabel)
{
    TValorPorExtenso vpe;
    EXPECT_EQ(vpe.Texto(), "ZERO REAIS");
    auto* label = new QLabel;
    // Attaching the label must fill it at once, with no setter call in between.
    vpe.SetLabelAssociado(label);
    EXPECT_EQ(label->text(), "ZERO REAIS");
    vpe.SetValor(1);
    EXPECT_EQ(label->text(), "UM REAL");
    // The name is kept in capitals whatever case it is given in; ttMinuscula later changes only
    // the rendered text.
    vpe.SetMoedaNoSingular("real");
    EXPECT_EQ(vpe.MoedaNoSingular(), "REAL");
    vpe.SetMoedaNoSingular(QString::fromUtf8("DÓLAR"));
    EXPECT_EQ(label->text(), QString::fromUtf8("UM DÓLAR"));
    vpe.SetTipoDoTexto(ttMinuscula);
    EXPECT_EQ(label->text(), QString::fromUtf8("um dólar"));

    EXPECT_THROW(vpe.SetValor(-0.01L), std::invalid_argument);
    try { vpe.SetValor(-0.01L); } catch (const std::exception& e) { EXPECT_STREQ(e.what(), "O valor deve ser maior ou igual a 0,00"); }
    EXPECT_THROW(vpe.SetValor(1e12L), std::out_of_range);
    // Below 10^12 as typed, but it rounds to 10^12 at the cent, so the limit has to hold for the
    // rounded amount.
    EXPECT_THROW(vpe.SetValor(999999999999.999L), std::out_of_range);
    // A refused value must leave the earlier amount and its text untouched.
    EXPECT_EQ(static_cast<double>(vpe.Valor()), 1.0);
    EXPECT_EQ(vpe.Texto(), QString::fromUtf8("um dólar"));

    delete label; // the guarded reference is cleared
    EXPECT_EQ(vpe.LabelAssociado(), nullptr);
    // Setting a value after the label is gone must not reach the deleted widget. The plural is
    // still REAIS because only the singular name was changed.
    vpe.SetValor(2);
    EXPECT_EQ(vpe.Texto(), QString("dois reais"));
}

// Past the word table (10^12 and more) and NaN are no amounts for the static call either.
TEST(ValorPorExtenso, TheStaticCallRefusesWhatSetValorRefuses)
{
    EXPECT_THROW(words(1e12L), std::out_of_range);
    EXPECT_THROW(words(9.9e18L), std::out_of_range);
    EXPECT_THROW(words(std::numeric_limits<long double>::infinity()), std::out_of_range);
    // Every ordered comparison with NaN is false, so a plain "v >= limit" test would let it
    // through.
    EXPECT_THROW(words(std::numeric_limits<long double>::quiet_NaN()), std::out_of_range);
    EXPECT_THROW(words(-1.0L), std::invalid_argument);
    EXPECT_EQ(words(999999999999.99L).left(39), QString::fromUtf8("NOVECENTOS E NOVENTA E NOVE BILHÕES, NO"));
}

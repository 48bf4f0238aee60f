// The formulas of the generated items without any state: INSS brackets, income-tax brackets,
// family-allowance proportion and quota, FGTS deposit, net rounding and the date rules.
#include "calculation/itensfolha.h"
#include "domain/datas.h"

#include <gtest/gtest.h>

using namespace calc;

namespace {

Moeda M(const char* t) { return Moeda(t); }

TabelasTaxas faixasInss()
{
    return {{"010", {M("0"), M("1000.00"), M("8"), {}}},
            {"011", {M("1000.01"), M("2000.00"), M("9"), {}}},
            {"012", {M("2000.01"), M("3000.00"), M("11"), {}}},
            {"013", {M("3000.01"), M("3500.00"), M("11"), {}}}};
}

TabelasTaxas faixasIrrf()
{
    return {{"001", {M("0"), M("1164.00"), M("0"), M("0")}},
            {"002", {M("1164.00"), M("2326.00"), M("0.15"), M("174.60")}},
            {"003", {M("2326.00"), M("5000.00"), M("0.275"), M("465.35")}},
            // From "006" on the rows are not income-tax brackets.
            {"006", {M("0"), M("999999"), M("0.5"), M("0")}}};
}

} // namespace

TEST(InssBase, BracketsCeilingAndTruncation)
{
    const TabelasTaxas t = faixasInss();
    const Moeda teto = TetoInssTabelas(t);
    EXPECT_EQ(teto, M("3500.00"));
    struct Caso { const char* base; int vinculo; const char* inss; };
    const Caso casos[] = {
        {"1234.56", 0, "111.11"},    // 9% = 111.1104, cut
        {"5000.00", 0, "385.00"},    // the ceiling at 11%
        {"3500.00", 0, "385.00"},    // upper bound included
        {"1000.00", 0, "80.00"},
        {"1000.01", 0, "90.00"},     // lower bound included
        {"1000.005", 0, "80.00"},    // between two brackets: the lower one (80.0004)
        {"3000.005", 0, "330.00"},
        {"999.99", 0, "79.99"},      // 79.9992 cut
        {"1000.00", 11, "110.00"},   // individual contributor: 11% flat
        {"1000.00", 8, "110.00"},
        {"1000.00", 7, "80.00"},
        {"5000.00", 8, "385.00"},
        {"0", 0, "0"},
        {"-10.00", 0, "0"},          // no bracket holds it
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValorInssBase(M(c.base), teto, c.vinculo, t), M(c.inss)) << c.base << " " << c.vinculo;
}

TEST(InssBase, ProgressiveTableTakesTheBandsAmountOffTheWholeBaseRate)
{
    // 2025 with the official amounts; the ceiling 8157.41.
    const TabelasTaxas t{{"010", {M("0"), M("1518.00"), M("7.5"), M("0")}},
                         {"011", {M("1518.01"), M("2793.88"), M("9"), M("22.77")}},
                         {"012", {M("2793.89"), M("4190.83"), M("12"), M("106.59")}},
                         {"013", {M("4190.84"), M("8157.41"), M("14"), M("190.40")}}};
    const Moeda teto = TetoInssTabelas(t);
    struct Caso { const char* base; int vinculo; const char* inss; };
    const Caso casos[] = {
        {"4200.00", 0, "397.60"},    // 588.00 - 190.40
        {"1518.00", 0, "113.85"},    // 7.5%, nothing off
        {"1518.01", 0, "113.85"},    // 136.6209 - 22.77 = 113.8509, cut
        {"2793.88", 0, "228.67"},    // 251.4492 - 22.77 = 228.6792
        {"2793.89", 0, "228.67"},    // 335.2668 - 106.59 = 228.6768
        {"4190.83", 0, "396.30"},    // 502.8996 - 106.59
        {"4190.84", 0, "396.31"},    // 586.7176 - 190.40
        {"9800.00", 0, "951.63"},    // the ceiling: 1142.0374 - 190.40
        {"1000.00", 11, "110.00"},   // individual contributor: 11% flat, no amount off
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValorInssBase(M(c.base), teto, c.vinculo, t), M(c.inss)) << c.base;

    // An amount above the band's product leaves nothing, not a negative INSS.
    const TabelasTaxas grande{{"010", {M("0"), M("1000.00"), M("8"), M("100.00")}}, {"013", {{}, M("3000"), {}, {}}}};
    EXPECT_EQ(ValorInssBase(M("1000.00"), M("3000"), 0, grande), Moeda());   // 80.00 - 100.00
    EXPECT_EQ(ValorInssBase(M("500.00"), M("3000"), 0, grande), Moeda());
}

TEST(InssBase, TruncatesTheExactProductAndSkipsMissingRows)
{
    // 7.5% of 1025.60 is 76.92 exactly; a floating-point product would be cut to 76.91.
    const TabelasTaxas t{{"010", {M("0"), M("2000.00"), M("7.5"), {}}}, {"013", {{}, M("3000"), {}, {}}}};
    EXPECT_EQ(ValorInssBase(M("1025.60"), M("3000"), 0, t), M("76.92"));
    // Without the bracket row a base gets no INSS; without row "013" the ceiling is 0.
    TabelasTaxas sem = faixasInss();
    sem.erase("011");
    EXPECT_EQ(ValorInssBase(M("1500.00"), M("3500.00"), 0, sem), Moeda());
    EXPECT_EQ(TetoInssTabelas({}), Moeda());
}

TEST(IrrfTabela, BracketWalkAndMinimum)
{
    const TabelasTaxas t = faixasIrrf();
    struct Caso { const char* tributavel; const char* imposto; };
    const Caso casos[] = {
        {"2000.00", "125.40"},
        {"1164.00", "0"},        // "002" holds it (lower bound included) and gives 0.00
        {"1230.67", "0"},        // 10.00 is below 10.01
        {"1230.74", "10.01"},    // exactly the minimum stays
        {"2326.00", "174.30"},   // "003" (upper bound of "002" excluded)
        {"5000.00", "909.65"},   // above the top bracket's upper bound: still "003"; "006" is not one
        {"0", "0"},
        {"-30.00", "0"},
        {"1180.00", "0"},        // 2.40: below the minimum
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ImpostoRendaTabela(M(c.tributavel), t), M(c.imposto)) << c.tributavel;

    TabelasTaxas sem001 = t;
    sem001.erase("001");
    EXPECT_EQ(ImpostoRendaTabela(M("2000.00"), sem001), Moeda()) << "the walk starts at row 001";
}

TEST(IrrfTabela, BoundsAsTheLawWritesThemLeaveNoAmountBetweenBrackets)
{
    // 2025: each upper bound is the next lower bound less a cent.
    const TabelasTaxas t{{"001", {M("0"), M("2428.80"), M("0"), M("0")}},
                         {"002", {M("2428.81"), M("2826.65"), M("0.075"), M("182.16")}},
                         {"003", {M("2826.66"), M("3751.05"), M("0.15"), M("394.16")}},
                         {"004", {M("3751.06"), M("4664.68"), M("0.225"), M("675.49")}},
                         {"005", {M("4664.69"), M("999999999"), M("0.275"), M("908.73")}}};
    struct Caso { const char* tributavel; const char* imposto; };
    const Caso casos[] = {
        {"2826.65", "29.84"},      // "002": r2(211.99875) = 212.00 - 182.16
        {"2826.655", "29.84"},     // between "002" and "003": "002", r2(211.999125) = 212.00
        {"2826.66", "29.84"},      // "003": r2(423.999) = 424.00 - 394.16
        {"3751.05", "168.50"},     // "003": r2(562.6575) = 562.66 - 394.16
        {"3751.0550", "168.50"},   // "003": r2(562.65825) = 562.66
        {"4664.68", "374.06"},     // "004": r2(1049.553) = 1049.55 - 675.49
        {"4664.685", "374.06"},    // "004": r2(1049.554125) = 1049.55
        {"2428.805", "0"},         // "001"
        {"2564.00", "10.14"},      // "002": 192.30 - 182.16
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ImpostoRendaTabela(M(c.tributavel), t), M(c.imposto)) << c.tributavel;
}

TEST(IrrfTabela, DeductionPerDependant)
{
    EXPECT_EQ(DeducaoPorDependente({{"021", {M("189.59"), {}, {}, {}}}}), M("189.59"));
    EXPECT_EQ(DeducaoPorDependente({}), Moeda());
}

TEST(SalarioFamilia, Proportion)
{
    const QDate vazia;
    struct Caso { QDate folha, admissao, afastamento; const char* p; };
    const Caso casos[] = {
        {{2025, 3, 31}, {2025, 3, 16}, vazia, "0.5"},       // 15 days of a 31-day month
        {{2025, 4, 30}, {2025, 4, 16}, vazia, "0.5"},       // 14 days plus 1 (April)
        {{2025, 3, 31}, {2025, 3, 15}, vazia, "0.5333"},    // r4(16 / 30)
        {{2025, 3, 31}, {2025, 3, 1}, vazia, "1"},          // 30 days
        {{2025, 2, 28}, {2025, 2, 1}, vazia, "0.9333"},     // 27 plus 1 (February)
        {{2025, 3, 31}, {2025, 1, 10}, vazia, "1"},         // admitted in another month
        {{2025, 4, 15}, {2025, 4, 5}, {2025, 4, 15}, "0.5"},  // leave on DATA_FOLHA replaces it
        {{2025, 3, 31}, vazia, {2025, 3, 31}, "1"},         // 31 / 30 held at 1
        {{2025, 3, 31}, vazia, {2025, 3, 30}, "1"},         // leave on another day: whole month
        {{2025, 3, 10}, {2025, 3, 20}, vazia, "0"},         // admitted after DATA_FOLHA
        {{2025, 3, 31}, vazia, vazia, "1"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ProporcaoSalarioFamilia(c.folha, c.admissao, c.afastamento), M(c.p))
            << c.folha.toString().toStdString() << " " << c.admissao.toString().toStdString();
}

TEST(SalarioFamilia, QuotaByIncome)
{
    const TabelasTaxas t{{"020", {M("1000.00"), M("1500.00"), M("50.00"), M("35.00")}}};
    EXPECT_EQ(CotaSalarioFamilia(M("1000.00"), t), M("50.00"));
    EXPECT_EQ(CotaSalarioFamilia(M("1000.01"), t), M("35.00"));
    EXPECT_EQ(CotaSalarioFamilia(M("1500.00"), t), M("35.00"));
    EXPECT_EQ(CotaSalarioFamilia(M("1500.01"), t), Moeda());
    EXPECT_FALSE(CotaSalarioFamilia(M("100"), {}).has_value());
}

TEST(Fgts, DepositRate)
{
    EXPECT_EQ(DepositoFgts(M("1000.00"), 3), M("80.00"));
    EXPECT_EQ(DepositoFgts(M("1000.00"), 7), M("20.00"));   // apprentice
    EXPECT_EQ(DepositoFgts(M("1234.56"), 1), M("98.76"));   // 98.7648
    EXPECT_EQ(DepositoFgts(M("0.0625"), 1), M("0.01"));     // 0.005 rounds up
}

TEST(Arredondamento, NetUpToTheUnit)
{
    struct Caso { const char* liquido; const char* unidade; const char* valor; };
    const Caso casos[] = {
        {"1234.56", "10.00", "5.44"},  {"1230.00", "10.00", "0"},   {"1234.56", "0", "0"},
        {"-150.00", "10.00", "0"},     {"0", "10.00", "0"},         {"1234.56", "1.00", "0.44"},
        {"1234.56", "0.50", "0.44"},   {"1234.50", "0.50", "0"},    {"0.01", "5.00", "4.99"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ArredondamentoLiquido(M(c.liquido), M(c.unidade)), M(c.valor))
            << c.liquido << " / " << c.unidade;
}

TEST(Datas, PreviousMonthIsFortyDaysBefore)
{
    EXPECT_EQ(AnoMesAnterior({2025, 3, 31}), "202502");
    EXPECT_EQ(AnoMesAnterior({2025, 3, 5}), "202501");
    EXPECT_EQ(AnoMesAnterior({2025, 1, 31}), "202412");
}

TEST(Datas, VacationShareAfterTheMonth)
{
    const QDate folha(2025, 3, 31);
    EXPECT_EQ(ParcelaFeriasSeguinte(folha, {2025, 3, 20}, {2025, 4, 18}), M("0.6"));   // 18 / 30
    EXPECT_EQ(ParcelaFeriasSeguinte(folha, {2025, 3, 1}, {2025, 4, 6}), M("0.1622"));  // 6 / 37
    EXPECT_FALSE(ParcelaFeriasSeguinte(folha, {2025, 4, 20}, {2025, 4, 18}));  // no days
    EXPECT_FALSE(ParcelaFeriasSeguinte(folha, QDate(), {2025, 4, 18}));
    EXPECT_FALSE(ParcelaFeriasSeguinte(folha, DataZero(), {2025, 4, 18}));
}

TEST(Datas, ReturnDateCorrection)
{
    // d1 = 16, d2 = 31: r4(0.516129) = 0.5161; x 1500.00 = 774.15.
    EXPECT_EQ(CorrecaoRetorno({2025, 3, 31}, {2025, 3, 16}, M("1500.00")), M("774.15"));
    EXPECT_EQ(CorrecaoRetorno({2025, 3, 31}, QDate(), M("1500.00")), Moeda());
}

TEST(Mensagens, UnconfiguredRolePairs)
{
    EXPECT_EQ(MensagensPapelSemHistorico("076", AvisoPapel::Fixa),
              QStringList({"Ocorrencia Fixa sem Historico:076", "Corrija a Ocorrencia Fixa e Descalcule a Folha"}));
    EXPECT_EQ(MensagensPapelSemHistorico("027", AvisoPapel::Ocorrencia),
              QStringList({"Ocorrencia Fixa sem historico: 027", "Corrija a Ocorrencia e Descalcule a Folha"}));
    EXPECT_EQ(MensagensPapelSemHistorico("023", AvisoPapel::Ambos).size(), 4);
}

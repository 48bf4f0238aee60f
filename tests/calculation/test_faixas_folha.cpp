// The rate tables as the law writes them, through the engine and the advance: the progressive
// INSS (each band's rate on the whole base less the band's fixed amount), the income tax at a
// band's bounds, and the advance of an hourly employee on his own hours. The figures in the
// comments are worked by hand from the 2025 tables.
#include "calculation/adiantamento.h"

#include "calcfixture.h"

#include <gtest/gtest.h>

namespace {

class FaixasFolha : public CalcTest {
protected:
    void SetUp() override
    {
        CalcTest::SetUp();
        plat::Table f(pasta, QStringLiteral("FILIAL.db"));
        f.open();
        f.first();
        f.edit();
        f.fieldByName(QStringLiteral("DATA_FOLHA")).setValue(QDate(2026, 3, 31));
        f.post();
        // Income tax from May 2025, bounds as the law writes them: each band from the cent
        // after the previous one's upper bound.
        tabela("001", 0.0, 2428.80, 0.0, 0.0);
        tabela("002", 2428.81, 2826.65, 0.075, 182.16);
        tabela("003", 2826.66, 3751.05, 0.15, 394.16);
        tabela("004", 3751.06, 4664.68, 0.225, 675.49);
        tabela("005", 4664.69, 999999999.0, 0.275, 908.73);
        tabela("021", 189.59, 0.0, 0.0, 0.0);

        // Hours (100) and a 13th-salary amount (200) typed in; the generated items.
        item("100", {{"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}});
        item("200", {{"HPARAMETRO", 3}, {"HFLAGINPS", 2}, {"HFLAGIRRF", 2}, {"HFLAGFGTS", 1}});
        for (const char* r : {"012", "014", "016", "018"}) {
            item(r, {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
            papel(r, r);
        }
        for (const char* r : {"013", "015", "017", "019", "030", "034", "035", "062"}) {
            item(r, {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
            papel(r, r);
        }
    }
    void tabela(const char* c, double c1, double c2, double c3, double c4)
    {
        grava("TABELAS", {{"COD_TABELA", c}, {"COL1_TAB", c1}, {"COL2_TAB", c2}, {"COL3_TAB", c3}, {"COL4_TAB", c4}});
    }
    // INSS of 2025; with the official amounts of the progressive table, or without them (a
    // table typed before the column was read). The fixture's "013" holds the ceiling.
    void inss2025(bool comParcela)
    {
        const double p[] = {0.0, 22.77, 106.59, 190.40};
        tabela("010", 0.0, 1518.00, 7.5, comParcela ? p[0] : 0.0);
        tabela("011", 1518.01, 2793.88, 9.0, comParcela ? p[1] : 0.0);
        tabela("012", 2793.89, 4190.83, 12.0, comParcela ? p[2] : 0.0);
        plat::Query q(pasta);
        q.setSql(QStringLiteral("UPDATE TABELAS SET COL4_TAB = :v WHERE COD_TABELA = '013'"));
        q.setParam(QStringLiteral("v"), comParcela ? p[3] : 0.0);
        q.execSQL();
    }
    // A month of 220 hours at the salary, and a 13th-salary amount when given.
    void mes(const char* codfun, double salario, std::initializer_list<std::pair<const char*, QVariant>> extra = {},
             double decimo = 0)
    {
        funcionario(codfun, extra);
        plat::Query q(pasta);
        q.setSql(QStringLiteral("UPDATE CADFUN SET VLR_SALAR = :v WHERE CODFUN = :c"));
        q.setParam(QStringLiteral("v"), salario);
        q.setParam(QStringLiteral("c"), QString::fromLatin1(codfun));
        q.execSQL();
        evento(codfun, "100", 220, 0);
        if (decimo > 0) evento(codfun, "200", 0, decimo);
    }
    // VALOR of the employee's row of an item in March 2026 ("F"); "-" without the row.
    QString valor(const char* codfun, const char* hcodigo)
    {
        for (const Linha& l : linhas(codfun))
            if (l.hcodigo == QLatin1String(hcodigo)) return l.valor;
        return QStringLiteral("-");
    }
};

} // namespace

TEST_F(FaixasFolha, InssIsTheBandsRateOnTheWholeBaseLessTheBandsAmount)
{
    inss2025(true);
    struct Caso { const char* codfun; double salario; const char* inss; };
    const Caso casos[] = {
        {"000001", 1518.00, "113.85"},    // 7.5% = 113.85 - 0.00
        {"000002", 4200.00, "397.60"},    // 14% = 588.00 - 190.40
        {"000003", 2000.00, "157.23"},    // 9% = 180.00 - 22.77
        {"000004", 4190.83, "396.30"},    // 12% = 502.8996 - 106.59 = 396.3096, cut
        {"000005", 4190.84, "396.31"},    // 14% = 586.7176 - 190.40 = 396.3176: a cent more, not 83.82
        {"000006", 9800.00, "951.63"},    // the ceiling 8157.41: 1142.0374 - 190.40 = 951.6374
    };
    for (const Caso& c : casos) mes(c.codfun, c.salario);
    // A 13th-salary amount of 4200.00 beside a month of 2500.00: the 13th's INSS by the same
    // table, 588.00 - 190.40 = 397.60; the month's 9% = 225.00 - 22.77 = 202.23.
    mes("000007", 2500.00, {}, 4200.00);
    // MARIA's income tax with two dependants: 4200.00 - 379.18 - 397.60 = 3423.22 in "003":
    // r2(513.483) = 513.48 - 394.16 = 119.32.
    plat::Query q(pasta);
    q.setSql(QStringLiteral("UPDATE CADFUN SET DEPENDEN = 2 WHERE CODFUN = '000002'"));
    q.execSQL();
    calcula();
    for (const Caso& c : casos) EXPECT_EQ(valor(c.codfun, "012"), QString::fromLatin1(c.inss)) << c.codfun;
    EXPECT_EQ(valor("000002", "016"), "119.32");
    EXPECT_EQ(valor("000007", "012"), "202.23");
    EXPECT_EQ(valor("000007", "014"), "397.60");
    EXPECT_EQ(valor("000007", "015"), "4200.00");
}

TEST_F(FaixasFolha, ATableWithoutTheBandsAmountKeepsTheOneBandRate)
{
    inss2025(false);
    mes("000002", 4200.00);
    mes("000003", 2000.00);
    calcula();
    EXPECT_EQ(valor("000002", "012"), "588.00");   // 14% of 4200.00
    EXPECT_EQ(valor("000003", "012"), "180.00");   // 9% of 2000.00
}

TEST_F(FaixasFolha, IncomeTaxAtABandsUpperBoundIsTheBandsTax)
{
    inss2025(true);
    // Retired employees (no INSS) without dependants: the taxable amount is the salary.
    struct Caso { const char* codfun; double salario; const char* irrf; };
    const Caso casos[] = {
        {"000001", 2826.65, "29.84"},     // "002": r2(211.99875) = 212.00 - 182.16
        {"000002", 3751.05, "168.50"},    // "003": r2(562.6575) = 562.66 - 394.16
        {"000003", 4664.68, "374.06"},    // "004": r2(1049.553) = 1049.55 - 675.49
        {"000004", 2826.66, "29.84"},     // "003": r2(423.999) = 424.00 - 394.16
        {"000005", 2428.80, "-"},         // "001": no tax
        {"000006", 5000.00, "466.27"},    // "005": 1375.00 - 908.73
    };
    for (const Caso& c : casos) mes(c.codfun, c.salario, {{"APOSENT", 1}});
    calcula();
    for (const Caso& c : casos) {
        EXPECT_EQ(valor(c.codfun, "016"), QString::fromLatin1(c.irrf)) << c.codfun;
        EXPECT_EQ(valor(c.codfun, "012"), "-") << c.codfun;
    }
}

TEST_F(FaixasFolha, AdvanceOfAnHourlyEmployeeOnHisOwnMonthlyHours)
{
    item("043", {{"HPRODESC", 1}, {"HPARAMETRO", 3}});
    papel("043", "043");
    // 15.00 an hour at 40%: 6.0000 an hour; 30 weekly hours are 150 a month: 900.00 (not
    // 6 x 220 = 1320.00). 44 weekly hours: 220, 1320.00. No weekly hours: no advance.
    funcionario("000001", {{"TIPO_PAG", 5}, {"VLR_SALAR", 15.0}, {"HR_SEMAN", 30}, {"PERC_ADI", 40.0}});
    funcionario("000002", {{"TIPO_PAG", 5}, {"VLR_SALAR", 15.0}, {"HR_SEMAN", 44}, {"PERC_ADI", 40.0}});
    funcionario("000003", {{"TIPO_PAG", 5}, {"VLR_SALAR", 15.0}, {"HR_SEMAN", 0}, {"PERC_ADI", 40.0}});
    CalculoAdiantamento c;
    EXPECT_EQ(c.executa({}), 2);
    EXPECT_EQ(linhas("000001", "A"), (std::vector<Linha>{{"043", "0.00", "900.00", "", "*"}}));
    EXPECT_EQ(linhas("000002", "A"), (std::vector<Linha>{{"043", "0.00", "1320.00", "", "*"}}));
    EXPECT_TRUE(linhas("000003", "A").empty());
    ASSERT_EQ(c.linhas.size(), 1);
    EXPECT_TRUE(c.linhas[0].contains("000003") && c.linhas[0].contains("HR_SEMAN")) << c.linhas[0].toStdString();
}

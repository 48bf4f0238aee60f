// A whole monthly payroll with the month's vacation payroll brought in, each row checked to the
// cent; the figures in the comments are worked by hand.
#include "mediasfixture.h"

#include "calculation/ferias.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class FolhaComFerias : public CalcTest {
protected:
    void SetUp() override
    {
        CalcTest::SetUp();
        // INSS by bracket on the whole base (ceiling 8157.41 in "013"); income tax: first bracket free.
        grava("TABELAS", {{"COD_TABELA", "010"}, {"COL1_TAB", 0.0}, {"COL2_TAB", 1518.00}, {"COL3_TAB", 7.5}});
        grava("TABELAS", {{"COD_TABELA", "011"}, {"COL1_TAB", 1518.01}, {"COL2_TAB", 2793.88}, {"COL3_TAB", 9.0}});
        grava("TABELAS", {{"COD_TABELA", "012"}, {"COL1_TAB", 2793.89}, {"COL2_TAB", 4190.83}, {"COL3_TAB", 12.0}});
        grava("TABELAS", {{"COD_TABELA", "001"}, {"COL1_TAB", 0.0}, {"COL2_TAB", 2428.80}, {"COL3_TAB", 0.0}, {"COL4_TAB", 0.0}});
        grava("TABELAS", {{"COD_TABELA", "021"}, {"COL1_TAB", 189.59}});

        // Hours worked, priced by rule 1 with the normal incidences; a fixed item of 10% of the
        // salary (HISTO1), the whole month's also in a month with a vacation net (the vacation
        // payroll's own is handed back by 057).
        item("077", {{"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}});
        item("300", {{"HPERC", 0.10}, {"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}});
        // Vacation items as the monthly payroll shows them: vacation incidences, amounts kept.
        for (const char* r : {"051", "041"})
            item(r, {{"HPARAMETRO", 3}, {"HFLAGINPS", 3}, {"HFLAGIRRF", 3}, {"HFLAGFGTS", 1}});
        item("057", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});   // the vacation net already paid
        item("025", {{"HPARAMETRO", 3}});
        item("012", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
        item("016", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
        for (const char* r : {"013", "017", "021", "028", "031", "032", "034", "049", "058", "075"})
            item(r, {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
        for (const char* r : {"077", "051", "041", "057", "025", "012", "016", "013", "017", "021", "028", "031",
                              "032", "034", "049", "058", "075"})
            papel(r, r);
        for (auto [r, i] : {std::pair{"026", "912"}, {"027", "911"}}) {
            item(i, {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
            papel(r, i);
        }
    }
};

} // namespace

TEST_F(FolhaComFerias, MonthlyPayrollWithTheMonthsVacationBroughtIn)
{
    // 2200.00 a month, 44 weekly hours; 15 days of vacation in March, paid by the vacation
    // payroll: 1100.00 for 110 hours and the third 366.67, INSS 110.00 (7.5% of 1466.67), no
    // income tax, net 1356.67.
    funcionario("000001", {{"HISTO1", 300}});
    auto ferias = [&](const char* item, double refer, double valor) { evento("000001", item, refer, valor, "*", "I"); };
    ferias("051", 110, 1100.00);
    ferias("041", 0, 366.67);
    ferias("013", 0, 1466.67);
    ferias("031", 0, 1466.67);
    ferias("021", 0, 1356.67);
    ferias("028", 0, 1356.67);
    evento("000001", "077", 110, 0);   // the other half of the month
    const std::vector<Linha> vacation = linhas("000001", "I");
    calcula();
    // Import: 057 = 1356.67; 051 and 041 copied; 021 copied; BaseInss and BaseFgts start at
    //   1466.67; HorasTrabalhadas = 110.
    // Events: 041 366.67 and 051 1100.00 join the vacation bases (incidence 3) and the earnings;
    //   057 1356.67 a deduction; 077 = r2(r2(1 x 110) x 2200 / 220) = 1100.00, normal bases.
    // 058 = 2200.00. 300: r2(0.10 x 2200) = 220.00, the month's.
    // INSS base 1466.67 + 1100.00 + 220.00 = 2786.67 in "011" (9%): 250.8003 -> 250.80.
    // Income tax: the vacation payroll withheld no INSS, so all of it comes off: 1320.00 -
    //   250.80 = 1069.20, free: no 016 and no 034; 017 = 1320.00.
    // 031 = 2786.67; 032 = r2(222.9336) = 222.93.
    // Earnings 366.67 + 1100.00 + 1100.00 + 220.00 = 2786.67; deductions 1356.67 + 250.80 =
    //   1607.47; net 1179.20; 025 = 0.80; earnings 2787.47, net 1180.00 (role 028 under "028").
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"012", "0.00", "250.80", "", "*"},
                                                    {"013", "0.00", "2786.67", "", "*"},
                                                    {"017", "0.00", "1320.00", "", "*"},
                                                    {"021", "0.00", "1356.67", "CC01", "*"},
                                                    {"025", "0.00", "0.80", "", "*"},
                                                    {"028", "0.00", "1180.00", "", "*"},
                                                    {"031", "0.00", "2786.67", "", "*"},
                                                    {"032", "0.00", "222.93", "", "*"},
                                                    {"041", "0.00", "366.67", "CC01", "*"},
                                                    {"051", "110.00", "1100.00", "CC01", "*"},
                                                    {"057", "0.00", "1356.67", "CC01", "*"},
                                                    {"058", "0.00", "2200.00", "", "*"},
                                                    {"077", "110.00", "1100.00", "CC01", ""},
                                                    {"300", "0.00", "220.00", "", "*"},
                                                    {"911", "0.00", "1607.47", "", "*"},
                                                    {"912", "0.00", "2787.47", "", "*"}}));
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(" | ").toStdString();
    EXPECT_TRUE(interacao.linhas.isEmpty()) << interacao.linhas.join(" | ").toStdString();
    // The vacation payroll is only read.
    EXPECT_EQ(linhas("000001", "I"), vacation);

    // Calculated again without the undo: the same payroll, nothing counted twice.
    const std::vector<Linha> primeira = linhas("000001");
    calcula();
    EXPECT_EQ(linhas("000001"), primeira);
}

namespace {

// The vacation payroll of March 2026 written by the vacation calculation, then the month's
// monthly payroll: the items, roles and tables of both.
class FeriasEFolha : public MediasTest {
protected:
    void SetUp() override
    {
        MediasTest::SetUp();
        tabelasInssIrrf();
        for (const char* r : {"31", "32", "33", "34"}) {
            const double de[] = {6, 15, 24, 33}, ate[] = {14, 23, 32, 999}, dias[] = {6, 12, 18, 30};
            const int i = r[1] - '1';
            grava("TABELAS", {{"COD_TABELA", r}, {"COL1_TAB", de[i]}, {"COL2_TAB", ate[i]}, {"COL3_TAB", dias[i]}});
        }
        // Vacation earnings with vacation incidences and the one-third base; their rule-1 items
        // keep their amount in the monthly payroll.
        const std::initializer_list<std::pair<const char*, QVariant>> ferias = {
            {"HFLAGINPS", 3}, {"HFLAGIRRF", 3}, {"HFLAGFGTS", 1}, {"HFLAGFEN", 1}};
        item("051", ferias);
        item("551", ferias);
        item("201", ferias);
        plat::Query q(pasta);
        q.setSql("UPDATE HISTFP SET HPERC = 1.5 WHERE HCODIGO = '551'");
        q.execSQL();
        q.setSql("UPDATE HISTFP SET HPARAMETRO = 3 WHERE HCODIGO = '201'");
        q.execSQL();
        item("041", {{"HPARAMETRO", 3}, {"HFLAGINPS", 3}, {"HFLAGIRRF", 3}, {"HFLAGFGTS", 1}});
        item("068");
        item("054", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
        // The month's own: hours worked, a fixed item of 10% (HISTO1), the vacation net, rounding.
        item("077", {{"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}});
        item("300", {{"HPERC", 0.10}, {"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}});
        item("025", {{"HPARAMETRO", 3}});
        itensGerados({"012", "016", "020", "057"}, {"013", "017", "021", "031", "032", "034", "036", "049", "058", "075"});
        papeis({"051", "068", "054", "551", "552", "553", "554", "555", "201", "202", "041", "077", "025", "601",
                "079"});
    }
};

} // namespace

TEST_F(FeriasEFolha, TheVacationCalculationsPayrollBroughtIntoTheMonth)
{
    // 4400.00 a month (20.00 an hour), one dependant; 20 days of vacation from 20/03/2026 and 10
    // sold days, 7 absences, averages of overtime and commissions (6 months).
    funcionario("000001", {{"VLR_SALAR", 4400.0}, {"DEPENDEN", 1},
                           {"DT_INIFERI", QDate(2025, 3, 1)}, {"DT_FINFERI", QDate(2026, 2, 28)},
                           {"DT_IGOZFER", QDate(2026, 3, 20)}, {"DT_FGOZFER", QDate(2026, 4, 8)},
                           {"DT_IABOFER", QDate(2026, 4, 9)}, {"DT_FABOFER", QDate(2026, 4, 18)}});
    ocorrencia("000001", "202511", "F", "054", 7, 0);
    ocorrencia("000001", "202504", "F", "601", 10, 0);
    ocorrencia("000001", "202508", "F", "601", 20, 0);
    ocorrencia("000001", "202602", "F", "601", 6, 0);
    ocorrencia("000001", "202510", "F", "079", 0, 600);
    ocorrencia("000001", "202512", "F", "079", 0, 900);
    ocorrencia("000001", "202602", "F", "079", 0, 700);
    folha(QDate(2026, 3, 31), "I");
    OpcoesFerias o;
    o.meses = "6";
    ASSERT_EQ(CalculoFerias(&caixas).executa(o), medias::FimMedias::Concluido);
    // The vacation payroll (worked out with the vacation calculation's own figures): 051 102.67 h
    // 2053.40, 068 73.33 h 1466.60, 551 3 h 90.00, 201 250.00, 041 797.80; INSS base 013 3191.20
    // less 049 1276.48 after the month; FGTS base 031 3191.20 less 075 1276.48; income tax 020
    // 14.24 on 021 2618.67 with 036 189.59; net 4260.62.
    const Rows vacation = rows("000001", "202603", "I");
    ASSERT_EQ(vacation.back(), (Row{"913", "0.0000", "4260.62", "*"}));

    // The monthly payroll: 132 hours worked before the vacation, and from now on a fixed item.
    folha(QDate(2026, 3, 31), "F");
    {
        plat::Query q(pasta);
        q.setSql("UPDATE CADFUN SET HISTO1 = 300");
        q.execSQL();
    }
    ocorrencia("000001", "202603", "F", "077", 132, 0);
    calcula();
    // Import: 057 = 4260.62; 051, 068, 551, 201, 041, 020, 021 and 036 copied as they are;
    //   INSS and FGTS bases start at 3191.20 - 1276.48 = 1914.72; hours worked 132.
    // Events: the vacation earnings 2053.40 + 1466.60 + 90.00 + 250.00 + 797.80 = 4657.80
    //   (068 re-priced by rule 1: r2(73.33 x 20) = 1466.60; the others keep their amounts);
    //   020 14.24 and 057 4260.62 deducted; 077 = 132 x 20 = 2640.00.
    // 058 = 4400.00. 300: r2(0.10 x 4400) = 440.00, the month's.
    // INSS base 1914.72 + 2640.00 + 440.00 = 4994.72 in "013" (14%): 699.2608 -> 699.26.
    // Income tax: the vacation's tax took its INSS 382.94 off already (its base 3191.20 less
    //   189.59 holds it), so 699.26 - 382.94 = 316.32 comes off here: 3080.00 - 189.59 - 316.32
    //   = 2574.09 in "002": r2(193.05675) = 193.06 - 182.16 = 10.90; 017 = 3080.00, 034 = 189.59.
    // 031 = 4994.72; 032 = r2(399.5776) = 399.58.
    // Earnings 4657.80 + 2640.00 + 440.00 = 7737.80; deductions 14.24 + 4260.62 + 699.26 +
    //   10.90 = 4985.02; net 2752.78; 025 = 0.22; earnings 7738.02, net 2753.00.
    EXPECT_EQ(rows("000001", "202603", "F"), Rows({{"012", "0.0000", "699.26", "*"},
                                                  {"013", "0.0000", "4994.72", "*"},
                                                  {"016", "0.0000", "10.90", "*"},
                                                  {"017", "0.0000", "3080.00", "*"},
                                                  {"020", "0.0000", "14.24", "*"},
                                                  {"021", "0.0000", "2618.67", "*"},
                                                  {"025", "0.0000", "0.22", "*"},
                                                  {"031", "0.0000", "4994.72", "*"},
                                                  {"032", "0.0000", "399.58", "*"},
                                                  {"034", "1.0000", "189.59", "*"},
                                                  {"036", "1.0000", "189.59", "*"},
                                                  {"041", "0.0000", "797.80", "*"},
                                                  {"051", "102.6700", "2053.40", "*"},
                                                  {"057", "0.0000", "4260.62", "*"},
                                                  {"058", "0.0000", "4400.00", "*"},
                                                  {"068", "73.3300", "1466.60", "*"},
                                                  {"077", "132.0000", "2640.00", ""},
                                                  {"201", "0.0000", "250.00", "*"},
                                                  {"300", "0.0000", "440.00", "*"},
                                                  {"551", "3.0000", "90.00", "*"},
                                                  {"911", "0.0000", "4985.02", "*"},
                                                  {"912", "0.0000", "7738.02", "*"},
                                                  {"913", "0.0000", "2753.00", "*"}}));
    EXPECT_EQ(rows("000001", "202603", "I"), vacation);
    EXPECT_TRUE(interacao.linhas.isEmpty()) << interacao.linhas.join(" | ").toStdString();
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(" | ").toStdString();
}

TEST_F(FeriasEFolha, TheMonthsInssTakesTheVacationDaysOfTheMonthOnceAndTheValueAverageComesBack)
{
    // 2200.00 a month (10.00 an hour), no dependants; 20 days of vacation, either wholly inside
    // March or from 22/03 to 10/04; value item 701 of 200.00 + 123.40 in the acquisition months;
    // payrolls of 31/03/2026. The INSS of March must be the table applied once to the month's own
    // hours plus the vacation base of its March days.
    item("751", {{"HPARAMETRO", 3}, {"HFLAGINPS", 3}, {"HFLAGIRRF", 3}, {"HFLAGFGTS", 1}, {"HFLAGFEN", 1}});
    papeis({"701", "751"});
    // Rows common to both: the vacation payroll's events and generated items that do not
    // depend on the days after the month.
    //   051: 44 / 6 x 20 = 146.67 h, r2(146.67 x 2200 / 220) = 1466.70; 751 = r2(323.40 / 12) = 26.95.
    //   041 = r2(1493.65 / 3) = 497.88; vacation bases 1466.70 + 26.95 + 497.88 = 1991.53.
    //   012: 1991.53 in "011" (9%): 179.2377 -> 179.23; 013 = 1991.53.
    //   021 = 1991.53 - 179.23 = 1812.30, free of tax; 031 = 1991.53; 032 = r2(159.3224) = 159.32.
    //   Earnings 1991.53, deductions 179.23, net 1812.30.
    const Rows ferias = {{"012", "0.0000", "179.23", "*"}, {"013", "0.0000", "1991.53", "*"},
                         {"021", "0.0000", "1812.30", "*"}, {"031", "0.0000", "1991.53", "*"},
                         {"032", "0.0000", "159.32", "*"},  {"041", "0.0000", "497.88", "*"},
                         {"051", "146.6700", "1466.70", "*"}, {"058", "0.0000", "2200.00", "*"},
                         {"751", "0.0000", "26.95", "*"},   {"911", "0.0000", "179.23", "*"},
                         {"912", "0.0000", "1991.53", "*"}, {"913", "0.0000", "1812.30", "*"}};
    struct Caso {
        const char* codfun;
        QDate inicio, fim;
        double horas;    // the month's own hours, typed
        Rows alemDoMes;  // the vacation payroll's rows of the days after March
        Rows mensal;
    };
    const Caso casos[] = {
        // 10/03 to 29/03: no share after the month. The monthly payroll: 057 = 1812.30; 051, 021,
        //   041 and 751 copied; INSS base 1991.53 + 77: 66 h x 10 = 660.00 -> 2651.53 in "011":
        //   238.6377 -> 238.63; 017 = 660.00 (free); 031 = 2651.53, 032 = r2(212.1224) = 212.12.
        //   Earnings 497.88 + 1466.70 + 660.00 + 26.95 = 2651.53, deductions 1812.30 + 238.63 =
        //   2050.93, net 600.60; 025 = 0.40: earnings 2651.93, net 601.00.
        {"000001", QDate(2026, 3, 10), QDate(2026, 3, 29), 66, {},
         {{"012", "0.0000", "238.63", "*"}, {"013", "0.0000", "2651.53", "*"}, {"017", "0.0000", "660.00", "*"},
          {"021", "0.0000", "1812.30", "*"}, {"025", "0.0000", "0.40", "*"}, {"031", "0.0000", "2651.53", "*"},
          {"032", "0.0000", "212.12", "*"}, {"041", "0.0000", "497.88", "*"}, {"051", "146.6700", "1466.70", "*"},
          {"057", "0.0000", "1812.30", "*"}, {"058", "0.0000", "2200.00", "*"}, {"077", "66.0000", "660.00", ""},
          {"751", "0.0000", "26.95", "*"}, {"911", "0.0000", "2050.93", "*"}, {"912", "0.0000", "2651.93", "*"},
          {"913", "0.0000", "601.00", "*"}}},
        // 22/03 to 10/04: 10 of the 20 days after 31/03, r4(10 / 20) = 0.5; 049 = 075 =
        //   r2(995.765) = 995.77. The monthly payroll: INSS base 1991.53 - 995.77 + 154 h x 10 =
        //   1540.00 -> 2535.76 in "011": 228.2184 -> 228.21; 017 = 1540.00; 031 = 2535.76, 032 =
        //   r2(202.8608) = 202.86. Earnings 497.88 + 1466.70 + 1540.00 + 26.95 = 3531.53,
        //   deductions 1812.30 + 228.21 = 2040.51, net 1491.02; 025 = 0.98: earnings 3532.51, net 1492.00.
        {"000002", QDate(2026, 3, 22), QDate(2026, 4, 10), 154,
         {{"049", "0.0000", "995.77", "*"}, {"075", "0.0000", "995.77", "*"}},
         {{"012", "0.0000", "228.21", "*"}, {"013", "0.0000", "2535.76", "*"}, {"017", "0.0000", "1540.00", "*"},
          {"021", "0.0000", "1812.30", "*"}, {"025", "0.0000", "0.98", "*"}, {"031", "0.0000", "2535.76", "*"},
          {"032", "0.0000", "202.86", "*"}, {"041", "0.0000", "497.88", "*"}, {"051", "146.6700", "1466.70", "*"},
          {"057", "0.0000", "1812.30", "*"}, {"058", "0.0000", "2200.00", "*"}, {"077", "154.0000", "1540.00", ""},
          {"751", "0.0000", "26.95", "*"}, {"911", "0.0000", "2040.51", "*"}, {"912", "0.0000", "3532.51", "*"},
          {"913", "0.0000", "1492.00", "*"}}},
    };
    const auto porItem = [](Rows r) {
        std::sort(r.begin(), r.end(), [](const Row& a, const Row& b) { return a.item < b.item; });
        return r;
    };
    for (const Caso& c : casos) {
        funcionario(c.codfun, {{"DT_INIFERI", QDate(2025, 3, 1)}, {"DT_FINFERI", QDate(2026, 2, 28)},
                               {"DT_IGOZFER", c.inicio}, {"DT_FGOZFER", c.fim}});
        ocorrencia(c.codfun, "202505", "F", "701", 0, 200.00);
        ocorrencia(c.codfun, "202511", "F", "701", 0, 123.40);
        ocorrencia(c.codfun, "202603", "F", "077", c.horas, 0);
    }
    folha(QDate(2026, 3, 31), "I");
    ASSERT_EQ(CalculoFerias(&caixas).executa(OpcoesFerias{}), medias::FimMedias::Concluido);
    folha(QDate(2026, 3, 31), "F");
    calcula();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codfun);
        Rows esperadas = ferias;
        esperadas.insert(esperadas.end(), c.alemDoMes.begin(), c.alemDoMes.end());
        EXPECT_EQ(rows(c.codfun, "202603", "I"), porItem(esperadas));
        EXPECT_EQ(rows(c.codfun, "202603", "F"), c.mensal);
    }
    EXPECT_TRUE(interacao.linhas.isEmpty()) << interacao.linhas.join(" | ").toStdString();
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(" | ").toStdString();
}

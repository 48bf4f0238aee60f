// A whole monthly payroll with the month's vacation payroll brought in, each row checked to the
// cent; the figures in the comments are worked by hand.
#include "calcfixture.h"

#include <gtest/gtest.h>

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
        // salary (HISTO1), prorated in a month with a vacation net.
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
    // 058 = 2200.00. 300: r5(110 / 220) = 0.5; r2(0.10 x 0.5 x 2200) = 110.00 (220.00 without
    //   the vacation).
    // INSS base 1466.67 + 1100.00 + 110.00 = 2676.67 in "011" (9%): 240.9003 -> 240.90.
    // Income tax: 1210.00 - 240.90 = 969.10, free: no 016 and no 034; 017 = 1210.00.
    // 031 = 2676.67; 032 = r2(214.1336) = 214.13.
    // Earnings 366.67 + 1100.00 + 1100.00 + 110.00 = 2676.67; deductions 1356.67 + 240.90 =
    //   1597.57; net 1079.10; 025 = 0.90; earnings 2677.57, net 1080.00 (role 028 under "028").
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"012", "0.00", "240.90", "", "*"},
                                                    {"013", "0.00", "2676.67", "", "*"},
                                                    {"017", "0.00", "1210.00", "", "*"},
                                                    {"021", "0.00", "1356.67", "CC01", "*"},
                                                    {"025", "0.00", "0.90", "", "*"},
                                                    {"028", "0.00", "1080.00", "", "*"},
                                                    {"031", "0.00", "2676.67", "", "*"},
                                                    {"032", "0.00", "214.13", "", "*"},
                                                    {"041", "0.00", "366.67", "CC01", "*"},
                                                    {"051", "110.00", "1100.00", "CC01", "*"},
                                                    {"057", "0.00", "1356.67", "CC01", "*"},
                                                    {"058", "0.00", "2200.00", "", "*"},
                                                    {"077", "110.00", "1100.00", "CC01", ""},
                                                    {"300", "0.00", "110.00", "", "*"},
                                                    {"911", "0.00", "1597.57", "", "*"},
                                                    {"912", "0.00", "2677.57", "", "*"}}));
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(" | ").toStdString();
    EXPECT_TRUE(interacao.linhas.isEmpty()) << interacao.linhas.join(" | ").toStdString();
    // The vacation payroll is only read.
    EXPECT_EQ(linhas("000001", "I"), vacation);

    // Calculated again without the undo: the same payroll, nothing counted twice.
    const std::vector<Linha> primeira = linhas("000001");
    calcula();
    EXPECT_EQ(linhas("000001"), primeira);
}

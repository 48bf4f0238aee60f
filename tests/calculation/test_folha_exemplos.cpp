// Whole monthly payrolls of one employee through the engine, each row checked to the cent. The
// figures in the comments are worked by hand from the rules of each item.
#include "calcfixture.h"

#include <gtest/gtest.h>

namespace {

// The employee's rows of March 2026 with REFER to four decimals: (item, REFER, VALOR).
struct Row {
    QString item, refer, valor;
    friend bool operator==(const Row&, const Row&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Row& r)
    {
        return o << "{" << r.item.toStdString() << " " << r.refer.toStdString() << " " << r.valor.toStdString() << "}";
    }
};
using Rows = std::vector<Row>;

class FolhaExemplos : public CalcTest {
protected:
    void SetUp() override
    {
        CalcTest::SetUp();
        filial({{"DATA_FOLHA", QDate(2026, 3, 31)}, {"FVALOR", 1.0}});
        // INSS: one rate on the whole base by bracket; the ceiling is 8157.41 ("013", fixture).
        grava("TABELAS", {{"COD_TABELA", "010"}, {"COL1_TAB", 0.0}, {"COL2_TAB", 1518.00}, {"COL3_TAB", 7.5}});
        grava("TABELAS", {{"COD_TABELA", "011"}, {"COL1_TAB", 1518.01}, {"COL2_TAB", 2793.88}, {"COL3_TAB", 9.0}});
        grava("TABELAS", {{"COD_TABELA", "012"}, {"COL1_TAB", 2793.89}, {"COL2_TAB", 4190.83}, {"COL3_TAB", 12.0}});
        // Income tax.
        irrf("001", 0.0, 2428.80, 0.0, 0.0);
        irrf("002", 2428.80, 2826.65, 0.075, 182.16);
        irrf("003", 2826.65, 3751.05, 0.15, 394.16);
        irrf("004", 3751.05, 4664.68, 0.225, 675.49);
        irrf("005", 4664.68, 99999999.0, 0.275, 908.73);
        grava("TABELAS", {{"COD_TABELA", "021"}, {"COL1_TAB", 189.59}});
        grava("TABELAS", {{"COD_TABELA", "020"}, {"COL1_TAB", 1906.04}, {"COL2_TAB", 1906.04}, {"COL3_TAB", 65.00}});

        // Items entered by the user: hours (100), overtime at 50% (601, rest reflex 50%), night
        // additional (605, rest reflex of the additional), a 13th-salary amount (200).
        item("100", {{"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}});
        item("601", {{"HPERC", 1.5}, {"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}, {"HFLAGRE50", 1}});
        item("605", {{"HPERC", 0.2}, {"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}, {"HFLAGREAD", 1}});
        item("200", {{"HPARAMETRO", 3}, {"HFLAGINPS", 2}, {"HFLAGIRRF", 2}, {"HFLAGFGTS", 1}});
        // Generated items: earnings with incidences, deductions, bases.
        for (const char* r : {"005", "008"}) {
            item(r, {{"HPERC", QString::fromLatin1(r) == "005" ? 1.5 : 0.2}, {"HFLAGINPS", 1}, {"HFLAGIRRF", 1},
                     {"HFLAGFGTS", 1}});
            papel(r, r);
        }
        for (const char* r : {"011", "025"}) { item(r, {{"HPARAMETRO", 3}}); papel(r, r); }
        for (const char* r : {"012", "014", "016", "018", "076"}) { item(r, {{"HPRODESC", 0}, {"HPARAMETRO", 3}}); papel(r, r); }
        for (const char* r : {"013", "015", "017", "019", "030", "031", "032", "034", "035", "058", "062"}) {
            item(r, {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
            papel(r, r);
        }
        // The totals under the items the payroll sheet reads.
        for (auto [r, i] : {std::pair{"026", "912"}, {"027", "911"}, {"028", "913"}}) {
            item(i, {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
            papel(r, i);
        }
        grava("LINHA", {{"CODIGO", "001"}, {"NOME", "CENTRO"}, {"VALOR", 5.00}});
    }
    void irrf(const char* c, double de, double ate, double taxa, double deducao)
    {
        grava("TABELAS", {{"COD_TABELA", c}, {"COL1_TAB", de}, {"COL2_TAB", ate}, {"COL3_TAB", taxa}, {"COL4_TAB", deducao}});
    }
    void filial(std::initializer_list<std::pair<const char*, QVariant>> v)
    {
        plat::Table t(pasta, QStringLiteral("FILIAL.db"));
        t.open();
        t.first();
        t.edit();
        for (const auto& [n, x] : v) t.fieldByName(QString::fromLatin1(n)).setValue(x);
        t.post();
    }
    // An earning (101) and a deduction (301) typed as amounts, without incidences; the roles of
    // the negative net carried (023) and taken up (022).
    void itensSaldo()
    {
        item("101", {{"HPARAMETRO", 3}});
        item("301", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
        item("023", {{"HPARAMETRO", 3}});
        item("022", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
        papel("023", "023");
        papel("022", "022");
    }
    Rows rows(const char* codfun, const char* mes = "03")
    {
        plat::Query q(pasta);
        q.setSql(QStringLiteral("SELECT HCODIGO, REFER, VALOR FROM OCORRENC WHERE OCORRANO = '2026' AND OCORRMES = :m"
                                " AND TIPOFOLHA = 'F' AND CODFUN = :c ORDER BY HCODIGO"));
        q.setParam(QStringLiteral("m"), QString::fromLatin1(mes));
        q.setParam(QStringLiteral("c"), QString::fromLatin1(codfun));
        q.open();
        Rows r;
        for (; !q.eof(); q.next())
            r.push_back({q.field(0).asString(), MoedaCampo(q.field(1)).texto(4), MoedaCampo(q.field(2)).texto(2)});
        return r;
    }
};

} // namespace

TEST_F(FolhaExemplos, MonthlyPaidEmployee)
{
    // 3000.00 a month, 44 weekly hours, one dependant, one bus line of 5.00 x 44 tickets.
    funcionario("000001", {{"VLR_SALAR", 3000.0}, {"DEPENDEN", 1}, {"COD_LINHA1", "001"}, {"QTD_LINHA1", 44}});
    evento("000001", "100", 220, 0);
    evento("000001", "601", 10, 0);
    calcula();
    // Events: 100 = r2(r2(1 x 220) x 3000 / 220) = 3000.00; 601 = r2(r2(1.5 x 10) x 3000 / 220)
    //   = r2(204.5454) = 204.55. Earnings and the INSS, income-tax and FGTS bases: 3204.55.
    // 058 = 3000.00 (contract salary).
    // 076: 5.00 x 44 = 220.00 above 6% of 3000.00 = 180.00 -> 180.00, REFER 44.
    // 005: 10 h at 50% -> 10 / 220 x 30 = 1.3636 h; r2(1.5 x 1.3636) = 2.05;
    //   r2(3000 / 220 x 2.05) = r2(27.9545) = 27.95. Bases and earnings 3232.50.
    // 012: 3232.50 lies in "012" (12%): 387.90. 013 = 3232.50; below the ceiling, no 030.
    // 016: 3232.50 - 189.59 - 387.90 = 2655.01 in "002": r2(199.12575) = 199.13 - 182.16 = 16.97.
    //   017 = 3232.50; 034 = 189.59 with REFER 1.
    // 031 = 3232.50; 032 = r2(3232.50 x 8%) = 258.60.
    // Deductions 180.00 + 387.90 + 16.97 = 584.87; net 3232.50 - 584.87 = 2647.63;
    // 025 = 2647 + 1 - 2647.63 = 0.37; earnings 3232.87, net 2648.00.
    EXPECT_EQ(rows("000001"), Rows({{"005", "1.3636", "27.95"},
                                    {"012", "0.0000", "387.90"},
                                    {"013", "0.0000", "3232.50"},
                                    {"016", "0.0000", "16.97"},
                                    {"017", "0.0000", "3232.50"},
                                    {"025", "0.0000", "0.37"},
                                    {"031", "0.0000", "3232.50"},
                                    {"032", "0.0000", "258.60"},
                                    {"034", "1.0000", "189.59"},
                                    {"058", "0.0000", "3000.00"},
                                    {"076", "44.0000", "180.00"},
                                    {"100", "220.0000", "3000.00"},
                                    {"601", "10.0000", "204.55"},
                                    {"911", "0.0000", "584.87"},
                                    {"912", "0.0000", "3232.87"},
                                    {"913", "0.0000", "2648.00"}}));
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(" | ").toStdString();
}

TEST_F(FolhaExemplos, HourlyEmployeeAdmittedInTheMonth)
{
    // 12.50 an hour, 40 weekly hours, admitted on 16 March, two children; family allowance on;
    // the net rounded to 5.00.
    filial({{"FVALOR", 5.0}});
    funcionario("000002", {{"TIPO_PAG", 5}, {"VLR_SALAR", 12.50}, {"HR_SEMAN", 40}, {"DT_ADMIS", QDate(2026, 3, 16)}});
    grava("DEPENDE", {{"CODFUN", "000002"}, {"NUMERO", "01"}, {"DT_NASC", QDate(2020, 5, 10)}});
    grava("DEPENDE", {{"CODFUN", "000002"}, {"NUMERO", "02"}, {"DT_NASC", QDate(2024, 1, 20)}});
    evento("000002", "100", 88, 0);
    evento("000002", "605", 20, 0);
    calcula(QString(), QString(), true, [](MotorCalculo& m) { m.estado.SalarioFamilia = true; });
    // Events: 100 = r2(r2(1 x 88) x 12.50) = 1100.00; 605 = r2(r2(0.2 x 20) x 12.50) = 50.00.
    // 058 = r2(40 x 5 x 12.50) = 2500.00.
    // 008: 20 h of the additional -> 20 / 220 x 30 = 2.7273 h; r2(0.2 x 2.7273) = 0.55;
    //   r2(0.55 x 12.50) = r2(6.875) = 6.88. Bases and earnings 1156.88.
    // 012: 1156.88 in "010" (7.5%): 86.766 cut to 86.76. 013 = 1156.88.
    // 011: two children, income 1156.88 up to 1906.04 -> 65.00 each; admitted on the 16th of a
    //   31-day month: 15 days / 30 = 0.5; r2(130.00 x 0.5) = 65.00, REFER 2.
    // Income tax: 1156.88 - 0 - 86.76 = 1070.12 in "001": no tax; 017 = 1156.88; no dependants.
    // 031 = 1156.88; 032 = r2(92.5504) = 92.55.
    // Earnings 1221.88, deductions 86.76, net 1135.12; 1135.12 / 5 = 227.024 ->
    //   025 = 227 x 5 + 5 - 1135.12 = 4.88; earnings 1226.76, net 1140.00.
    EXPECT_EQ(rows("000002"), Rows({{"008", "2.7273", "6.88"},
                                    {"011", "2.0000", "65.00"},
                                    {"012", "0.0000", "86.76"},
                                    {"013", "0.0000", "1156.88"},
                                    {"017", "0.0000", "1156.88"},
                                    {"025", "0.0000", "4.88"},
                                    {"031", "0.0000", "1156.88"},
                                    {"032", "0.0000", "92.55"},
                                    {"058", "0.0000", "2500.00"},
                                    {"100", "88.0000", "1100.00"},
                                    {"605", "20.0000", "50.00"},
                                    {"911", "0.0000", "86.76"},
                                    {"912", "0.0000", "1226.76"},
                                    {"913", "0.0000", "1140.00"}}));
}

TEST_F(FolhaExemplos, RetiredEmployeeAboveTheCeilingWithA13thSalaryAmount)
{
    // 9000.00 a month, retired, two dependants, a 13th-salary amount of 4500.00 typed in.
    funcionario("000003", {{"VLR_SALAR", 9000.0}, {"APOSENT", 1}, {"DEPENDEN", 2}});
    evento("000003", "100", 220, 0);
    evento("000003", "200", 0, 4500.00);
    calcula();
    // Events: 100 = 9000.00 (INSS, income tax and FGTS normal); 200 = 4500.00 as typed (13th
    //   salary INSS and income tax; FGTS). FGTS base 13500.00.
    // 058 = 9000.00.
    // INSS: retired -> no 012 and no INSS for income tax; 013 = 9000.00; above the ceiling:
    //   030 = 8157.41.
    // 13th salary: 4500.00 in "013" (14%): 630.00 -> 014; 015 = 4500.00; below the ceiling.
    // Dependants: 2 x 189.59 = 379.18.
    // 016: 9000.00 - 379.18 - 0 = 8620.82 in "005": r2(2370.7255) = 2370.73 - 908.73 = 1462.00;
    //   017 = 9000.00; 034 = 379.18 (REFER 2).
    // 018: 4500.00 - 379.18 - 630.00 = 3490.82 in "003": r2(523.623) = 523.62 - 394.16 = 129.46;
    //   019 = 4500.00; 035 = 379.18 (REFER 2).
    // 031 = 13500.00; 032 = 1080.00.
    // Earnings 13500.00, deductions 630.00 + 1462.00 + 129.46 = 2221.46, net 11278.54;
    //   025 = 0.46; earnings 13500.46, net 11279.00.
    EXPECT_EQ(rows("000003"), Rows({{"013", "0.0000", "9000.00"},
                                    {"014", "0.0000", "630.00"},
                                    {"015", "0.0000", "4500.00"},
                                    {"016", "0.0000", "1462.00"},
                                    {"017", "0.0000", "9000.00"},
                                    {"018", "0.0000", "129.46"},
                                    {"019", "0.0000", "4500.00"},
                                    {"025", "0.0000", "0.46"},
                                    {"030", "0.0000", "8157.41"},
                                    {"031", "0.0000", "13500.00"},
                                    {"032", "0.0000", "1080.00"},
                                    {"034", "2.0000", "379.18"},
                                    {"035", "2.0000", "379.18"},
                                    {"058", "0.0000", "9000.00"},
                                    {"100", "220.0000", "9000.00"},
                                    {"200", "0.0000", "4500.00"},
                                    {"911", "0.0000", "2221.46"},
                                    {"912", "0.0000", "13500.46"},
                                    {"913", "0.0000", "11279.00"}}));
}

TEST_F(FolhaExemplos, NegativeNetCarriedIntoTheNextMonth)
{
    // An earning and a deduction without incidences; the net of March is -200.00.
    itensSaldo();
    funcionario("000004", {{"VLR_SALAR", 1000.0}});
    evento("000004", "101", 0, 1000.00);
    evento("000004", "301", 0, 1200.00);
    calcula();
    // 023 = 200.00 (an earning: the net becomes 0.00, so no rounding and no 028).
    EXPECT_EQ(rows("000004"), Rows({{"023", "0.0000", "200.00"},
                                    {"058", "0.0000", "1000.00"},
                                    {"101", "0.0000", "1000.00"},
                                    {"301", "0.0000", "1200.00"},
                                    {"911", "0.0000", "1200.00"},
                                    {"912", "0.0000", "1200.00"}}));

    // April: 30/04 less 40 days is in March, whose 023 comes back as the deduction 022.
    filial({{"DATA_FOLHA", QDate(2026, 4, 30)}});
    evento("000004", "101", 0, 1000.00, "", "F", "04");
    calcula();
    EXPECT_EQ(rows("000004", "04"), Rows({{"022", "0.0000", "200.00"},
                                          {"058", "0.0000", "1000.00"},
                                          {"101", "0.0000", "1000.00"},
                                          {"911", "0.0000", "200.00"},
                                          {"912", "0.0000", "1000.00"},
                                          {"913", "0.0000", "800.00"}}));
}

TEST_F(FolhaExemplos, UnconfiguredNetRoleShowsBothPairsFromTheMenu)
{
    plat::Table f(pasta, QStringLiteral("FIXAOCOR.db"));
    f.open();
    ASSERT_TRUE(f.findKey({{QStringLiteral("FCODIGO"), QStringLiteral("028")}}));
    f.edit();
    f.fieldByName(QStringLiteral("FHISTORICO")).setAsString(QStringLiteral("000"));
    f.post();
    f.close();
    item("101", {{"HPARAMETRO", 3}});
    funcionario("000005", {{"VLR_SALAR", 1000.0}});
    evento("000005", "101", 0, 1000.00);
    calcula();
    EXPECT_EQ(interacao.mensagens, QStringList({"Ocorrencia Fixa sem Historico:028",
                                                "Corrija a Ocorrencia Fixa e Descalcule a Folha",
                                                "Ocorrencia Fixa sem historico: 028",
                                                "Corrija a Ocorrencia e Descalcule a Folha"}));
    // The net is written under the unconfigured code all the same.
    EXPECT_EQ(rows("000005").front(), (Row{"000", "0.0000", "1000.00"}));
}

TEST_F(FolhaExemplos, NothingOfOneEmployeeReachesTheNext)
{
    itensSaldo();
    funcionario("000006", {{"VLR_SALAR", 1000.0}});
    grava("DEPENDE", {{"CODFUN", "000006"}, {"NUMERO", "01"}, {"DT_NASC", QDate(2022, 6, 1)}});
    evento("000006", "101", 0, 1000.00);
    evento("000006", "301", 0, 1200.00);
    funcionario("000007", {{"VLR_SALAR", 2000.0}});
    evento("000007", "101", 0, 1000.00);
    evento("000007", "301", 0, 1200.00);
    calcula(QString(), QString(), true, [](MotorCalculo& m) { m.estado.SalarioFamilia = true; });
    // 000006: no INSS base, so the quota of 65.00 for one child; net 1065.00 - 1200.00 = -135.00;
    //   023 = 135.00 + the allowance 65.00 = 200.00; the net becomes 65.00.
    EXPECT_EQ(rows("000006"), Rows({{"011", "1.0000", "65.00"},
                                    {"023", "0.0000", "200.00"},
                                    {"058", "0.0000", "1000.00"},
                                    {"101", "0.0000", "1000.00"},
                                    {"301", "0.0000", "1200.00"},
                                    {"911", "0.0000", "1200.00"},
                                    {"912", "0.0000", "1265.00"},
                                    {"913", "0.0000", "65.00"}}));
    // 000007: no child, so no allowance and none of the first one's in the carried net.
    EXPECT_EQ(rows("000007"), Rows({{"023", "0.0000", "200.00"},
                                    {"058", "0.0000", "2000.00"},
                                    {"101", "0.0000", "1000.00"},
                                    {"301", "0.0000", "1200.00"},
                                    {"911", "0.0000", "1200.00"},
                                    {"912", "0.0000", "1200.00"}}));
}

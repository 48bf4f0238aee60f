// A month with its vacation payroll brought in, the vacation calculation's booking against the
// days the employee has a right to, and the commission averages; every figure worked by hand in
// the comments. The vacation payroll is written by the vacation calculation and its engine run.
#include "mediasfixture.h"

#include "calculation/decimo.h"
#include "calculation/ferias.h"
#include "demo/demo.h"
#include "platform/clock.h"
#include "schema/papeis.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Item code -> VALOR to the cent of the employee's rows of March 2026 in a payroll type.
using Valores = std::map<QString, QString>;

class FeriasNoMes : public MediasTest {
protected:
    void SetUp() override
    {
        MediasTest::SetUp();
        tabelasInssIrrf();
        grava("TABELAS", {{"COD_TABELA", "004"}, {"COL1_TAB", 3751.05}, {"COL2_TAB", 4664.68}, {"COL3_TAB", 0.225}, {"COL4_TAB", 675.49}});
        grava("TABELAS", {{"COD_TABELA", "005"}, {"COL1_TAB", 4664.68}, {"COL2_TAB", 99999999.0}, {"COL3_TAB", 0.275}, {"COL4_TAB", 908.73}});
        // Vacation hours and their average (which reflects on the weekly rest) with the vacation
        // incidences and the one-third base; the third itself.
        item("051", {{"HFLAGINPS", 3}, {"HFLAGIRRF", 3}, {"HFLAGFGTS", 1}, {"HFLAGFEN", 1}});
        item("551", {{"HPERC", 1.5}, {"HFLAGINPS", 3}, {"HFLAGIRRF", 3}, {"HFLAGFGTS", 1}, {"HFLAGFEN", 1}, {"HFLAGRE50", 1}});
        item("041", {{"HPARAMETRO", 3}, {"HFLAGINPS", 3}, {"HFLAGIRRF", 3}, {"HFLAGFGTS", 1}});
        // The month's hours, the rest reflex of overtime at 50% (factor 1.5), rounding.
        item("077", {{"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}});
        item("005", {{"HPARAMETRO", 3}, {"HPERC", 1.5}, {"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}});
        item("025", {{"HPARAMETRO", 3}});
        item("601", {{"HPERC", 1.5}});
        // Typed in the vacation payroll: a 13th-salary advance (FGTS only), a 13th salary, a bonus.
        item("059", {{"HPARAMETRO", 3}, {"HFLAGFGTS", 1}});
        item("052", {{"HPARAMETRO", 3}, {"HFLAGINPS", 2}, {"HFLAGIRRF", 2}, {"HFLAGFGTS", 1}});
        item("026", {{"HPARAMETRO", 3}, {"HFLAGINPS", 1}, {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}});
        // The employee's SAL_FAM item (alimony of 30%) and HISTO1 item (2% of the salary).
        item("300", {{"HPRODESC", 0}, {"HPARAMETRO", 3}, {"HPERC", 0.30}});
        item("301", {{"HPRODESC", 0}, {"HPARAMETRO", 3}, {"HPERC", 0.02}});
        itensGerados({"012", "014", "016", "018", "020", "057"},
                     {"013", "015", "017", "019", "021", "030", "031", "032", "034", "035", "036", "049", "058", "075"});
        papeis({"051", "551", "041", "077", "005", "025", "601"});
    }

    // Monthly-paid, 44 weekly hours, acquisition period March 2025 to February 2026.
    void ferias(const char* codfun, double salario, const QDate& inicio, const QDate& fim, double horasMes,
                std::initializer_list<std::pair<const char*, QVariant>> extra = {})
    {
        funcionario(codfun, {{"VLR_SALAR", salario}, {"DT_INIFERI", QDate(2025, 3, 1)}, {"DT_FINFERI", QDate(2026, 2, 28)},
                             {"DT_IGOZFER", inicio}, {"DT_FGOZFER", fim}});
        if (extra.size()) {
            plat::Table t(pasta, QStringLiteral("CADFUN.db"));
            t.open();
            EXPECT_TRUE(t.findKey({{QStringLiteral("CODFUN"), QString::fromLatin1(codfun)}}));
            t.edit();
            for (const auto& [n, v] : extra) t.fieldByName(QString::fromLatin1(n)).setValue(v);
            t.post();
        }
        ocorrencia(codfun, "202603", "F", "077", horasMes, 0);
    }
    // The vacation calculation of March 2026, then the month.
    void calculaFeriasEMes()
    {
        folha(QDate(2026, 3, 31), "I");
        ASSERT_EQ(CalculoFerias(&caixas).executa(OpcoesFerias{}), medias::FimMedias::Concluido);
        folha(QDate(2026, 3, 31), "F");
        calcula();
    }
    // HPRODESC of the catalogue's item: 1 earning, 0 deduction, 2 base.
    int tipoItem(const QString& hcodigo)
    {
        plat::Table t(pasta, QStringLiteral("HISTFP.db"));
        t.open();
        return t.findKey({{QStringLiteral("HCODIGO"), hcodigo}}) ? int(t.fieldByName(QStringLiteral("HPRODESC")).asInteger()) : -1;
    }
    Valores valores(const char* codfun, const char* tipo)
    {
        Valores v;
        for (const Row& r : rows(codfun, "202603", tipo)) v[r.item] = r.valor;
        return v;
    }
};

} // namespace

TEST_F(FeriasNoMes, WhatTheVacationPayrollPaidOrWithheldCountsOnceOverBothPayrolls)
{
    // 2200.00 a month (10.00 an hour), no dependants; 20 days of vacation 10/03 to 29/03/2026,
    // all in March; 66 hours of the month's own (660.00).
    // The vacation payroll of every case: 051 146.67 h = r2(146.67 x 2200 / 220) = 1466.70, the
    // third 041 = r2(1466.70 / 3) = 488.90; vacation base 1955.60, INSS 9% 176.004 -> 176.00;
    // income tax on 1955.60 - 176.00 = 1779.60 (021): free; net 1779.60.
    // The month without anything else: 057 1779.60; INSS base 1955.60 + 660.00 = 2615.60, 9%
    // 235.404 -> 235.40; income tax on 660.00 less the INSS the vacation's tax did not take off
    // (235.40 - 176.00): free; FGTS base 2615.60; net 2615.60 - 1779.60 - 235.40 = 600.60.
    struct Caso {
        const char* codfun;
        const char* descricao;
        double salario;
        QDate inicio, fim;
        double horasMes;
        std::vector<std::pair<const char*, double>> digitadasFerias;   // typed in "I"
        std::vector<std::pair<const char*, QVariant>> cadastro;
        QString liquidoFerias;   // 913 of "I"
        Valores esperados;       // rows of "F"; "" = no row
    };
    const QDate d10(2026, 3, 10), d29(2026, 3, 29);
    const Caso casos[] = {
        // 13th-salary advance of 2250.00 typed in the vacation payroll (FGTS only): "I" nets
        // 4029.60 and its FGTS base is 4205.60. The month brings it in and 057 takes it back:
        // earnings 1466.70 + 488.90 + 2250.00 + 660.00 = 4865.60, deductions 4029.60 + 235.40 =
        // 4265.00, net 600.60, rounded 601.00: the advance paid once, by "I". FGTS base 4205.60
        // - 2250.00 (accumulated again by the month) + 660.00 + 2250.00 = 4865.60, 032 =
        // r2(389.248) = 389.25.
        {"000001", "adiantamento do 13o", 2200, d10, d29, 66, {{"059", 2250.00}}, {}, "4029.60",
         {{"057", "4029.60"}, {"059", "2250.00"}, {"012", "235.40"}, {"013", "2615.60"}, {"031", "4865.60"},
          {"032", "389.25"}, {"913", "601.00"}}},
        // 13th salary of 2250.00 typed in "I": its INSS 9% 202.50 (014), base 2250.00 (015, 019),
        // its tax on 2047.50 free; "I" nets 1955.60 + 2250.00 - 176.00 - 202.50 = 3827.10. The
        // month brings it in: its own 13th INSS 202.50 on the base 2250.00 (for SEFIP), net
        // 4865.60 - 3827.10 - 235.40 - 202.50 = 600.60 -> 601.00.
        {"000002", "13o salario", 2200, d10, d29, 66, {{"052", 2250.00}}, {}, "3827.10",
         {{"057", "3827.10"}, {"052", "2250.00"}, {"012", "235.40"}, {"014", "202.50"}, {"015", "2250.00"},
          {"019", "2250.00"}, {"031", "4865.60"}, {"913", "601.00"}}},
        // Bonus of 300.00 with normal incidences typed in "I": INSS base 2255.60, 9% 203.00; the
        // vacation tax on 1955.60 - 203.00 = 1752.60 free; "I" nets 2052.60. The month: INSS
        // base 2255.60 - 300.00 + 660.00 + 300.00 = 2915.60 in "012" (12%): 349.872 -> 349.87;
        // income-tax base 960.00 less (349.87 - 203.00): free; net 2915.60 - 2052.60 - 349.87 =
        // 513.13 -> 514.00. With "I" the employee gets 2052.60 + 513.13 = 2565.73 = 1779.60 +
        // 600.60 + 300.00 - the INSS of the higher band (349.87 - 235.40 = 114.47).
        {"000003", "gratificacao", 2200, d10, d29, 66, {{"026", 300.00}}, {}, "2052.60",
         {{"057", "2052.60"}, {"026", "300.00"}, {"012", "349.87"}, {"013", "2915.60"}, {"017", "960.00"},
          {"031", "2915.60"}, {"032", "233.25"}, {"913", "514.00"}}},
        // Alimony of 30% (SAL_FAM): "I" withholds r2(0.30 x (1955.60 - 176.00)) = 533.88 and nets
        // 1245.72; 057 hands it back and the month withholds it on the whole month once:
        // r2(0.30 x (2615.60 - 235.40)) = 714.06; net 2615.60 - 1245.72 - 235.40 - 714.06 =
        // 420.42 -> 421.00.
        {"000004", "pensao SAL_FAM", 2200, d10, d29, 66, {}, {{"SAL_FAM", 300}}, "1245.72",
         {{"057", "1245.72"}, {"012", "235.40"}, {"300", "714.06"}, {"913", "421.00"}}},
        // HISTO1 of 2%: "I" charges r2(0.02 x 2200.00) = 44.00 (nets 1735.60), handed back; the
        // month charges the month's 44.00 once: net 2615.60 - 1735.60 - 235.40 - 44.00 = 600.60.
        {"000005", "HISTO1", 2200, d10, d29, 66, {}, {{"HISTO1", 301}}, "1735.60",
         {{"057", "1735.60"}, {"301", "44.00"}, {"913", "601.00"}}},
        // Overtime of 264 hours in the acquisition months: average 551 = 22 h, r2(1.5 x 22 x 10)
        // = 330.00; third r2((1466.70 + 330.00) / 3) = 598.90; its rest reflex in "I": 22 / 220 x
        // 30 = 3 h, r2(10 x r2(1.5 x 3)) = 45.00 (normal incidences). "I": INSS base 45.00 +
        // 2395.60 = 2440.60, 9% 219.654 -> 219.65; net 2220.95. The month works the reflex out
        // again from the average brought in (45.00), and counts it once in its bases:
        // 2440.60 - 45.00 + 660.00 + 45.00 = 3100.60, 12% 372.072 -> 372.07; FGTS 032 =
        // r2(248.048) = 248.05; net 3100.60 - 2220.95 - 372.07 = 507.58 -> 508.00.
        {"000006", "reflexo da media", 2200, d10, d29, 66, {}, {}, "2220.95",
         {{"057", "2220.95"}, {"551", "330.00"}, {"005", "45.00"}, {"012", "372.07"}, {"013", "3100.60"},
          {"031", "3100.60"}, {"032", "248.05"}, {"913", "508.00"}}},
        // 9800.00, 10 days of vacation 11/03 to 20/03: 051 73.33 h = r2(73.33 x 9800 / 220) =
        // 3266.52, third 1088.84, base 4355.36, INSS 14% 609.7504 -> 609.75; vacation tax on
        // 3745.61 in "003": r2(561.8415) - 394.16 = 167.68; "I" nets 3577.93. The month: 146.67 h
        // = r2(146.67 x 9800 / 220) = 6533.48; INSS on the ceiling 8157.41 at 14%: 1142.03, of
        // which "I" took 609.75 off its own tax: taxable 6533.48 - 532.28 = 6001.20 in "005":
        // r2(1650.33) - 908.73 = 741.60 (573.92 when 609.75 is taken off twice); net 10888.84 -
        // 3577.93 - 167.68 - 1142.03 - 741.60 = 5259.60 -> 5260.00.
        {"000007", "IRRF do mes", 9800, QDate(2026, 3, 11), QDate(2026, 3, 20), 146.67, {}, {}, "3577.93",
         {{"057", "3577.93"}, {"020", "167.68"}, {"012", "1142.03"}, {"016", "741.60"}, {"017", "6533.48"},
          {"913", "5260.00"}}},
        // The bonus of 000003, with a bonus of 150.00 typed in the month under the same item: the
        // month's typed row stays and the vacation's stays paid by "I" (057 = 2052.60 - 300.00 =
        // 1752.60), its INSS base with 013: 2255.60 + 660.00 + 150.00 = 3065.60, 12% 367.872 ->
        // 367.87; net 2765.60 - 1752.60 - 367.87 = 645.13 -> 646.00.
        {"000008", "gratificacao nos dois", 2200, d10, d29, 66, {{"026", 300.00}}, {}, "2052.60",
         {{"057", "1752.60"}, {"026", "150.00"}, {"012", "367.87"}, {"013", "3065.60"}, {"913", "646.00"}}},
        // HISTO1 of 2% with 50.00 typed under its item in "I": "I" keeps the typed row and nets
        // 1779.60 - 50.00 = 1729.60. The month brings the row in, 057 hands the 1729.60 back and
        // the month's own step replaces the row with the month's 44.00, withheld once: net
        // 2615.60 - 1729.60 - 235.40 - 44.00 = 606.60 -> 607.00 (556.60 -> 557.00 when the 50.00
        // brought in stayed in the deductions beside the 44.00 written over it).
        {"000009", "HISTO1 digitado nas ferias", 2200, d10, d29, 66, {{"301", 50.00}}, {{"HISTO1", 301}}, "1729.60",
         {{"057", "1729.60"}, {"301", "44.00"}, {"012", "235.40"}, {"913", "607.00"}}},
        // Alimony of 30% with 461.83 typed in "I": "I" nets 1779.60 - 461.83 = 1317.77; the
        // month withholds its own r2(0.30 x (2615.60 - 235.40)) = 714.06 once: net 2615.60 -
        // 1317.77 - 235.40 - 714.06 = 348.37 -> 349.00 (with the 461.83 too, a negative net).
        {"000010", "SAL_FAM digitado nas ferias", 2200, d10, d29, 66, {{"300", 461.83}}, {{"SAL_FAM", 300}}, "1317.77",
         {{"057", "1317.77"}, {"300", "714.06"}, {"012", "235.40"}, {"913", "349.00"}}},
        // Retired (no INSS): "I" nets 1466.70 + 488.90 = 1955.60, and the vacation hours and
        // third are typed in the month too (146.67 h 1466.70, 488.90), so neither can be brought in and
        // "I" keeps paying both: 057 is 1955.60 - 1955.60 = 0.00, no row (the whole 1955.60 was
        // deducted before). Net 1466.70 + 488.90 + 660.00 = 2615.60 -> 2616.00.
        {"000011", "liquido de ferias zero", 2200, d10, d29, 66, {}, {{"APOSENT", 1}}, "1955.60",
         {{"057", ""}, {"051", "1466.70"}, {"041", "488.90"}, {"012", ""}, {"913", "2616.00"}}},
    };
    for (const Caso& c : casos) {
        ferias(c.codfun, c.salario, c.inicio, c.fim, c.horasMes);
        for (const auto& [n, v] : c.cadastro) {
            plat::Query q(pasta);
            q.setSql(QStringLiteral("UPDATE CADFUN SET %1 = :v WHERE CODFUN = :c").arg(QString::fromLatin1(n)));
            q.setParam(QStringLiteral("v"), v);
            q.setParam(QStringLiteral("c"), QString::fromLatin1(c.codfun));
            q.execSQL();
        }
        for (const auto& [i, v] : c.digitadasFerias) ocorrencia(c.codfun, "202603", "I", i, 0, v);
    }
    for (const char* m : {"202504", "202507", "202510", "202601"}) ocorrencia("000006", m, "F", "601", 66, 0);
    ocorrencia("000008", "202603", "F", "026", 0, 150.00);
    ocorrencia("000011", "202603", "F", "051", 146.67, 1466.70);
    ocorrencia("000011", "202603", "F", "041", 0, 488.90);
    calculaFeriasEMes();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codfun) + " " + c.descricao);
        const Valores i = valores(c.codfun, "I"), f = valores(c.codfun, "F");
        EXPECT_EQ(i.count("913") ? i.at("913") : QString(), c.liquidoFerias);
        for (const auto& [item, valor] : c.esperados)
            EXPECT_EQ(f.count(item) ? f.at(item) : QString(), valor) << item.toStdString();
        // Nothing carried as a negative net.
        EXPECT_EQ(f.count("023"), 0u);
        // Each payroll's totals are the sums of its rows.
        for (const char* tipo : {"I", "F"}) {
            Moeda proventos, descontos;
            for (const auto& [item, valor] : valores(c.codfun, tipo))
                if (const int k = tipoItem(item); k == 1) proventos += Moeda::deTexto(valor);
                else if (k == 0) descontos += Moeda::deTexto(valor);
            const Valores v = valores(c.codfun, tipo);
            const auto total = [&](const char* i) { return v.count(i) ? v.at(i) : QStringLiteral("0.00"); };
            EXPECT_EQ(total("912"), proventos.texto(2)) << tipo;
            EXPECT_EQ(total("911"), descontos.texto(2)) << tipo;
        }
    }
    EXPECT_TRUE(interacao.linhas.contains(
        QString::fromUtf8("Funcionário 000008 FUNC 000008: ocorrência 026 digitada mantida; valor calculado 300,00 não gravado")))
        << interacao.linhas.join(" | ").toStdString();

    // Calculated again without the undo: the same month.
    std::map<QString, Rows> antes;
    for (const Caso& c : casos) antes[c.codfun] = rows(c.codfun, "202603", "F");
    calcula();
    for (const Caso& c : casos) EXPECT_EQ(rows(c.codfun, "202603", "F"), antes[c.codfun]) << c.codfun;
}

namespace {

class FeriasDireito : public MediasTest {
protected:
    void SetUp() override
    {
        MediasTest::SetUp();
        const double de[] = {6, 15, 24, 33}, ate[] = {14, 23, 32, 999}, dias[] = {6, 12, 18, 30};
        const char* codigos[] = {"31", "32", "33", "34"};
        for (int i = 0; i < 4; ++i)
            grava("TABELAS", {{"COD_TABELA", codigos[i]}, {"COL1_TAB", de[i]}, {"COL2_TAB", ate[i]}, {"COL3_TAB", dias[i]}});
        item("051");
        item("068");
        item("054", {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
        papeis({"051", "068", "054"});
        folha(QDate(2026, 3, 31), "I");
    }
    // VALOR of the employee's row of the item in March 2026 and the type; "" without one.
    QString valorDe(const char* codfun, const char* tipo, const char* hcodigo)
    {
        for (const Row& r : rows(codfun, "202603", tipo))
            if (r.item == QLatin1String(hcodigo)) return r.valor;
        return QString();
    }
};

} // namespace

TEST_F(FeriasDireito, TheBookingAgainstTheDaysOfVacationTheEmployeeHasARightTo)
{
    // 44 weekly hours; 7 absences in the acquisition period lose 6 days ("31"): 24 days of right.
    struct Caso {
        const char* codfun;
        QDate gozoIni, gozoFim, abonoIni, abonoFim;
        double faltas;
        const char* horas051;
        QString aviso;
    };
    const QString semAviso;
    const Caso casos[] = {
        // 22 days enjoyed and 8 sold pass the 24 days by 6: 44 / 6 x 22 = 161.33 h less
        // r2(7.3334 x 6) = 44.00 -> 117.33 h (16 days), and the clerk is told.
        {"000001", QDate(2026, 3, 2), QDate(2026, 3, 23), QDate(2026, 3, 24), QDate(2026, 3, 31), 7, "117.3300",
         QString::fromUtf8("Funcionário 000001: 22 dias de gozo e 8 de abono passam dos 24 dias de férias de direito "
                           "(7 faltas); confira as datas de gozo e de abono")},
        // 16 days enjoyed and 8 sold are the 24 days: the 16 days are paid, 44 / 6 x 16 = 117.33 h.
        {"000002", QDate(2026, 3, 2), QDate(2026, 3, 17), QDate(2026, 3, 18), QDate(2026, 3, 25), 7, "117.3300", semAviso},
        // 20 days enjoyed now, within the 24: 146.67 h, nothing lost.
        {"000003", QDate(2026, 3, 2), QDate(2026, 3, 21), QDate(), QDate(), 7, "146.6700", semAviso},
        // No absences: 30 days enjoyed are the right, 220 h.
        {"000004", QDate(2026, 3, 1), QDate(2026, 3, 30), QDate(), QDate(), 0, "220.0000", semAviso},
        // No absences, 25 days enjoyed and 10 sold pass the 30 days: told, nothing lost (no days
        // lost to take off): 44 / 6 x 25 = 183.33 h.
        {"000005", QDate(2026, 3, 1), QDate(2026, 3, 25), QDate(2026, 3, 26), QDate(2026, 4, 4), 0, "183.3300",
         QString::fromUtf8("Funcionário 000005: 25 dias de gozo e 10 de abono passam dos 30 dias de férias de direito "
                           "(0 faltas); confira as datas de gozo e de abono")},
    };
    for (const Caso& c : casos) {
        funcionario(c.codfun, {{"DT_INIFERI", QDate(2025, 3, 1)}, {"DT_FINFERI", QDate(2026, 2, 28)},
                               {"DT_IGOZFER", c.gozoIni}, {"DT_FGOZFER", c.gozoFim}});
        if (c.abonoIni.isValid()) {
            plat::Query q(pasta);
            q.setSql(QStringLiteral("UPDATE CADFUN SET DT_IABOFER = :i, DT_FABOFER = :f WHERE CODFUN = :c"));
            q.setParam(QStringLiteral("i"), c.abonoIni);
            q.setParam(QStringLiteral("f"), c.abonoFim);
            q.setParam(QStringLiteral("c"), QString::fromLatin1(c.codfun));
            q.execSQL();
        }
        if (c.faltas > 0) ocorrencia(c.codfun, "202510", "F", "054", c.faltas, 0);
    }
    ASSERT_EQ(CalculoFerias(&caixas).executa(OpcoesFerias{}), medias::FimMedias::Concluido);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codfun);
        const Rows r = rows(c.codfun, "202603", "I");
        const auto h = std::find_if(r.begin(), r.end(), [](const Row& x) { return x.item == "051"; });
        ASSERT_NE(h, r.end());
        EXPECT_EQ(h->refer, c.horas051);
        const bool avisado = std::any_of(caixas.linhas.begin(), caixas.linhas.end(),
                                         [&](const QString& l) { return l.startsWith(QString::fromUtf8("Funcionário ") + c.codfun + ":"); });
        if (c.aviso.isEmpty()) EXPECT_FALSE(avisado) << caixas.linhas.join(" | ").toStdString();
        else EXPECT_TRUE(caixas.linhas.contains(c.aviso)) << caixas.linhas.join(" | ").toStdString();
    }
}

TEST_F(FeriasDireito, TheCommissionAveragesOfAYearDivideAYearOfCommissions)
{
    // 100.00 of commissions (079) in every month from 02/2025 to 03/2026; a year averaged (the
    // forms' default).
    item("079", {{"HPARAMETRO", 3}});
    for (const char* r : {"201", "203"}) item(r, {{"HPARAMETRO", 3}});
    papeis({"079", "201", "203"});
    funcionario("000001", {{"DT_INIFERI", QDate(2025, 3, 1)}, {"DT_FINFERI", QDate(2026, 2, 28)},
                           {"DT_IGOZFER", QDate(2026, 3, 2)}, {"DT_FGOZFER", QDate(2026, 3, 31)}});
    for (QDate m(2025, 2, 1); m <= QDate(2026, 3, 1); m = m.addMonths(1))
        ocorrencia("000001", m.toString("yyyyMM").toLatin1().constData(), "F", "079", 0, 100.00);
    OpcoesFerias f;
    EXPECT_EQ(f.meses, "12");
    f.meses = "12";
    ASSERT_EQ(CalculoFerias(&caixas).executa(f), medias::FimMedias::Concluido);
    // Vacation: the 12 months before the last acquisition month 02/2026, 02/2025..01/2026:
    // 12 x 100.00 / 12 = 100.00 (28/02/2026 less 12 x 29 days gave 03/2025..01/2026: 1100.00 / 12
    // = 91.67).
    EXPECT_EQ(valorDe("000001", "I", "201"), "100.00");

    // 13th salary in 03/2026: the 12 months up to the payroll month, included, 04/2025..03/2026:
    // 12 x 100.00 / 12 = 100.00 (31/03/2026 less 12 x 29 + 31 days took 03/2025 too: 1300.00 /
    // 12 = 108.33).
    folha(QDate(2026, 3, 31), "D");
    OpcoesDecimo d;
    EXPECT_EQ(d.meses, "12");
    d.meses = "12";
    ASSERT_EQ(CalculoDecimo(&caixas).executa(d), medias::FimMedias::Concluido);
    EXPECT_EQ(valorDe("000001", "D", "203"), "100.00");
}

TEST_F(PrefixTest, TheDemoAveragesTheCommissionsAndTheirReflex)
{
    plat::FixedClock relogio{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    demo::criaInstalacao({});
    const QString pasta = demo::pastaEmpresa(1);
    {
        plat::Table f(pasta, QStringLiteral("FIXAOCOR.db"));
        f.open();
        EXPECT_TRUE(f.findKey({{QStringLiteral("FCODIGO"), schema::papel::Comissao080}}) &&
                    f.fieldByName(QStringLiteral("FHISTORICO")).asString() == QStringLiteral("007"));
    }
    // JOSÉ's commissions of 1200.00 a month and their reflex r2(1200.00 / 220 x 30) = 163.64 in
    // the 12 months before the demo month (its own 1200.00 is typed; the month writes its reflex).
    for (int i = 1; i <= 12; ++i) {
        const QDate m = QDate(2026, 3, 1).addMonths(-i);
        for (const auto& [item, valor] : {std::pair{"007", 1200.00}, {"008", 163.64}}) {
            plat::Table t(pasta, QStringLiteral("OCORRENC.db"));
            t.open();
            t.append();
            const plat::FieldValues v = {{QStringLiteral("OCORRANO"), m.toString("yyyy")}, {QStringLiteral("OCORRMES"), m.toString("MM")},
                                         {QStringLiteral("TIPOFOLHA"), QStringLiteral("F")}, {QStringLiteral("HCODIGO"), QString::fromLatin1(item)},
                                         {QStringLiteral("CODFUN"), QStringLiteral("000003")}, {QStringLiteral("VALOR"), valor},
                                         {QStringLiteral("REFER"), 0.0}, {QStringLiteral("FLAG"), QStringLiteral("*")}};
            for (const auto& [n, x] : v) t.fieldByName(n).setValue(x);
            t.post();
        }
    }
    InteracaoTeste interacao;
    CalculaFuncionarioExterno(QStringLiteral("000003"), 0, &interacao, pasta);
    {
        plat::Table f(pasta, QStringLiteral("FILIAL.db"));
        f.open();
        f.first();
        f.edit();
        f.fieldByName(QStringLiteral("TIPO_FOL")).setAsString(QStringLiteral("D"));
        f.post();
    }
    InteracaoMediasTeste caixas;
    OpcoesDecimo o;
    o.codInicial = o.codFinal = QStringLiteral("000003");
    o.meses = QStringLiteral("12");
    ASSERT_EQ(CalculoDecimo(&caixas, pasta).executa(o), medias::FimMedias::Concluido);
    // The 12 months up to March 2026: 203 = 12 x 163.64 / 12 = 163.64 and 204 = 1200.00, the
    // commissions and their reflex 1363.64 a month (13 months of the reflex alone / 12 gave 177.28).
    plat::Query q(pasta);
    q.setSql(QStringLiteral("SELECT HCODIGO, VALOR FROM OCORRENC WHERE OCORRANO = '2026' AND OCORRMES = '03' AND TIPOFOLHA = 'D'"
                            " AND CODFUN = '000003' AND HCODIGO IN ('203', '204') ORDER BY HCODIGO"));
    q.open();
    QStringList vistos;
    for (; !q.eof(); q.next()) vistos << q.field(0).asString() + QLatin1Char(' ') + MoedaCampo(q.field(1)).texto(2);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("203 163.64"), QStringLiteral("204 1200.00")}));
}

// The vacation calculation: the hours of the enjoyment and of the sold days, the absence
// reduction through the rows "31" to "34", the averages over their windows, the refusals, the
// form, and a whole vacation payroll through the engine checked to the cent.
#include "mediasfixture.h"

#include "calculation/ferias.h"
#include "calculation/focalcmedias.h"
#include "calculation/registro.h"
#include "shell/comandos.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TEST(Ferias, HoursOfDays)
{
    struct Caso { int hr, dias; bool meio; const char* horas; };
    const Caso casos[] = {
        {44, 30, false, "220"},      // 44 / 6 x 30
        {44, 30, true, "216.33"},    // 220 - 3.667 = 216.333
        {44, 10, false, "73.33"},    // 73.333...
        {44, 10, true, "69.66"},     // 73.33 - 3.667 = 69.663
        {40, 20, false, "133.33"},
        {0, 30, false, "0"},
        {0, 30, true, "-3.67"},      // no row is written for it
    };
    for (const Caso& c : casos)
        EXPECT_EQ(HorasDeDias(c.hr, c.dias, c.meio), Moeda(c.horas)) << c.hr << " h, " << c.dias << " days";
}

TEST(Ferias, DaysLostByAbsences)
{
    const std::vector<FaixaFaltas> faixas = {{"31", Moeda(6), Moeda(14), Moeda(6)},
                                             {"32", Moeda(15), Moeda(23), Moeda(12)},
                                             {"33", Moeda(24), Moeda(32), Moeda(18)},
                                             {"34", Moeda(20), Moeda(40), Moeda(30)}};
    struct Caso { const char* faltas; const char* dias; };
    const Caso casos[] = {{"5", "0"}, {"6", "6"}, {"14", "6"}, {"15", "12"}, {"19", "12"},
                          {"20", "30"},   // "32" and "34" both hold it: the higher code decides
                          {"33", "30"}, {"41", "0"}};
    for (const Caso& c : casos) EXPECT_EQ(DiasPerdidos(Moeda(c.faltas), faixas), Moeda(c.dias)) << c.faltas;
}

namespace {

class FeriasTest : public MediasTest {
protected:
    void SetUp() override
    {
        MediasTest::SetUp();
        folha(QDate(2026, 3, 31), "I");
        papeis({"051", "068", "054", "551", "552", "553", "554", "555", "201", "202", "751", "752", "601", "602",
                "603", "604", "605", "079", "080", "701", "702"});
        grava("TABELAS", {{"COD_TABELA", "31"}, {"COL1_TAB", 6.0}, {"COL2_TAB", 14.0}, {"COL3_TAB", 6.0}});
        grava("TABELAS", {{"COD_TABELA", "32"}, {"COL1_TAB", 15.0}, {"COL2_TAB", 23.0}, {"COL3_TAB", 12.0}});
        grava("TABELAS", {{"COD_TABELA", "33"}, {"COL1_TAB", 24.0}, {"COL2_TAB", 32.0}, {"COL3_TAB", 18.0}});
        grava("TABELAS", {{"COD_TABELA", "34"}, {"COL1_TAB", 33.0}, {"COL2_TAB", 999.0}, {"COL3_TAB", 30.0}});
    }
    // Acquired from March 2025 to February 2026, 30 days from 1 March 2026.
    void ferias(const char* codfun, std::initializer_list<std::pair<const char*, QVariant>> extra = {})
    {
        funcionario(codfun, {{"DT_INIFERI", QDate(2025, 3, 1)}, {"DT_FINFERI", QDate(2026, 2, 28)},
                             {"DT_IGOZFER", QDate(2026, 3, 1)}, {"DT_FGOZFER", QDate(2026, 3, 30)}});
        if (extra.size() == 0) return;
        plat::Table t(pasta, QStringLiteral("CADFUN.db"));
        t.open();
        EXPECT_TRUE(t.findKey({{QStringLiteral("CODFUN"), QString::fromLatin1(codfun)}}));
        t.edit();
        for (const auto& [n, x] : extra) t.fieldByName(QString::fromLatin1(n)).setValue(x);
        t.post();
    }
    medias::FimMedias calcula(OpcoesFerias o = {}) { return CalculoFerias(&caixas).executa(o); }
    QString hours051(const char* codfun)
    {
        for (const Row& r : rows(codfun, "202603", "I"))
            if (r.item == "051") return r.refer;
        return QStringLiteral("none");
    }
};

} // namespace

TEST_F(FeriasTest, VacationAndSoldDaysHours)
{
    ferias("000001");
    ferias("000002", {{"MEIO_DIA", "f"}, {"DT_IABOFER", QDate(2026, 3, 21)}, {"DT_FABOFER", QDate(2026, 3, 30)}});
    ferias("000003", {{"MEIO_DIA", "A"}, {"DT_IABOFER", QDate(2026, 3, 21)}, {"DT_FABOFER", QDate(2026, 3, 30)}});
    EXPECT_EQ(calcula(), medias::FimMedias::Concluido);
    EXPECT_EQ(rows("000001", "202603", "I"), Rows({{"051", "220.0000", "0.00", "*"}}));
    EXPECT_EQ(rows("000002", "202603", "I"), Rows({{"051", "216.3300", "0.00", "*"}, {"068", "73.3300", "0.00", "*"}}));
    EXPECT_EQ(rows("000003", "202603", "I"), Rows({{"051", "220.0000", "0.00", "*"}, {"068", "69.6600", "0.00", "*"}}));
    EXPECT_EQ(caixas.mensagens, QStringList{QString::fromUtf8("Procedimento concluído!")});
    // The items are not in the catalogue: the engine, driven, leaves the rows alone and says so.
    EXPECT_TRUE(caixas.linhas.contains(QString::fromUtf8("Histórico da ocorrencia não localizado: 051")));
}

TEST_F(FeriasTest, ATypedVacationRowIsNotTakenOver)
{
    ferias("000001");
    ocorrencia("000001", "202603", "I", "051", 100, 0);
    calcula();
    EXPECT_EQ(rows("000001", "202603", "I"), Rows({{"051", "100.0000", "0.00", ""}}));
    EXPECT_TRUE(caixas.linhas.contains(
        QString::fromUtf8("Funcionário 000001: ocorrência 051 digitada mantida; valor calculado não gravado")));
}

TEST_F(FeriasTest, MissingOrInvertedDatesGiveNoHoursAndALine)
{
    ferias("000001", {{"DT_FGOZFER", QVariant()}});
    ferias("000002", {{"DT_FGOZFER", QDate(2026, 2, 27)}});   // ends before it starts
    ferias("000003", {{"DT_IABOFER", QDate(2026, 3, 30)}, {"DT_FABOFER", QDate(2026, 3, 21)}});
    ferias("000004", {{"DT_IABOFER", QDate(2026, 3, 21)}});   // sold days without their end
    calcula();
    EXPECT_TRUE(rows("000001", "202603", "I").empty());
    EXPECT_TRUE(rows("000002", "202603", "I").empty());
    EXPECT_EQ(rows("000003", "202603", "I"), Rows({{"051", "220.0000", "0.00", "*"}}));
    EXPECT_EQ(rows("000004", "202603", "I"), Rows({{"051", "220.0000", "0.00", "*"}}));
    const QString gozo = QString::fromUtf8(": período de gozo sem data ou com fim antes do início; sem horas de férias");
    const QString abono = QString::fromUtf8(": período de abono sem data ou com fim antes do início; sem horas de abono");
    for (const QString& l : {QString::fromUtf8("Funcionário 000001") + gozo, QString::fromUtf8("Funcionário 000002") + gozo,
                             QString::fromUtf8("Funcionário 000003") + abono, QString::fromUtf8("Funcionário 000004") + abono})
        EXPECT_TRUE(caixas.linhas.contains(l)) << l.toStdString();
}

TEST_F(FeriasTest, AbsencesReduceTheVacationHoursThroughTheTable)
{
    // Absences of the monthly payrolls of the acquisition period (March 2025 to February 2026);
    // 220 hours before the reduction.
    struct Caso { const char* codfun; double faltas; const char* horas; };
    const Caso casos[] = {
        {"000001", 5, "220.0000"},   // in no range: no days lost
        {"000002", 6, "176.0000"},   // "31": 6 days, r2(7.3334 x 6) = 44.00
        {"000003", 15, "132.0000"},  // "32": 12 days, r2(88.0008) = 88.00
        {"000004", 32, "88.0000"},   // "33": 18 days, r2(132.0012) = 132.00
        {"000005", 40, "0.0000"},    // "34": 30 days, r2(220.002) = 220.00
    };
    for (const Caso& c : casos) {
        ferias(c.codfun);
        ocorrencia(c.codfun, "202510", "F", "054", c.faltas, 0);
    }
    // Never below 0: 20 weekly hours give 100 hours, 30 days lost take 220.
    ferias("000006", {{"HR_SEMAN", 20}});
    ocorrencia("000006", "202510", "F", "054", 40, 0);
    // The first and the last acquisition month count (4 + 2 = 6, "31": 176 hours); what does
    // not: the months before and after it, rows of the vacation payroll, a row "35" or "30"
    // that would hold the count.
    ferias("000007");
    ocorrencia("000007", "202503", "F", "054", 4, 0);
    ocorrencia("000007", "202602", "F", "054", 2, 0);
    ocorrencia("000007", "202502", "F", "054", 10, 0);
    ocorrencia("000007", "202603", "F", "054", 10, 0);
    ocorrencia("000007", "202510", "I", "054", 10, 0);
    ocorrencia("000007", "202603", "I", "054", 10, 0);
    grava("TABELAS", {{"COD_TABELA", "30"}, {"COL1_TAB", 0.0}, {"COL2_TAB", 99.0}, {"COL3_TAB", 10.0}});
    grava("TABELAS", {{"COD_TABELA", "35"}, {"COL1_TAB", 0.0}, {"COL2_TAB", 99.0}, {"COL3_TAB", 10.0}});
    calcula();
    for (const Caso& c : casos) EXPECT_EQ(hours051(c.codfun), c.horas) << c.codfun;
    EXPECT_EQ(hours051("000006"), "0.0000");
    EXPECT_EQ(hours051("000007"), "176.0000");
    EXPECT_EQ(hours051("000001"), "220.0000");
}

TEST_F(FeriasTest, AveragesOverTheirWindows)
{
    ferias("000001");
    // Hour item 601 over the acquisition months March 2025 to February 2026, both included.
    ocorrencia("000001", "202502", "F", "601", 50, 0);    // before the window
    ocorrencia("000001", "202503", "F", "601", 40, 0);
    ocorrencia("000001", "202510", "F", "601", 35, 0);
    ocorrencia("000001", "202602", "F", "601", 25, 0);    // the month of DT_FINFERI counts
    ocorrencia("000001", "202603", "F", "601", 70, 0);    // after the window
    ocorrencia("000001", "202510", "D", "601", 70, 0);    // another payroll
    ocorrencia("000001", "202510", "F", "605", 10, 0);
    // Commissions, 3 months: the 3 months before the last acquisition month, 11/2025 to 01/2026.
    ocorrencia("000001", "202510", "F", "079", 0, 5000);  // before the window
    ocorrencia("000001", "202511", "F", "079", 0, 900);
    ocorrencia("000001", "202512", "F", "079", 0, 300);
    ocorrencia("000001", "202601", "F", "079", 0, 301);
    ocorrencia("000001", "202602", "F", "079", 0, 999);   // the last month is left out
    ocorrencia("000001", "202601", "F", "080", 0, 100);
    // Value items over the acquisition months.
    ocorrencia("000001", "202504", "F", "701", 0, 600);
    ocorrencia("000001", "202602", "F", "701", 0, 400);
    ocorrencia("000001", "202505", "F", "702", 0, 1000);
    OpcoesFerias o;
    o.meses = "3";
    calcula(o);
    // 551 = 100 / 12 = 8.33333 held 8.3333; 555 = 10 / 12 = 0.8333; 201 = r2(1501 / 3) = 500.33;
    // 202 = r2(100 / 3) = 33.33; 751 = r2(1000 / 12) = 83.33; 752 = 1000 / 12 to 5 = 83.3333.
    EXPECT_EQ(rows("000001", "202603", "I"), Rows({{"051", "220.0000", "0.00", "*"},
                                                  {"201", "0.0000", "500.33", "*"},
                                                  {"202", "0.0000", "33.33", "*"},
                                                  {"551", "8.3333", "0.00", "*"},
                                                  {"555", "0.8333", "0.00", "*"},
                                                  {"751", "0.0000", "83.33", "*"},
                                                  {"752", "0.0000", "83.33", "*"}}));
}

TEST_F(FeriasTest, WithoutWeeklyHoursOnlyTheCommissionAveragesAreWritten)
{
    ferias("000001", {{"HR_SEMAN", 0}});
    ocorrencia("000001", "202510", "F", "601", 12, 0);
    ocorrencia("000001", "202510", "F", "701", 0, 120);
    ocorrencia("000001", "202601", "F", "079", 0, 990);
    ocorrencia("000001", "202603", "I", "054", 10, 0, "");
    calcula();   // 12 months, the default: 990 / 12 = 82.50
    EXPECT_EQ(rows("000001", "202603", "I"), Rows({{"054", "10.0000", "0.00", ""}, {"201", "0.0000", "82.50", "*"}}));
}

TEST_F(FeriasTest, RolesWithoutItemAreNotedAndSkipped)
{
    plat::Query q(pasta);
    q.setSql("UPDATE FIXAOCOR SET FHISTORICO = '000' WHERE FCODIGO IN ('551', '068')");
    q.execSQL();
    q.setSql("DELETE FROM FIXAOCOR WHERE FCODIGO = '555'");
    q.execSQL();
    ferias("000001", {{"DT_IABOFER", QDate(2026, 3, 21)}, {"DT_FABOFER", QDate(2026, 3, 30)}});
    ocorrencia("000001", "202510", "F", "601", 12, 0);
    ocorrencia("000001", "202510", "F", "605", 12, 0);
    calcula();
    EXPECT_EQ(rows("000001", "202603", "I"), Rows({{"051", "220.0000", "0.00", "*"}}));
    EXPECT_TRUE(caixas.linhas.contains("Ocorrencia Fixa sem Historico:000 - Fix Oco: 551"));
    EXPECT_FALSE(caixas.linhas.contains("Ocorrencia Fixa sem Historico:000 - Fix Oco: 068"));
    EXPECT_EQ(caixas.mensagens, (QStringList{"Ocorrencia Fixa sem Historico:000 - Fix Oco: 068",
                                             QString::fromUtf8("Procedimento concluído!")}));
}

TEST_F(FeriasTest, TheSoldDaysBoxIsShownWithNoWriteBatchOpen)
{
    plat::Query q(pasta);
    q.setSql("UPDATE FIXAOCOR SET FHISTORICO = '000' WHERE FCODIGO = '068'");
    q.execSQL();
    ferias("000001", {{"DT_IABOFER", QDate(2026, 3, 21)}, {"DT_FABOFER", QDate(2026, 3, 30)}});
    QStringList respostas;
    caixas.aoMostrar = [&](const QString&) { respostas << GravaDeOutraEstacao(pasta); };
    calcula();
    ASSERT_EQ(caixas.mensagens.size(), 2);
    EXPECT_EQ(caixas.mensagens[0], "Ocorrencia Fixa sem Historico:000 - Fix Oco: 068");
    for (const QString& r : respostas) EXPECT_TRUE(r.startsWith(QLatin1String("GRAVADO"))) << r.toStdString();
}

TEST_F(FeriasTest, RefusalsWriteNothing)
{
    ferias("000001");
    struct Caso { const char* meses; const char* tipo; QString erro; };
    const Caso casos[] = {
        {"", "I", QString::fromUtf8("Informar o campo Meses para média de comissões!")},
        {"1x", "I", QString::fromUtf8("'1x' não é um número inteiro válido")},
        {"0", "I", QString::fromUtf8("Meses para média de comissões deve ser maior que zero!")},
        {"-3", "I", QString::fromUtf8("Meses para média de comissões deve ser maior que zero!")},
        {"99", "F", QString::fromUtf8("O cálculo de férias é feito com o Tipo Folha \"I\" da filial; o Tipo Folha "
                                      "atual é \"F\". Nada foi calculado.")},
    };
    for (const Caso& c : casos) {
        folha(QDate(2026, 3, 31), c.tipo);
        OpcoesFerias o;
        o.meses = QString::fromLatin1(c.meses);
        recusada([&] { return calcula(o); }, c.erro);
    }
    EXPECT_TRUE(caixas.mensagens.isEmpty());
}

TEST_F(FeriasTest, WhoIsCalculated)
{
    for (const char* c : {"000001", "000005", "000009"}) ferias(c);
    ferias("000002", {{"CALCULO", 4}});
    ferias("000003", {{"CONDICAO", 0}});
    ferias("000004", {{"CALC_FLAG", 1}});
    ferias("000006", {{"DT_INIFERI", QVariant()}});
    OpcoesFerias o;
    o.codInicial = "000005";   // only one edit filled: every employee
    calcula(o);
    for (const char* c : {"000001", "000005", "000009"}) EXPECT_EQ(hours051(c), "220.0000") << c;
    for (const char* c : {"000002", "000003", "000004", "000006"}) EXPECT_EQ(hours051(c), "none") << c;
    o.codFinal = "000008";
    plat::Query q(pasta);
    q.setSql("DELETE FROM OCORRENC");
    q.execSQL();
    calcula(o);
    EXPECT_EQ(hours051("000005"), "220.0000");
    EXPECT_EQ(hours051("000001"), "none");
    EXPECT_EQ(hours051("000009"), "none");

    // A range of employees none of whom takes a vacation: said, not "Procedimento concluído!".
    caixas.mensagens.clear();
    o.codInicial = "000002";
    o.codFinal = "000004";
    EXPECT_EQ(calcula(o), medias::FimMedias::NinguemCalculado);
    EXPECT_EQ(caixas.mensagens, QStringList{QString::fromUtf8("Nenhum funcionário foi calculado: confira a faixa de "
                                                              "códigos e a situação dos funcionários.")});
}

namespace {

// The vacation payroll's items, roles and rate tables of a whole calculation.
class FeriasExemplo : public FeriasTest {
protected:
    void SetUp() override
    {
        FeriasTest::SetUp();
        tabelasInssIrrf();
        // Vacation earnings: INSS, income tax of vacation, FGTS, and the base of the one-third.
        const std::initializer_list<std::pair<const char*, QVariant>> ferias = {
            {"HFLAGINPS", 3}, {"HFLAGIRRF", 3}, {"HFLAGFGTS", 1}, {"HFLAGFEN", 1}};
        item("051", ferias);
        item("551", ferias);
        plat::Query q(pasta);
        q.setSql("UPDATE HISTFP SET HPERC = 1.5 WHERE HCODIGO = '551'");
        q.execSQL();
        item("201", ferias);
        q.setSql("UPDATE HISTFP SET HPARAMETRO = 3 WHERE HCODIGO = '201'");
        q.execSQL();
        item("041", {{"HPARAMETRO", 3}, {"HFLAGINPS", 3}, {"HFLAGIRRF", 3}, {"HFLAGFGTS", 1}});
        item("068");   // the sold days: no incidence
        item("054", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
        papel("041", "041");
        itensGerados({"012", "020"}, {"013", "021", "031", "032", "036", "049", "058", "075"});
    }
};

} // namespace

TEST_F(FeriasExemplo, AVacationWithAveragesThroughTheEngine)
{
    // 4400.00 a month (20.00 an hour at 44 weekly hours), one dependant; 20 days of vacation from
    // 20/03/2026 to 08/04/2026 and 10 sold days; payroll of 31/03/2026; 7 absences typed in the
    // monthly payroll of November 2025; commission average over 6 months.
    ferias("000001", {{"VLR_SALAR", 4400.0}, {"DEPENDEN", 1}, {"DT_IGOZFER", QDate(2026, 3, 20)},
                      {"DT_FGOZFER", QDate(2026, 4, 8)}, {"DT_IABOFER", QDate(2026, 4, 9)},
                      {"DT_FABOFER", QDate(2026, 4, 18)}});
    ocorrencia("000001", "202511", "F", "054", 7, 0);
    ocorrencia("000001", "202502", "F", "601", 8, 0);     // before the acquisition
    ocorrencia("000001", "202504", "F", "601", 10, 0);
    ocorrencia("000001", "202508", "F", "601", 20, 0);
    ocorrencia("000001", "202602", "F", "601", 6, 0);
    ocorrencia("000001", "202603", "F", "601", 50, 0);    // after it
    ocorrencia("000001", "202507", "F", "079", 0, 500);   // before the 6 months
    ocorrencia("000001", "202510", "F", "079", 0, 600);
    ocorrencia("000001", "202512", "F", "079", 0, 900);
    ocorrencia("000001", "202602", "F", "079", 0, 700);   // the last month, left out
    OpcoesFerias o;
    o.meses = "6";
    EXPECT_EQ(calcula(o), medias::FimMedias::Concluido);
    // Rows of the calculation:
    //   051: 44 / 6 x 20 = 146.67 h. Absences 7 fall in "31": 6 days, r2(7.3334 x 6) = 44.00 h
    //        lost -> 102.67.
    //   068: 44 / 6 x 10 = 73.33 h.
    //   551: 10 + 20 + 6 = 36 h / 12 = 3.
    //   201: the 6 months before February 2026, August 2025 to January 2026,
    //        600 + 900 = 1500 / 6 = 250.00.
    //   20 days enjoyed and 10 sold pass the 24 days of right by 6: the 6 days lost come off,
    //   and the log says so.
    // The engine, vacation payroll "I", mode 3 (hourly rate 4400 / 220 = 20.00):
    //   051 = r2(102.67 x 20) = 2053.40; 068 = r2(73.33 x 20) = 1466.60; 551 = r2(r2(1.5 x 3) x 20)
    //   = 90.00; 201 = 250.00 as written.
    //   Vacation bases (INSS, income tax, FGTS, one-third): 2053.40 + 90.00 + 250.00 = 2393.40.
    //   058 = 4400.00. 041 = r2(2393.40 / 3) = 797.80; the vacation bases become 3191.20.
    //   049: 8 of the 20 days after 31/03: r4(8 / 20) = 0.4 x 3191.20 = 1276.48.
    //   012: INSS base 3191.20 in "012" (12%): 382.944 cut to 382.94; 013 = 3191.20.
    //   Income tax of vacation: 3191.20 - 189.59 - 382.94 = 2618.67 in "002":
    //   r2(196.40025) = 196.40 - 182.16 = 14.24 -> 020; 021 = 2618.67; 036 = 189.59, REFER 1.
    //   075 = r2(0.4 x 3191.20) = 1276.48; 031 = 3191.20; 032 = r2(255.296) = 255.30.
    //   No rounding in the vacation payroll. Earnings 2053.40 + 1466.60 + 90.00 + 250.00 + 797.80
    //   = 4657.80; deductions 382.94 + 14.24 = 397.18; net 4260.62.
    EXPECT_EQ(rows("000001", "202603", "I"), Rows({{"012", "0.0000", "382.94", "*"},
                                                  {"013", "0.0000", "3191.20", "*"},
                                                  {"020", "0.0000", "14.24", "*"},
                                                  {"021", "0.0000", "2618.67", "*"},
                                                  {"031", "0.0000", "3191.20", "*"},
                                                  {"032", "0.0000", "255.30", "*"},
                                                  {"036", "1.0000", "189.59", "*"},
                                                  {"041", "0.0000", "797.80", "*"},
                                                  {"049", "0.0000", "1276.48", "*"},
                                                  {"051", "102.6700", "2053.40", "*"},
                                                  {"058", "0.0000", "4400.00", "*"},
                                                  {"068", "73.3300", "1466.60", "*"},
                                                  {"075", "0.0000", "1276.48", "*"},
                                                  {"201", "0.0000", "250.00", "*"},
                                                  {"551", "3.0000", "90.00", "*"},
                                                  {"911", "0.0000", "397.18", "*"},
                                                  {"912", "0.0000", "4657.80", "*"},
                                                  {"913", "0.0000", "4260.62", "*"}}));
    EXPECT_EQ(caixas.linhas, QStringList{QString::fromUtf8("Funcionário 000001: 20 dias de gozo e 10 de abono passam dos 24 "
                                                             "dias de férias de direito (7 faltas); confira as datas de gozo e de abono")});

    // Run again without the undo: the same payroll, nothing counted twice.
    const Rows primeira = rows("000001", "202603", "I");
    calcula(o);
    EXPECT_EQ(rows("000001", "202603", "I"), primeira);
}

TEST_F(FeriasTest, TheFormFromTheMenu)
{
    RegistroForms::instancia().limpa();
    RegistraFormsCalculo();
    const ComandoMenu* cmd = ComandoPorHandler("Frias2Click");
    ASSERT_NE(cmd, nullptr);
    EXPECT_TRUE(RegistroForms::instancia().registrado(cmd->classe));
    ferias("000001");
    plat::ScriptedMessages msgs;
    QPointer<QWidget> w = ExecutaComando(*cmd);
    auto* f = qobject_cast<TfoCalcFeriasMedias*>(w.data());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(foCalcFeriasMedias.data(), f);
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Calculo das Férias e Médias"));
    EXPECT_EQ(f->ewMes9->text(), "12");
    EXPECT_EQ(f->DbTipoFolha->text(), "I");
    EXPECT_EQ(f->DbDataFolha->text(), "31/03/2026");
    f->ewMes9->clear();
    f->Button1->click();
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Informar o campo Meses para média de comissões!")});
    f->ewMes9->setText("12");
    f->Button1->click();
    EXPECT_EQ(hours051("000001"), "220.0000");
    EXPECT_TRUE(f->Memo1->toPlainText().contains(QString::fromUtf8("Histórico da ocorrencia não localizado: 051")));
    f->resize(520, 360);
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/calc_ferias_medias.png"));
    f->eFtCodInicial->setText("000001");
    f->eFtCodFinal->setText("000002");
    f->Button2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(foCalcFeriasMedias.isNull());
    // The range comes back with the next instance.
    auto* g = new TfoCalcFeriasMedias();
    EXPECT_EQ(g->eFtCodInicial->text(), "000001");
    EXPECT_EQ(g->eFtCodFinal->text(), "000002");
    g->close();
    RegistroForms::instancia().limpa();
}

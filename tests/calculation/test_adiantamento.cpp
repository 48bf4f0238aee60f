// The salary advance: the amount and its rounding, the base choices, the range and skip rules,
// the rows written and the net rows.
#include "calculation/adiantamento.h"
#include "calculation/focalcadiantamento.h"

#include "calcfixture.h"

#include "shell/globais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The two functions are checked without a database, the result of one fed to the other:
// ValorAdiantamento takes the percentage of the base, ArredondaAdiantamento raises it to the next
// multiple of the unit. For 2701.75 at 40% that is 1080.70; by 0.25 it makes 4322.8 units, so 4323
// units, 1080.75.
TEST(Adiantamento, AmountAndRounding)
{
    // The amounts are texts, so Moeda reads their decimals as written and no binary double comes
    // between the case and the expected value.
    struct Caso { const char* perc; const char* base; bool horista; int hrSeman; const char* unidade; const char* esperado; };
    const Caso casos[] = {
        {"40", "1234.56", false, 44, "10", "500"},       // 493.8240 up to 500.00
        {"50", "1000", false, 44, "10", "500"},          // already a multiple
        {"40", "1251.25", false, 44, "10", "510"},       // 500.50 up to 510.00
        {"40", "1234.56", false, 44, "0", "493.824"},    // no unit: unrounded, four decimals
        {"40", "10", true, 44, "10", "880"},             // hourly: 4.0000 x 44 x 5
        {"40", "15", true, 30, "10", "900"},             // hourly: 6.0000 x 30 x 5
        {"40", "12.34", true, 36, "0", "888.48"},        // r2(4.9360 x 180) = 888.48
        {"40", "15", true, 0, "10", "0"},                // no weekly hours: no month's hours
        {"40", "1000", false, 0, "0", "400"},            // the hours do not touch a monthly salary
        {"40", "2701.75", false, 44, "0.50", "1081"},    // 1080.70 up to the next 0.50
        {"40", "2701.75", false, 44, "0.25", "1080.75"},
        {"40", "2700", false, 44, "0.25", "1080"},       // a multiple of 0.25 stays
        {"33", "1000", false, 44, "1", "330"},
        {"33.33", "1000", false, 44, "5", "335"},        // 333.30: Trunc 333 / 5 = 66 -> 330 + 5
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ArredondaAdiantamento(ValorAdiantamento(Moeda(c.perc), Moeda(c.base), c.horista, c.hrSeman),
                                        Moeda(c.unidade)),
                  Moeda(c.esperado))
            << c.perc << "% of " << c.base << " unit " << c.unidade;
    // The percentage alone keeps its four decimals: rounding to the unit is left to
    // ArredondaAdiantamento.
    EXPECT_EQ(ValorAdiantamento(Moeda("40"), Moeda("1234.56"), false, 44), Moeda("493.824"));
}

// Adds to CalcTest the items an advance writes and the roles that lead to them. A test then
// registers employees, runs adianta and reads the rows of payroll type "A" back with linhas.
class AdiantamentoTest : public CalcTest {
protected:
    void SetUp() override
    {
        // Runs first: the items and roles below are added to the company it prepares.
        CalcTest::SetUp();
        // HPRODESC 1 makes 043 an earning, the kind that also feeds the totals; one test below
        // changes it to 2 and the totals disappear.
        item("043", {{"HPRODESC", 1}, {"HPARAMETRO", 3}});
        item("912", {{"HPARAMETRO", 3}});
        item("913", {{"HPARAMETRO", 3}});
        papel("043", "043");
        // Here the role's code and the item's differ: the rows are written under 912 and 913,
        // never under 026 or 028, and the tests look for them there.
        papel("026", "912");
        papel("028", "913");
    }
    // Sets the rounding unit that the advance reads from the branch's FVALOR. It has to be called
    // before adianta to have an effect on that run.
    void filialUnidade(double unidade)
    {
        plat::Table f(pasta, "FILIAL.db");
        f.open();
        f.first();
        f.edit();
        f.fieldByName("FVALOR").setAsFloat(unidade);
        f.post();
    }
    // Each call uses a new CalculoAdiantamento and drops it, log included. A test that checks the
    // log keeps its own object and reads linhas after executa.
    int adianta(OpcoesAdiantamento o = {}) { return CalculoAdiantamento().executa(o); }
    // Counts the rows of type "A" of every employee and month, so 0 shows that a run left nothing
    // behind, not even a total.
    int contaLinhasA()
    {
        plat::Query q(pasta);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM OCORRENC WHERE TIPOFOLHA = 'A'"));
        q.open();
        return int(q.field(0).asInteger());
    }
};

// 40% of 1234.56 is 493.824, up to 500.00 with the unit of 10. The first run, without
// gravaLiquido, writes 043 alone; the second adds both totals, equal to the advance because it is
// the payroll's only amount.
TEST_F(AdiantamentoTest, RowsOfTheAdvancePayrollWithTheOptionalNet)
{
    filialUnidade(10);
    funcionario("000001", {{"PERC_ADI", 40.0}, {"VLR_SALAR", 1234.56}});
    EXPECT_EQ(adianta(), 1);
    EXPECT_EQ(linhas("000001", "A"), (std::vector<Linha>{{"043", "0.00", "500.00", "", "*"}}));

    OpcoesAdiantamento o;
    o.gravaLiquido = true;
    adianta(o);   // the row of the first run is updated in place
    EXPECT_EQ(linhas("000001", "A"), (std::vector<Linha>{{"043", "0.00", "500.00", "", "*"},
                                                        {"912", "0.00", "500.00", "", "*"},
                                                        {"913", "0.00", "500.00", "", "*"}}));
}

TEST_F(AdiantamentoTest, AnItemOfKindBaseWritesOnlyItsOwnRow)
{
    // Changed after SetUp has created the item as an earning. With kind 2 the amount belongs to no
    // total, so gravaLiquido adds neither 912 nor 913.
    plat::Query q(pasta);
    q.setSql("UPDATE HISTFP SET HPRODESC = 2 WHERE HCODIGO = '043'");
    q.execSQL();
    funcionario("000001", {{"PERC_ADI", 50.0}, {"VLR_SALAR", 1000.0}});
    OpcoesAdiantamento o;
    o.gravaLiquido = true;
    adianta(o);
    EXPECT_EQ(linhas("000001", "A"), (std::vector<Linha>{{"043", "0.00", "500.00", "", "*"}}));
}

// Three employees separate the cases: a base item with an amount, one with 0.00, and an
// hourly-paid employee, whose rate of 10.00 must be multiplied by the month's hours only when the
// salary is the base.
TEST_F(AdiantamentoTest, BaseChoices)
{
    funcionario("000001", {{"PERC_ADI", 50.0}, {"VLR_SALAR", 1000.0}});
    funcionario("000002", {{"PERC_ADI", 50.0}, {"VLR_SALAR", 1000.0}});
    funcionario("000003", {{"PERC_ADI", 50.0}, {"VLR_SALAR", 10.0}, {"TIPO_PAG", 5}});
    grava("OCORRENC", {{"OCORRANO", "2026"}, {"OCORRMES", "02"}, {"TIPOFOLHA", "F"}, {"HCODIGO", "700"},
                       {"CODFUN", "000001"}, {"VALOR", 3000.0}});
    // A row with 0.00 is not the same as no row: it is the base and gives no advance, while a
    // missing row falls back to the salary.
    grava("OCORRENC", {{"OCORRANO", "2026"}, {"OCORRMES", "02"}, {"TIPOFOLHA", "F"}, {"HCODIGO", "700"},
                       {"CODFUN", "000002"}, {"VALOR", 0.0}});
    grava("OCORRENC", {{"OCORRANO", "2026"}, {"OCORRMES", "02"}, {"TIPOFOLHA", "F"}, {"HCODIGO", "700"},
                       {"CODFUN", "000003"}, {"VALOR", 200.0}});
    OpcoesAdiantamento o;
    // "Não" moves the base from the salary to item ocorrBase of month anoMesBase: 50% of 3000.00
    // is 1500.00 for 000001.
    o.baseSalario = QString::fromUtf8("Não");
    o.anoMesBase = "202602";
    o.ocorrBase = "700";
    adianta(o);
    EXPECT_EQ(linhas("000001", "A"), (std::vector<Linha>{{"043", "0.00", "1500.00", "", "*"}}));
    EXPECT_TRUE(linhas("000002", "A").empty());   // the item's VALOR 0: no advance
    // An item's amount is not an hourly rate: no x 220 for the hourly-paid employee.
    EXPECT_EQ(linhas("000003", "A"), (std::vector<Linha>{{"043", "0.00", "100.00", "", "*"}}));

    o.anoMesBase = "202601";   // no row of the base item: the salary
    // The same employees run again, so the calculated 100.00 of 000003 is replaced: 50% of the
    // rate is 5.00, x 220 h = 1100.00. 000002, skipped before, now gets 50% of 1000.00.
    adianta(o);
    EXPECT_EQ(linhas("000002", "A"), (std::vector<Linha>{{"043", "0.00", "500.00", "", "*"}}));
    EXPECT_EQ(linhas("000003", "A"), (std::vector<Linha>{{"043", "0.00", "1100.00", "", "*"}}));
}

TEST_F(AdiantamentoTest, RangeAndSkips)
{
    funcionario("000005", {{"PERC_ADI", 40.0}});
    funcionario("000010", {{"PERC_ADI", 40.0}});
    // From here to 000014 each employee has one single reason to be skipped, so a failure names
    // the rule that broke through the code printed with it.
    funcionario("000011", {{"PERC_ADI", 40.0}, {"CALC_FLAG", 1}});
    funcionario("000012", {{"PERC_ADI", 40.0}, {"CONDICAO", 0}});
    funcionario("000013", {{"PERC_ADI", 40.0}, {"CALCULO", 4}});
    funcionario("000014", {{"PERC_ADI", 0.0}});
    funcionario("000020", {{"PERC_ADI", 40.0}});
    OpcoesAdiantamento o;
    o.codInicial = "000010";   // final code empty: every employee from there to the end
    // 000010 and 000020: the initial code itself is part of the range, and the four between them
    // are skipped.
    EXPECT_EQ(adianta(o), 2);
    EXPECT_TRUE(linhas("000005", "A").empty());
    EXPECT_EQ(linhas("000010", "A").size(), 1u);
    for (const char* c : {"000011", "000012", "000013", "000014"}) EXPECT_TRUE(linhas(c, "A").empty()) << c;
    EXPECT_EQ(linhas("000020", "A").size(), 1u);

    o.codInicial = "000001";
    o.codFinal = "000009";
    // The count is of this run alone; the rows that the first run wrote for 000010 and 000020 do
    // not enter it.
    EXPECT_EQ(adianta(o), 1);
    EXPECT_EQ(linhas("000005", "A").size(), 1u);
}

// A negative percentage gave a negative advance (-1,000.00 for -50% of 2,000.00) that the
// monthly engine then deducted as a credit.
TEST_F(AdiantamentoTest, ANegativePercentageRefusesTheEmployeeWithANote)
{
    funcionario("000001", {{"PERC_ADI", -50.0}, {"VLR_SALAR", 2000.0}, {"NOME", "ANA"}});
    funcionario("000002", {{"PERC_ADI", 40.0}, {"VLR_SALAR", 1000.0}});
    CalculoAdiantamento c;
    OpcoesAdiantamento o;
    o.gravaLiquido = true;
    // The refusal stops only the employee concerned: the run goes on and 000002 gets the advance
    // and both totals.
    EXPECT_EQ(c.executa(o), 1);
    EXPECT_TRUE(linhas("000001", "A").empty());
    EXPECT_EQ(linhas("000002", "A").size(), 3u);
    EXPECT_EQ(c.linhas, QStringList{QString::fromUtf8("Funcionário 000001 - ANA: % Adicional negativo (-50,00); adiantamento não calculado")});
}

TEST_F(AdiantamentoTest, AMissingRoleWritesNothing)
{
    plat::Query q(pasta);
    // Item 043 stays in the catalogue; only the role that leads to it goes. Without it the run
    // does not fall back to the item of the same code and returns 0.
    q.setSql("DELETE FROM FIXAOCOR WHERE FCODIGO = '043'");
    q.execSQL();
    funcionario("000001", {{"PERC_ADI", 40.0}});
    EXPECT_EQ(adianta(), 0);
    EXPECT_TRUE(linhas("000001", "A").empty());
}

TEST_F(AdiantamentoTest, ATypedRowIsNeverTakenOverAndTheAmountNotWrittenIsLogged)
{
    // 40% of 2000.00 = 800.00 for both; one typed an advance of 123.45, the other a net of 50.00.
    filialUnidade(10);
    funcionario("000001", {{"PERC_ADI", 40.0}, {"VLR_SALAR", 2000.0}});
    funcionario("000002", {{"PERC_ADI", 40.0}, {"VLR_SALAR", 2000.0}});
    // The empty flag marks a typed row, against "*" for a calculated one. A run may replace only
    // the latter.
    evento("000001", "043", 0, 123.45, "", "A");
    evento("000002", "913", 0, 50.00, "", "A");
    OpcoesAdiantamento o;
    o.gravaLiquido = true;
    CalculoAdiantamento c;
    // Both count although one of the amounts was refused for each: 000001 still gets its totals,
    // 000002 its advance and 912.
    EXPECT_EQ(c.executa(o), 2);
    // The typed advance stays and is what the totals hold; the typed net stays as well.
    EXPECT_EQ(linhas("000001", "A"), (std::vector<Linha>{{"043", "0.00", "123.45", "", ""},
                                                        {"912", "0.00", "123.45", "", "*"},
                                                        {"913", "0.00", "123.45", "", "*"}}));
    EXPECT_EQ(linhas("000002", "A"), (std::vector<Linha>{{"043", "0.00", "800.00", "", "*"},
                                                        {"912", "0.00", "800.00", "", "*"},
                                                        {"913", "0.00", "50.00", "", ""}}));
    // One line for each typed row kept, with the amount that was calculated for it. The totals of
    // 000001 follow the typed 123.45 and need no line of their own.
    EXPECT_EQ(c.linhas, (QStringList{
                            QString::fromUtf8("Funcionário 000001 FUNC 000001: ocorrência 043 digitada mantida; valor "
                                              "calculado 800,00 não gravado"),
                            QString::fromUtf8("Funcionário 000002 FUNC 000002: ocorrência 913 digitada mantida; valor "
                                              "calculado 800,00 não gravado")}));
}

TEST_F(AdiantamentoTest, ASalaryThatIsNoAmountGivesNoAdvanceAndALogLine)
{
    // The statements must stay in the order of the codes: the loop registers employee n just
    // before running the nth, which then replaces the valid row's salary.
    const char* const sqls[] = {"UPDATE CADFUN SET VLR_SALAR = NULL WHERE CODFUN = '000001'",
                                "UPDATE CADFUN SET VLR_SALAR = 'abc' WHERE CODFUN = '000002'",
                                "UPDATE CADFUN SET VLR_SALAR = -2200 WHERE CODFUN = '000003'"};
    QStringList esperadas;
    int n = 0;
    for (const char* sql : sqls) {
        const QByteArray cod = QByteArray::number(++n).rightJustified(6, '0');
        funcionario(cod.constData(), {{"PERC_ADI", 40.0}});
        plat::Query q(pasta);
        q.setSql(QString::fromLatin1(sql));
        q.execSQL();
        esperadas << QString::fromUtf8("Funcionário ") + QString::fromLatin1(cod) + QStringLiteral(" FUNC ") +
                         QString::fromLatin1(cod) +
                         QString::fromUtf8(": sem salário (VLR_SALAR vazio, inválido ou negativo); adiantamento não calculado");
    }
    // The percentage decides first: with 0 the empty salary is not even reported.
    funcionario("000004", {{"PERC_ADI", 0.0}, {"VLR_SALAR", QVariant()}});   // no advance asked: no line
    CalculoAdiantamento c;
    EXPECT_EQ(c.executa({}), 0);
    EXPECT_EQ(contaLinhasA(), 0);
    EXPECT_EQ(c.linhas, esperadas);
}

TEST_F(AdiantamentoTest, TheFormShowsTheLogAndSaysWhenNobodyGotAnAdvance)
{
    funcionario("000001", {{"PERC_ADI", 40.0}, {"VLR_SALAR", 1000.0}});
    evento("000001", "043", 0, 123.45, "", "A");
    funcionario("000002", {{"PERC_ADI", 40.0}, {"VLR_SALAR", QVariant()}});
    // Must exist before the click, so that the form's message is collected here for the check.
    plat::ScriptedMessages msgs;
    auto* f = new TfoCalcAdiantamento();
    f->show();
    // With both codes empty the range is open at both ends and takes in the two employees.
    f->eFtCodInicial->clear();
    f->eFtCodFinal->clear();
    f->Button1->click();
    // Nobody counts: the typed advance of 000001 stands and no totals were asked for, so no row
    // was written for either employee. The reasons are in the memo, one line per employee.
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Nenhum funcionário foi calculado: confira a faixa de códigos e a "
                                                          "situação dos funcionários.")});
    EXPECT_EQ(f->Memo1->toPlainText(),
              QString::fromUtf8("Funcionário 000001 FUNC 000001: ocorrência 043 digitada mantida; valor calculado 400,00 "
                                "não gravado\nFuncionário 000002 FUNC 000002: sem salário (VLR_SALAR vazio, inválido ou "
                                "negativo); adiantamento não calculado"));
    EXPECT_EQ(linhas("000001", "A"), (std::vector<Linha>{{"043", "0.00", "123.45", "", ""}}));
    f->resize(560, 420);
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/calc_adiantamento_log.png"));
    f->close();
}

TEST_F(AdiantamentoTest, TheFormPresetsAndRuns)
{
    // Set before the form is created, which takes both ends of its range from it.
    G().CodFunEscolhido = "000001";
    funcionario("000001", {{"PERC_ADI", 40.0}, {"VLR_SALAR", 1000.0}});
    plat::ScriptedMessages msgs;
    auto* f = new TfoCalcAdiantamento();
    f->show();
    EXPECT_EQ(f->windowTitle(), "Calculo do Adiantamento");
    EXPECT_EQ(f->eFtCodInicial->text(), "000001");
    EXPECT_EQ(f->eFtCodFinal->text(), "000001");
    EXPECT_EQ(f->eAnoMesBase->text(), "202603");
    EXPECT_EQ(f->eBaseSalario->currentText(), "Sim");
    if (qEnvironmentVariableIsSet("PAYMORA_CALC_PNG")) f->grab().save(qEnvironmentVariable("PAYMORA_CALC_PNG") + "/adiantamento.png");
    f->Button1->click();
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Procedimento concluído!")});
    EXPECT_EQ(linhas("000001", "A"), (std::vector<Linha>{{"043", "0.00", "400.00", "", "*"}}));
    f->close();
    // The global outlives the test; left set, it would preset the range of a form opened by a
    // later one.
    G().CodFunEscolhido.clear();
}

// Follows the amount from payroll "A" into the monthly one: the advance has to be written before
// calcula, which brings it in as the deduction 053.
TEST_F(AdiantamentoTest, TheNextMonthlyCalculationDeductsTheAdvance)
{
    filialUnidade(10);
    item("053", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
    papel("053", "053");
    funcionario("000001", {{"PERC_ADI", 40.0}, {"VLR_SALAR", 1234.56}});
    adianta();
    calcula();
    // Without this flag the test would pass when no 053 row exists, since the checks in the loop
    // would never run.
    bool deduzido = false;
    for (const Linha& l : linhas("000001"))
        if (l.hcodigo == "053") {
            // The rounded 500.00 that was paid is deducted, not the 493.82 of the bare percentage.
            EXPECT_EQ(l.valor, "500.00");
            EXPECT_EQ(l.flag, "*");
            deduzido = true;
        }
    EXPECT_TRUE(deduzido);
}

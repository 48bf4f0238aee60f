// The shift hours of the monthly payroll: one hour row per column of the shift kinds, written
// with the placeholder amount and priced by the events loop.
#include "calcfixture.h"

#include <gtest/gtest.h>

namespace {

struct Colunas {
    // Each field feeds the item of one role: normais 077, adicional 605, extra50 601, extra100
    // 604, n40e50 097, n40e100 098, reduzidas 090, lei 091. The zero defaults let a test name only
    // the columns it needs, since a column whose total stays zero gets no row.
    double normais = 0, adicional = 0, extra50 = 0, extra100 = 0, n40e50 = 0, n40e100 = 0, reduzidas = 0, lei = 0;
};

class PlantoesTest : public CalcTest {
protected:
    void SetUp() override
    {
        CalcTest::SetUp();
        // Each column's role under its own item, amounts kept as written (rule 3).
        for (const char* r : {"077", "605", "601", "604", "097", "098", "090", "091"}) {
            item(r, {{"HPARAMETRO", 3}});
            // Role and item share one code, so an expected row can be read directly as the column
            // it came from.
            papel(r, r);
        }
    }
    // Another pricing rule for a column's item.
    void regra(const char* hcodigo, int hparametro)
    {
        // An UPDATE changes nothing when the code is absent, so call this only for items SetUp has
        // already created.
        plat::Query q(pasta);
        q.setSql(QStringLiteral("UPDATE HISTFP SET HPARAMETRO = :p WHERE HCODIGO = :h"));
        q.setParam(QStringLiteral("p"), hparametro);
        q.setParam(QStringLiteral("h"), QString::fromLatin1(hcodigo));
        q.execSQL();
    }
    void plantao(const char* codigo, const Colunas& c)
    {
        // The 99 in HRS_PLANTA is in no expected total. Reading that column by mistake would
        // therefore break the sums.
        grava("PLANTOES", {{"COD_PLANTA", codigo}, {"NOME", "PLANTAO"}, {"HRS_NORMA", c.normais},
                           {"ADIC_NOT", c.adicional}, {"EXTRA_50", c.extra50}, {"EXTRA_100", c.extra100},
                           {"N40_EXT50", c.n40e50}, {"N40_EXT100", c.n40e100}, {"HRS_REDUC", c.reduzidas},
                           {"HRS_PLANTA", 99.0}, {"CALC_LEI", c.lei}});
    }
    // A kind's columns are each multiplied by quantidade, which may be fractional or negative. The
    // defaults place the row in the payroll being calculated, and the year is fixed at 2026.
    void movimento(const char* codfun, const char* codigo, double quantidade, const char* tipo = "F",
                   const char* mes = "03")
    {
        grava("MOVPLANT", {{"PLANT_ANO", "2026"}, {"PLANT_MES", mes}, {"TIPOFOLHA", tipo}, {"CODFUN", codfun},
                           {"COD_PLANTA", codigo}, {"QUANTIDADE", quantidade}});
    }
    // Only the shift hours and the events loop.
    void calculaSoPlantoes()
    {
        calcula({}, {}, true, [](MotorCalculo& m) {
            // This relies on the shift hours being the first step before the events. If another
            // step were put ahead of them, the tests using this helper would keep the wrong one.
            m.passosAntesEventos.resize(1);
            m.passosGerados.clear();
        });
    }
    // Describes a row the loop has reached under rule 3: the placeholder 1.00 stays and the cost
    // centre is filled in. Rows with another rule, or with none, must be spelled out in full.
    static Linha hora(const char* item, const char* refer) { return {item, refer, "1.00", "CC01", "*"}; }
};

} // namespace

TEST_F(PlantoesTest, TotalsByColumnOverTheMonthsShiftRows)
{
    funcionario("000001");
    funcionario("000002");
    plantao("A", {.normais = 12, .adicional = 2});
    plantao("B", {.normais = 6, .extra100 = 1.5, .n40e50 = 0.5});
    plantao("C", {.normais = 7.333, .n40e100 = 1, .reduzidas = 0.25, .lei = 1});
    movimento("000001", "A", 2);      // 077 24.00, 605 4.00
    movimento("000001", "B", 3);      // 077 18.00, 604 4.50, 097 1.50
    movimento("000001", "C", 2.5);    // 077 18.33 (18.3325), 098 2.50, 090 0.63 (0.625), 091 2.50
    movimento("000001", "Z", 4);      // no such kind: adds nothing
    // Not read: another employee, another month, the vacation payroll.
    movimento("000002", "A", 5);
    // Were this row read, it would add 7 x 6 = 42 hours to 077; the vacation row below would add 9
    // x 12 = 108.
    movimento("000001", "B", 7, "F", "02");
    movimento("000001", "A", 9, "I");
    calculaSoPlantoes();
    // No shift of the month has overtime at 50%: no 601 row.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{hora("077", "60.33"), hora("090", "0.63"), hora("091", "2.50"),
                                                    hora("097", "1.50"), hora("098", "2.50"), hora("604", "4.50"),
                                                    hora("605", "4.00")}));
    // The second employee's own total: 5 x 12 = 60.00 and 5 x 2 = 10.00, with nothing carried over
    // from the first.
    EXPECT_EQ(linhas("000002"), (std::vector<Linha>{hora("077", "60.00"), hora("605", "10.00")}));
    // Each shift row's hours are rounded to the cent before they are added.
    plat::Table t(pasta, QStringLiteral("OCORRENC.db"));
    t.open();
    // Two decimals could not tell the cases apart for 077: adding first gives 60.3325, which also
    // shows as 60.33. At four decimals the rounding of each row is visible, and 090 likewise holds
    // 0.6300 and not 0.6250.
    for (auto [item, horas] : {std::pair{"077", "60.3300"}, {"090", "0.6300"}}) {
        ASSERT_TRUE(t.findKey({{QStringLiteral("OCORRANO"), QStringLiteral("2026")}, {QStringLiteral("OCORRMES"), QStringLiteral("03")},
                               {QStringLiteral("TIPOFOLHA"), QStringLiteral("F")}, {QStringLiteral("HCODIGO"), QString::fromLatin1(item)},
                               {QStringLiteral("CODFUN"), QStringLiteral("000001")}}));
        EXPECT_EQ(MoedaCampo(t.fieldByName(QStringLiteral("REFER"))).texto(4), QString::fromLatin1(horas)) << item;
    }
    // The unknown kind Z is passed over without a line in the log.
    EXPECT_TRUE(interacao.linhas.isEmpty()) << interacao.linhas.join(" | ").toStdString();
}

TEST_F(PlantoesTest, NegativeQuantityLowersTheTotalsAndNothingAtOrBelowZeroIsWritten)
{
    funcionario("000001");
    plantao("A", {.normais = 8, .adicional = 2, .extra50 = 1});
    plantao("B", {.normais = 8, .extra50 = 1});
    movimento("000001", "A", 2);    // 077 16, 605 4, 601 2
    movimento("000001", "B", -3);   // 077 -24, 601 -3
    calculaSoPlantoes();
    // The month's total decides, not the sign of a single row: 077 ends at 16 - 24 = -8 and 601 at
    // 2 - 3 = -1, so both are left out, while 605 keeps the 4 hours of kind A.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{hora("605", "4.00")}));
}

TEST_F(PlantoesTest, OnlyTheMonthlyPayrollOfAnEmployeeWhoIsCalculated)
{
    plantao("A", {.normais = 12});
    struct Caso { const char* tipoFolha; int calculo; bool horas; };
    // The first case is the control. Each of the others changes one thing, the payroll type or
    // CALCULO, so a missing row can be put down to that change.
    const Caso casos[] = {{"F", 1, true}, {"A", 1, false}, {"I", 1, false}, {"F", 4, false}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipoFolha) + " CALCULO " + std::to_string(c.calculo));
        // A new code per case, "000001" to "000004", keeps the rows of earlier cases, which stay
        // in the folder, out of the later checks.
        const QByteArray cod = QByteArray::number(++n).rightJustified(6, '0');
        funcionario(cod.constData(), {{"CALCULO", c.calculo}});
        // The shift row carries the case's own payroll type, so an empty result cannot come from a
        // type mismatch between the row and the branch.
        movimento(cod.constData(), "A", 2, c.tipoFolha);
        plat::Table f(pasta, QStringLiteral("FILIAL.db"));
        f.open();
        f.first();
        f.edit();
        f.fieldByName(QStringLiteral("TIPO_FOL")).setAsString(QString::fromLatin1(c.tipoFolha));
        f.post();
        f.close();
        // Unlike calculaSoPlantoes, this keeps all the steps before the events and drops only the
        // generated ones, whose rows would make the emptiness check meaningless.
        calcula(QString::fromLatin1(cod), QString::fromLatin1(cod), true, [](MotorCalculo& m) { m.passosGerados.clear(); });
        const auto l = linhas(cod.constData(), c.tipoFolha);
        EXPECT_EQ(!l.empty(), c.horas);
    }
}

TEST_F(PlantoesTest, TheLoopPricesTheHoursAndWarnsOfARowNoRuleReaches)
{
    // A cost centre other than the usual CC01 shows that the priced rows take it from the
    // employee.
    funcionario("000001", {{"CENTCUSTO", "PLT"}});
    regra("077", 1);   // 2200 / 220 an hour
    regra("605", 0);   // no pricing rule
    plantao("A", {.normais = 12, .adicional = 2, .extra50 = 1});
    movimento("000001", "A", 2);
    Acumuladores visto;
    // The only generated step left copies the accumulators as they stand after the events loop,
    // before any other step could change them.
    calcula({}, {}, true, [&](MotorCalculo& m) {
        m.passosGerados = {{1, "captura", [&](MotorCalculo& m) { visto = m.acum(); }}};
    });
    // 077: r2(24 x 2200 / 220) = 240.00; 601 keeps 1.00 by rule 3, so it counts; 605 stays 1.00.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"077", "24.00", "240.00", "PLT", "*"},
                                                    {"601", "2.00", "1.00", "PLT", "*"},
                                                    {"605", "4.00", "1.00", "", "*"}}));
    // 240.00 from 077 plus 1.00 from 601. Counting the unpriced 605 as well would give 242.
    EXPECT_EQ(visto.TotalProventos, Moeda("241"));
    EXPECT_EQ(interacao.linhas, QStringList{QString::fromUtf8(
                                    "Funcionário 000001 FUNC 000001: ocorrência 605 sem regra de cálculo, ficou com o "
                                    "valor provisório 1,00")});
}

TEST_F(PlantoesTest, ColumnsAreWrittenInTheirOrderAndMissingRolesSkipOnlyTheirColumn)
{
    // Every role under one unconfigured item: the messages come in column order and the last
    // column written holds the row.
    {
        plat::Query q(pasta);
        q.setSql(QStringLiteral("UPDATE FIXAOCOR SET FHISTORICO = '000'"));
        q.execSQL();
        // With its role row gone, column 098 is skipped silently: it has hours here, yet no
        // message is expected for it.
        q.setSql(QStringLiteral("DELETE FROM FIXAOCOR WHERE FCODIGO = '098'"));
        q.execSQL();
    }
    funcionario("000001");
    // The amounts all differ and the quantity is 1, so the figure left in the shared row tells
    // which column wrote it.
    plantao("A", {.normais = 1, .adicional = 2, .extra50 = 3, .extra100 = 4, .n40e50 = 5, .n40e100 = 6,
                  .reduzidas = 7, .lei = 8});
    movimento("000001", "A", 1);
    calculaSoPlantoes();
    QStringList esperadas;
    for (const char* r : {"077", "605", "601", "604", "097", "090", "091"})
        esperadas << QStringLiteral("Ocorrencia Fixa sem Historico:") + QString::fromLatin1(r)
                  << QStringLiteral("Corrija a Ocorrencia Fixa e Descalcule a Folha");
    EXPECT_EQ(interacao.mensagens, esperadas);
    // No item "000" in the catalogue: the loop leaves the row alone and logs it.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"000", "8.00", "1.00", "", "*"}}));
}

TEST_F(PlantoesTest, ASecondRunWithoutTheUndoTakesTheNewTotals)
{
    funcionario("000001");
    regra("077", 1);
    plantao("A", {.normais = 12, .extra50 = 1});
    plantao("B", {.normais = 6});
    movimento("000001", "A", 2);
    calculaSoPlantoes();
    // 601 has a row here so that the second run has something stale to clear.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"077", "24.00", "240.00", "CC01", "*"}, hora("601", "2.00")}));
    // Kind A is gone from the month, kind B comes in.
    {
        plat::Query q(pasta);
        q.setSql(QStringLiteral("DELETE FROM MOVPLANT WHERE COD_PLANTA = 'A'"));
        q.execSQL();
    }
    movimento("000001", "B", 3);
    calculaSoPlantoes();
    // 077 is replaced and priced again, 3 x 6 = 18 hours at 10.00, not added to the earlier 24.
    // The 601 row of the first run must disappear, as no remaining shift has overtime at 50%.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"077", "18.00", "180.00", "CC01", "*"}}));
}

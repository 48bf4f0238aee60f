// Each block of the generated items on an in-memory calculation: its conditions by payroll
// type and mode, its formula and the rows it writes.
#include "calculation/itensfolha.h"
#include "contextomemoria.h"

#include <gtest/gtest.h>

using namespace calc;
using teste::ContextoMemoria;
using teste::Escrita;

namespace {

// Runs the blocks of GeradorItens against an in-memory context and compares the rows each writes,
// in writing order, with amounts worked out by hand. The fixture supplies a complete monthly
// payroll; a test changes a few inputs, sets the accumulators and earlier rows the block reads,
// builds a generator and calls the block. Order matters where one block leaves a result for
// another: the transport voucher needs the contract salary, and income tax needs the INSS, from
// the same generator. Clearing escritas between scenarios removes only the list of rows, so
// accumulators, earlier rows and inputs carry over unless a test resets them. The last test
// crosses the blocks with the four payroll types.
Moeda M(const char* t) { return Moeda(t); }
// Kind given to a role or catalogue item. It decides the total a row feeds: a Desconto row raises
// TotalDescontos and a Provento row raises TotalProventos.
enum { Desconto = 0, Provento = 1, Base = 2 };

// GoogleTest builds a new fixture for each test, so changes to e and ctx never reach another test,
// though they do last through all the scenarios of one.
class Blocos : public ::testing::Test {
protected:
    // Baseline for the tests: an active employee on a monthly salary of 1500.00, type F payroll of
    // March 2025. Many expected amounts rest on these values, so changing one here shifts results
    // in several tests.
    Blocos()
    {
        e.exe.anoMes = "202503";
        e.exe.tipo = "F";
        e.exe.dataFolha = QDate(2025, 3, 31);
        e.fil.tipoFol = "F";
        // Hours that turn an hourly wage into a monthly one (10.00 x 220 = 2200.00) and a monthly
        // wage into an hourly one. It is also the divisor of the reflexes.
        e.fil.horasMes = Moeda(220);
        // Multiplier of the reflexes: 22 hours give 22 / 220 x 30 = 3.
        e.fil.horasDesc = Moeda(30);
        e.fun.codfun = "000001";
        e.fun.tipoPag = 1;
        e.fun.hrSeman = 44;
        e.fun.vlrSalar = M("1500.00");
        e.fun.calculo = 1;
        e.fun.condicao = 1;
        // Codes 010 to 013 are INSS brackets with the rate in percent (8 is 8%), and the last
        // upper limit, 3500.00, is the ceiling. Codes 001 to 003 are income tax brackets with the
        // rate as a fraction and the amount to subtract. 021 is the deduction per dependant. 020
        // holds the family allowance limits, then the amounts per child: a base of 900.00 earns
        // 50.00.
        e.tabelas = {{"010", {M("0"), M("1000.00"), M("8"), {}}},
                     {"011", {M("1000.01"), M("2000.00"), M("9"), {}}},
                     {"012", {M("2000.01"), M("3000.00"), M("11"), {}}},
                     {"013", {M("3000.01"), M("3500.00"), M("11"), {}}},
                     {"001", {M("0"), M("1164.00"), M("0"), M("0")}},
                     {"002", {M("1164.00"), M("2326.00"), M("0.15"), M("174.60")}},
                     {"003", {M("2326.00"), M("5000.00"), M("0.275"), M("465.35")}},
                     {"021", {M("100.00"), {}, {}, {}}},
                     {"020", {M("1000.00"), M("1500.00"), M("50.00"), M("35.00")}}};
    }
    // The context's period and type follow the run's.
    GeradorItens gerador()
    {
        // Copied at each call, so a test that changes the month or type in e.exe has to call
        // gerador() again, or the context would go on answering for the old payroll.
        ctx.anoMes = e.exe.anoMes;
        ctx.tipo = e.exe.tipo;
        return GeradorItens(e, ctx);
    }
    // Item, amount and reference quantity of each write. Comparing the whole list also catches
    // extra rows and a changed order.
    std::vector<Escrita> rows() const { return ctx.escritas; }
    // The vacation payroll of mode 3 for a vacation from 20 March to 18 April (18 of its 30
    // days after DATA_FOLHA).
    void feriasAlemDoMes()
    {
        e.exe.modo = 3;
        e.exe.tipo = "I";
        // Both ends count: 12 days in March and 18 in April make 30, so the share after the
        // payroll date is 18 / 30, or 1800.00 of 3000.00.
        e.fun.dtIgozfer = QDate(2025, 3, 20);
        e.fun.dtFgozfer = QDate(2025, 4, 18);
    }

    // The generator reads this object while it runs rather than a snapshot: a change made after
    // gerador() is seen by the next block called.
    EntradaItens e;
    ContextoMemoria ctx;
};

using Rows = std::vector<Escrita>;

} // namespace

TEST_F(Blocos, ContractSalaryOfAnHourlyEmployee)
{
    // Pay type 5 takes vlrSalar as an hourly wage.
    e.fun.tipoPag = 5;
    e.fun.vlrSalar = M("10.00");
    ctx.papel("058", Base);
    GeradorItens g = gerador();
    g.salarioContratual();
    EXPECT_EQ(rows(), Rows({{"058", M("2200.00"), {}}}));
    EXPECT_EQ(g.resultados().salarioContratual, M("2200.00"));
}

TEST_F(Blocos, TransportVoucherCappedAtSixPercent)
{
    e.fun.codLinha1 = "001";
    e.fun.qtdLinha1 = 44;
    e.fun.codLinha2 = "002";
    e.fun.qtdLinha2 = 44;
    ctx.tarifas = {{"001", M("4.50")}, {"002", M("5.00")}};
    ctx.papel("076", Desconto);
    GeradorItens g = gerador();
    // Has to run first on the same generator, because the voucher takes 6% of the salary stored in
    // its results. Role 058 is not configured here, so the call adds no row.
    g.salarioContratual();   // 1500.00: the cap is 90.00
    g.valeTransporte();
    // The cap limits the amount only; the reference still counts all 44 + 44 tickets.
    EXPECT_EQ(rows(), Rows({{"076", M("90.00"), Moeda(88)}}));   // 198.00 + 220.00 = 418.00
    EXPECT_EQ(ctx.acc.TotalDescontos, M("90.00"));
}

TEST_F(Blocos, TransportVoucherBelowTheCapUnknownLineAndOtherTypes)
{
    e.fun.codLinha1 = "001";
    // 20 tickets x 2.00 = 40.00, under the 90.00 cap, so the full cost is charged.
    e.fun.qtdLinha1 = 20;
    e.fun.codLinha2 = "009";   // not in the line table: no amount, no tickets
    e.fun.qtdLinha2 = 10;
    ctx.tarifas = {{"001", M("2.00")}};
    ctx.papel("076", Desconto);
    GeradorItens g = gerador();
    g.salarioContratual();
    g.valeTransporte();
    EXPECT_EQ(rows(), Rows({{"076", M("40.00"), Moeda(20)}}));

    ctx.escritas.clear();
    e.exe.tipo = "D";
    GeradorItens d = gerador();
    d.salarioContratual();
    d.valeTransporte();
    EXPECT_TRUE(rows().empty()) << "no voucher in a 13th-salary payroll";
}

TEST_F(Blocos, AwayEmployee)
{
    e.fun.calculo = 4;
    e.fun.tipoPag = 5;
    e.fun.vlrSalar = M("10.00");
    // This value selects the 2% FGTS rate: 2200.00 x 0.02 = 44.00 under 032.
    e.fun.vinculo = 7;
    e.fil.simples = "2";
    ctx.papel("031", Base);
    ctx.papel("013", Base);
    ctx.papel("032", Base);
    gerador().itensAfastado();
    EXPECT_EQ(rows(), Rows({{"031", M("2200.00"), {}}, {"013", M("2200.00"), {}}, {"032", M("44.00"), {}}}));

    ctx.escritas.clear();
    // Outside the monthly payroll only 013 remains, now with the monthly salary as it stands.
    // Roles 031 and 032 are still configured, so their absence comes from the changed inputs.
    e.exe.tipo = "D";
    e.fun.tipoPag = 1;
    e.fun.vlrSalar = M("1500.00");
    e.fil.simples = "1";
    gerador().itensAfastado();
    EXPECT_EQ(rows(), Rows({{"013", M("1500.00"), {}}}));
}

TEST_F(Blocos, InsalubrityAdjustedForShortWeeks)
{
    e.fil.vlrMinimo = M("1518.00");   // 6.90 an hour
    // 40 weekly hours correspond to 200 a month. The hours are scaled to the 220 of the branch, so
    // that a full short month earns the full minimum.
    e.fun.hrSeman = 40;
    // Item numbers held as integers are looked up as three-digit codes: 120 is item "120", and 44
    // or 15 in other tests become "044" and "015".
    e.fun.insalubre = 120;
    ctx.catalogo["120"] = {Provento, M("0.20")};
    ctx.papel("037", Provento, M("0.20"));
    ctx.papel("093", Provento, M("0.20"));
    ctx.papel("001", Provento, M("0.20"));
    ctx.acc.HorasInsalubridade = Moeda(200);
    ctx.acc.HorasInsalubridadeFeriasVencidas = Moeda(10);
    ctx.acc.HorasInsalubridadeFeriasProporcionais = Moeda(10);
    e.exe.modo = 1;
    gerador().insalubridade();
    // 200 h x 220 / 200 = 220 h x 6.90 = 1518.00 x 0.20; 037: 10 + (220 - 200) = 30 h;
    // 093: 10 + (200 - 200) = 10 h.
    EXPECT_EQ(rows(), Rows({{"120", M("303.60"), Moeda(200)},
                            {"037", M("41.40"), Moeda(10)},
                            {"093", M("13.80"), Moeda(10)}}));

    ctx.escritas.clear();
    // The hours behind 037 and 093 are still in the accumulators; leaving mode 1 is what stops
    // those two rows.
    e.exe.modo = 0;
    // 1518.00 x 0.40 = 607.20, against 303.60 with the catalogue's 0.20.
    e.fun.cobertura = M("0.40");   // replaces the item's factor
    gerador().insalubridade();
    EXPECT_EQ(rows(), Rows({{"120", M("607.20"), Moeda(200)}}));

    ctx.escritas.clear();
    e.fun.insalubre = 0;
    ctx.acc.HorasInsalubridade13 = Moeda(5);
    gerador().insalubridade();
    EXPECT_TRUE(rows().empty()) << "no INSALUBRE item: no insalubrity at all";
}

TEST_F(Blocos, RestReflexesShareRole005)
{
    e.fun.vlrSalar = M("2200.00");
    ctx.papel("005", Provento, M("1.5"));
    ctx.papel("004", Provento, M("1.0"));
    // The 70% and 50% hours both belong to role 005. Each part is rounded on its own before the
    // sum, so merging the hours first could change the cents.
    ctx.acc.HorasReflexo70 = Moeda(10);
    ctx.acc.HorasReflexo50 = Moeda(22);
    gerador().reflexosDescanso();
    // 70%: 10 / 220 x 30 = 1.3636 h, r2(1.5 x 1.3636) = 2.05, r2(2200 / 220 x 2.05) = 20.50;
    // 50%: 3.0000 h, 4.50, 45.00. One row with both.
    EXPECT_EQ(rows(), Rows({{"005", M("65.50"), M("4.3636")}}));
    EXPECT_EQ(ctx.acc.TotalProventos, M("65.50"));

    ctx.escritas.clear();
    e.fun.tipoPag = 5;
    e.fun.vlrSalar = M("10.00");
    // Without this reset the 70% and 50% hours would still be there and would write a 005 row next
    // to the 004 one.
    ctx.acc = {};
    ctx.acc.HorasReflexo100 = Moeda(22);
    gerador().reflexosDescanso();
    EXPECT_EQ(rows(), Rows({{"004", M("30.00"), M("3")}}));   // r2(1.0 x 3) x 10.00

    ctx.escritas.clear();
    // The monthly hours are a divisor, so zero has to end the block before any calculation.
    e.fil.horasMes = Moeda();
    gerador().reflexosDescanso();
    EXPECT_TRUE(rows().empty()) << "no working hours: no reflex";
}

TEST_F(Blocos, CommissionReflex)
{
    ctx.papel("079", Provento);
    ctx.papel("080", Provento);
    ctx.acc.BaseReflexoComissoes = M("1000.00");
    gerador().reflexoComissoes();
    EXPECT_EQ(rows(), Rows({{"079", M("136.36"), {}}}));   // 1000 / 220 x 30 = 136.3636
    EXPECT_EQ(ctx.acc.TotalProventos, M("136.36"));

    // Commission handling on: the employee's own 080 row of the period less the reflex.
    ctx.escritas.clear();
    ctx.acc = {};
    ctx.acc.BaseReflexoComissoes = M("1000.00");
    // With this on, 079 is no longer written; the reflex is taken out of the commission row
    // instead: 1000.00 - 136.36 = 863.64.
    e.fil.tipoCom = 1;
    // Earlier rows are keyed by month, payroll type and item.
    ctx.linhas[{"202503", "F", "080"}] = M("1000.00");
    gerador().reflexoComissoes();
    EXPECT_EQ(rows(), Rows({{"080", M("863.64"), {}}}));
    EXPECT_EQ(ctx.acc.TotalProventos, Moeda()) << "080 is not accumulated again";

    ctx.escritas.clear();
    ctx.linhas.clear();
    gerador().reflexoComissoes();
    EXPECT_TRUE(rows().empty()) << "no commission row of the employee: nothing to reduce";
}

TEST_F(Blocos, FixedItemsOfBranchAndEmployee)
{
    // 0 charges the branch's fixed vAssociac; any other value would use the factor of role 069,
    // 0.02 x 1500.00 = 30.00, as the second half shows.
    e.fil.tipoAss = 0;
    e.fil.vAssociac = M("25.00");
    // Switches on role 072, here 0.01 x 1500.00 = 15.00.
    e.fil.tipoDis = 1;
    ctx.papel("069", Desconto, M("0.02"));
    ctx.papel("072", Desconto, M("0.01"));
    e.fun.codDissid = 44;
    ctx.catalogo["044"] = {Desconto, M("0.03")};
    e.fun.histo[0] = 15;
    e.fun.histo[2] = 15;   // the same item twice: one row
    e.fun.histo[3] = 99;   // not in the catalogue
    // Each mention of the item is worth 0.10 x 1500.00 = 150.00, so the two in histo add up to
    // 300.00 in a single row. The unknown 99 is passed over.
    ctx.catalogo["015"] = {Provento, M("0.10")};
    GeradorItens g = gerador();
    g.salarioContratual();
    ctx.escritas.clear();
    g.itensFixos();
    EXPECT_EQ(rows(), Rows({{"069", M("25.00"), {}},
                            {"072", M("15.00"), {}},
                            {"044", M("45.00"), {}},
                            {"015", M("300.00"), {}}}));

    // TIPOASS other than 0 uses the factor; a vacation net in the month leaves the HISTO items
    // whole (the vacation payroll's are handed back by the net deducted under 057).
    ctx.escritas.clear();
    e.fil.tipoAss = 1;
    e.fil.tipoDis = 0;
    e.fun.codDissid = 0;
    e.exe.liquidoFerias = M("100.00");
    // Half of the 220 monthly hours: a proportional calculation would give 150.00 for item 015,
    // but 300.00 is expected.
    e.exe.horasTrabalhadas = Moeda(110);
    GeradorItens p = gerador();
    p.salarioContratual();
    ctx.escritas.clear();
    p.itensFixos();
    EXPECT_EQ(rows(), Rows({{"069", M("30.00"), {}}, {"015", M("300.00"), {}}}));
}

TEST_F(Blocos, AssociationOnlyMonthlyAndNotOnItem000)
{
    e.fil.vAssociac = M("25.00");
    ctx.papel("069", Desconto);
    e.exe.tipo = "D";
    gerador().itensFixos();
    EXPECT_TRUE(rows().empty());

    e.exe.tipo = "F";
    // Points the role at item 000. The payroll type is now the right one, so the item code alone
    // prevents the row.
    ctx.papeis["069"] = "000";
    gerador().itensFixos();
    EXPECT_TRUE(rows().empty());
    // The list was not cleared after the type D run, so this also shows that the run in the wrong
    // type reported nothing.
    EXPECT_EQ(ctx.mensagens, MensagensPapelSemHistorico("069", AvisoPapel::Fixa));
}

TEST_F(Blocos, PericulosityAndVacationThirds)
{
    ctx.papel("042", Provento, M("0.30"));
    ctx.papel("064", Provento, M("0.30"));
    ctx.papel("009", Provento);
    ctx.papel("041", Provento);
    ctx.papel("074", Provento);
    ctx.acc.BasePericulosidade = M("1000.00");
    ctx.acc.BasePericulosidadeFerias = M("100.00");
    ctx.acc.BaseFeriasVencidas = M("1000.00");
    ctx.acc.BaseFeriasNormal = M("300.00");
    ctx.acc.Base13Normal = M("600.00");
    GeradorItens g = gerador();
    g.periculosidade();
    EXPECT_TRUE(rows().empty()) << "PERICULOS 0";
    // Uses the generator already built, which sees the new value. Rows 009, 041 and 074 are a
    // third of their bases: 1000.00, 300.00 and 600.00 give 333.33, 100.00 and 200.00.
    e.fun.periculos = 1;
    g.periculosidade();
    g.tercoFerias();
    EXPECT_EQ(rows(), Rows({{"042", M("300.00"), {}}, {"009", M("333.33"), {}}}));

    ctx.escritas.clear();
    e.exe.tipo = "I";
    GeradorItens i = gerador();
    i.periculosidade();
    i.tercoFerias();
    EXPECT_EQ(rows(), Rows({{"042", M("300.00"), {}}, {"064", M("30.00"), {}}, {"009", M("333.33"), {}},
                            {"041", M("100.00"), {}}, {"074", M("200.00"), {}}}));
}

TEST_F(Blocos, AdvanceDiscount)
{
    ctx.papel("043", Provento);
    ctx.papel("053", Desconto);
    // The advance payroll of the same month; its 043 amount is charged back under 053.
    ctx.linhas[{"202503", "A", "043"}] = M("600.00");
    gerador().descontoAdiantamento();
    EXPECT_EQ(rows(), Rows({{"053", M("600.00"), {}}}));

    ctx.escritas.clear();
    // The advance row is still there, so the empty result comes from the employee being away.
    e.fun.calculo = 4;
    gerador().descontoAdiantamento();
    EXPECT_TRUE(rows().empty());

    e.fun.calculo = 1;
    ctx.linhas.clear();
    gerador().descontoAdiantamento();
    EXPECT_TRUE(rows().empty());
}

TEST_F(Blocos, InssOnTheMonthAboveTheCeiling)
{
    ctx.papel("012", Desconto);
    ctx.papel("013", Base);
    ctx.papel("030", Base);
    // The contribution stops at the ceiling, 11% of 3500.00 = 385.00. Row 013 keeps the whole base
    // and 030 shows the limited one.
    ctx.acc.BaseInss = M("5000.00");
    GeradorItens g = gerador();
    g.inss();
    EXPECT_EQ(rows(), Rows({{"012", M("385.00"), {}}, {"013", M("5000.00"), {}}, {"030", M("3500.00"), {}}}));
    EXPECT_EQ(g.resultados().valorInss, M("385.00"));
}

TEST_F(Blocos, InssRetiredAndThirteenth)
{
    // 012 is configured too, so its absence below is due to the retired flag and not to a missing
    // role.
    for (const char* r : {"012", "013", "030", "014", "015", "062"}) ctx.papel(r, Base);
    ctx.acc.BaseInss = M("5000.00");
    // 8% gives 79.9992, which is cut to 79.99; rounding would give 80.00.
    ctx.acc.BaseInss13 = M("999.99");
    e.fun.aposent = 1;
    GeradorItens g = gerador();
    g.inss();
    // The retired flag does not reach the 13th salary.
    EXPECT_EQ(rows(), Rows({{"013", M("5000.00"), {}}, {"030", M("3500.00"), {}},
                            {"014", M("79.99"), {}}, {"015", M("999.99"), {}}}));
    EXPECT_EQ(g.resultados().valorInss, Moeda());
    EXPECT_EQ(g.resultados().valorInss13, M("79.99"));

    ctx.escritas.clear();
    e.exe.tipo = "D";
    e.fun.aposent = 0;
    // BaseInss still holds 5000.00, yet the 13th-salary payroll writes none of its rows. The 13th
    // base has its own ceiling: 11% of 3500.00.
    ctx.acc.BaseInss13 = M("4000.00");
    gerador().inss();
    EXPECT_EQ(rows(), Rows({{"014", M("385.00"), {}}, {"015", M("4000.00"), {}}, {"062", M("3500.00"), {}}}));
}

TEST_F(Blocos, InssBaseGrowsOnAReturnInTheMonth)
{
    ctx.papel("012", Desconto);
    ctx.papel("013", Base);
    ctx.acc.BaseInss = M("1000.00");
    // The 774.15 added to the base equals the 1500.00 salary x 0.5161, which is 16 / 31 to four
    // places.
    e.fun.dtRetorno = QDate(2025, 3, 16);
    gerador().inss();
    // The INSS is taken before the correction: 8% of 1000.00; then 1000.00 + 774.15.
    EXPECT_EQ(rows(), Rows({{"012", M("80.00"), {}}, {"013", M("1774.15"), {}}}));
}

TEST_F(Blocos, VacationInssShareAndThePreviousMonths)
{
    ctx.papel("049", Base);
    feriasAlemDoMes();
    ctx.acc.BaseInssFerias = M("3000.00");
    gerador().parcelaInssFerias();
    EXPECT_EQ(rows(), Rows({{"049", M("1800.00"), {}}}));
    // The whole vacation base joins the month's; the 1800.00 row only records the part falling
    // after the payroll date.
    EXPECT_EQ(ctx.acc.BaseInss, M("3000.00"));

    // The monthly payroll of April takes March's vacation share into its base.
    ctx.escritas.clear();
    ctx.acc = {};
    // With exe and the accumulators reset, the 1800.00 expected for April can only come from the
    // 049 row of the first run, which the context keeps although escritas was cleared. The two
    // scenarios therefore cannot be reordered.
    e.exe = {};
    e.exe.anoMes = "202504";
    e.exe.tipo = "F";
    e.exe.dataFolha = QDate(2025, 4, 30);
    gerador().parcelaInssFerias();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(ctx.acc.BaseInss, M("1800.00"));

    // Inconsistent dates: the base joins, no share.
    ctx.acc = {};
    ctx.acc.BaseInssFerias = M("3000.00");
    e.exe.modo = 3;
    e.exe.tipo = "I";
    e.exe.dataFolha = QDate(2025, 3, 31);
    // The vacation now starts after its own end, 18 April, and after the payroll date, so no share
    // can be worked out.
    e.fun.dtIgozfer = QDate(2025, 4, 20);
    gerador().parcelaInssFerias();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(ctx.acc.BaseInss, M("3000.00"));
}

TEST_F(Blocos, FamilyAllowance)
{
    ctx.papel("011", Provento);
    e.exe.salarioFamilia = true;
    // Admission in the middle of the month halves the allowance.
    e.fun.dtAdmis = QDate(2025, 3, 16);
    const QDate folha = e.exe.dataFolha;
    // 5144 days is the oldest age that counts. One day more is too old, and a dependant without a
    // birth date is ignored, leaving one.
    ctx.dependentes = {folha.addDays(-5144), folha.addDays(-5145), QDate()};
    ctx.acc.BaseInss = M("900.00");
    GeradorItens g = gerador();
    g.salarioFamilia();
    EXPECT_EQ(rows(), Rows({{"011", M("25.00"), Moeda(1)}}));   // 50.00 x 1 x 0.5
    EXPECT_EQ(g.resultados().salarioFamilia, M("25.00"));

    ctx.escritas.clear();
    e.exe.salarioFamilia = false;
    gerador().salarioFamilia();
    EXPECT_TRUE(rows().empty()) << "the check box is off";

    e.exe.salarioFamilia = true;
    ctx.dependentes.clear();
    gerador().salarioFamilia();
    EXPECT_TRUE(rows().empty()) << "no young dependant";
}

TEST_F(Blocos, IncomeTaxNormalBase)
{
    for (const char* r : {"012", "016", "034"}) ctx.papel(r, Desconto);
    ctx.papel("017", Base);
    e.fun.dependen = 2;
    ctx.acc.BaseInss = M("1500.00");   // 9%: 135.00
    ctx.acc.BaseIrrf = M("2500.00");
    GeradorItens g = gerador();
    // Has to come before calculaIrrf on the same generator, which subtracts the INSS found here.
    // The clear that follows drops the INSS row from the comparison.
    g.inss();
    ctx.escritas.clear();
    g.calculaIrrf();
    // 2500.00 - 200.00 - 135.00 = 2165.00: r2(0.15 x 2165) - 174.60 = 150.15.
    EXPECT_EQ(rows(), Rows({{"016", M("150.15"), {}}, {"017", M("2500.00"), {}}, {"034", M("200.00"), Moeda(2)}}));

    ctx.escritas.clear();
    ctx.acc = {};
    ctx.acc.BaseIrrf = M("1500.00");
    e.fun.dependen = 0;
    // inss() is not called on this generator, so nothing is deducted: 0.15 x 1500.00 - 174.60 =
    // 50.40.
    gerador().calculaIrrf();
    // 1500.00 taxable: 50.40; no dependants, no 034.
    EXPECT_EQ(rows(), Rows({{"016", M("50.40"), {}}, {"017", M("1500.00"), {}}}));
}

TEST_F(Blocos, IncomeTaxVacationBase)
{
    for (const char* r : {"012", "020", "036"}) ctx.papel(r, Desconto);
    ctx.papel("021", Base);
    e.fun.dependen = 2;
    e.exe.tipo = "I";
    ctx.acc.BaseInss = M("1000.00");   // 8%: 80.00
    ctx.acc.BaseIrrfFerias = M("1000.00");
    GeradorItens g = gerador();
    g.inss();
    ctx.escritas.clear();
    g.calculaIrrf();
    // 1000.00 - 200.00 - 80.00 = 720.00 falls in the bracket with rate zero, so there is no 020
    // row. The reduced base is also stored back in the accumulator.
    EXPECT_EQ(rows(), Rows({{"021", M("720.00"), {}}, {"036", M("200.00"), Moeda(2)}}));
    EXPECT_EQ(ctx.acc.BaseIrrfFerias, M("720.00"));

    // A monthly payroll of an employee with DT_AFAST: the base row keeps the whole base.
    ctx.escritas.clear();
    ctx.acc = {};
    // The bases are filled again because the first run left the vacation one reduced.
    ctx.acc.BaseInss = M("1000.00");
    ctx.acc.BaseIrrfFerias = M("1000.00");
    e.exe.tipo = "F";
    e.fun.dtAfast = QDate(2025, 3, 31);
    GeradorItens f = gerador();
    f.inss();
    ctx.escritas.clear();
    f.calculaIrrf();
    EXPECT_EQ(rows(), Rows({{"021", M("1000.00"), {}}, {"036", M("200.00"), Moeda(2)}}));

    // Without DT_AFAST the monthly payroll does not tax the vacation base.
    ctx.escritas.clear();
    e.fun.dtAfast = QDate();
    gerador().calculaIrrf();
    EXPECT_TRUE(rows().empty());

    // Deductions above the vacation base: nothing.
    ctx.acc = {};
    ctx.acc.BaseInss = M("1000.00");
    // 250.00 - 200.00 - 80.00 is negative, and then not even the dependants' row 036 is written.
    ctx.acc.BaseIrrfFerias = M("250.00");
    e.exe.tipo = "I";
    GeradorItens i = gerador();
    i.inss();
    ctx.escritas.clear();
    i.calculaIrrf();
    EXPECT_TRUE(rows().empty());
}

TEST_F(Blocos, IncomeTaxOfTheAdvanceTakesLastMonthsInss)
{
    ctx.papel("012", Desconto);
    ctx.papel("016", Desconto);
    ctx.papel("017", Base);
    e.exe.tipo = "A";
    // The advance has no INSS of its own, so the amount in last month's payroll is deducted: 0.15
    // x 1905.00 - 174.60 = 111.15.
    ctx.linhas[{"202502", "F", "012"}] = M("95.00");
    ctx.acc.BaseIrrf = M("2000.00");
    gerador().calculaIrrf();
    EXPECT_EQ(rows().front(), Escrita({"016", M("111.15"), {}}));   // on 1905.00

    ctx.escritas.clear();
    // For an away employee last month's INSS is not deducted, although the row is still available.
    e.fun.calculo = 4;
    gerador().calculaIrrf();
    EXPECT_EQ(rows().front(), Escrita({"016", M("125.40"), {}}));   // on 2000.00
}

TEST_F(Blocos, FgtsDepositAndRate)
{
    ctx.papel("031", Base);
    ctx.papel("032", Base);
    ctx.papel("067", Base);
    ctx.papel("050", Provento);
    ctx.acc.BaseFgts = M("1000.00");
    // This employee gets the 8% rate; value 7 below gets 2%. Roles 067 and 050 are configured but
    // stay unwritten without a termination cause.
    e.fun.vinculo = 3;
    gerador().fgts();
    EXPECT_EQ(rows(), Rows({{"031", M("1000.00"), {}}, {"032", M("80.00"), {}}}));

    ctx.escritas.clear();
    e.fun.vinculo = 7;
    gerador().fgts();
    EXPECT_EQ(rows(), Rows({{"031", M("1000.00"), {}}, {"032", M("20.00"), {}}}));
}

TEST_F(Blocos, FgtsOnTerminationAndTheFine)
{
    ctx.papel("031", Base);
    ctx.papel("032", Base);
    ctx.papel("067", Base);
    ctx.papel("050", Provento);
    ctx.acc.BaseFgts = M("1000.00");
    e.fun.vlrFgtsba = M("5000.00");
    e.fun.dtAfast = QDate(2025, 3, 31);
    // This cause moves the deposit from 032 to 067 and adds the fine, 40% of the earlier balance
    // plus the deposit: (5000.00 + 80.00) x 0.40 = 2032.00.
    e.fun.causResc = "I1";
    GeradorItens g = gerador();
    g.fgts();
    EXPECT_EQ(rows(), Rows({{"031", M("1000.00"), {}}, {"067", M("80.00"), {}}, {"050", M("2032.00"), {}}}));
    EXPECT_EQ(g.resultados().saldoFgts, M("5080.00"));

    ctx.escritas.clear();
    // The leaving date is still set; the cause alone returns the deposit to 032 and removes the
    // fine.
    e.fun.causResc = "J";
    gerador().fgts();
    EXPECT_EQ(rows(), Rows({{"031", M("1000.00"), {}}, {"032", M("80.00"), {}}}));

    ctx.escritas.clear();
    e.fun.causResc = "I4";
    e.exe.tipo = "I";
    gerador().fgts();
    EXPECT_EQ(rows(), Rows({{"031", M("1000.00"), {}}, {"067", M("80.00"), {}}})) << "the fine only in type F";
}

TEST_F(Blocos, VacationFgtsShare)
{
    ctx.papel("075", Base);
    feriasAlemDoMes();
    ctx.acc.BaseFgtsFerias = M("3000.00");
    gerador().parcelaFgtsFerias();
    EXPECT_EQ(rows(), Rows({{"075", M("1800.00"), {}}}));
    EXPECT_EQ(ctx.acc.BaseFgts, M("3000.00"));

    // Outside mode 3 the vacation base stays out of the month's.
    ctx.escritas.clear();
    // Zeroed so that the 3000.00 added by the first run cannot pass for a new addition.
    ctx.acc.BaseFgts = Moeda();
    e.exe.modo = 0;
    gerador().parcelaFgtsFerias();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(ctx.acc.BaseFgts, Moeda());

    // Mode 3 after the vacation ended: the base joins, no share.
    e.exe.modo = 3;
    e.exe.dataFolha = QDate(2025, 4, 30);
    gerador().parcelaFgtsFerias();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(ctx.acc.BaseFgts, M("3000.00"));
}

TEST_F(Blocos, BalancesCarried)
{
    for (const char* r : {"022", "024", "070"}) ctx.papel(r, Desconto);
    ctx.papel("023", Provento);
    ctx.papel("025", Provento);
    // Each balance has its own source: last month's 023 returns as 022, the rounding of this
    // month's advance as 070, and last month's rounding as 024.
    ctx.linhas[{"202502", "F", "023"}] = M("150.00");
    ctx.linhas[{"202503", "A", "025"}] = M("0.40");
    ctx.linhas[{"202502", "F", "025"}] = M("3.21");
    gerador().saldosAnteriores();
    EXPECT_EQ(rows(), Rows({{"022", M("150.00"), {}}, {"070", M("0.40"), {}}, {"024", M("3.21"), {}}}));

    ctx.escritas.clear();
    e.fun.condicao = 2;
    gerador().saldosAnteriores();
    EXPECT_TRUE(rows().empty());
}

TEST_F(Blocos, NegativeNetCarriedWithTheFamilyAllowance)
{
    ctx.papel("023", Provento);
    ctx.papel("011", Provento);
    ctx.acc.TotalDescontos = M("175.00");
    ctx.acc.Liquido = M("-175.00");
    e.exe.salarioFamilia = true;
    ctx.dependentes = {e.exe.dataFolha.addDays(-100)};
    ctx.acc.BaseInss = M("900.00");
    GeradorItens g = gerador();
    g.salarioFamilia();   // 50.00, the net becomes -125.00
    ctx.escritas.clear();
    // The carried amount leaves the allowance out: 125.00 still missing plus the 50.00 granted
    // gives 175.00. That needs salarioFamilia to have run on this same generator.
    g.liquidoNegativo();
    EXPECT_EQ(rows(), Rows({{"023", M("175.00"), {}}}));
}

TEST_F(Blocos, NetRounding)
{
    ctx.papel("025", Provento);
    // The net is raised to the next multiple of this value: 1234.56 becomes 1240.00, and the 5.44
    // is paid under 025.
    e.fil.fvalor = M("10.00");
    ctx.acc.TotalProventos = M("1234.56");
    ctx.acc.Liquido = M("1234.56");
    gerador().arredondamento();
    EXPECT_EQ(rows(), Rows({{"025", M("5.44"), {}}}));
    EXPECT_EQ(ctx.acc.Liquido, M("1240.00"));

    ctx.escritas.clear();
    // The first run raised the net to 1240.00, already a multiple of 10.00, which would have
    // nothing to round and would hide the effect of the type.
    ctx.acc.Liquido = M("1234.56");
    e.exe.tipo = "I";
    gerador().arredondamento();
    EXPECT_TRUE(rows().empty()) << "no rounding in the vacation payroll";
    // The advance payroll does round, so only the leaving date can explain the empty result.
    e.exe.tipo = "A";
    e.fun.dtAfast = QDate(2025, 3, 10);
    gerador().arredondamento();
    EXPECT_TRUE(rows().empty()) << "DT_AFAST set";
}

TEST_F(Blocos, TotalsPerMode)
{
    ctx.papel("026", Base);
    ctx.papel("027", Base);
    ctx.papel("028", Base);
    ctx.papel("055", Base);
    ctx.acc.TotalProventos = M("2000.00");
    ctx.acc.TotalDescontos = M("500.00");
    ctx.acc.Liquido = M("1500.00");
    for (int modo : {0, 2, 3}) {
        ctx.escritas.clear();
        e.exe.modo = modo;
        gerador().totais();
        EXPECT_EQ(rows(), Rows({{"026", M("2000.00"), {}}, {"027", M("500.00"), {}}, {"028", M("1500.00"), {}}}))
            << modo;
    }
    // Termination: the net under 055, then the deductions with the net added.
    ctx.escritas.clear();
    e.exe.modo = 1;
    // Paying out the net as a deduction closes the termination: 500.00 + 1500.00 equals the
    // earnings of 2000.00.
    gerador().totais();
    EXPECT_EQ(rows(), Rows({{"026", M("2000.00"), {}}, {"055", M("1500.00"), {}}, {"027", M("2000.00"), {}}}));

    ctx.escritas.clear();
    ctx.acc.TotalDescontos = M("2500.00");
    ctx.acc.Liquido = M("-500.00");
    gerador().totais();
    EXPECT_EQ(rows(), Rows({{"026", M("2000.00"), {}}})) << "mode 1 without a positive net: no 027";
}

TEST_F(Blocos, UnconfiguredNetRoleMessagesByMode)
{
    // An empty code differs from item 000 in the fixed items: the row is still written, and the
    // mode decides which messages accompany it.
    ctx.papeis["028"] = "";
    ctx.acc.TotalProventos = M("100.00");
    ctx.acc.Liquido = M("100.00");
    gerador().totais();
    EXPECT_EQ(ctx.mensagens, MensagensPapelSemHistorico("028", AvisoPapel::Ambos));
    EXPECT_EQ(rows(), Rows({{"", M("100.00"), {}}})) << "written under the empty code";

    ctx.mensagens.clear();
    e.exe.modo = 2;
    gerador().totais();
    EXPECT_EQ(ctx.mensagens, MensagensPapelSemHistorico("028", AvisoPapel::Ocorrencia));
}

// Which payroll types write each item whose block depends on the type, with every input that
// the item needs present.
TEST_F(Blocos, ItemsByPayrollType)
{
    // One block, one role and the letters of the payroll types in which a row is expected; the
    // letters left out are checked as well, as types that must not write it.
    struct Caso {
        void (GeradorItens::*bloco)();
        const char* papel;
        const char* tipos;   // the types that write it
    };
    const Caso casos[] = {
        {&GeradorItens::itensAfastado, "031", "F"},
        {&GeradorItens::itensAfastado, "013", "FIDA"},
        {&GeradorItens::valeTransporte, "076", "F"},
        {&GeradorItens::insalubridade, "002", "I"},
        {&GeradorItens::itensFixos, "069", "F"},
        {&GeradorItens::itensFixos, "072", "FIDA"},
        {&GeradorItens::periculosidade, "064", "IDA"},
        {&GeradorItens::periculosidade, "042", "FIDA"},
        {&GeradorItens::tercoFerias, "041", "IDA"},
        {&GeradorItens::tercoFerias, "074", "I"},
        {&GeradorItens::descontoAdiantamento, "053", "F"},
        {&GeradorItens::inss, "012", "FIA"},
        {&GeradorItens::inss, "014", "FIDA"},
        {&GeradorItens::fgts, "050", "F"},
        {&GeradorItens::saldosAnteriores, "070", "F"},
        {&GeradorItens::saldosAnteriores, "024", "FD"},
        {&GeradorItens::arredondamento, "025", "FDA"},
    };
    for (const Caso& c : casos)
        for (const char* tipo : {"F", "I", "D", "A"}) {
            // Each pair of case and type gets its own input and context, so no row or accumulator
            // from one can satisfy another.
            EntradaItens en = e;
            en.exe.tipo = tipo;
            en.fun.codLinha1 = "001";
            en.fun.qtdLinha1 = 10;
            en.fun.insalubre = 120;
            en.fun.periculos = 1;
            // Enough to produce the fine under 050 in type F: no leaving date is set here.
            en.fun.causResc = "I1";
            en.fun.vlrFgtsba = M("100.00");
            en.fil.vlrMinimo = M("1518.00");
            en.fil.vAssociac = M("25.00");
            en.fil.tipoDis = 1;
            en.fil.fvalor = M("10.00");
            ContextoMemoria m;
            // Set by hand because gerador(), which normally does it, works on the fixture's own
            // context.
            m.tipo = tipo;
            // Every role in the table is configured, together with 043, which the advance discount
            // reads. A missing row then points to the payroll type.
            for (const char* p : {"031", "013", "076", "002", "069", "072", "064", "042", "041", "074", "043",
                                  "053", "012", "014", "050", "025", "070", "024"})
                m.papel(p, Base, M("0.10"));
            m.tarifas = {{"001", M("4.00")}};
            m.acc.HorasInsalubridadeFerias = Moeda(10);
            m.acc.BasePericulosidadeFerias = m.acc.BasePericulosidade = M("100.00");
            m.acc.BaseFeriasNormal = m.acc.Base13Normal = M("300.00");
            m.acc.BaseInss = m.acc.BaseInss13 = M("1000.00");
            m.acc.Liquido = M("1234.56");
            m.linhas[{"202503", "A", "043"}] = M("600.00");
            m.linhas[{"202503", "A", "025"}] = M("0.40");
            m.linhas[{"202502", "F", "025"}] = M("3.21");
            // Limited to this block because the away state would suppress others, such as the
            // advance discount.
            if (c.bloco == &GeradorItens::itensAfastado) en.fun.calculo = 4;
            // Supplies the contract salary that salarioContratual would have left, so blocks based
            // on it can run alone.
            ResultadosItens antes;
            antes.salarioContratual = M("1500.00");
            GeradorItens g(en, m, antes);
            (g.*c.bloco)();
            // Looks only for the item, whatever the amount, since the block may write other rows
            // too.
            const bool escrito = std::any_of(m.escritas.begin(), m.escritas.end(),
                                             [&](const Escrita& w) { return w.item == QLatin1String(c.papel); });
            EXPECT_EQ(escrito, QByteArray(c.tipos).contains(tipo)) << c.papel << " in type " << tipo;
        }
}

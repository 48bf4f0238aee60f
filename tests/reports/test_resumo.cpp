// The summaries' accumulation rules and totals, without a database.
#include "reports/resumofolha.h"

#include "relatoriofixture.h"

namespace {

// Feeds hand-written payroll rows to ResumoFolha and checks its totals, with no database behind
// it. Roles such as the INSS base are tied to item codes here, while the branch helper supplies
// rates and the catalogue the printed items. Acumula runs the usual order: Inicia, the catalogue,
// IniciaFolha, then one call per row. Results are read from folha() for the current payroll and
// geral() for the whole run; IniciaFolha clears only the former.
PapeisResumo Papeis()
{
    PapeisResumo p;
    p.baseInss = "613";
    p.baseInss13 = "615";
    p.inss = "612";
    p.inss13 = "614";
    p.fgts = "632";
    p.baseFgts = "631";
    p.salarioFamilia = "611";
    return p;
}

// The defaults keep the arithmetic simple: a rate of 20 with no FAP adjustment, and 5.8 for the
// entities, so a base of 1000 gives 200 and 58.
FilialResumo Filial(const char* p17 = "20", const char* fap = "0", const char* simples = "2")
{
    FilialResumo f;
    f.perGrps17 = Moeda(p17);
    f.perGrps18 = Moeda("5.8");
    f.indiceFap = Moeda(fap);
    f.simples = QString::fromLatin1(simples);
    f.histSalMat = "040";
    f.histAuxNat = "041";
    return f;
}

std::vector<ItemHistorico> Catalogo()
{
    return {{"001", "SALARIO", 1}, {"040", "SAL MATERNIDADE", 1}, {"041", "AUX NATALIDADE", 1}, {"101", "VALE", 3},
            {"611", "SAL FAMILIA", 1}, {"612", "INSS", 3},     {"613", "BASE INSS", 2},      {"615", "BASE 13", 2},
            {"631", "BASE FGTS", 2},   {"632", "FGTS", 2}};
}

// Amounts are text so that Moeda receives the decimal digits as written rather than a binary
// fraction.
struct Linha { const char* vinculo; const char* causa; const char* codigo; ColunaItem tipo; const char* valor; };

// Every row goes in with a zero quantity and no special-retirement percentage; tests that need
// either call AcumulaLinha themselves.
ResumoFolha Acumula(const std::vector<Linha>& linhas, const PapeisResumo& papeis = Papeis(), const FilialResumo& f = Filial(),
                    const OpcoesResumo& o = {})
{
    ResumoFolha r;
    r.Inicia(o, f, papeis);
    r.CarregaCatalogo(Catalogo());
    r.IniciaFolha();
    for (const Linha& l : linhas)
        r.AcumulaLinha({QString::fromLatin1(l.vinculo), QString::fromLatin1(l.causa), 0}, QString::fromLatin1(l.codigo), l.tipo,
                       Moeda(), Moeda(l.valor));
    return r;
}

const auto P = ColunaItem::Provento;
const auto D = ColunaItem::Desconto;
const auto B = ColunaItem::Base;

} // namespace

TEST(ResumoFolha, EachRowFeedsWhatItsCodeVinculoAndCauseSay)
{
    using A = ResumoFolha::Acumuladores;
    // The member pointer picks the accumulator to check, so one row can be tested against
    // different totals.
    struct Caso { const char* nome; Linha linha; Moeda A::*campo; const char* esperado; };
    // Names such as "013" give the role, while the row carries the item that Papeis() assigns to
    // it, here 613. Codes 905, 911, 912 and 913 need no role. Several cases expect 0, since a row
    // of the wrong VINCULO or cause must leave the total untouched.
    const Caso casos[] = {
        {"912 of VINCULO 14 is pro-labore", {"14", "", "912", P, "100"}, &A::prolabore, "100"},
        {"912 of VINCULO 1 is not", {"1", "", "912", P, "100"}, &A::prolabore, "0"},
        {"905 of VINCULO 5", {"5", "", "905", P, "70"}, &A::prolabore, "70"},
        {"905 of VINCULO 11", {"11", "", "905", P, "70"}, &A::prolabore, "70"},
        {"905 of VINCULO 13", {"13", "", "905", P, "70"}, &A::prolabore, "70"},
        {"905 of VINCULO 14 is not", {"14", "", "905", P, "70"}, &A::prolabore, "0"},
        {"912 is the total earnings", {"1", "", "912", P, "100"}, &A::proventos, "100"},
        {"911 the total deductions", {"1", "", "911", D, "30"}, &A::descontos, "30"},
        {"913 the net", {"1", "", "913", B, "70"}, &A::liquido, "70"},
        {"013 adds the INSS base", {"1", "", "613", B, "1000"}, &A::baseInss, "1000"},
        {"013 of VINCULO 11 adds nothing", {"11", "", "613", B, "1000"}, &A::baseInss, "0"},
        {"013 of VINCULO 13 adds nothing", {"13", "", "613", B, "1000"}, &A::baseInss, "0"},
        {"015 of VINCULO 11 adds", {"11", "", "615", B, "1000"}, &A::baseInss, "1000"},
        {"015 company INSS", {"13", "", "615", B, "1000"}, &A::inssEmpresa, "200"},
        {"012 insured", {"1", "", "612", D, "75"}, &A::inssSegurados, "75"},
        {"032 FGTS", {"1", "", "632", B, "80"}, &A::fgts, "80"},
        {"031 FGTS base", {"1", "", "631", B, "1000"}, &A::baseFgts, "1000"},
        {"011 deducts", {"1", "", "611", P, "65"}, &A::deducoes, "65"},
        {"maternity pay of Q1 deducts", {"1", "Q1", "040", P, "900"}, &A::deducoes, "900"},
        {"maternity pay of \"Q1 \" deducts", {"1", "Q1 ", "040", P, "900"}, &A::deducoes, "900"},
        {"maternity pay of another cause does not", {"1", "Q2", "040", P, "900"}, &A::deducoes, "0"},
        {"birth aid deducts for any cause", {"1", "", "041", P, "50"}, &A::deducoes, "50"},
    };
    for (const Caso& c : casos) {
        const ResumoFolha r = Acumula({c.linha});
        EXPECT_EQ(r.folha().*c.campo, Moeda(c.esperado)) << c.nome;
        EXPECT_EQ(r.geral().*c.campo, Moeda(c.esperado)) << c.nome;
    }
}

TEST(ResumoFolha, RolesSharingAnItemBothCountAMissingRoleMatchesNothing)
{
    PapeisResumo dois = Papeis();
    dois.inss13 = "612";
    // Item 612 now fills both INSS roles, so the row's 75 is added twice.
    EXPECT_EQ(Acumula({{"1", "", "612", D, "75"}}, dois).folha().inssSegurados, Moeda(150));

    PapeisResumo sem = Papeis();
    sem.baseInss.clear();
    // A cleared role must match neither the row without a code nor item 613, which no role claims
    // any more.
    const ResumoFolha r = Acumula({{"1", "", "", B, "1000"}, {"1", "", "613", B, "1000"}}, sem);
    EXPECT_EQ(r.folha().baseInss, Moeda(0));

    // Salary-family role also mapped to the maternity item: the row deducts once per test.
    PapeisResumo sf = Papeis();
    sf.salarioFamilia = "040";
    // The one row passes both the family and the maternity test: 10 + 10 = 20.
    EXPECT_EQ(Acumula({{"1", "Q1", "040", P, "10"}}, sf).folha().deducoes, Moeda(20));
}

TEST(ResumoFolha, EmployerRateAndCompanyInss)
{
    struct Caso { const char* p17; const char* fap; const char* taxa; const char* base; const char* empresa; };
    // Only the part of the rate above 20 is multiplied by the FAP: 23 with 0.5 gives 20 + 3 x 0.5
    // = 21.5. A FAP of 0 leaves the rate as it is, and a rate of exactly 20 has nothing to adjust,
    // whatever the FAP. The last case rounds 66.666 to 66.67.
    const Caso casos[] = {
        {"23", "0", "23", "1000", "230"},
        {"23", "0.5", "21.5", "1000", "215"},
        // 20 + 2.4693 x 0.5 = 21.23465: held with four decimals to even (21.2346), where half up
        // would give 21.2347 and 2123.47.
        {"22.4693", "0.5", "21.2346", "10000", "2123.46"},
        {"20", "1.2", "20", "333.33", "66.67"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TaxaEmpregador(Filial(c.p17, c.fap)), Moeda(c.taxa)) << c.p17 << " " << c.fap;
        const ResumoFolha r = Acumula({{"1", "", "613", B, c.base}}, Papeis(), Filial(c.p17, c.fap));
        EXPECT_EQ(r.folha().inssEmpresa, Moeda(c.empresa)) << c.p17 << " " << c.fap;
    }
    // The position's special-retirement percentage joins the rate; each row rounds to the cent.
    ResumoFolha r;
    r.Inicia({}, Filial("20"), Papeis());
    r.AcumulaLinha({"1", "", 6}, "613", B, Moeda(), Moeda("100.05"));
    r.AcumulaLinha({"1", "", 6}, "613", B, Moeda(), Moeda("100.05"));
    // The rate is 20 + 6 = 26. Rounding only the sum would give 52.026 and so 52.03, which is how
    // this value exposes a change in the rounding order.
    EXPECT_EQ(r.folha().inssEmpresa, Moeda("52.02")); // 26.013 -> 26.01, twice
}

TEST(ResumoFolha, InssByTheOtherValuesOperationAndFgtsOfSimples)
{
    struct Caso { const char* oper; const char* inss; };
    // insured 75 + company 200 - deductions 65 + pro-labore 0 + entities 58 + interest 10, other 30.
    const Caso casos[] = {{"S", "308"}, {"N", "278"}, {"D", "248"}, {"", "248"}, {"x", "248"}};
    for (const Caso& c : casos) {
        OpcoesResumo o;
        o.valorOutro = Moeda(30);
        o.valorJuros = Moeda(10);
        o.operOutro = QString::fromLatin1(c.oper);
        const ResumoFolha r = Acumula({{"1", "", "612", D, "75"}, {"1", "", "613", B, "1000"}, {"1", "", "611", P, "65"}},
                                      Papeis(), Filial(), o);
        EXPECT_EQ(r.Entidades(r.folha()), Moeda(58));
        EXPECT_EQ(r.Inss(r.folha()), Moeda(c.inss)) << c.oper;
    }
    // Regimes 1 and 3 take 8% of the base, 1020 x 0.08 = 81.6; the others keep the 77 accumulated
    // from the rows.
    const char* regimes[][2] = {{"1", "81.6"}, {"3", "81.6"}, {"2", "77"}, {"", "77"}};
    for (const auto& [simples, fgts] : regimes) {
        const ResumoFolha r = Acumula({{"1", "", "631", B, "1020"}, {"1", "", "632", B, "77"}}, Papeis(), Filial("20", "0", simples));
        EXPECT_EQ(r.Fgts(r.folha()), Moeda(fgts)) << simples;
    }
    // Pro-labore x percentage joins the company's part.
    OpcoesResumo o;
    o.percProlabore = Moeda(20);
    o.valorProlabore = Moeda(500);
    const ResumoFolha r = Acumula({{"14", "", "912", P, "1000"}}, Papeis(), Filial(), o);
    EXPECT_EQ(r.Empresa(r.folha()), Moeda(200));
    // The typed pro-labore of 500 joins the general total only: (1000 + 500) x 20% = 300, against
    // 200 for the payroll.
    EXPECT_EQ(r.Empresa(r.geral()), Moeda(300));
}

TEST(ResumoFolha, QuantitiesRoundHalfToEvenPerRow)
{
    // An exact half goes to the even neighbour, so 7.5 and 8.5 both give 8; anything past the half
    // goes to the nearest, as 2.5001 gives 3. Negative values mirror this.
    const std::pair<const char*, qint64> casos[] = {{"7.5", 8}, {"8.5", 8}, {"0.5", 0}, {"1.5", 2}, {"2.4999", 2},
                                                    {"2.5001", 3}, {"-0.5", 0}, {"-1.5", -2}, {"-2.6", -3}};
    for (const auto& [q, n] : casos) EXPECT_EQ(QuantidadeInteira(Moeda(q)), n) << q;

    ResumoFolha r;
    r.Inicia({}, Filial(), Papeis());
    r.CarregaCatalogo(Catalogo());
    r.AcumulaLinha({"1", "", 0}, "001", P, Moeda("7.5"), Moeda(10));
    r.AcumulaLinha({"1", "", 0}, "001", P, Moeda("8.5"), Moeda(10));
    // Item 001 is catalogued as an earning, so the same code in the deduction column must change
    // neither entry.
    r.AcumulaLinha({"1", "", 0}, "001", D, Moeda("3"), Moeda(10)); // not a deduction entry
    // Each row is rounded before adding, 8 + 8 = 16; rounding halves up would give 8 + 9 = 17.
    EXPECT_EQ(r.entradas(P)[0].qtdFolha, 16);
    EXPECT_EQ(r.entradas(P)[0].valorGeral, Moeda(20));
    EXPECT_EQ(r.entradas(D)[0].valorGeral, Moeda(0));
    // Starting another payroll resets the entry's payroll quantity and keeps its general one.
    r.IniciaFolha();
    EXPECT_EQ(r.entradas(P)[0].qtdFolha, 0);
    EXPECT_EQ(r.entradas(P)[0].qtdGeral, 16);
}

TEST(ResumoFolha, OnlyCategoriesOneThreeAndFourAreCounted)
{
    ResumoFolha r;
    r.Inicia({}, Filial(), Papeis());
    // Eight employees go in, one with no category; only 1, 3 and 4 count, in both totals.
    for (const char* v : {"1", "3", "4", "7", "5", "11", "", "14"}) r.ContaFuncionario({QString::fromLatin1(v), "", 0});
    EXPECT_EQ(r.folha().funcionarios, 3);
    EXPECT_EQ(r.geral().funcionarios, 3);
}

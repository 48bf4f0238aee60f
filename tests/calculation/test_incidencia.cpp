// The accumulation of one item by its catalogue flags, and the pricing rules of entered events.
#include "calculation/itemfolha.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using A = Acumuladores;

// One row stands for one call of AcumulaItem on a new item. The amounts are kept as decimal text
// and turned into Moeda by the test, so a figure such as -12.5 never passes through a double.
struct CasoIncidencia {
    const char* nome;
    // Runs after HPRODESC is set, on an item that otherwise has its default flags, so a row names
    // just the flags it is about.
    std::function<void(ItemCatalogo&)> flags;
    // 1 is an earning, 0 a deduction and 2 a base, which can feed accumulators but stays out of
    // the totals and the net. 3 stands for an unknown type: even with the INSS flag set, its 12
    // reaches no accumulator.
    int tipo;                   // HPRODESC
    // Quantity, which feeds the hour accumulators, while v feeds the bases and totals: 8 and 100
    // with HFLAGINS 1 give 8 hours and 100.00 of earnings.
    const char* q;
    const char* v;
    // An empty list is a real expectation: the item must leave the accumulators untouched.
    std::vector<std::pair<Moeda A::*, const char*>> esperado; // every other accumulator stays 0
};

// The rows fix how the sign follows the type. A deduction of 50 with HFLAGINPS 1 lowers BaseInss
// to -50 and the net to -50, yet adds +50 to TotalDescontos. HFLAGINS 1 is signed the same way,
// but its values 2 to 6 count for earnings only. The reflex hours ignore the type: 2 hours on a
// deduction stay +2. FGTS depends on the INSS flag too: with 3 the amount goes to BaseFgtsFerias,
// with 4 to neither FGTS base.
const std::vector<CasoIncidencia>& casos()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for the caller's loop.
    static const std::vector<CasoIncidencia> c = {
        {"insalubridade normal, provento", [](ItemCatalogo& i) { i.HFLAGINS = 1; }, 1, "8", "100",
         {{&A::HorasInsalubridade, "8"}, {&A::TotalProventos, "100"}, {&A::Liquido, "100"}}},
        {"insalubridade normal, desconto", [](ItemCatalogo& i) { i.HFLAGINS = 1; }, 0, "8", "100",
         {{&A::HorasInsalubridade, "-8"}, {&A::TotalDescontos, "100"}, {&A::Liquido, "-100"}}},
        {"insalubridade 13o", [](ItemCatalogo& i) { i.HFLAGINS = 2; }, 1, "3", "0", {{&A::HorasInsalubridade13, "3"}}},
        {"insalubridade ferias", [](ItemCatalogo& i) { i.HFLAGINS = 3; }, 1, "3", "0", {{&A::HorasInsalubridadeFerias, "3"}}},
        {"insalubridade vencidas", [](ItemCatalogo& i) { i.HFLAGINS = 4; }, 1, "3", "0",
         {{&A::HorasInsalubridadeFeriasVencidas, "3"}}},
        {"insalubridade proporcionais", [](ItemCatalogo& i) { i.HFLAGINS = 5; }, 1, "3", "0",
         {{&A::HorasInsalubridadeFeriasProporcionais, "3"}}},
        {"insalubridade aviso", [](ItemCatalogo& i) { i.HFLAGINS = 6; }, 1, "3", "0", {{&A::HorasInsalubridadeAviso, "3"}}},
        {"insalubridade 2 a 6 so de proventos", [](ItemCatalogo& i) { i.HFLAGINS = 4; }, 0, "3", "0", {}},
        {"periculosidade normal, desconto de 30", [](ItemCatalogo& i) { i.HFLAGPER = 1; }, 0, "0", "30",
         {{&A::BasePericulosidade, "-30"}, {&A::TotalDescontos, "30"}, {&A::Liquido, "-30"}}},
        {"periculosidade 13o", [](ItemCatalogo& i) { i.HFLAGPER = 2; }, 1, "0", "10",
         {{&A::BasePericulosidade13, "10"}, {&A::TotalProventos, "10"}, {&A::Liquido, "10"}}},
        {"periculosidade aviso, desconto nao conta", [](ItemCatalogo& i) { i.HFLAGPER = 6; }, 0, "0", "10",
         {{&A::TotalDescontos, "10"}, {&A::Liquido, "-10"}}},
        {"base com reflexo 100: so as horas", [](ItemCatalogo& i) { i.HFLAGRE100 = 1; i.HFLAGINPS = 1; }, 2, "10", "55",
         {{&A::HorasReflexo100, "10"}}},
        {"reflexos 70, 60, 50 e adicional",
         [](ItemCatalogo& i) { i.HFLAGRE70 = i.HFLAGRE60 = i.HFLAGRE50 = i.HFLAGREAD = 1; }, 0, "2", "0",
         {{&A::HorasReflexo70, "2"}, {&A::HorasReflexo60, "2"}, {&A::HorasReflexo50, "2"}, {&A::HorasReflexoAdicional, "2"}}},
        {"reflexo 70 com flag 2 nao conta", [](ItemCatalogo& i) { i.HFLAGRE70 = 2; }, 1, "2", "0", {}},
        {"bases do terco de ferias, em base", [](ItemCatalogo& i) { i.HFLAGFEN = i.HFLAG13N = i.HFLAGFEV = i.HFLAGFEP = 1; },
         2, "0", "40",
         {{&A::BaseFeriasNormal, "40"}, {&A::Base13Normal, "40"}, {&A::BaseFeriasVencidas, "40"}, {&A::BaseFeriasProporcionais, "40"}}},
        {"desconto de 50 com INSS normal", [](ItemCatalogo& i) { i.HFLAGINPS = 1; }, 0, "0", "50",
         {{&A::BaseInss, "-50"}, {&A::TotalDescontos, "50"}, {&A::Liquido, "-50"}}},
        {"INSS 13o", [](ItemCatalogo& i) { i.HFLAGINPS = 2; }, 1, "0", "100",
         {{&A::BaseInss13, "100"}, {&A::TotalProventos, "100"}, {&A::Liquido, "100"}}},
        {"INSS e IR de rescisao nao mudam bases", [](ItemCatalogo& i) { i.HFLAGINPS = 4; i.HFLAGIRRF = 4; i.HFLAGFGTS = 1; }, 1,
         "0", "100", {{&A::TotalProventos, "100"}, {&A::Liquido, "100"}}},
        {"IR normal, 13o, ferias", [](ItemCatalogo& i) { i.HFLAGIRRF = 3; }, 0, "0", "7",
         {{&A::BaseIrrfFerias, "-7"}, {&A::TotalDescontos, "7"}, {&A::Liquido, "-7"}}},
        {"IR normal", [](ItemCatalogo& i) { i.HFLAGIRRF = 1; }, 1, "0", "7",
         {{&A::BaseIrrf, "7"}, {&A::TotalProventos, "7"}, {&A::Liquido, "7"}}},
        {"IR 13o", [](ItemCatalogo& i) { i.HFLAGIRRF = 2; }, 1, "0", "7",
         {{&A::BaseIrrf13, "7"}, {&A::TotalProventos, "7"}, {&A::Liquido, "7"}}},
        {"FGTS com INSS de ferias vai a base de ferias", [](ItemCatalogo& i) { i.HFLAGFGTS = 1; i.HFLAGINPS = 3; }, 1, "0", "100",
         {{&A::BaseFgtsFerias, "100"}, {&A::BaseInssFerias, "100"}, {&A::TotalProventos, "100"}, {&A::Liquido, "100"}}},
        {"FGTS 2 conta como incidencia", [](ItemCatalogo& i) { i.HFLAGFGTS = 2; }, 0, "0", "12",
         {{&A::BaseFgts, "-12"}, {&A::TotalDescontos, "12"}, {&A::Liquido, "-12"}}},
        {"FGTS com INSS 2", [](ItemCatalogo& i) { i.HFLAGFGTS = 1; i.HFLAGINPS = 2; }, 1, "0", "5",
         {{&A::BaseFgts, "5"}, {&A::BaseInss13, "5"}, {&A::TotalProventos, "5"}, {&A::Liquido, "5"}}},
        {"comissao: provento", [](ItemCatalogo& i) { i.HFLAG13I = 3; }, 1, "0", "9",
         {{&A::BaseReflexoComissoes, "9"}, {&A::TotalProventos, "9"}, {&A::Liquido, "9"}}},
        {"comissao: desconto nao conta", [](ItemCatalogo& i) { i.HFLAG13I = 1; }, 0, "0", "9",
         {{&A::TotalDescontos, "9"}, {&A::Liquido, "-9"}}},
        {"valor negativo de provento", [](ItemCatalogo&) {}, 1, "0", "-12.5",
         {{&A::TotalProventos, "-12.5"}, {&A::Liquido, "-12.5"}}},
        {"tipo desconhecido nao entra em total", [](ItemCatalogo& i) { i.HFLAGINPS = 1; }, 3, "0", "12", {}},
    };
    return c;
}

// Every accumulator, for the "others stay 0" check.
const Moeda A::* const kTodos[] = {
    &A::TotalProventos, &A::TotalDescontos, &A::Liquido, &A::BaseInss, &A::BaseInss13, &A::BaseInssFerias,
    &A::BaseIrrf, &A::BaseIrrf13, &A::BaseIrrfFerias, &A::BaseFgts, &A::BaseFgtsFerias,
    &A::HorasInsalubridade, &A::HorasInsalubridade13, &A::HorasInsalubridadeFerias,
    &A::HorasInsalubridadeFeriasVencidas, &A::HorasInsalubridadeFeriasProporcionais, &A::HorasInsalubridadeAviso,
    &A::BasePericulosidade, &A::BasePericulosidade13, &A::BasePericulosidadeFerias,
    &A::BasePericulosidadeFeriasVencidas, &A::BasePericulosidadeFeriasProporcionais, &A::BasePericulosidadeAviso,
    &A::HorasReflexo100, &A::HorasReflexo70, &A::HorasReflexo60, &A::HorasReflexo50, &A::HorasReflexoAdicional,
    &A::BaseFeriasNormal, &A::BaseFeriasVencidas, &A::BaseFeriasProporcionais, &A::Base13Normal,
    &A::BaseReflexoComissoes};

} // namespace

TEST(IncidenciaFolha, EachFlagReachesItsAccumulators)
{
    // Compares the size of the struct with 33 times that of Moeda, so a field added to
    // Acumuladores stops the build until kTodos lists it too. This relies on the struct holding
    // nothing but Moeda fields. Only the count is compared, so the entries must all be different.
    static_assert(sizeof(Acumuladores) == sizeof(kTodos) / sizeof(kTodos[0]) * sizeof(Moeda), "every accumulator listed");
    for (const CasoIncidencia& c : casos()) {
        SCOPED_TRACE(c.nome);
        // A new item and new accumulators for each row, so that no flag or amount carries over
        // from the row before.
        ItemCatalogo item;
        item.HPRODESC = c.tipo;
        c.flags(item);
        Acumuladores a;
        AcumulaItem(item, Moeda(c.q), Moeda(c.v), a);
        Acumuladores esperado;
        // Fields the row does not list keep their default, which is what makes an unexpected
        // change show up below.
        for (const auto& [campo, valor] : c.esperado) esperado.*campo = Moeda(valor);
        // Comparing the texts one by one makes a failure show both figures and the position in
        // kTodos, counted from zero: #3 is BaseInss.
        for (std::size_t i = 0; i < std::size(kTodos); ++i)
            EXPECT_EQ((a.*kTodos[i]).texto(), (esperado.*kTodos[i]).texto()) << "accumulator #" << i;
        // Also puts the struct's own equality to work, on the values rather than on their texts.
        EXPECT_EQ(a, esperado);
    }
}

// The same accumulators go through two calls with no reset between them, so AcumulaItem must add
// to what is there: 100 + 40 = 140, in the base and in the net alike.
TEST(IncidenciaFolha, TwoEarningsAddUp)
{
    ItemCatalogo item;
    item.HPRODESC = ItemProvento;
    item.HFLAGINPS = 2;
    Acumuladores a;
    AcumulaItem(item, Moeda(), Moeda("100"), a);
    AcumulaItem(item, Moeda(), Moeda("40"), a);
    EXPECT_EQ(a.BaseInss13, Moeda("140"));
    EXPECT_EQ(a.Liquido, Moeda("140"));
}

// Rules 1 and 2 differ in where they round. For 1.5 x 3 hours on 1000.00 a month, rule 2 rounds
// the hour to 4.55 first and gives 20.48; rule 1 would divide last, 4500 / 220 = 20.4545, and give
// 20.45.
TEST(PrecificaEvento, RulesByPayType)
{
    struct Caso {
        const char* nome;
        // In tipoPag, 1 is paid by the month and 5 by the hour. Rule 1 knows both, rule 2 only the
        // month; other pairs end in SemRegra.
        int regra, tipoPag;
        const char *hperc, *refer, *salario;
        // The divisor of a monthly salary comes from it: 44 gives 220. With 0 a monthly salary has
        // no hourly rate, hence SemHorasSemanais, while hourly pay and rule 3 are priced without
        // it.
        int hrSeman;
        PrecoEvento::Resultado resultado;
        // Compared only when the result is Precificado; the 0.00 of the other rows is a filler.
        const char* valor;
    };
    const Caso casos[] = {
        {"regra 1 mensalista: 1.5 x 10 x 2200 / 220", 1, 1, "1.5", "10", "2200", 44, PrecoEvento::Precificado, "150.00"},
        // r2(r2(1.333 x 7) x 13.57) = r2(9.33 x 13.57) = r2(126.6081) = 126.61
        {"regra 1 horista", 1, 5, "1.333", "7", "13.57", 0, PrecoEvento::Precificado, "126.61"},
        // The quotient is not rounded before r2: 1 x 1 x 1000 / 220 = 4.5454... -> 4.55
        {"regra 1 mensalista, quociente exato", 1, 1, "1", "1", "1000", 44, PrecoEvento::Precificado, "4.55"},
        // r2(1.5 x 3 x r2(1000 / 220)) = r2(4.5 x 4.55) = r2(20.475) = 20.48
        {"regra 2 mensalista, hora arredondada antes", 2, 1, "1.5", "3", "1000", 44, PrecoEvento::Precificado, "20.48"},
        {"regra 2 horista fica como lancado", 2, 5, "1.5", "3", "10", 44, PrecoEvento::SemRegra, "0.00"},
        {"regra 0", 0, 1, "1", "3", "1000", 44, PrecoEvento::SemRegra, "0.00"},
        {"regra 1 de outro tipo de pagamento", 1, 2, "1", "3", "1000", 44, PrecoEvento::SemRegra, "0.00"},
        {"regra 3 mantem o valor", 3, 5, "1", "3", "1000", 0, PrecoEvento::Precificado, "77.70"},
        {"mensalista sem horas semanais, regra 1", 1, 1, "1", "3", "1000", 0, PrecoEvento::SemHorasSemanais, "0.00"},
        {"mensalista sem horas semanais, regra 2", 2, 1, "1", "3", "1000", 0, PrecoEvento::SemHorasSemanais, "0.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // 77.70 is the amount already entered on the event. Only the rule 3 row expects it back,
        // so a priced row that kept it by mistake would fail.
        const PrecoEvento p = PrecificaEvento(c.regra, c.tipoPag, Moeda(c.hperc), Moeda(c.refer), Moeda(c.salario),
                                              c.hrSeman, Moeda("77.70"));
        EXPECT_EQ(p.resultado, c.resultado);
        if (p.resultado == PrecoEvento::Precificado) {
            EXPECT_EQ(p.valor.texto(2), QString::fromLatin1(c.valor));
        }
    }
}

// The rule depends on the payroll type as well as on the item. In the monthly payroll "F", an item
// with vacation INSS keeps the amount it came with instead of being priced again from its hours;
// in the vacation payroll "I" the same item is priced by rule 1.
TEST(PrecificaEvento, VacationInssItemOfRuleOneKeepsItsValueInTheMonthlyPayroll)
{
    ItemCatalogo item;
    item.HPARAMETRO = 1;
    item.HFLAGINPS = 3;
    EXPECT_EQ(RegraPrecoEvento(item, QStringLiteral("F")), PrecoValorLancado);
    EXPECT_EQ(RegraPrecoEvento(item, QStringLiteral("I")), PrecoReferenciaHoras);
    // HFLAGINPS is still 3 here and the payroll is "F", so this shows that the exception covers
    // rule 1 alone: rule 2 stays in force.
    item.HPARAMETRO = 2;
    EXPECT_EQ(RegraPrecoEvento(item, QStringLiteral("F")), PrecoHoraArredondada);
}

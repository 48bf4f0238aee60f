/*
 * Checks the amounts that ProcFun works out for one employee and the movement records that ProcMov
 * writes. The helpers contexto, lancamentos and funcionario build a plain month, March 2012, with
 * no leave; a case then changes only what it is about. ProcFun leaves its results in an Estado,
 * from which the test compares six amounts. ProcMov takes its period from an Estado as well,
 * returns the type 32 lines and clears the amounts there.
 */
#include "fatias.h"
#include "statutory/gerasefip.h"

#include "platform/messages.h"

#include <functional>
#include <gtest/gtest.h>

using namespace sefip;

namespace {

// Item codes of the roles: 012 "302", 013 "313", 014 "304", 015 "315", 031 "331".
ContextoProcFun contexto(const char* periodo = "201203", const char* tipo = "F")
{
    ContextoProcFun c;
    c.PeriodoFolha = periodo;
    c.TipoFolha = tipo;
    // For the 13th-salary payroll the competence is month 13 of the year: period "201212" gives
    // "201213", while PeriodoFolha stays at 201212.
    c.Competencia = QString(tipo) == "D" ? QString(periodo).left(4) + "13" : QString(periodo);
    c.CodRecolhimento = "115";
    // The date stays fixed whatever the period. It separates the cases dismissed next month: 3
    // April falls before it and uses the INSS bases 2000 and 500, 10 April falls after it and
    // keeps the FGTS bases 2500 and 800.
    c.DataRecolFGTS = QDate(2012, 4, 6);
    c.mesDataFolha = QString(periodo).mid(4, 2).toInt();
    // These codes have to agree with the ones used in lancamentos(), or the entries would not be
    // found.
    c.hist.HistInssNormal = "302";
    c.hist.HistBaseInss = "313";
    c.hist.HistInss13 = "304";
    c.hist.HistBaseInss13 = "315";
    c.hist.HistBaseFgts = "331";
    c.hist.HistSalarioFamilia = "301";
    return c;
}

LancamentosSefip lancamentos(const QString& p = "201203")
{
    // The amounts differ from one another so that a result tells which entry it came from: 2500 is
    // the FGTS base of the month, 2000 its INSS base, 800 and 500 their 13th-salary counterparts
    // in "D" and "F".
    LancamentosSefip l;
    const QString f = "000001";
    l.adiciona(p, "F", "302", f, Moeda("275"));
    l.adiciona(p, "F", "313", f, Moeda("2000"));
    l.adiciona(p, "F", "315", f, Moeda("500"));
    l.adiciona(p, "F", "331", f, Moeda("2500"));
    l.adiciona(p, "D", "331", f, Moeda("800"));
    l.adiciona(p, "F", "304", f, Moeda("40"));
    // These four follow the year of p, not its month. For March the sum runs to the period and
    // gives 100 + 110 + 120 = 330; the 130 of December counts only when the period is December.
    l.adiciona(p.left(4) + "01", "D", "315", f, Moeda("100"));
    l.adiciona(p.left(4) + "02", "D", "315", f, Moeda("110"));
    l.adiciona(p.left(4) + "03", "D", "315", f, Moeda("120"));
    l.adiciona(p.left(4) + "12", "D", "315", f, Moeda("130"));
    return l;
}

FuncionarioSefip funcionario()
{
    FuncionarioSefip f;
    // Must be the employee number that lancamentos() uses.
    f.f.CODFUN = "000001";
    f.f.NOME = "ANA";
    f.f.VINCULO = 1;
    // Starting value of the amount withheld. The maternity cases add to it, 10 + 275 = 285.
    f.VLRCONTINS = Moeda("10");
    return f;
}

// The order matters, because both the table and the final comparison fill the fields by position.
struct Esperado {
    Moeda sem13, com13, descontado, baseInss, base13Mov, base13Gps;
};

// GoogleTest finds this by argument-dependent lookup and prints the six amounts on a failure
// instead of raw bytes.
void PrintTo(const Esperado& e, std::ostream* os)
{
    *os << e.sem13.texto(2).toStdString() << " " << e.com13.texto(2).toStdString() << " "
        << e.descontado.texto(2).toStdString() << " " << e.baseInss.texto(2).toStdString() << " "
        << e.base13Mov.texto(2).toStdString() << " " << e.base13Gps.texto(2).toStdString();
}
bool operator==(const Esperado& a, const Esperado& b)
{
    return a.sem13 == b.sem13 && a.com13 == b.com13 && a.descontado == b.descontado && a.baseInss == b.baseInss &&
           a.base13Mov == b.base13Mov && a.base13Gps == b.base13Gps;
}

} // namespace

TEST(ProcFun, AmountsOfTheEmployeeByCase)
{
    using M = std::function<void(ContextoProcFun&, FuncionarioSefip&, LancamentosSefip&)>;
    struct Caso { const char* nome; M muda; Esperado esperado; };
    const Moeda z(0);
    const Caso casos[] = {
        // 10: no leave: the FGTS bases of the month and of the 13th salary.
        {"no leave", [](auto&, auto&, auto&) {}, {Moeda(2500), Moeda(800), Moeda(10), z, z, z}},
        // 2 and 3: maternity leave and its return add the INSS withheld before 200309 only.
        {"Q1 before 200309", [](auto& c, auto& f, auto& l) {
             // Period, competence and entries have to move together, since the base month was
             // built for 201203 and its entries would not match the new period.
             c.PeriodoFolha = c.Competencia = "200301"; l = lancamentos("200301");
             f.f.CAUS_RESC = "Q1"; f.f.DT_AFAST = QDate(2002, 11, 10); },
         {Moeda(2500), Moeda(800), Moeda(285), z, z, z}},
        {"Q1 from 200309", [](auto& c, auto& f, auto& l) {
             c.PeriodoFolha = c.Competencia = "200309"; l = lancamentos("200309");
             // The leave is the same as in the case before, so the period alone decides that the
             // 275 is no longer added.
             f.f.CAUS_RESC = "Q1"; f.f.DT_AFAST = QDate(2002, 11, 10); },
         {Moeda(2500), Moeda(800), Moeda(10), z, z, z}},
        {"Z1 before 200309", [](auto& c, auto& f, auto& l) {
             c.PeriodoFolha = c.Competencia = "200301"; l = lancamentos("200301");
             // The return code stands in CAUS_RESC, with a return date and no leave date.
             f.f.CAUS_RESC = "Z1"; f.f.DT_RETORNO = QDate(2003, 1, 10); },
         {Moeda(2500), Moeda(800), Moeda(285), z, z, z}},
        // 4: a return from leave of categories 1 and 4 carries the period's INSS base.
        {"O1 return before 200309", [](auto& c, auto& f, auto& l) {
             c.PeriodoFolha = c.Competencia = "200301"; l = lancamentos("200301");
             // The INSS base of 2000 goes to its own field; the remuneration stays at the FGTS
             // base of 2500.
             f.f.CAUS_RESC = "O1"; f.f.DT_RETORNO = QDate(2003, 1, 10); },
         {Moeda(2500), Moeda(800), Moeda(10), Moeda(2000), z, z}},
        {"O1 return of category 2", [](auto& c, auto& f, auto& l) {
             c.PeriodoFolha = c.Competencia = "200301"; l = lancamentos("200301");
             f.f.VINCULO = 2; f.f.CAUS_RESC = "O1"; f.f.DT_RETORNO = QDate(2003, 1, 10); },
         {Moeda(2500), Moeda(800), Moeda(10), z, z, z}},
        {"O1 return from 200309", [](auto& c, auto& f, auto& l) {
             c.PeriodoFolha = c.Competencia = "200309"; l = lancamentos("200309");
             f.f.CAUS_RESC = "O1"; f.f.DT_RETORNO = QDate(2003, 9, 10); },
         {Moeda(2500), Moeda(800), Moeda(10), z, z, z}},
        // 5 and 8: dismissed in the period: the INSS bases; the movement's 13th-salary base is
        // that of the 13th-salary payrolls of the year, 100 + 110 + 120 (January to March), and
        // that of the termination in the month's own payroll, 500: 830.
        {"I1 in the period", [](auto&, auto& f, auto&) { f.f.CAUS_RESC = "I1"; f.f.DT_AFAST = QDate(2012, 3, 15); },
         {Moeda(2000), Moeda(500), Moeda(10), z, Moeda(830), z}},
        // The same in a month without a 13th-salary payroll: the termination's 500 alone.
        {"J in the period, no 13th payroll", [](auto&, auto& f, auto& l) {
             // Starting from an empty set removes the FGTS bases and all "D" entries, so 1800 and
             // 500 can only come from the INSS items of "F".
             l = LancamentosSefip();
             l.adiciona("201203", "F", "313", "000001", Moeda("1800"));
             l.adiciona("201203", "F", "315", "000001", Moeda("500"));
             f.f.CAUS_RESC = "J"; f.f.DT_AFAST = QDate(2012, 3, 15); },
         {Moeda(1800), Moeda(500), Moeda(10), z, Moeda(500), z}},
        {"other leave in the period", [](auto&, auto& f, auto&) { f.f.CAUS_RESC = "P1"; f.f.DT_AFAST = QDate(2012, 3, 15); },
         {Moeda(2500), Moeda(800), Moeda(10), z, z, z}},
        {"code 130", [](auto& c, auto&, auto&) { c.CodRecolhimento = "130"; }, {Moeda(2500), Moeda(800), Moeda(10), z, Moeda(330), z}},
        {"code 608 category 2", [](auto& c, auto& f, auto&) { c.CodRecolhimento = "608"; f.f.VINCULO = 2; },
         {Moeda(2500), Moeda(800), Moeda(10), z, Moeda(330), z}},
        {"code 608 category 1", [](auto& c, auto&, auto&) { c.CodRecolhimento = "608"; }, {Moeda(2500), Moeda(800), Moeda(10), z, z, z}},
        // 6: individual contributors.
        {"contributor", [](auto&, auto& f, auto&) { f.f.VINCULO = 13; }, {Moeda(2000), Moeda(120), Moeda(10), z, z, z}},
        // VINCULO 99 is written category 11, a contributor without FGTS: its INSS bases, not the FGTS base.
        {"contributor of VINCULO 99", [](auto&, auto& f, auto&) { f.f.VINCULO = 99; }, {Moeda(2000), Moeda(120), Moeda(10), z, z, z}},
        // 6 and 7 with the 13th-salary payroll ("D"): the base of the competence 13.
        {"13th payroll", [](auto& c, auto&, auto& l) {
             // The added 900 takes the place of the 130 already entered for the same month,
             // payroll, item and employee: 100 + 110 + 120 + 900 = 1230. The 500 of "F" stays out,
             // as there is no termination here.
             c = contexto("201212", "D"); l = lancamentos("201212"); l.adiciona("201212", "D", "315", "000001", Moeda("900")); },
         {z, z, Moeda(10), z, Moeda("1230"), Moeda("900")}},
        {"13th payroll of a contributor", [](auto& c, auto& f, auto& l) {
             c = contexto("201212", "D"); l = lancamentos("201212"); l.adiciona("201212", "D", "315", "000001", Moeda("900"));
             // A contributor gets the same amounts as an employee in this payroll, whereas in an
             // "F" payroll the 13th would be the month's "D" base, 120 in March.
             f.f.VINCULO = 5; },
         {z, z, Moeda(10), z, Moeda("1230"), Moeda("900")}},
        // 8 with "J" in December: 13th-salary remuneration less the month's FGTS base, the
        // INSS withheld of both payrolls; the movement's base 100 + 110 + 120 + 130 of "D" and
        // the termination's 500: 960.
        {"J in December", [](auto& c, auto& f, auto& l) {
             // The withheld 315 is 275 + 40 and replaces the employee's own 10. The negative 13th
             // amount stays as it is in Estado. The blank in "J " must make no difference.
             c = contexto("201212"); l = lancamentos("201212"); f.f.CAUS_RESC = "J "; f.f.DT_AFAST = QDate(2012, 12, 15); },
         {Moeda(2000), Moeda(-500), Moeda(315), z, Moeda("960"), z}},
        {"J in December after the 20th", [](auto& c, auto& f, auto& l) {
             // Past the 20th the 13th amount is the FGTS base of "D", 800, while the other amounts
             // match those of the 15th.
             c = contexto("201212"); l = lancamentos("201212"); f.f.CAUS_RESC = "J"; f.f.DT_AFAST = QDate(2012, 12, 21); },
         {Moeda(2000), Moeda(800), Moeda(315), z, Moeda("960"), z}},
        {"J in another month", [](auto&, auto& f, auto&) { f.f.CAUS_RESC = "J"; f.f.DT_AFAST = QDate(2012, 3, 21); },
         {Moeda(2000), Moeda(500), Moeda(10), z, Moeda(830), z}},
        // 9: dismissed next month up to the FGTS collection date.
        {"I1 next month before the FGTS date", [](auto&, auto& f, auto&) { f.f.CAUS_RESC = "I1"; f.f.DT_AFAST = QDate(2012, 4, 3); },
         {Moeda(2000), Moeda(500), Moeda(10), z, z, z}},
        {"P1 next month before the FGTS date", [](auto&, auto& f, auto&) { f.f.CAUS_RESC = "P1"; f.f.DT_AFAST = QDate(2012, 4, 3); },
         {z, z, Moeda(10), z, z, z}},
        {"I1 next month after the FGTS date", [](auto&, auto& f, auto&) { f.f.CAUS_RESC = "I1"; f.f.DT_AFAST = QDate(2012, 4, 10); },
         {Moeda(2500), Moeda(800), Moeda(10), z, z, z}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Built anew for each case, because muda may overwrite any of the three.
        ContextoProcFun ctx = contexto();
        FuncionarioSefip f = funcionario();
        LancamentosSefip l = lancamentos();
        c.muda(ctx, f, l);
        Estado e;
        ProcFun(e, ctx, l, f);
        // The extra parentheses are needed: commas inside braces would otherwise split the macro's
        // arguments.
        EXPECT_EQ((Esperado{e.RemuneracaoSem13, e.Remuneracao13, e.ValorDescontado, e.BaseCalculoINSS, e.Base13Movimento,
                            e.Base13GPS}),
                  c.esperado);
    }
}

TEST(ProcMov, MovementRecordsByDateAndTheLimitOfTheNextMonth)
{
    EXPECT_EQ(DataLimiteMovimento("201203"), QDate(2012, 4, 7));
    // The limit is the 7th of the following month, so December has to carry into the next year.
    EXPECT_EQ(DataLimiteMovimento("201212"), QDate(2013, 1, 7));

    struct Caso { const char* periodo; QDate afast; const char* inf; QDate retorno; QStringList esperado; };
    // A leave in the period or earlier gives a record without further condition. One in the next
    // month needs "S" in INFSEFIPAN and a date up to the 7th, that day included. A return counts
    // only inside the period, so 10 February gives nothing for March. With both, the leave comes
    // first.
    const Caso casos[] = {
        {"201203", QDate(2012, 3, 15), "", QDate(), {"32I1"}},
        {"201203", QDate(2012, 2, 15), "", QDate(), {"32I1"}},
        {"201203", QDate(2012, 4, 5), "S", QDate(), {"32I1"}},
        {"201203", QDate(2012, 4, 7), "S", QDate(), {"32I1"}},
        {"201203", QDate(2012, 4, 8), "S", QDate(), {}},
        {"201203", QDate(2012, 4, 5), "N", QDate(), {}},
        {"201212", QDate(2013, 1, 7), "S", QDate(), {"32I1"}},
        {"201212", QDate(2013, 1, 8), "S", QDate(), {}},
        {"201203", QDate(), "", QDate(2012, 3, 10), {"32Z1"}},
        {"201203", QDate(), "", QDate(2012, 2, 10), {}},
        {"201203", QDate(2012, 3, 1), "", QDate(2012, 3, 20), {"32I1", "32Z1"}},
    };
    plat::ScriptedMessages m;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.afast.toString("dd/MM/yyyy").toStdString() + " " + c.retorno.toString("dd/MM/yyyy").toStdString());
        Estado e;
        e.PeriodoFolha = e.Competencia = c.periodo;
        // Values other than zero, so that the check at the end proves that ProcMov cleared them.
        e.RemuneracaoSem13 = e.Base13GPS = e.Base13Movimento = Moeda(7);
        FuncionarioSefip f = funcionario();
        // Both codes are set in every case, which leaves the dates and INFSEFIPAN to decide what
        // is written.
        f.f.CAUS_RESC = "I1";
        f.f.CAUS_RETOR = "Z1";
        f.f.DT_AFAST = c.afast;
        f.f.DT_RETORNO = c.retorno;
        f.INFSEFIPAN = c.inf;
        QStringList r;
        for (const QByteArray& l : ProcMov(e, Filial{}, f, nullptr)) {
            FormaDeLinha(l);
            // Index 123 is column 124, where the two-character movement code starts; with the
            // record type in front this reads "32I1".
            r << QString::fromLatin1(l.left(2) + l.mid(123, 2));
        }
        EXPECT_EQ(r, c.esperado);
        // The amounts are cleared even in the cases that write no record.
        EXPECT_TRUE(e.RemuneracaoSem13.zero() && e.Base13GPS.zero() && e.Base13Movimento.zero());
    }
}

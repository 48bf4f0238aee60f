// The monthly engine: the run, the employee loop, the events loop with its pricing, the item
// routines, the modes of the calling contract and the re-run guard.
#include "calcfixture.h"

#include "calculation/descalcula.h"
#include "schema/papeis.h"
#include "domain/calculoemandamento.h"
#include "domain/linhascalculadas.h"

namespace {

// A generated step that records, for each employee, the accumulators the events loop left.
struct Registro {
    // Each call of the step adds one entry: the employee's code with a copy of the accumulators,
    // so later changes in the engine's state don't alter what was recorded. The length of the list
    // also tells how many times the step ran.
    std::vector<std::pair<QString, Acumuladores>> vistos;
    // The returned step captures this object by pointer, so the Registro must outlive the run that
    // uses the step. The tests declare it before they call calcula.
    std::function<void(MotorCalculo&)> passo()
    {
        return [this](MotorCalculo& m) { vistos.emplace_back(m.func().func.CODFUN, m.acum()); };
    }
};

// Replaces the work of one generated step for a run; the step's own work doesn't run then. The
// number counts from 1 while the list counts from 0, so step 21 is element 20. A number outside
// the list throws from at() instead of writing past its end.
void noPasso(MotorCalculo& m, int numero, std::function<void(MotorCalculo&)> f)
{
    m.passosGerados.at(numero - 1).executa = std::move(f);
}

} // namespace

TEST(PassosFolha, TheStepsInTheirOrderByName)
{
    QStringList gerados, antes;
    for (std::size_t i = 0; i < PassosItensGerados().size(); ++i) {
        // noPasso finds a step by its position, so the numbers must run 1, 2, 3 without a gap. A
        // step inserted without renumbering those after it fails here before it misleads the tests
        // that replace steps by number.
        EXPECT_EQ(PassosItensGerados()[i].numero, int(i) + 1);
        gerados << QString::fromUtf8(PassosItensGerados()[i].descricao);
    }
    for (const PassoFolha& p : PassosAntesEventos()) antes << QString::fromUtf8(p.descricao);
    // The comparison covers text and order, so a step that is added, removed, moved or renamed has
    // to be changed here as well.
    EXPECT_EQ(antes, (QStringList{QString::fromUtf8("Horas de plantões (CalculaPlantoes)"),
                                  QString::fromUtf8("Importação das férias do mês (ImportaFeriasMes)")}));
    EXPECT_EQ(gerados, (QStringList{
                           QString::fromUtf8("Funcionário afastado: base FGTS 031, base INSS 013, FGTS 032"),
                           QString::fromUtf8("Salário contratual 058"),
                           QString::fromUtf8("Vale-transporte 076"),
                           QString::fromUtf8("Insalubridade 001, 002, INSALUBRE, 037, 094, 093"),
                           QString::fromUtf8("Reflexos de descanso 004, 005, 006, 005, 008"),
                           QString::fromUtf8("Reflexo de comissões 079 ou 080"),
                           QString::fromUtf8("Associação 069, dissídio 072, COD_DISSID, HISTO1 a HISTO5"),
                           QString::fromUtf8("Periculosidade 042, 063, 064, 065, 095, 096"),
                           QString::fromUtf8("Terço de férias 009, 010, 041, 074"),
                           QString::fromUtf8("Desconto do adiantamento 053"),
                           QString::fromUtf8("INSS das férias 049"),
                           QString::fromUtf8("INSS 012, base 013, teto 030; INSS do 13º 014, 015, 062"),
                           QString::fromUtf8("Salário-família 011"),
                           QString::fromUtf8("Imposto de renda (CalculaIrrf)"),
                           QString::fromUtf8("Item SAL_FAM do funcionário"),
                           QString::fromUtf8("FGTS das férias 075"),
                           QString::fromUtf8("Base FGTS 031, FGTS 067, depósito 032, multa 050"),
                           QString::fromUtf8("Saldo negativo 022, arredondamento 070, 024"),
                           QString::fromUtf8("Saldo negativo transportado 023"),
                           QString::fromUtf8("Arredondamento do líquido 025"),
                           QString::fromUtf8("Totais 026, 027 e líquido 028 ou 055")}));
}

class MotorTest : public CalcTest {};

// The row is 10 hours at 10.00 an hour with the item's factor 1.5, which gives 150.00. The loop
// also writes the employee's cost centre ADM into the row, which was entered without one.
TEST_F(MotorTest, RuleOneOfAMonthlyEmployeeIsPricedWithTheEmployeesCostCentre)
{
    funcionario("000001", {{"CENTCUSTO", "ADM"}});
    item("601", {{"HPERC", 1.5}, {"HFLAGINPS", 1}});
    evento("000001", "601", 10, 0);
    Registro r;
    // Step 21 is the last generated step, so the recorder sees the accumulators after the events
    // loop and the twenty steps before it. It takes the place of the totals step, whose own work
    // doesn't run here.
    calcula({}, {}, true, [&](MotorCalculo& m) { noPasso(m, 21, r.passo()); });
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"601", "10.00", "150.00", "ADM", ""}}));
    ASSERT_EQ(r.vistos.size(), 1u);
    EXPECT_EQ(r.vistos[0].second.TotalProventos, Moeda("150"));
    // HFLAGINPS 1 on the item brings the priced amount, 150, into the INSS base as well as into
    // the earnings.
    EXPECT_EQ(r.vistos[0].second.BaseInss, Moeda("150"));
}

// Payment type 5 is combined with one item of HPARAMETRO 2 and one of 0. Neither row is priced:
// both keep their amounts, and the empty cost centre shows that the loop wrote nothing to them.
TEST_F(MotorTest, RowsThatNoRuleMatchesStayAsEnteredAndCountNowhere)
{
    funcionario("000001", {{"TIPO_PAG", 5}, {"VLR_SALAR", 12.5}});
    item("602", {{"HPARAMETRO", 2}});
    item("603", {{"HPARAMETRO", 0}});
    evento("000001", "602", 4, 33.33);
    evento("000001", "603", 2, 11.11);
    Registro r;
    calcula({}, {}, true, [&](MotorCalculo& m) { noPasso(m, 21, r.passo()); });
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"602", "4.00", "33.33", "", ""}, {"603", "2.00", "11.11", "", ""}}));
    ASSERT_EQ(r.vistos.size(), 1u);
    // The whole structure is compared with a fresh one, so an amount that slipped into any
    // accumulator, and not just into the earnings, fails the test.
    EXPECT_EQ(r.vistos[0].second, Acumuladores{});
}

// Priced by hours, the row would give 10 x 2.0 x 10.00 = 200.00. The entered 321.09 has to stay
// instead, and with HFLAGINPS 3 it goes to the vacation INSS base. The cost centre is still filled
// in, so the row did pass through the loop.
TEST_F(MotorTest, VacationInssItemOfRuleOneKeepsItsValueInTheMonthlyPayroll)
{
    funcionario("000001");
    item("038", {{"HFLAGINPS", 3}, {"HPERC", 2.0}});
    evento("000001", "038", 10, 321.09);
    Registro r;
    calcula({}, {}, true, [&](MotorCalculo& m) { noPasso(m, 21, r.passo()); });
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"038", "10.00", "321.09", "CC01", ""}}));
    ASSERT_EQ(r.vistos.size(), 1u);
    EXPECT_EQ(r.vistos[0].second.BaseInssFerias, Moeda("321.09"));
}

// Two reasons not to price a row: no weekly hours to derive an hourly rate from, and an item that
// the catalogue lacks. Each leaves the row as entered and logs one line with the employee and the
// item, and neither ends the run.
TEST_F(MotorTest, MissingItemAndMissingWeeklyHoursAreLoggedAndLeftAlone)
{
    funcionario("000001", {{"HR_SEMAN", 0}, {"NOME", "ANA"}});
    item("601");
    evento("000001", "601", 10, 5);
    evento("000001", "999", 1, 7);
    calcula();
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"601", "10.00", "5.00", "", ""}, {"999", "1.00", "7.00", "", ""}}));
    EXPECT_EQ(interacao.linhas,
              (QStringList{QString::fromUtf8("Funcionário 000001 ANA sem horas semanais: ocorrência 601 não calculada"),
                           QString::fromUtf8("Funcionário 000001 ANA: histórico da ocorrencia não localizado: 999")}));
}

// The range counts only when both ends are given: with one end empty the whole company is
// calculated. The ends are inclusive and need not exist as codes, so 000021 to 000030 finds
// 000025. Employees with CONDICAO 0 or CALC_FLAG 1 are left out even when the range names them.
TEST_F(MotorTest, RangeAndSkipRules)
{
    for (const char* c : {"000005", "000010", "000015", "000020", "000025"}) funcionario(c);
    funcionario("000012", {{"CONDICAO", 0}});
    funcionario("000018", {{"CALC_FLAG", 1}});
    struct Caso { const char* ini; const char* fim; QStringList esperados; };
    const Caso casos[] = {
        {"000010", "000020", {"000010", "000015", "000020"}},
        {"", "", {"000005", "000010", "000015", "000020", "000025"}},
        {"000010", "", {"000005", "000010", "000015", "000020", "000025"}},
        {"", "000010", {"000005", "000010", "000015", "000020", "000025"}},
        {"000012", "000012", {}},
        {"000021", "000030", {"000025"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ini) + "-" + c.fim);
        Registro r;
        // The recorder sits in step 1, so an employee shows up in the list once the engine has got
        // as far as her generated steps. The codes must come in ascending order, as the lists are
        // compared in order.
        calcula(QString::fromLatin1(c.ini), QString::fromLatin1(c.fim), true,
                [&](MotorCalculo& m) { noPasso(m, 1, r.passo()); });
        QStringList vistos;
        for (const auto& [cod, a] : r.vistos) vistos << cod;
        EXPECT_EQ(vistos, c.esperados);
    }
    // Two of the cases calculate few or no employees, yet no message box comes, because the third
    // argument of calcula was true. With false the run closes with a message, as the tests further
    // down show.
    EXPECT_TRUE(interacao.mensagens.isEmpty());
}

// The first employee is given values that the second lacks: a leave date, flagged hours and bases.
// A field that isn't reset between the two would then show up in the second one's state.
TEST_F(MotorTest, NothingOfTheFirstEmployeeReachesTheSecond)
{
    funcionario("000001", {{"DT_AFAST", QDate(2026, 2, 1)}});
    funcionario("000002", {{"CENTCUSTO", "CC02"}});
    item("601", {{"HFLAGINPS", 1}, {"HFLAGFGTS", 1}, {"HFLAGRE100", 1}});
    evento("000001", "601", 10, 0);
    item("604", {{"HPARAMETRO", 3}});
    evento("000002", "604", 0, 20);
    // The states are stored by value, since the engine goes on to use its own state for the next
    // employee.
    std::vector<EstadoFuncionario> vistos;
    calcula({}, {}, true, [&](MotorCalculo& m) {
        noPasso(m, 2, [](MotorCalculo& m) {
            m.func().SalarioContratual = m.func().func.VLR_SALAR;
            // Added to and not assigned, because an assignment would hide a leftover: each
            // employee must end with 2, and a second one who inherited the first's amount would
            // end with 4.
            m.func().SalarioFamiliaPago += Moeda(2);
        });
        noPasso(m, 21, [&](MotorCalculo& m) { vistos.push_back(m.func()); });
    });
    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_EQ(vistos[0].acum.BaseInss, Moeda("100"));
    EXPECT_EQ(vistos[0].acum.HorasReflexo100, Moeda("10"));
    EXPECT_EQ(vistos[0].filial.HorasUteisMes, Moeda(220));
    // The second employee has just the 604 row of 20, an item without flags. So earnings and net
    // are 20 and the other accumulators stay as in a new structure, without the first one's INSS
    // base of 100 or her 10 reflex hours.
    Acumuladores segundo;
    segundo.TotalProventos = segundo.Liquido = Moeda(20);
    EXPECT_EQ(vistos[1].acum, segundo);
    EXPECT_EQ(vistos[1].SalarioFamiliaPago, Moeda(2));
    EXPECT_EQ(vistos[1].filial.HorasUteisMes, Moeda(220)) << "the branch's hours also without DT_AFAST";
    EXPECT_EQ(vistos[1].func.CODFUN, QStringLiteral("000002"));
    EXPECT_EQ(linhas("000002"), (std::vector<Linha>{{"604", "0.00", "20.00", "CC02", ""}}));
}

// With false as third argument the run reports its end in a box. A calculation that calls the
// engine through CalculaFuncionarioExterno gets 1 back for the calculated employee and no box.
TEST_F(MotorTest, ClosingMessageOnlyFromTheMenu)
{
    funcionario("000001");
    calcula({}, {}, false);
    EXPECT_EQ(interacao.mensagens, QStringList{QString::fromUtf8("Procedimento concluído!")});
    interacao.mensagens.clear();
    EXPECT_EQ(CalculaFuncionarioExterno(QStringLiteral("000001"), 3, &interacao), 1);
    EXPECT_TRUE(interacao.mensagens.isEmpty());
}

// The closing text depends on whether at least one employee was calculated: in the third case
// 000003 alone is enough for the normal message, although the other two in the range are skipped.
TEST_F(MotorTest, ARunThatCalculatedNobodySaysSo)
{
    const QString ninguem = QString::fromUtf8("Nenhum funcionário foi calculado: confira a faixa de códigos e a situação dos "
                                              "funcionários.");
    funcionario("000001", {{"CONDICAO", 0}});
    funcionario("000002", {{"CALC_FLAG", 1}});
    funcionario("000003");
    struct Caso { const char* ini; const char* fim; QString fecho; };
    const Caso casos[] = {
        {"000001", "000002", ninguem},                                      // dismissed, and flagged calculated
        {"000004", "000009", ninguem},                                      // nobody in the range
        {"000001", "000003", QString::fromUtf8("Procedimento concluído!")},
    };
    for (const Caso& c : casos) {
        interacao.mensagens.clear();
        calcula(QString::fromLatin1(c.ini), QString::fromLatin1(c.fim), false);
        EXPECT_EQ(interacao.mensagens, QStringList{c.fecho}) << c.ini << "-" << c.fim;
    }
    interacao.mensagens.clear();
    // An external caller learns of the skipped employee from the result 0 and not from a box.
    EXPECT_EQ(CalculaFuncionarioExterno(QStringLiteral("000001"), 1, &interacao), 0);
    EXPECT_TRUE(interacao.mensagens.isEmpty());
}

TEST_F(MotorTest, ThePayrollTypeIsTheBranchsWhateverTheCallerPreset)
{
    funcionario("000001");
    item("604", {{"HPARAMETRO", 3}});
    evento("000001", "604", 0, 20, "", "I");
    plat::Table f(pasta, QStringLiteral("FILIAL.db"));
    f.open();
    f.edit();
    f.fieldByName(QStringLiteral("TIPO_FOL")).setAsString(QStringLiteral("I"));
    f.post();
    f.close();
    calcula({}, {}, true, [](MotorCalculo& m) { m.estado.TipoFolhaCalculo = QStringLiteral("F"); });
    EXPECT_EQ(linhas("000001", "I"), (std::vector<Linha>{{"604", "0.00", "20.00", "CC01", ""}}));
}

// With two employees in the run, one line shows that the warning belongs to the run and not to the
// employee. The missing table doesn't stop the calculation.
TEST_F(MotorTest, AMissingInssCeilingRowIsWarnedOnce)
{
    plat::Query q(pasta);
    q.setSql(QStringLiteral("DELETE FROM TABELAS"));
    q.execSQL();
    funcionario("000001");
    funcionario("000002");
    calcula();
    EXPECT_EQ(interacao.linhas, QStringList{QString::fromUtf8("Tabela de INSS \"013\" não localizada: teto do INSS zero")});
}

// ---- Locks ----

TEST_F(MotorTest, ALockedEmployeeRecordGivenUpIsNotCalculatedAndTheRunGoesOn)
{
    // The name matters here, because the message for an employee who is given up shows the name
    // and not the code.
    funcionario("000001", {{"NOME", "JOAO"}});
    funcionario("000002");
    item("604", {{"HPARAMETRO", 3}});
    evento("000001", "604", 0, 20);
    evento("000002", "604", 0, 20);
    plat::Table outro(pasta, QStringLiteral("CADFUN.db"));
    outro.open();
    ASSERT_TRUE(outro.findKey({{QStringLiteral("CODFUN"), QStringLiteral("000001")}}));
    // The open edit holds the employee's record until the cancel at the end of the test, so a
    // retry meets the same lock again.
    outro.edit();
    // The answers are used in order: yes to the first question causes a retry, which fails again,
    // and no to the second gives the employee up. That makes two questions.
    interacao.respostas = {true, false};
    calcula();
    EXPECT_EQ(interacao.perguntas, 2);
    EXPECT_EQ(interacao.mensagens, QStringList{QStringLiteral("FUNCIONARIO JOAO NAO CALCULADO")});
    // The empty cost centre shows that the events of the employee who was given up weren't
    // touched, while the run went on and filled in the next one's.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"604", "0.00", "20.00", "", ""}}));
    EXPECT_EQ(linhas("000002"), (std::vector<Linha>{{"604", "0.00", "20.00", "CC01", ""}}));
    outro.cancel();
}

TEST_F(MotorTest, ALockedEventRowIsRetriedFromTheEmployeesStart)
{
    funcionario("000001", {{"NOME", "JOAO"}});
    item("601");
    item("604", {{"HPARAMETRO", 3}});
    evento("000001", "601", 8, 0);
    evento("000001", "604", 0, 20);
    // The held row is the second of the employee's two. She must still come out complete, with
    // both rows priced, once the lock is gone.
    const auto segura = seguraEvento("000001", "604");
    plat::Table& outro = *segura;
    // The other user stores the row while the question is open; the retry then goes through.
    interacao.antesDeResponder = [&] { if (outro.state() == plat::DataSetState::Edit) outro.post(); };
    interacao.respostas = {true};
    Registro r;
    calcula({}, {}, true, [&](MotorCalculo& m) { noPasso(m, 21, r.passo()); });
    EXPECT_EQ(interacao.perguntas, 1);
    EXPECT_TRUE(interacao.mensagens.isEmpty());
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"601", "8.00", "80.00", "CC01", ""}, {"604", "0.00", "20.00", "CC01", ""}}));
    // One entry means that the generated steps ran once for her, in spite of the two attempts.
    ASSERT_EQ(r.vistos.size(), 1u);
    // 8 hours at 10.00 plus the entered 20 make 100. A retry that kept amounts from the first
    // attempt would count them twice and give more.
    EXPECT_EQ(r.vistos[0].second.TotalProventos, Moeda(100));
}

// An employee is calculated completely or not at all. The 601 row isn't held by anybody, but its
// amount must stay 0.00 because the 604 row beside it can't be written.
TEST_F(MotorTest, ALockedEventRowGivenUpLeavesTheEmployeeAsBefore)
{
    funcionario("000001", {{"NOME", "JOAO"}});
    funcionario("000002");
    item("601");
    item("604", {{"HPARAMETRO", 3}});
    evento("000001", "601", 8, 0);
    evento("000001", "604", 0, 20);
    evento("000002", "601", 1, 0);
    const auto segura = seguraEvento("000001", "604");
    plat::Table& outro = *segura;
    // No answers are queued for this run, and the employee is given up, as the message shows. The
    // next employee is calculated as usual.
    calcula();
    EXPECT_EQ(interacao.mensagens, QStringList{QStringLiteral("FUNCIONARIO JOAO NAO CALCULADO")});
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"601", "8.00", "0.00", "", ""}, {"604", "0.00", "20.00", "", ""}}));
    EXPECT_EQ(linhas("000002"), (std::vector<Linha>{{"601", "1.00", "10.00", "CC01", ""}}));
    outro.cancel();
    // The employee record was released: another cursor may edit it.
    plat::Table cad(pasta, QStringLiteral("CADFUN.db"));
    cad.open();
    ASSERT_TRUE(cad.findKey({{QStringLiteral("CODFUN"), QStringLiteral("000001")}}));
    // The edit would throw if the run still held the record, so this checks that giving up over an
    // event row also lets go of the employee record.
    EXPECT_NO_THROW(cad.edit());
    cad.cancel();
}

// A question can stay open for as long as the user likes, so the run mustn't keep other stations
// from writing meanwhile. Two kinds of hold are set up, the record of employee 2 and an event row
// of employee 3, because each leads to its own question.
TEST_F(MotorTest, LockQuestionsInsideAGroupAreAskedWithNoWriteBatchOpen)
{
    for (const char* c : {"000001", "000002", "000003", "000004"}) {
        funcionario(c, {{"NOME", QStringLiteral("F") + QString::fromLatin1(c).right(1)}});
        evento(c, "604", 0, 20);
    }
    item("604", {{"HPARAMETRO", 3}});
    plat::Table cad(pasta, QStringLiteral("CADFUN.db"));
    cad.open();
    ASSERT_TRUE(cad.findKey({{QStringLiteral("CODFUN"), QStringLiteral("000002")}}));
    cad.edit();
    const auto segura = seguraEvento("000003", "604");
    QStringList respostas;
    std::vector<Linha> primeiro;
    // While a question is open, another station tries a write and employee 1's rows are read from
    // outside the run. An answer that begins with GRAVADO means that the write went through. The
    // rows are read anew at each question, so the value left comes from the last one.
    interacao.antesDeResponder = [&] {
        respostas << GravaDeOutraEstacao(pasta);
        primeiro = linhas("000001");
    };
    calcula();
    EXPECT_EQ(interacao.perguntas, 2);
    ASSERT_EQ(respostas.size(), 2);
    for (const QString& r : respostas) EXPECT_TRUE(r.startsWith(QLatin1String("GRAVADO"))) << r.toStdString();
    // The group of employee 1 was committed before the questions.
    EXPECT_EQ(primeiro, (std::vector<Linha>{{"604", "0.00", "20.00", "CC01", ""}}));
    EXPECT_EQ(interacao.mensagens, (QStringList{QStringLiteral("FUNCIONARIO F2 NAO CALCULADO"),
                                                QStringLiteral("FUNCIONARIO F3 NAO CALCULADO")}));
    // Employees 2 and 3 were given up and keep their rows as entered, whereas 1 and 4, on either
    // side of them, are calculated. A question in the middle of a group therefore costs neither
    // the employees before it nor those after it.
    for (const char* c : {"000002", "000003"})
        EXPECT_EQ(linhas(c), (std::vector<Linha>{{"604", "0.00", "20.00", "", ""}})) << c;
    for (const char* c : {"000001", "000004"})
        EXPECT_EQ(linhas(c), (std::vector<Linha>{{"604", "0.00", "20.00", "CC01", ""}})) << c;
    cad.cancel();
}

// An error is not a lock: it ends the run and reaches the caller. The finished first employee must
// survive it, and the second must come out as if never started.
TEST_F(MotorTest, ARunEndingOnAnErrorUndoesOnlyTheEmployeeAndReleasesItsRecord)
{
    funcionario("000001");
    funcionario("000002");
    item("604", {{"HPARAMETRO", 3}});
    evento("000001", "604", 0, 20);
    evento("000002", "604", 0, 20);
    std::vector<QString> vistos;
    EXPECT_THROW(calcula({}, {}, true, [&](MotorCalculo& m) {
                     // The generated steps run after the events loop, so the second employee's row
                     // has already been through the loop when the error is thrown. Its empty cost
                     // centre afterwards shows an undo and not just a loop that never ran.
                     noPasso(m, 5, [&](MotorCalculo& m) {
                         vistos.push_back(m.func().func.CODFUN);
                         if (m.func().func.CODFUN == QLatin1String("000002")) throw plat::DbError(QStringLiteral("falha"));
                     });
                 }),
                 plat::DbError);
    EXPECT_EQ(vistos, (std::vector<QString>{QStringLiteral("000001"), QStringLiteral("000002")}));
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"604", "0.00", "20.00", "CC01", ""}}));
    EXPECT_EQ(linhas("000002"), (std::vector<Linha>{{"604", "0.00", "20.00", "", ""}}));
    plat::Table cad(pasta, QStringLiteral("CADFUN.db"));
    cad.open();
    ASSERT_TRUE(cad.findKey({{QStringLiteral("CODFUN"), QStringLiteral("000002")}}));
    // The lock on the record must go on the error path too, otherwise nobody could edit the
    // employee after a failed run.
    EXPECT_NO_THROW(cad.edit());
    cad.cancel();
}

// ---- Item routines ----

class ItemFolhaTest : public CalcTest {
protected:
    // Opens an engine without running it and sets by hand what the item routines need from a run:
    // the month, the payroll type and the employee. The tests can then call single routines and
    // look at their results directly.
    void SetUp() override
    {
        CalcTest::SetUp();
        funcionario("000001");
        motor = std::make_unique<MotorCalculo>(&interacao);
        motor->abre();
        motor->estado.AnoMesFolha = QStringLiteral("202603");
        motor->estado.TipoFolhaCalculo = QStringLiteral("F");
        // The employee's code stands in two places of the state, and both are set so that they
        // agree, as the routines work on one employee at a time.
        motor->func().CodFunEvento = motor->func().func.CODFUN = QStringLiteral("000001");
        motor->func().func.NOME = QStringLiteral("FUNC 000001");
    }
    void TearDown() override { motor->fecha(); }
    std::unique_ptr<MotorCalculo> motor;
};

// The lookup gives back two things: the item code from FIXAOCOR, and through itemAtual the
// catalogue entry. The cases tell apart a role with a catalogued item, a role without a row, and
// rows that hold "000" or nothing.
TEST_F(ItemFolhaTest, RoleLookup)
{
    papel("058", "158");
    papel("012", "000");
    papel("030", "");
    item("158");
    // Called after the items are in place, because abre already ran in SetUp, before they existed.
    motor->LeCatalogo();
    EXPECT_EQ(motor->LocalizaOcorrenciaFixa(QStringLiteral("058")), std::optional<QString>(QStringLiteral("158")));
    ASSERT_NE(motor->itemAtual(), nullptr);
    EXPECT_EQ(motor->itemAtual()->HCODIGO, QStringLiteral("158"));
    EXPECT_EQ(motor->LocalizaOcorrenciaFixa(QStringLiteral("077")), std::nullopt);
    // A failed lookup has to clear the current item. Otherwise a caller would go on with item 158,
    // left from the lookup before.
    EXPECT_EQ(motor->itemAtual(), nullptr);
    EXPECT_TRUE(interacao.mensagens.isEmpty());
    // A row with "000" isn't the same as no row: the code comes back as a value, but there is no
    // current item, and the user is told. Code that tests the result alone would take "000" for a
    // usable item.
    EXPECT_EQ(motor->LocalizaOcorrenciaFixa(QStringLiteral("012")), std::optional<QString>(QStringLiteral("000")));
    EXPECT_EQ(motor->itemAtual(), nullptr);
    // An empty code also comes back as a value, here an empty string. The argument Alternativo
    // picks the second wording, which differs from the first in both of its messages.
    EXPECT_EQ(motor->LocalizaOcorrenciaFixa(QStringLiteral("030"), TextosPapel::Alternativo), std::optional<QString>(QString()));
    EXPECT_EQ(interacao.mensagens, (QStringList{QStringLiteral("Ocorrencia Fixa sem Historico:012"),
                                                QStringLiteral("Corrija a Ocorrencia Fixa e Descalcule a Folha"),
                                                QStringLiteral("Ocorrencia Fixa sem historico: 030"),
                                                QStringLiteral("Corrija a Ocorrencia e Descalcule a Folha")}));
}

// Takes one write through each outcome: a new row, a typed row in the way, an amount of zero, a
// role without a row, a role at "000" and a calculated row in the way. The result alone doesn't
// say that a row was written, so the rows are compared too.
TEST_F(ItemFolhaTest, ItemWrite)
{
    papel("058", "158");
    papel("076", "176");
    papel("012", "000");
    papel("016", "116");
    papel("013", "113");
    item("158");
    item("176", {{"HPRODESC", 0}});
    item("113", {{"HPRODESC", 2}});
    evento("000001", "176", 1, 2, "");            // typed row under 076's item
    evento("000001", "116", 8, 9, "*");            // a row of an earlier run
    evento("000001", "113", 8, 9, "*");            // a row a calculation wrote
    motor->LeCatalogo();
    // A negative amount is stored with its sign and also lowers the earnings, which end at -12.50.
    EXPECT_TRUE(motor->GravaPapel(QStringLiteral("058"), Moeda("-12.50"), Moeda(3), true));
    EXPECT_FALSE(motor->GravaPapel(QStringLiteral("076"), Moeda("30"), Moeda(4), true));
    // With an amount of zero the result is true, yet nothing is written: the row under 116 keeps
    // its 9.00.
    EXPECT_TRUE(motor->GravaPapel(QStringLiteral("016"), Moeda(), Moeda(8), true));
    EXPECT_FALSE(motor->GravaPapel(QStringLiteral("077"), Moeda(5), Moeda(), true));
    EXPECT_TRUE(motor->GravaPapel(QStringLiteral("012"), Moeda(7), Moeda(), true));
    EXPECT_TRUE(motor->GravaPapel(QStringLiteral("013"), Moeda(40), Moeda(), true));
    // The typed row keeps its values and flag; a calculated one is taken over.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"000", "0.00", "7.00", "", "*"},
                                                    {"113", "0.00", "40.00", "", "*"},
                                                    {"116", "8.00", "9.00", "", "*"},
                                                    {"158", "3.00", "-12.50", "", "*"},
                                                    {"176", "1.00", "2.00", "", ""}}));
    // Item 158 accumulated; the refused 176, "000" and the unwritten 016 not.
    EXPECT_EQ(motor->acum().TotalProventos, Moeda("-12.50"));
    // Item 176 is a deduction by its HPRODESC 0, so its 30 would stand here if the refused write
    // had been accumulated all the same. The net would then be -42.50.
    EXPECT_EQ(motor->acum().TotalDescontos, Moeda());
    EXPECT_EQ(motor->acum().Liquido, Moeda("-12.50"));
    // The user is told which amount was dropped, since the typed row stays and nothing else would
    // show the difference.
    EXPECT_EQ(interacao.linhas, QStringList{QString::fromUtf8(
                                    "Funcionário 000001 FUNC 000001: ocorrência 176 digitada mantida; valor calculado 30,00 não gravado")});
}

// ---- The re-run guard ----

class GuardaTest : public CalcTest {
protected:
    void SetUp() override
    {
        CalcTest::SetUp();
        funcionario("000001");
        item("601", {{"HFLAGINPS", 1}});
        // HPRODESC 2 keeps the contract salary out of the totals, which is why the total earnings
        // below are 100.00 and not 2300.00. The same goes for item 912, which holds that total
        // itself.
        item("158", {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
        item("169", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
        item("912", {{"HPRODESC", 2}});
        papel("058", "158");
        papel("069", "169");
        papel("026", "912");
        evento("000001", "601", 10, 0);
    }
    // The items of the employee's records, in order.
    QStringList registros()
    {
        plat::Query q(pasta);
        // CALCOCOR holds the engine's own record of the items it wrote. The "*" in a row isn't
        // enough for that, as a calling calculation marks its rows the same way.
        q.setSql(QStringLiteral("SELECT HCODIGO FROM CALCOCOR WHERE CODFUN = '000001' ORDER BY HCODIGO"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) r << q.field(0).asString();
        return r;
    }
    // Steps that write the contract salary, the association fee (when asked) and the total
    // earnings, as the generated items do.
    void calculaComTotais(bool comAssociacao = true)
    {
        // Roles 058, 069 and 026 are written from steps 2, 7 and 21. When the fee isn't asked for,
        // step 7 keeps its own work, which writes no fee for this employee. The total has to come
        // from the last step, after the accumulators are complete.
        calcula({}, {}, true, [comAssociacao](MotorCalculo& m) {
            noPasso(m, 2, [](MotorCalculo& m) { m.GravaPapel(schema::papel::SalarioContratual, m.func().func.VLR_SALAR, Moeda(), false); });
            if (comAssociacao)
                noPasso(m, 7, [](MotorCalculo& m) { m.GravaPapel(schema::papel::Associacao, Moeda(15), Moeda(), true); });
            noPasso(m, 21, [](MotorCalculo& m) {
                m.GravaPapel(schema::papel::TotalProventos, m.acum().TotalProventos, Moeda(), false);
            });
        });
    }
};

TEST_F(GuardaTest, RunningTwiceGivesTheRowsOfOneRun)
{
    calculaComTotais();
    const std::vector<Linha> umaVez = linhas("000001");
    EXPECT_EQ(umaVez, (std::vector<Linha>{{"158", "0.00", "2200.00", "", "*"},
                                          {"169", "0.00", "15.00", "", "*"},
                                          {"601", "10.00", "100.00", "CC01", ""},
                                          {"912", "0.00", "100.00", "", "*"}}));
    calculaComTotais();
    // Rows of the first run that stayed would go through the events loop of the second as if they
    // had been entered. Item 158 would then come out with the cost centre CC01, which the engine's
    // own write leaves empty.
    EXPECT_EQ(linhas("000001"), umaVez);
}

TEST_F(GuardaTest, AnItemNoLongerWrittenGoesAndACallersRowsStay)
{
    calculaComTotais();
    // A calling calculation writes its own rows, one of them under a key the engine wrote.
    evento("000001", "047", 30, 900, "*");
    {
        const auto t = seguraEvento("000001", "158");
        t->fieldByName(QStringLiteral("VALOR")).setAsFloat(55);
        t->post();
    }
    // Removes the engine's record of item 158 but not the row. The next run then takes the row for
    // the caller's and doesn't delete it before the events loop. Without this call the 55 would go
    // with the rows of the earlier run.
    calculadas::LiberaLinhaCalculada(QStringLiteral("Folha"), {"2026", "03", "F", "000001"}, QStringLiteral("158"));
    // The second run writes no association fee: its row of the first run must not stay. The
    // caller's rows take part in the events loop (158 as entered; 047 is not in the catalogue)
    // and the engine's salary write takes 158 over again.
    calculaComTotais(false);
    // Item 158 shows both treatments: the cost centre CC01 comes from the events loop, which saw
    // the caller's row, and the 2200.00 from the salary write that took it over. Item 169, still
    // on record and not written again, is gone.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"047", "30.00", "900.00", "", "*"},
                                                    {"158", "0.00", "2200.00", "CC01", "*"},
                                                    {"601", "10.00", "100.00", "CC01", ""},
                                                    {"912", "0.00", "100.00", "", "*"}}));
    EXPECT_EQ(interacao.linhas, QStringList{QString::fromUtf8("Funcionário 000001 FUNC 000001: histórico da ocorrencia não localizado: 047")});
    // Recorded now, 158 comes out of the next run as the engine's own write gives it, the
    // caller's cost centre gone.
    calculaComTotais(false);
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"047", "30.00", "900.00", "", "*"},
                                                    {"158", "0.00", "2200.00", "", "*"},
                                                    {"601", "10.00", "100.00", "CC01", ""},
                                                    {"912", "0.00", "100.00", "", "*"}}));
    // Item 047 stays a caller's row through both runs and never gets a record, so the engine won't
    // delete it on a re-run.
    EXPECT_EQ(registros(), (QStringList{"158", "912"}));
}

TEST_F(GuardaTest, AReRunOverChangedEventsGivesWhatAFirstRunGives)
{
    calculaComTotais();
    // The event's hours change (its amount and the total follow), the association fee goes.
    {
        const auto t = seguraEvento("000001", "601");
        // At 10.00 an hour, 25 hours give 250.00, and the total under 912 has to follow. A total
        // of 350.00 would mean that the amount of the first run was still being counted.
        t->fieldByName(QStringLiteral("REFER")).setAsFloat(25);
        t->post();
    }
    calculaComTotais(false);
    const std::vector<Linha> deNovo = linhas("000001");
    EXPECT_EQ(deNovo, (std::vector<Linha>{{"158", "0.00", "2200.00", "", "*"},
                                          {"601", "25.00", "250.00", "CC01", ""},
                                          {"912", "0.00", "250.00", "", "*"}}));
    EXPECT_EQ(registros(), (QStringList{"158", "912"}));
    // The same rows as the undo and a first run.
    EXPECT_EQ(calculadas::ApagaLinhasCalculadas(QStringLiteral("Folha"), {"2026", "03", "F", "000001"}), 2);
    calculaComTotais(false);
    EXPECT_EQ(linhas("000001"), deNovo);
    EXPECT_EQ(registros(), (QStringList{"158", "912"}));
}

TEST_F(GuardaTest, TheUndoDeletesEveryMarkedRowWithItsRecords)
{
    calculaComTotais();
    evento("000001", "047", 30, 900, "*");
    // Four rows go: 158, 169 and 912 of the engine and 047 of the calling calculation, so the undo
    // follows the mark and not the records. The month "3" and the code "1" are given without their
    // leading zeros and still find "03" and "000001".
    EXPECT_EQ(calculadas::ApagaLinhasCalculadas(QStringLiteral("Folha"), {"2026", "3", "F", "1"}), 4);
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"601", "10.00", "100.00", "CC01", ""}}));
    plat::Table r(pasta, QStringLiteral("CALCOCOR.db"));
    r.open();
    // A record left without its row would let a later run delete a row that a calculation writes
    // under the same key.
    EXPECT_EQ(r.recordCount(), 0);
}

TEST_F(MotorTest, AGeneratedItemOverARowTheEventsLoopDidNotSeeTakesItOver)
{
    funcionario("000001");
    // HPARAMETRO 0 keeps the item out of pricing, so the 2200.00 at the end can only be what the
    // step wrote.
    item("158", {{"HPRODESC", 2}, {"HPARAMETRO", 0}});
    papel("058", "158");
    calcula({}, {}, true, [this](MotorCalculo& m) {
        noPasso(m, 2, [this](MotorCalculo& m) {
            // Written by a step past the item routines, after the loop walked the employee's rows
            // (a typed row is never taken over).
            evento("000001", "158", 0, 5, "*");
            m.GravaPapel(schema::papel::SalarioContratual, Moeda(2200), Moeda(), false);
        });
    });
    // One row is left under the key, not two: the write finds the row that appeared after the loop
    // and replaces its 5 with 2200.00.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"158", "0.00", "2200.00", "", "*"}}));
}

// The open edit of a row the run would write over holds the employee's events key: she is
// asked for before anything of her is worked out, and given up, left as before.
TEST_F(MotorTest, AnItemRowHeldByAnotherUserLeavesTheEmployeeAsBefore)
{
    funcionario("000001", {{"NOME", "JOAO"}});
    item("604", {{"HPARAMETRO", 3}});
    item("158", {{"HPRODESC", 2}, {"HPARAMETRO", 0}});
    papel("058", "158");
    evento("000001", "604", 0, 20);
    evento("000001", "158", 0, 1, "*");   // a calling calculation's row, which the write takes over
    // The held row is the one that step 2 would write, and not an entered event to be priced. The
    // lock must show up even so before any of the employee's rows change.
    const auto segura = seguraEvento("000001", "158");
    plat::Table& outro = *segura;
    // A lock met as late as the write in step 2 could end the run with an error. It has to lead to
    // the usual question instead, and to the message for an employee who was given up.
    EXPECT_NO_THROW(calcula({}, {}, true, [](MotorCalculo& m) {
        noPasso(m, 2, [](MotorCalculo& m) { m.GravaPapel(schema::papel::SalarioContratual, Moeda(2200), Moeda(), false); });
    }));
    EXPECT_EQ(interacao.perguntas, 1);
    EXPECT_EQ(interacao.mensagens, QStringList{QStringLiteral("FUNCIONARIO JOAO NAO CALCULADO")});
    outro.cancel();
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"158", "0.00", "1.00", "", "*"}, {"604", "0.00", "20.00", "", ""}}));
}

// ---- The generated steps through the engine ----

namespace {

// The items of the employee's rows marked "*", as the engine's own connection sees them.
QStringList itensCalculados(const QString& base)
{
    plat::Query q(base);
    // There is no condition on the employee, so the result is right only while the test has a
    // single one.
    q.setSql(QStringLiteral("SELECT HCODIGO FROM OCORRENC WHERE FLAG = '*' ORDER BY HCODIGO"));
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) r << q.field(0).asString();
    return r;
}

} // namespace

TEST_F(MotorTest, EachGeneratedStepWritesItsOwnItems)
{
    // 3000.00 a month: INSS 12% = 360.00; income tax of 2640.00 in "002" = 15.84.
    funcionario("000001", {{"VLR_SALAR", 3000.0}});
    // The flags bring the pay into both the INSS base and the income tax base, so the steps 12 and
    // 14 have something to work on.
    item("601", {{"HFLAGINPS", 1}, {"HFLAGIRRF", 1}});
    evento("000001", "601", 220, 0);
    const std::tuple<const char*, double, double, double, double> tabelas[] = {
        {"010", 0.0, 1518.00, 7.5, 0}, {"011", 1518.01, 2793.88, 9.0, 0}, {"012", 2793.89, 4190.83, 12.0, 0},
        {"001", 0.0, 2428.80, 0.0, 0.0}, {"002", 2428.80, 2826.65, 0.075, 182.16}};
    for (const auto& [c, de, ate, taxa, deducao] : tabelas)
        grava("TABELAS", {{"COD_TABELA", c}, {"COL1_TAB", de}, {"COL2_TAB", ate}, {"COL3_TAB", taxa}, {"COL4_TAB", deducao}});
    for (auto [p, i, tipo] : {std::tuple{"058", "158", 2}, {"012", "112", 0}, {"013", "113", 2}, {"016", "116", 0},
                              {"017", "117", 2}, {"026", "926", 2}, {"027", "927", 2}, {"028", "928", 2}}) {
        item(i, {{"HPRODESC", tipo}, {"HPARAMETRO", 3}});
        papel(p, i);
    }
    std::vector<std::pair<int, QStringList>> escritos;
    QStringList antes;
    calcula({}, {}, true, [&](MotorCalculo& m) {
        for (PassoFolha& p : m.passosGerados)
            p.executa = [&, f = p.executa, n = p.numero](MotorCalculo& m) {
                // The original work of the step is held in the lambda as a copy, as the assignment
                // replaces it in the list. It runs first, and the marked items are read right
                // after it.
                f(m);
                const QStringList agora = itensCalculados(m.baseDados());
                QStringList novos;
                for (const QString& i : agora)
                    if (!antes.contains(i)) novos << i;
                if (!novos.isEmpty()) escritos.emplace_back(n, novos);
                // The list is carried on from step to step, so an item is put down to the step in
                // which it first appears. A later step that just changes the row again isn't
                // shown.
                antes = agora;
            };
    });
    // Steps that add no item leave no entry, so the list also proves that the other steps wrote
    // nothing new for this employee.
    EXPECT_EQ(escritos, (std::vector<std::pair<int, QStringList>>{{2, {"158"}},
                                                                  {12, {"112", "113"}},
                                                                  {14, {"116", "117"}},
                                                                  {21, {"926", "927", "928"}}}));
    // The INSS of 360.00 brings the taxable pay to 2640.00, which is in "002": 2640.00 x 0.075 =
    // 198.00, less 182.16 gives 15.84. With the steps in the other order the full 3000.00 would
    // fall in "003" and give 450.00 - 394.16 = 55.84.
    EXPECT_EQ(linhas("000001")[2], (Linha{"116", "0.00", "15.84", "", "*"})) << "the income tax after the INSS";
}

TEST_F(MotorTest, ATypedCommissionStaysInThePayThroughReRunsAndTheUndo)
{
    // The commission typed under 080's item, 1000.00; its rest reflex 1000 / 220 x 30 = 136.36.
    funcionario("000001");
    item("179", {{"HPARAMETRO", 3}});
    item("180", {{"HPARAMETRO", 3}, {"HFLAG13I", 1}});
    item("926", {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
    papel("079", "179");
    papel("080", "180");
    papel("026", "926");
    evento("000001", "180", 0, 1000);
    // This row is expected unchanged in both cases, after each run and after the undo, because a
    // typed amount is the user's own.
    const Linha comissao{"180", "0.00", "1000.00", "CC01", ""};
    struct Caso {
        int tipoCom;
        std::vector<Linha> linhas;
    };
    // With the handling on, the engine works out 1000.00 - 136.36 = 863.64 for the commission but
    // can't store it over the typed row, and the total stays 1000.00. With it off, the reflex
    // comes on top: 1000.00 + 136.36 = 1136.36.
    const Caso casos[] = {
        // Commission handling on: the typed row is not taken over by the reduced commission.
        {1, {comissao, {"926", "0.00", "1000.00", "", "*"}}},
        // Off: the reflex is the engine's own row under 079.
        {0, {{"179", "0.00", "136.36", "", "*"}, comissao, {"926", "0.00", "1136.36", "", "*"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipoCom);
        plat::Query q(pasta);
        q.setSql(QStringLiteral("UPDATE FILIAL SET TIPO_COM = :t"));
        q.setParam(QStringLiteral("t"), c.tipoCom);
        q.execSQL();
        interacao.linhas.clear();
        // The second run meets the rows that the first one wrote. A reflex counted again as a
        // commission would change its result.
        for (int vez = 1; vez <= 2; ++vez) {
            calcula();
            EXPECT_EQ(linhas("000001"), c.linhas) << "run " << vez;
        }
        const QString mantida = QString::fromUtf8(
            "Funcionário 000001 FUNC 000001: ocorrência 180 digitada mantida; valor calculado 863,64 não gravado");
        EXPECT_EQ(interacao.linhas.contains(mantida), c.tipoCom == 1);
        // Brings the employee back to the typed row alone, so the next case doesn't start from the
        // rows of this one.
        DescalculaControle undo;
        undo.valores = {QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("F"), QStringLiteral("000001")};
        undo.Apaga();
        EXPECT_EQ(linhas("000001"), std::vector<Linha>{comissao});
    }
}

TEST_F(MotorTest, ARowOfTheEarlierRunIsAbsentToTheStepsThatReadTheMonth)
{
    // Commissions typed under 181 (500.00) and a commission row under 080's item that a calling
    // calculation wrote (1000.00): the first run prices both, and its commission handling takes
    // the latter over, less the rest reflex of both (1500 / 220 x 30 = 204.55). A re-run meets
    // that row as the engine's own of the earlier run: not a commission to price or to read
    // back, so it goes, and the reflex is the typed commission's.
    funcionario("000001");
    item("180", {{"HPARAMETRO", 3}, {"HFLAG13I", 1}});
    item("181", {{"HPARAMETRO", 3}, {"HFLAG13I", 1}});
    item("926", {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
    papel("080", "180");
    papel("026", "926");
    plat::Query q(pasta);
    q.setSql(QStringLiteral("UPDATE FILIAL SET TIPO_COM = 1"));
    q.execSQL();
    // The row is marked "*" but has no record in CALCOCOR, so the first run treats it as a
    // caller's row and prices it. After that run has written it, it is on record as the engine's.
    evento("000001", "180", 0, 1000, "*");
    evento("000001", "181", 0, 500);
    const Linha tipada{"181", "0.00", "500.00", "CC01", ""};
    calcula();
    // Row 180 ends at 1000.00 - 204.55 = 795.45, while the typed 500.00 stays whole. The total is
    // the full 1500.00, so the reflex is split off from the commissions and not paid on top.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"180", "0.00", "795.45", "CC01", "*"}, tipada, {"926", "0.00", "1500.00", "", "*"}}));
    // The third run is there to show that the result has settled: the total must stay at 500.00
    // and row 180 mustn't come back.
    for (int vez = 2; vez <= 3; ++vez) {
        calcula();
        EXPECT_EQ(linhas("000001"), (std::vector<Linha>{tipada, {"926", "0.00", "500.00", "", "*"}})) << "run " << vez;
    }
}

// ---- Data a converted company may hold ----

TEST_F(MotorTest, ARoleAtAnItemTheCatalogueLacksWritesNothingAndIsShownOncePerRun)
{
    funcionario("000001");
    funcionario("000002");
    item("927", {{"HPRODESC", 2}});
    papel("012", "777");   // the INSS booked under an item that is not in the catalogue
    papel("027", "927");
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        interacao.mensagens.clear();
        calcula({}, {}, true, [](MotorCalculo& m) {
            // The 100 of INSS finds no catalogued item, so it is neither stored nor added to the
            // deductions. The total in step 21 is then zero, and no row is written for it either.
            noPasso(m, 12, [](MotorCalculo& m) { m.GravaPapel(schema::papel::Inss, Moeda(100), Moeda(), true); });
            noPasso(m, 21, [](MotorCalculo& m) {
                m.GravaPapel(schema::papel::TotalDescontos, m.acum().TotalDescontos, Moeda(), false);
            });
        });
        for (const char* c : {"000001", "000002"}) EXPECT_TRUE(linhas(c).empty()) << c;
        // Two employees run into the same role, yet the pair of messages comes once. The second
        // pass, after the clear, gets it again, so what was shown is forgotten between runs.
        EXPECT_EQ(interacao.mensagens, (QStringList{QStringLiteral("Ocorrencia Fixa com Historico nao cadastrado:012 - Hist: 777"),
                                                    QStringLiteral("Corrija a Ocorrencia Fixa e Descalcule a Folha")}));
    }
}

// FIXAOCOR without the income-tax role: its amount was dropped without a word, and the net
// came out without the tax.
TEST_F(MotorTest, AnAmountOfARoleFixaocorLacksIsLoggedOncePerRoleAndRun)
{
    funcionario("000001");
    funcionario("000002");
    plat::Query q(pasta);
    // Role 012 is removed as well to cover the zero amount: a missing role is worth a line only if
    // an amount is lost with it.
    q.setSql(QStringLiteral("DELETE FROM FIXAOCOR WHERE FCODIGO IN ('012', '016')"));
    q.execSQL();
    calcula({}, {}, true, [](MotorCalculo& m) {
        noPasso(m, 12, [](MotorCalculo& m) {
            m.GravaPapel(schema::papel::Inss, Moeda(), Moeda(), true);   // nothing to lose: no line
            m.GravaPapel(QStringLiteral("016"), Moeda(100), Moeda(), true);
            // A second amount for the same role, repeated for a second employee, makes four lost
            // amounts in all. They still give one line, or a whole company would flood the log.
            m.GravaPapel(QStringLiteral("016"), Moeda(5), Moeda(), true);
        });
    });
    for (const char* c : {"000001", "000002"}) EXPECT_TRUE(linhas(c).empty()) << c;
    EXPECT_EQ(interacao.linhas, QStringList{QString::fromUtf8("Ocorrencia Fixa nao cadastrada:016 - valores do papel não gravados; "
                                                              "cadastre a Ocorrencia Fixa e Descalcule a Folha")});
}

TEST_F(MotorTest, ABranchWithoutTheMonthsWorkingHoursIsLoggedOnce)
{
    funcionario("000001");
    funcionario("000002");
    // Zero and NULL have to be treated alike. The hours are the divisor of the rest reflexes, so
    // these are skipped and the gap is logged once for the branch, not for each employee.
    for (const char* horas : {"0", "NULL"}) {
        SCOPED_TRACE(horas);
        interacao.linhas.clear();
        plat::Query q(pasta);
        q.setSql(QStringLiteral("UPDATE FILIAL SET HORAS_MES = %1").arg(QLatin1String(horas)));
        q.execSQL();
        calcula();
        EXPECT_EQ(interacao.linhas, QStringList{QString::fromUtf8("Filial sem horas úteis do mês (HORAS_MES): os reflexos no "
                                                                  "descanso semanal remunerado não foram calculados")});
    }
}

TEST_F(MotorTest, AnAmountBeyondTheMoneyRangeNamesTheEmployeeTheItemAndTheField)
{
    item("604", {{"HPARAMETRO", 3}});
    funcionario("000001");
    funcionario("000002");
    // The value fits in a floating-point column but not in the money type, so the failure comes
    // when the engine reads the row. The first employee has no events, which makes the code in the
    // message a real check that the right one is named.
    evento("000002", "604", 0, 1e300);
    try {
        calcula();
        ADD_FAILURE() << "the run went through";
    } catch (const std::overflow_error& e) {
        // The message must lead the user to the row to correct, so the employee, the item and the
        // field are compared along with the cause.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("Funcionário 000002 - FUNC 000002, item 604: Valor fora da faixa do tipo monetario (campo VALOR)"));
    }
}

TEST_F(MotorTest, NegativeDependantsCountAsNone)
{
    // 4000.00 of taxable income in "004": r2(0.225 x 4000) - 675.49 = 224.51 with no dependants.
    const std::tuple<const char*, double, double, double, double> irrf[] = {
        {"001", 0.0, 2428.80, 0.0, 0.0}, {"002", 2428.80, 2826.65, 0.075, 182.16}, {"003", 2826.65, 3751.05, 0.15, 394.16},
        {"004", 3751.05, 4664.68, 0.225, 675.49}, {"005", 4664.68, 99999999.0, 0.275, 908.73}};
    for (const auto& [c, de, ate, taxa, deducao] : irrf)
        grava("TABELAS", {{"COD_TABELA", c}, {"COL1_TAB", de}, {"COL2_TAB", ate}, {"COL3_TAB", taxa}, {"COL4_TAB", deducao}});
    grava("TABELAS", {{"COD_TABELA", "021"}, {"COL1_TAB", 189.59}});
    item("116", {{"HPRODESC", 0}, {"HPARAMETRO", 3}});
    item("134", {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
    papel("016", "116");
    papel("034", "134");
    item("604", {{"HPARAMETRO", 3}, {"HFLAGIRRF", 1}});
    // Counted as they stand, -3 dependants would raise the taxable income instead of lowering it.
    // The second employee, with 0, gives the figure that the first has to match.
    funcionario("000001", {{"DEPENDEN", -3}});
    funcionario("000002", {{"DEPENDEN", 0}});
    for (const char* c : {"000001", "000002"}) evento(c, "604", 0, 4000);
    calcula();
    // The 4000.00 falls in "004", so the tax is 900.00 - 675.49 = 224.51. There is no row under
    // 134, the item of role 034, for either employee.
    const std::vector<Linha> semDependentes = {{"116", "0.00", "224.51", "", "*"}, {"604", "0.00", "4000.00", "CC01", ""}};
    EXPECT_EQ(linhas("000001"), semDependentes);
    EXPECT_EQ(linhas("000002"), semDependentes);
    // The fixture's FIXAOCOR has no rounding role: its amount is said to be dropped.
    EXPECT_EQ(interacao.linhas,
              (QStringList{QString::fromUtf8("Funcionário 000001 FUNC 000001: dependentes -3 negativos, contados como 0"),
                           QString::fromUtf8("Ocorrencia Fixa nao cadastrada:025 - valores do papel não gravados; cadastre a "
                                             "Ocorrencia Fixa e Descalcule a Folha")}));
}

TEST_F(MotorTest, AnInvalidSalaryPricesNothing)
{
    item("158", {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
    papel("058", "158");
    item("601");                         // rule 1: hours x the salary rate
    item("604", {{"HPARAMETRO", 3}});    // an amount as entered: priced all the same
    struct Caso { const char* codfun; const char* sql; };
    // Three ways to have no usable salary: empty, not a number and negative. They are set by SQL
    // after the employee has been created with a valid one.
    const Caso casos[] = {
        {"000001", "UPDATE CADFUN SET VLR_SALAR = NULL WHERE CODFUN = '000001'"},
        {"000002", "UPDATE CADFUN SET VLR_SALAR = 'abc' WHERE CODFUN = '000002'"},
        {"000003", "UPDATE CADFUN SET VLR_SALAR = -2200 WHERE CODFUN = '000003'"},
    };
    for (const Caso& c : casos) {
        funcionario(c.codfun);
        evento(c.codfun, "601", 10, 0);
        evento(c.codfun, "604", 0, 20);
        plat::Query q(pasta);
        q.setSql(QString::fromLatin1(c.sql));
        q.execSQL();
    }
    calcula();
    QStringList esperadas;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codfun);
        // Just the row that needs an hourly rate is left alone. The entered amount under 604 is
        // still accepted and gets its cost centre, so a bad salary doesn't exclude the employee
        // from the run.
        EXPECT_EQ(linhas(c.codfun), (std::vector<Linha>{{"601", "10.00", "0.00", "", ""}, {"604", "0.00", "20.00", "CC01", ""}}));
        const QString quem = QString::fromUtf8("Funcionário ") + QString::fromLatin1(c.codfun) + QStringLiteral(" FUNC ") +
                             QString::fromLatin1(c.codfun);
        // Two lines are expected for each employee, in this order: first the salary itself, then
        // the row that couldn't be priced because of it.
        esperadas << quem + QString::fromUtf8(": sem salário (VLR_SALAR vazio, inválido ou negativo); nada calculado sobre o salário")
                  << quem + QString::fromUtf8(" sem salário: ocorrência 601 não calculada");
    }
    EXPECT_EQ(interacao.linhas, esperadas);
}

TEST_F(MotorTest, TheRunMarksItsFolderForTheStatutoryFilesUntilItEnds)
{
    funcionario("000001");
    bool marcada = false;
    calcula({}, {}, true, [&](MotorCalculo& m) {
        // Asked from inside the last step, while the run is still going on. The same question
        // after calcula must give no, as a mark left behind would make the folder look busy.
        noPasso(m, 21, [&](MotorCalculo&) { marcada = CalculoEmAndamento::NaPasta(pasta); });
    });
    EXPECT_TRUE(marcada);
    EXPECT_FALSE(CalculoEmAndamento::NaPasta(pasta));
}

TEST_F(MotorTest, ACommissionTypedUnderTheReflexItemKeepsItsRowAndTheRunNamesTheEmployeesOnce)
{
    // Commissions of 1100.00 with the commission-base flag; reflex r2(1100 / 220 x 30) = 150.00.
    item("079", {{"HPARAMETRO", 3}, {"HFLAG13I", 1}});
    papel("079", "079");
    item("300", {{"HPARAMETRO", 3}, {"HFLAG13I", 1}});
    funcionario("000001");
    // The reflex goes to the item of role 079, and here the commission itself was typed under that
    // item. Writing the reflex would destroy the commission, so the typed row wins.
    evento("000001", "079", 0, 1100.00);   // typed under role 079's own item
    funcionario("000002");
    evento("000002", "300", 0, 1100.00);   // an item of its own
    funcionario("000003");
    evento("000003", "079", 0, 1100.00);
    QStringList respostas;
    // Whenever a box is shown, another station tries to write. With one employee per group, a box
    // shown before the last commit could keep that write waiting.
    interacao.aoMostrar = [&](const QString&) { respostas << GravaDeOutraEstacao(pasta); };
    // One employee per group: the box still comes once, after the last commit.
    calcula({}, {}, false, [](MotorCalculo& m) { m.funcionariosPorLote = 1; });
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"079", "0.00", "1100.00", "CC01", ""}}));
    // The commission has an item of its own here, so the key under 079 is free and the reflex of
    // 150.00 is written next to it.
    EXPECT_EQ(linhas("000002"), (std::vector<Linha>{{"079", "0.00", "150.00", "", "*"}, {"300", "0.00", "1100.00", "CC01", ""}}));
    EXPECT_EQ(linhas("000003"), (std::vector<Linha>{{"079", "0.00", "1100.00", "CC01", ""}}));
    // The employees concerned are collected over the whole run and named in a single box, ahead of
    // the closing message. 000002 isn't among them, since her reflex was stored.
    EXPECT_EQ(interacao.mensagens,
              (QStringList{QString::fromUtf8("Reflexo de comissões não gravado: a Ocorrencia Fixa 079 grava o reflexo no "
                                             "Historico 079, em que a comissão foi digitada, para os funcionários: 000001 "
                                             "FUNC 000001, 000003 FUNC 000003. Lance a comissão em um histórico próprio, "
                                             "ligue a Ocorrencia Fixa 080 a esse histórico (as médias de férias e de 13º "
                                             "somam 079 e 080) e descalcule a folha."),
                           QString::fromUtf8("Procedimento concluído!")}));
    for (const QString& r : respostas) EXPECT_TRUE(r.startsWith(QLatin1String("GRAVADO"))) << r.toStdString();
    const QString linha = QString::fromUtf8(": ocorrência 079 digitada mantida; valor calculado 150,00 não gravado");
    // Besides the box, each refused write has its own line in the log, with the amount that was
    // not stored.
    EXPECT_EQ(interacao.linhas, (QStringList{QString::fromUtf8("Funcionário 000001 FUNC 000001") + linha,
                                             QString::fromUtf8("Funcionário 000003 FUNC 000003") + linha}));
}

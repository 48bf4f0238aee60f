// The payslip's work tables: which employees get copies, what goes into the boxes and the
// lines, and in which order.
#include "envelopefixture.h"

namespace {
std::string nomeDoCaso(const QString& s) { return s.toStdString(); }
} // namespace

// The fixture's role codes fill the boxes: 912 total earned, 911 total deducted, 913 net, 920 INSS
// base, 922 IRRF base, 924 FGTS. Codes that are no role fall to the catalogue, whose type decides
// between the earnings column, the deductions column and no line at all. The rows are written out
// of that order on purpose of coverage: a role is recognised wherever its row stands.
TEST_F(EnvelopeTest, RowsAreClassifiedByTheirRoleFirstAndTheCatalogueAfter)
{
    funcionario("000001", "ANA");
    item("062", "OUTRA BASE", 3);                  // above 1 counts as a base here
    ocorrencia("000001", "062", 1.0, 50.0);
    ocorrencia("000001", "001", 220.0, 1500.0);
    ocorrencia("000001", "002", 7.5, 76.7045);
    ocorrencia("000001", "050", 0.0, 120.0);
    // A null quantity prints as an empty text, while the stored zero of 050 prints as "0,00"; the
    // two must not be merged.
    ocorrencia("000001", "051", QVariant(), 10.5);
    ocorrencia("000001", "060", 1.0, 300.0);       // a base: no line
    ocorrencia("000001", "912", 0.0, 1576.7045);
    ocorrencia("000001", "911", 0.0, 130.5);
    ocorrencia("000001", "913", 0.0, 1446.2045);
    ocorrencia("000001", "920", 0.0, 900.0);
    ocorrencia("000001", "922", 0.0, 1456.2);
    ocorrencia("000001", "923", 0.0, 1576.7);      // FGTS base: neither box nor line
    ocorrencia("000001", "924", 0.0, 126.14);
    // Both 99.0 rows reuse code 001, so a lost month or payroll type filter would show up as an
    // extra 001 line in the list below.
    ocorrencia("000001", "001", 1.0, 99.0, "F", "02"); // another month
    ocorrencia("000001", "001", 1.0, 99.0, "I");       // another payroll type

    const auto cs = gera();
    ASSERT_EQ(codigos(cs), "000001/1 000001/2");
    for (const CopiaEnvelope& c : cs) {
        // The salary box does not depend on the payroll rows: an employee without any row still
        // shows 1500.
        EXPECT_EQ(c.salario, Moeda(1500));
        EXPECT_EQ(c.totalVencimentos, Moeda("1576.7045"));
        EXPECT_EQ(c.totalDescontos, Moeda("130.5"));
        EXPECT_EQ(c.liquido, Moeda("1446.2045"));
        EXPECT_EQ(c.baseInss, Moeda(900));
        EXPECT_EQ(c.baseIrrf, Moeda("1456.2"));
        EXPECT_EQ(c.fgts, Moeda("126.14"));
        EXPECT_EQ(c.periodo, "Folha mensal 03/2026");
        EXPECT_EQ(c.nome, "ANA");
        EXPECT_EQ(c.admissao, QDate(2020, 2, 3));
        EXPECT_EQ(c.cargo, "AUXILIAR DE PADEIRO");
        EXPECT_EQ(c.filialNome, "PADARIA MODELO LTDA");
        EXPECT_EQ(c.filialCnpj, "12.345.678/0001-95");

        // An empty optional means the column stays blank, which is different from an amount of
        // zero, so each line fills exactly one of the two columns.
        struct Linha { const char* codigo; const char* qtd; std::optional<Moeda> venc, desc; };
        const Linha esperadas[] = {
            {"001", "220,00", Moeda(1500), std::nullopt},
            {"002", "7,50", Moeda("76.7045"), std::nullopt},
            {"050", "0,00", std::nullopt, Moeda(120)},
            {"051", "", std::nullopt, Moeda("10.5")},
        };
        QStringList vistas;
        for (const auto& l : c.linhas) vistas << l.codigo;
        // The size has to be asserted before the loop, which indexes the expected lines by the
        // position of the actual ones. The collected codes go into the failure message to show
        // which line is extra or absent.
        ASSERT_EQ(c.linhas.size(), std::size(esperadas)) << vistas.join(' ').toStdString();
        for (size_t i = 0; i < c.linhas.size(); ++i) {
            EXPECT_EQ(c.linhas[i].codigo, esperadas[i].codigo);
            EXPECT_EQ(c.linhas[i].quantidade, esperadas[i].qtd) << i;
            EXPECT_EQ(c.linhas[i].vencimentos, esperadas[i].venc) << i;
            EXPECT_EQ(c.linhas[i].descontos, esperadas[i].desc) << i;
        }
        EXPECT_EQ(c.linhas[1].descricao, "HORAS EXTRAS 50%");
    }
    // Bases, role rows and rows of another month or type are skipped silently; a message here
    // would mean one of them was looked up and reported as uncatalogued.
    EXPECT_TRUE(msgs.shown.empty());
}

// Payroll type F takes the base from code 920 and type D from code 921. A ceiling above zero then
// limits it: 1200.5 under a ceiling of 1000 gives 1000, while a ceiling of 0 means no limit and
// leaves 1200.5.
TEST_F(EnvelopeTest, TheInssBaseComesFromItsRoleByPayrollTypeAndTheCeilingCapsItOnlyWhenSet)
{
    struct Caso { QString nome; QString tipo; double teto; double base013; double base015; Moeda esperado; };
    const Caso casos[] = {
        {"monthly reads 013", "F", 1000, 800, 500, Moeda(800)},
        {"13th salary reads 015", "D", 1000, 800, 500, Moeda(500)},
        {"above the ceiling", "F", 1000, 1200.5, 0, Moeda(1000)},
        {"equal to the ceiling", "F", 1000, 1000, 0, Moeda(1000)},
        {"no ceiling keeps the base", "F", 0, 1200.5, 0, Moeda("1200.5")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(nomeDoCaso(c.nome));
        plat::Table o(pasta, "OCORRENC.db");
        o.open();
        // The cases share one company folder, so the rows and the employee of the case before must
        // go first, or they would mix with the ones added below.
        o.emptyTable();
        plat::Table cf(pasta, "CADFUN.db");
        cf.open();
        cf.emptyTable();
        altera("FILIAL", {{"TIPO_FOL", c.tipo}, {"TETO_INSS", c.teto}});
        funcionario("000001", "ANA");
        // Both base rows carry the payroll type of the case, so the row filter lets both through
        // and only the choice of role can decide which one reaches the box.
        ocorrencia("000001", "920", 0.0, c.base013, c.tipo);
        ocorrencia("000001", "921", 0.0, c.base015, c.tipo);
        const auto cs = gera();
        ASSERT_EQ(cs.size(), 2u);
        EXPECT_EQ(cs[0].baseInss, c.esperado);
        // The base that this payroll type does not use is still a role, so it must not turn into a
        // line either.
        EXPECT_TRUE(cs[0].linhas.empty());
    }
}

// Without their FIXAOCOR entries, 913 and 922 stop being roles. The boxes they filled stay at
// zero, and the rows go through the catalogue like any other code.
TEST_F(EnvelopeTest, AMissingRoleMatchesNoRowAndItsItemIsAnOrdinaryOne)
{
    apaga("FIXAOCOR", {{"FCODIGO", "028"}});
    // Type 2 is above 1, so the catalogue treats 913 as a base: it gives neither a line nor a
    // message. 922 has no catalogue entry and is the one that gets reported.
    item("913", "LIQUIDO A RECEBER", 2);
    apaga("FIXAOCOR", {{"FCODIGO", "017"}});
    funcionario("000001", "ANA");
    ocorrencia("000001", "913", 0.0, 1000.0);
    ocorrencia("000001", "922", 0.0, 1100.0);      // no longer a role, and not in the catalogue
    const auto cs = gera();
    ASSERT_EQ(cs.size(), 2u);
    EXPECT_EQ(cs[0].liquido, Moeda());
    EXPECT_EQ(cs[0].baseIrrf, Moeda());
    EXPECT_TRUE(cs[0].linhas.empty());
    EXPECT_EQ(msgs.texts(), QStringList({"Histórico não cadastrado: 922 - funcionário 000001 ANA"}));
    // An uncatalogued code is only a notice and the copies are still produced, unlike the Error
    // kind used when a run is refused.
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Plain);
}

// Told once per code and employee, naming her: the clerk finds the row to correct.
TEST_F(EnvelopeTest, AnItemMissingFromTheCatalogueIsToldOncePerCodeAndEmployee)
{
    funcionario("000001", "ANA");
    funcionario("000002", "BRUNO");
    for (const char* f : {"000001", "000002"}) {
        ocorrencia(f, "777", 1.0, 10.0);
        ocorrencia(f, "778", 1.0, 10.0);
        ocorrencia(f, "001", 1.0, 10.0);
    }
    const auto cs = gera();
    ASSERT_EQ(cs.size(), 4u);
    // Of the three rows only 001 is in the catalogue; 777 and 778 are reported and left out of the
    // lines.
    EXPECT_EQ(cs[0].linhas.size(), 1u);
    // Two employees with two unknown codes each give four messages, grouped by employee and then
    // by code. Having two copies per employee must not double them.
    EXPECT_EQ(msgs.texts(), QStringList({"Histórico não cadastrado: 777 - funcionário 000001 ANA",
                                         "Histórico não cadastrado: 778 - funcionário 000001 ANA",
                                         "Histórico não cadastrado: 777 - funcionário 000002 BRUNO",
                                         "Histórico não cadastrado: 778 - funcionário 000002 BRUNO"}));
}

TEST_F(EnvelopeTest, WhoGetsAPayslip)
{
    funcionario("000001", "ANA");
    // CONDICAO 0 marks an employee who gets no payslip, even when the requested range starts at
    // her code.
    funcionario("000002", "BRUNO", {{"CONDICAO", 0}});
    funcionario("000005", "CARLA");
    funcionario("000010", "DAVI");
    funcionario("000011", "EVA");
    struct Caso { QString ini, fim, esperado; };
    // The range applies only when both ends are filled in; otherwise everybody eligible is listed.
    // Ends are padded with zeros before comparing, so "1" to "10" becomes 000001 to 000010 and
    // leaves out 000011.
    const Caso casos[] = {
        {"", "", "000001 000005 000010 000011"},
        {"000005", "", "000001 000005 000010 000011"},   // one box empty: no range
        {"", "000005", "000001 000005 000010 000011"},
        {"000010", "000005", ""},                        // first above last
        {"1", "10", "000001 000005 000010"},             // digits padded to six
        {"000002", "000010", "000005 000010"},           // the dismissed one never
        {"000005", "000005", "000005"},
    };
    for (const Caso& c : casos) {
        PedidoEnvelope p;
        p.codInicial = c.ini;
        p.codFinal = c.fim;
        QStringList quem;
        for (const auto& copia : gera(p))
            if (copia.copia == 1) quem << copia.funcCod;
        EXPECT_EQ(quem.join(' '), c.esperado) << c.ini.toStdString() << " .. " << c.fim.toStdString();
    }
}

// The comparison pads the stored code as well as the typed ends, but the copy keeps the code as
// stored, because the payroll rows are filed under that same short code.
TEST_F(EnvelopeTest, AnEmployeeStoredUnderAShortCodeIsInTheRangeOfHerSixDigitCode)
{
    // Saved as "7" by a converted company or by the employee screen before it filled codes.
    funcionario("7", "ANA");
    funcionario("000010", "DAVI");
    ocorrencia("7", "555", 10, 150.0);
    item("555", "HORAS EXTRAS", 1);
    struct Caso { QString ini, fim, esperado; };
    // Sorting uses the stored text, so "000010" comes before "7". From "8" the range starts at
    // 000008, which leaves out 7, read as 000007.
    const Caso casos[] = {{"7", "7", "7"}, {"000007", "000007", "7"}, {"1", "10", "000010 7"}, {"8", "10", "000010"}};
    for (const Caso& c : casos) {
        PedidoEnvelope p;
        p.codInicial = c.ini;
        p.codFinal = c.fim;
        QStringList quem;
        const auto cs = gera(p);
        for (const auto& copia : cs)
            if (copia.copia == 1) quem << copia.funcCod;
        EXPECT_EQ(quem.join(' '), c.esperado) << c.ini.toStdString() << " .. " << c.fim.toStdString();
        if (c.ini == "7") {
            ASSERT_EQ(cs.size(), 2u);
            ASSERT_EQ(cs[0].linhas.size(), 1u);
            EXPECT_EQ(cs[0].linhas[0].codigo, "555");
        }
    }
}

TEST_F(EnvelopeTest, AnEmployeeWithoutRowsGetsTwoCopiesWithTheSalaryOnly)
{
    funcionario("000001", "ANA");
    const auto cs = gera();
    ASSERT_EQ(codigos(cs), "000001/1 000001/2");
    EXPECT_EQ(cs[1].salario, Moeda(1500));
    EXPECT_EQ(cs[1].liquido, Moeda());
    EXPECT_EQ(cs[1].totalVencimentos, Moeda());
    EXPECT_TRUE(cs[1].linhas.empty());
}

// For type A an employee needs a net row of the same payroll type with an amount other than zero.
// BRUNO fails on the zero and CARLA on the type, whereas on the monthly payroll an employee
// without rows still gets her copies.
TEST_F(EnvelopeTest, TheAdvancePayrollOnlyForEmployeesWithANetRow)
{
    altera("FILIAL", {{"TIPO_FOL", "A"}});
    funcionario("000001", "ANA");
    funcionario("000002", "BRUNO");
    funcionario("000003", "CARLA");
    ocorrencia("000001", "913", 0.0, 600.0, "A");
    ocorrencia("000001", "001", 0.0, 600.0, "A");
    ocorrencia("000002", "913", 0.0, 0.0, "A");    // zero net
    ocorrencia("000003", "913", 0.0, 600.0, "F");  // net of another payroll
    const auto cs = gera();
    ASSERT_EQ(codigos(cs), "000001/1 000001/2");
    EXPECT_EQ(cs[0].liquido, Moeda(600));
    EXPECT_EQ(cs[0].linhas.size(), 1u);
}

TEST_F(EnvelopeTest, BranchIdentityAndJobPosition)
{
    struct Caso { QString cgc, esperado; };
    const Caso casos[] = {
        {"12345678000195", "12.345.678/0001-95"},
        {"123456789012", "123.456.789-01"},           // a CEI takes the CPF mask
        {"", "..-"},
    };
    // Each case rewrites the branch's CGC and the employees. An empty CGC leaves just the
    // punctuation of the mask, "..-".
    for (const Caso& c : casos) {
        altera("FILIAL", {{"CGC", c.cgc}});
        plat::Table cf(pasta, "CADFUN.db");
        cf.open();
        cf.emptyTable();
        funcionario("000001", "ANA", {{"CARGO", 2}});
        funcionario("000002", "BRUNO", {{"CARGO", 9}});
        const auto cs = gera();
        ASSERT_EQ(cs.size(), 4u);
        EXPECT_EQ(cs[0].filialCnpj, c.esperado) << c.cgc.toStdString();
        EXPECT_EQ(cs[0].cargo, "ENCARREGADO DE PRODU");
        // With two copies per employee, index 2 is BRUNO's first copy. His position 9 yields an
        // empty name and does not keep him off the list.
        EXPECT_EQ(cs[2].cargo, "");
    }
    // The work table is read directly because the copy's text field shows an empty string and
    // cannot tell that the column is null.
    GeradorEnvelope g;
    g.gera({});
    // First plus two steps lands on the third row, BRUNO's first copy.
    g.tbTmp0001.first();
    g.tbTmp0001.next();
    g.tbTmp0001.next();
    EXPECT_TRUE(g.tbTmp0001.fieldByName("Func_Cargo").isNull());
    EXPECT_EQ(g.tbTmp0001.fieldByName("Func_Telefone").asString(), "1199998888");
    EXPECT_EQ(g.tbTmp0001.fieldByName("Filial_Telefone").asString(), "1133334444");
}

// Card numbers sort as numbers, 4 before 30 before 200; as text 200 would come first. Names sort
// ÁLVARO ahead of BEATRIZ despite the accent. Ties, both for card 30 and for the name BEATRIZ,
// fall back to the code, and an unknown choice means code order.
TEST_F(EnvelopeTest, EachOrderChoice)
{
    funcionario("000001", "ZULMIRA", {{"CART_PONT", 30.0}});
    funcionario("000002", "ÁLVARO", {{"CART_PONT", 200.0}});
    funcionario("000003", "BEATRIZ", {{"CART_PONT", 30.0}});
    funcionario("000004", "BEATRIZ", {{"CART_PONT", 4.0}});
    struct Caso { QString ordem, esperado; };
    const Caso casos[] = {
        {"Código", "000001 000002 000003 000004"},
        {"Nome", "000002 000003 000004 000001"},
        {"Cartão", "000004 000001 000003 000002"},
        {"qualquer", "000001 000002 000003 000004"},
    };
    for (const Caso& c : casos) {
        PedidoEnvelope p;
        p.ordem = c.ordem;
        const auto cs = gera(p);
        QStringList quem;
        // The two copies of an employee must stay side by side in every order, first copy first,
        // so the list is walked in pairs.
        for (size_t i = 0; i < cs.size(); i += 2) {
            EXPECT_EQ(cs[i].funcCod, cs[i + 1].funcCod);
            EXPECT_EQ(cs[i].copia, 1);
            EXPECT_EQ(cs[i + 1].copia, 2);
            quem << cs[i].funcCod;
        }
        EXPECT_EQ(quem.join(' '), c.esperado) << c.ordem.toStdString();
    }
}

TEST_F(EnvelopeTest, EachRunStartsFromEmptyWorkTablesInThisProcesssFolder)
{
    funcionario("000001", "ANA");
    GeradorEnvelope g;
    PedidoEnvelope p;
    p.mensagens[0] = "Feliz Páscoa";
    g.gera(p);
    // The second run on the same generator must replace the rows of the first; adding to them
    // would leave 4 records instead of 2.
    g.gera(p);
    EXPECT_EQ(g.tbTmp0001.recordCount(), 2);
    EXPECT_TRUE(G().DirTmpDb.contains("TmpDb"));
    EXPECT_EQ(g.copias()[1].mensagens[0], "Feliz Páscoa");
}

// A branch without a payroll month would print "Folha mensal 12/1899": the run is refused
// before the work tables are touched.
TEST_F(EnvelopeTest, ABranchWithoutAPayrollMonthIsRefused)
{
    funcionario("000001", "ANA");
    struct Caso { const char* nome; const char* sql; };
    const Caso casos[] = {
        {"empty DATA_FOLHA", "UPDATE FILIAL SET DATA_FOLHA = NULL"},
        {"DATA_FOLHA not a date", "UPDATE FILIAL SET DATA_FOLHA = '2026-13-45'"},
        {"no branch row", "DELETE FROM FILIAL"},
    };
    for (const Caso& c : casos) {
        // A good run comes first so that the tables hold two rows. The same count after the
        // refused run shows that it neither emptied them nor added to them.
        GeradorEnvelope g;
        g.gera({});
        ASSERT_EQ(g.tbTmp0001.recordCount(), 2) << c.nome;
        plat::Query q(pasta);
        q.setSql(QString::fromLatin1(c.sql));
        q.execSQL();
        // Messages of the good run are dropped, so the checks below see just what the refused run
        // said.
        msgs.shown.clear();
        EXPECT_FALSE(g.gera({})) << c.nome;
        EXPECT_EQ(Mensagens(), QStringList{"Filial sem data da folha"}) << c.nome;
        EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Error) << c.nome;
        EXPECT_EQ(g.tbTmp0001.recordCount(), 2) << c.nome;   // the earlier run's rows, no new ones
        // The branch is put back with a valid month because the next case starts with a run that
        // must succeed. Deleting first avoids a second branch row when the case had only changed
        // DATA_FOLHA.
        q.setSql(QStringLiteral("DELETE FROM FILIAL"));
        q.execSQL();
        grava("FILIAL", {{"CODIGO", "001"}, {"NOME", "PADARIA MODELO LTDA"}, {"DATA_FOLHA", QDate(2026, 3, 1)},
                         {"TIPO_FOL", "F"}});
    }
}

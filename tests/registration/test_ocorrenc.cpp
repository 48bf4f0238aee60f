// The events query, the removal of calculated rows and the entry screen's work without widgets.
#include "ocorrencfixture.h"

using plat::ScriptedMessages;

namespace {
// One filter and the rows it must give. The item/employee text leaves out period and payroll type,
// so the same text may rightly appear several times: 001/000012 stands for three different events
// when nothing is filtered.
struct CasoFiltro {
    const char* nome;
    // Initialised by position: year, month, payroll type, employee, items. ChaveOcorrencia has a
    // different order, with the item fourth and the employee fifth, so the two brace lists can't
    // be swapped.
    FiltroOcorrencias filtro;
    QStringList linhas;   // item/employee in the query's order
};
} // namespace

TEST_F(OcorrencTest, TheEntryQueryJoinsItemEmployeeAndCostCentreUnderItsCaptions)
{
    ConsultaOcorrencias c(ConsultaOcorrencias::Tela::Cadastro);
    // The type is passed as the combo text "F - Folha", yet it has to match rows that store only
    // "F". The employee's event under item 999 stays out of the result because that item has no
    // record to join.
    c.Executa({"2024", "05", QString::fromUtf8("F - Folha"), "000012", {}});
    EXPECT_EQ(itensFuncs(c.modelo), QStringList({"001/000012", "010/000012", "020/000012"}));
    QStringList titulos;
    for (int i = 0; i < c.modelo.columnCount(); ++i) titulos << c.modelo.headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, QString::fromUtf8("Ano|Mês|Tipo Folha|Cod Historico|Desc. Histórico|Cod. Funcionário|Nome "
                                         "Funcionário|Refer|Valor|Cod. Centro Custo|Desc. Centro Custo|Flag|Data Iníco "
                                         "Férias|Data Fim Férias|Data Inicio Goza Férias|Data Fim Goza Férias|Data "
                                         "Inicio Abono|Data Fim Abono")
                           .split('|'));
    QStringList linha;
    // Covers the first twelve of the eighteen columns and leaves out the six dates. The twelfth,
    // the flag, is empty on this hand-entered row, which is why the expected text ends in a bar.
    for (int i = 0; i < 12; ++i) linha << c.modelo.index(1, i).data().toString();
    EXPECT_EQ(linha.join('|'), QString::fromUtf8("2024|05|F|010|HORAS EXTRAS 50%|000012|JOÃO DA SILVA|10,00|150,50|ADM|"
                                                 "ADMINISTRAÇÃO|"));
    // Row and key must convert both ways, so that a screen can find its record again after the
    // query is rerun. A key that isn't listed gives -1, as with item 020 for employee 000034.
    EXPECT_EQ(c.ChaveDaLinha(1), (ChaveOcorrencia{"2024", "05", "F", "010", "000012"}));
    EXPECT_EQ(c.LinhaDaChave({"2024", "05", "F", "020", "000012"}), 2);
    EXPECT_EQ(c.LinhaDaChave({"2024", "05", "F", "020", "000034"}), -1);
}

TEST_F(OcorrencTest, EachNonEmptyFilterFieldRestrictsTheEntryQuery)
{
    // The fixture holds ten events. Two drop out of the unfiltered list, employee 999999 and item
    // 999, which leaves eight. Adding 2024 and month "5" removes the April one and leaves seven.
    // The month is filled to two digits, but here the employee code is compared as written, so
    // "12" finds nothing.
    const CasoFiltro casos[] = {
        // Rows without their employee or item are never listed; a missing cost centre is.
        {"nothing", {}, {"001/000012", "001/000012", "001/000012", "001/000034", "010/000012", "010/000034",
                         "020/000012", "030/000056"}},
        {"bare type letter", {"2024", "05", "F", "000034", {}}, {"001/000034", "010/000034"}},
        {"type only", {{}, {}, "A - Adiantamento", {}, {}}, {"001/000012"}},
        {"year and month", {"2024", "04", {}, {}, {}}, {"001/000012"}},
        {"one-digit month, read as its two digits", {"2024", "5", {}, {}, {}},
         {"001/000012", "001/000012", "001/000034", "010/000012", "010/000034", "020/000012", "030/000056"}},
        {"employee's digits only", {{}, {}, {}, "12", {}}, {}},
        {"no such employee", {"2024", "05", "F", "999999", {}}, {}},
    };
    // One object serves every case, so each Executa must replace the previous filter completely; a
    // value left over from one case would shorten the next list.
    ConsultaOcorrencias c(ConsultaOcorrencias::Tela::Cadastro);
    for (const CasoFiltro& k : casos) {
        c.Executa(k.filtro);
        EXPECT_EQ(itensFuncs(c.modelo), k.linhas) << k.nome;
    }
    // Employee 000056 points to cost centre XX, which has no description. The event must still be
    // listed with the code shown and the description blank, as an outer join gives.
    c.Executa({"2024", "05", "F", "000056", {}});
    ASSERT_EQ(c.modelo.rowCount(), 1);
    EXPECT_EQ(c.modelo.index(0, c.modelo.columnOf("CENTCUSTO")).data().toString(), "XX");
    EXPECT_EQ(c.modelo.index(0, c.modelo.columnOf("DESC_CUSTO")).data().toString(), "");
}

TEST_F(OcorrencTest, TheQueryScreenTakesListsOfEmployeesAndItems)
{
    // On this screen the employee and item fields hold comma-separated codes, with or without
    // quotes. Blanks and empty entries are dropped. A field with only separators is still a
    // filter, one that names no code, so it gives no rows instead of all of them.
    const CasoFiltro casos[] = {
        {"two employees", {"2024", "05", "F", "'000012','000034'", {}},
         {"001/000012", "001/000034", "010/000012", "010/000034", "020/000012"}},
        {"one bare code", {"2024", "05", "F", "000034", {}}, {"001/000034", "010/000034"}},
        {"blanks and a trailing comma", {"2024", "05", "F", " '000034' ,", {}}, {"001/000034", "010/000034"}},
        {"only separators", {"2024", "05", "F", "','", {}}, {}},
        {"items", {"2024", "05", "F", {}, "'010','030'"}, {"010/000012", "010/000034", "030/000056"}},
        {"employees and an item", {"2024", "05", {}, "'000012','000034'", "'001'"},
         {"001/000012", "001/000012", "001/000034"}},
    };
    ConsultaOcorrencias c(ConsultaOcorrencias::Tela::Consulta);
    for (const CasoFiltro& k : casos) {
        c.Executa(k.filtro);
        EXPECT_EQ(itensFuncs(c.modelo), k.linhas) << k.nome;
    }
    EXPECT_EQ(CodigosDoFiltro("'000012','000034'"), QStringList({"000012", "000034"}));
    EXPECT_EQ(CodigosDoFiltro(""), QStringList());
}

TEST_F(OcorrencTest, AYearHoldingAnApostropheIsAValueAndChangesNothingElse)
{
    // Two rows under a year that itself contains a quote, one calculated (flag "*") and one
    // entered by hand, so the removal below has something to take and something to leave.
    evento("20'4", "05", "F", "001", "000012", "*", 0, 1, "");
    evento("20'4", "05", "F", "010", "000012", "", 1, 1, "");
    const QStringList antes = eventos();
    ConsultaOcorrencias c(ConsultaOcorrencias::Tela::Cadastro);
    // If this text were read as SQL, its OR condition would be true for every row. Zero rows shows
    // that the whole string was compared with the year.
    c.Executa({"2024' OR '1'='1", {}, {}, {}, {}});
    EXPECT_EQ(c.modelo.rowCount(), 0);
    c.Executa({"20'4", "05", "F", "000012", {}});
    EXPECT_EQ(itensFuncs(c.modelo), QStringList({"001/000012", "010/000012"}));

    // The count and the table are both checked, since a wrong count alone would not show which
    // rows were touched.
    EXPECT_EQ(ApagaCalculados({"2024' OR '1'='1", "05", "F", "", "000012"}), 0);
    EXPECT_EQ(eventos(), antes);
    EXPECT_EQ(ApagaCalculados({"20'4", "05", "F", "", "000012"}), 1);
    QStringList esperado = antes;
    esperado.removeAll("20'4/05/F/001/000012/*");
    EXPECT_EQ(eventos(), esperado);

    // F11's filter compares values too.
    plat::Table t(pasta, "OCORRENC.db");
    // Opened after the removal. The row sought is item 010, which has no flag and so is still
    // there for findKey.
    t.open();
    ASSERT_TRUE(t.findKey(ChaveOcorrencia{"20'4", "05", "F", "010", "000012"}.valores()));
    EXPECT_TRUE(FiltroTabelaOcorrencias::DoFiltro({"20'4", {}, {}, {}, {}}).aceita(t));
    EXPECT_FALSE(FiltroTabelaOcorrencias::DoFiltro({"2024' OR '1'='1", {}, {}, {}, {}}).aceita(t));
}

TEST_F(OcorrencTest, CalculatedRowsGoForOneEmployeePeriodAndTypeOnly)
{
    // An empty code filled with zeros to six digits would become "000000". This row exists to
    // catch that: the call with no employee must leave it, and the next call, which names it, must
    // remove it.
    evento("2024", "05", "F", "001", "000000", "*", 0, 1, "");
    EXPECT_EQ(ApagaCalculados({"2024", "05", "F", "", ""}), 0);   // no employee: none of "000000"
    EXPECT_EQ(ApagaCalculados({"2024", "05", "F", "", "000000"}), 1);
    // The two rows are items 001 and 020 of May, type F. His April and type A calculated rows
    // stay, and so do his unflagged 010 and 999.
    EXPECT_EQ(ApagaCalculados({"2024", "05", "F", "", "000012"}), 2);
    EXPECT_EQ(eventos(), QStringList({"2024/04/F/001/000012/*", "2024/05/A/001/000012/*", "2024/05/F/001/000034/*",
                                      "2024/05/F/010/000012/", "2024/05/F/010/000034/", "2024/05/F/010/999999/",
                                      "2024/05/F/030/000056/", "2024/05/F/999/000012/"}));
}

TEST_F(OcorrencTest, TheTableFilterPassesRowsWithAnEmployeeAndTheNonEmptyValues)
{
    plat::Table t(pasta, "OCORRENC.db");
    t.open();
    // aceita judges the record the table stands on, so this one row, employee 000034 in May 2024,
    // type F, serves all the cases below.
    ASSERT_TRUE(t.findKey(ChaveOcorrencia{"2024", "05", "F", "010", "000034"}.valores()));
    const struct {
        FiltroOcorrencias f;
        bool passa;
    } casos[] = {
        {{}, true},
        {{"2024", "05", QString::fromUtf8("F - Folha"), "000034", {}}, true},
        {{{}, {}, "F", {}, {}}, true},
        {{{}, {}, "A", {}, {}}, false},
        {{"2024", "04", {}, {}, {}}, false},
        {{{}, {}, {}, "000012", {}}, false},
    };
    for (const auto& k : casos) EXPECT_EQ(FiltroTabelaOcorrencias::DoFiltro(k.f).aceita(t), k.passa) << k.f.ano.toStdString();
    EXPECT_TRUE(FiltroTabelaOcorrencias{}.aceita(t));   // no F11: every row
}

TEST_F(OcorrencTest, TheControllerPresetsInsertsAndInvalidatesTheSavedRowsEmployee)
{
    ScriptedMessages msgs;
    CadastroControle c(DescricaoCadOcorrenc());
    c.LeModelo = false;
    c.abreTabelas();
    CadOcorrencControle o(c);
    // Fills year, month and type only; the employee is set by hand below, before the query runs.
    o.PeriodoAtual();
    EXPECT_EQ(o.filtro.ano, "2024");
    EXPECT_EQ(o.filtro.mes, "05");
    EXPECT_EQ(o.filtro.tipoFolha, "F");
    o.filtro.codFun = "000012";
    ASSERT_TRUE(o.Consultar());

    ASSERT_TRUE(c.insere());
    // Must follow insere, because it writes the filter's values into the new record's fields. The
    // user then has only the item and the amounts to give.
    o.PreparaInsercao();
    EXPECT_EQ(c.dsTabelaPadraoForm.fieldText("OCORRANO"), "2024");
    EXPECT_EQ(c.dsTabelaPadraoForm.fieldText("OCORRMES"), "05");
    EXPECT_EQ(c.dsTabelaPadraoForm.fieldText("TIPOFOLHA"), "F");
    EXPECT_EQ(c.dsTabelaPadraoForm.fieldText("CODFUN"), "000012");
    c.dsTabelaPadraoForm.setFieldText("HCODIGO", "030");
    c.dsTabelaPadraoForm.setFieldText("REFER", "8");
    // AntesGravar, grava and AposGravar go in this order. The last one removes the employee's
    // calculated rows, reruns the query and gives the saved row's position: 030 comes after 010,
    // so 1.
    o.AntesGravar();
    ASSERT_TRUE(c.grava("x"));
    EXPECT_EQ(o.AposGravar(), 1);
    EXPECT_EQ(itensFuncs(o.consulta.modelo), QStringList({"010/000012", "030/000012"}));
    plat::Table t(pasta, "OCORRENC.db");
    t.open();
    ASSERT_TRUE(t.findKey(ChaveOcorrencia{"2024", "05", "F", "030", "000012"}.valores()));
    // The test never entered a cost centre, so the save path supplied it. The empty flag marks the
    // row as entered by hand, which keeps it out of later removals of calculated rows.
    EXPECT_EQ(t.fieldByName("CENTCUSTO").asString(), "ADM");
    EXPECT_EQ(t.fieldByName("FLAG").asString(), "");
    // His salary and INSS went with the save: he is told once, by name, after the batch.
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Information);
    EXPECT_EQ(msgs.shown[0].text,
              QString::fromUtf8("O funcionário 000012 - JOÃO DA SILVA (05/2024, folha F) já estava calculado: os itens "
                                "calculados foram apagados com esta alteração. Calcule esse funcionário novamente "
                                "antes de imprimir a folha ou o recibo."));
    // Nothing calculated is left: the next save says nothing.
    msgs.shown.clear();
    ASSERT_TRUE(c.altera(false));
    c.dsTabelaPadraoForm.setFieldText("REFER", "9");
    o.AntesGravar();
    ASSERT_TRUE(c.grava("x"));
    o.AposGravar();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    c.fechaTabelas();
}

TEST_F(OcorrencTest, AnEmployeeStoredUnderAShortCodeIsChosenAndInvalidatedUnderIt)
{
    // Saved as "7" by a converted company or by the employee screen before it filled codes.
    linha("CADFUN", {{"CODFUN", "7"}, {"NOME", "ANA CURTA"}, {"CENTCUSTO", "ADM"}});
    evento("2024", "05", "F", "001", "7", "*", 0, 2000, "");
    evento("2024", "05", "F", "020", "7", "*", 9, 180, "");
    // The chooser gives back the code she is stored under, however it was typed; a code that
    // names no employee comes back filled to six, as a new one is stored.
    for (const char* typed : {"7", "000007", "'07'"}) {
        // A fresh chooser for each spelling, so no result depends on the one before. Quotes and
        // leading zeros must not matter when the code is looked up.
        EscolheFuncControle e;
        e.campos.codFun = QString::fromLatin1(typed);
        EXPECT_EQ(e.Resultado().codFun, "7") << typed;
    }
    EscolheFuncControle outro;
    outro.campos.codFun = "88";
    EXPECT_EQ(outro.Resultado().codFun, "000088");

    ScriptedMessages msgs;
    CadastroControle c(DescricaoCadOcorrenc());
    c.LeModelo = false;
    c.abreTabelas();
    CadOcorrencControle o(c);
    o.PeriodoAtual();
    o.filtro.codFun = "7";
    ASSERT_TRUE(o.Consultar());
    EXPECT_EQ(itensFuncs(o.consulta.modelo), QStringList({"001/7", "020/7"}));
    ASSERT_TRUE(c.insere());
    o.PreparaInsercao();
    c.dsTabelaPadraoForm.setFieldText("HCODIGO", "010");
    c.dsTabelaPadraoForm.setFieldText("REFER", "2");
    o.AntesGravar();
    ASSERT_TRUE(c.grava("x"));
    // Her calculated 001 and 020 are gone by now, so the new 010 is the only row and its position
    // is 0.
    EXPECT_EQ(o.AposGravar(), 0);
    EXPECT_EQ(itensFuncs(o.consulta.modelo), QStringList({"010/7"}));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("O funcionário 7 - ANA CURTA (05/2024, folha F) já estava "
                                                          "calculado: os itens calculados foram apagados com esta "
                                                          "alteração. Calcule esse funcionário novamente antes de imprimir "
                                                          "a folha ou o recibo.")});
    msgs.shown.clear();
    // A save for a code typed in full finds her stale rows too.
    EXPECT_EQ(ApagaCalculados({"2024", "05", "F", "", "000007"}), 0);
    evento("2024", "05", "F", "001", "7", "*", 0, 2000, "");
    EXPECT_EQ(ApagaCalculados({"2024", "05", "F", "", "000007"}), 1);
    // ApagaCalculados only returns its count; telling the user is left to the controller's save.
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    c.fechaTabelas();
}

// The payroll sheet printed from a company folder: golden pages, the selection of employees,
// and what is refused before anything is opened.
#include "folhafixture.h"

#include "shell/globais.h"

namespace {
const QString z40(40, QLatin1Char('z'));
}

TEST_F(FolhaTest, WholeSheetGolden)
{
    DadosFolhaGeral();
    ASSERT_TRUE(Imprime(OpcoesFolhaGeral()));
    // 000004 is missing from the printed list, although the codes on both sides of it are there.
    EXPECT_EQ(Impressos(), (QStringList{"000001", "000002", "000003", "000005"}));
    // Once per item and employee, naming each.
    EXPECT_EQ(Mensagens(), (QStringList{"Confirma Emissao", "Historico nao cadastrado 777 - funcionario 000001 JOÃO DA SILVA",
                                        "Historico nao cadastrado 777 - funcionario 000003 PEDRO MUITAS LINHAS"}));
    ComparaGolden("folha_geral.txt", SaidaGerada());
}

// Sheets follow the order in which each category first turns up among the employees, not the
// category number. 000002 brings category 3 and comes out before 000003 and 000004 of category 1.
TEST_F(FolhaTest, OneSheetPerCategoryGolden)
{
    Funcionario({"000001", "FORA DA FAIXA", 7});  // takes a slot, but lies before the range
    Calculado("000001", 1000);
    Funcionario({"000002", "CATEGORIA TRES", 3});
    Calculado("000002", 2000);
    Funcionario({"000003", "CATEGORIA UM", 1});
    Calculado("000003", 1500);
    Funcionario({"000004", "OUTRO DA UM", 1, 2});
    Calculado("000004", 1700);
    Ocorrencia("000004", "002", 85.5, 7.5);
    Ocorrencia("000003", "002", 85.5, 8.5);
    // The last value is the status, and 0 marks the employee inactive, so the filter for active
    // employees below leaves 000005 out.
    Funcionario({"000005", "INATIVO", 3, 1, 0});
    Calculado("000005", 999);

    OpcoesFolha o = Padrao();
    o.inicio = "000002";
    o.umaFolhaPorVinculo = true;
    o.situacao = 1;  // active only
    ASSERT_TRUE(Imprime(o));
    EXPECT_EQ(Impressos(), (QStringList{"000002", "000003", "000004"}));
    ComparaGolden("folha_por_vinculo.txt", SaidaGerada());
}

// Eight summary items on a page of 24 lines leave too little room for the totals block, which must
// then move to a new page as a whole instead of running over the end.
TEST_F(FolhaTest, SummaryTotalsThatWouldPassThePageStartANewPage)
{
    for (int i = 0; i < 8; ++i) {
        const QString item = QString::asprintf("%03d", 300 + i);
        // Each item needs its row in HISTFP, since an unknown code brings up a "Historico nao
        // cadastrado" message.
        Grava("HISTFP", {{"HCODIGO", item}, {"HNOME", QStringLiteral("ITEM %1").arg(i)}, {"HPRODESC", 1}});
    }
    Funcionario({"000001", "UM SO", 1});
    Calculado("000001", 1000);
    for (int i = 0; i < 8; ++i) Ocorrencia("000001", QString::asprintf("%03d", 300 + i).toLatin1().constData(), 1 + i, 1);
    destino.linhas = 24;
    ASSERT_TRUE(Imprime(Padrao()));
    ComparaGolden("folha_totais_nova_pagina.txt", SaidaGerada());
    // Every page holds exactly TamanhoPagina lines; nothing was written past it.
    const QList<QByteArray> paginas = SaidaGerada().split('\x0f');
    // Every page opens with the byte 0x0F, so piece 0 of the split is whatever stands before the
    // first page, and counting starts at 1.
    for (qsizetype i = 1; i < paginas.size(); ++i) EXPECT_EQ(paginas[i].count("\r\n"), 24) << "page " << i;
}

TEST_F(FolhaTest, ASummaryWithoutItemLinesHasItsTotalsOnLineNine)
{
    // Both range boxes empty: every key lies above the empty final value.
    OpcoesFolha o = Padrao();
    o.inicio.clear();
    o.fim.clear();
    Funcionario({"000001", "NINGUEM"});
    Calculado("000001", 1000);
    // An empty selection is not an error: the job succeeds and still prints the general summary
    // with zero totals.
    ASSERT_TRUE(Imprime(o));
    EXPECT_TRUE(Impressos().isEmpty());
    const QList<QByteArray> l = Linhas();
    // The output is in Latin-1, where 0xC7 is the capital C with cedilla. Indexes count from 0, so
    // l[2] is the third line and l[8] the ninth.
    EXPECT_TRUE(l[2].startsWith("RESUMO GERAL DA FOLHA DE PAGAMENTO MAR\xc7O/2026")) << l[2].toStdString();
    EXPECT_EQ(l[7].trimmed(), "");
    EXPECT_TRUE(l[8].startsWith("Total de Proventos.....                   0,00")) << l[8].toStdString();
    EXPECT_TRUE(l[18].startsWith("Obs. 1: ")) << l[18].toStdString();
}

TEST_F(FolhaTest, SelectionOfEmployees)
{
    // After the code and the name come the category, the position and the status. -1 leaves the
    // category empty, and 0 as the status means dismissed.
    Funcionario({"000001", "ZULEICA", 1, 2});
    Funcionario({"000002", "ÁLVARO", 3, 1});
    Funcionario({"000003", "BRUNO", 1, 1, 0});     // dismissed
    Funcionario({"000004", "CARLA", -1, 2});       // no VINCULO
    Funcionario({"000005", "DANIEL", 11, 3});      // position 003 missing: PERC_APOSE 0
    Funcionario({"000006", "EVA", 1, 1});          // rows only of another payroll type and month
    // 000006 is left out of this loop. It has no calculated rows for the current payroll, so it
    // must be absent from every expected list below, even from those whose range covers it.
    for (const char* c : {"000001", "000002", "000003", "000004", "000005"}) Calculado(c, 1000);
    Ocorrencia("000006", "001", 1000, 30, "D");
    Ocorrencia("000006", "001", 1000, 30, "F", "02");

    // A case changes a fresh set of default options, so no setting carries over from one case to
    // the next.
    struct Caso {
        const char* nome;
        std::function<void(OpcoesFolha&)> ajuste;
        QStringList esperado;
    };
    // Names compare by byte, which puts ÁLVARO after ZULEICA, and a range ending at MARIA drops
    // both. By position, 000002 and 000003 hold position 1, 000001 and 000004 position 2, and
    // 000005 position 3. Within a position the code decides. A range typed as "2" still finds
    // position 002. The retirement filter uses the position's percentage: 6 matches position 2,
    // while 0 matches position 1 and also the missing position 3.
    const Caso casos[] = {
        {"code order", [](OpcoesFolha&) {}, {"000001", "000002", "000003", "000004", "000005"}},
        {"code range", [](OpcoesFolha& o) { o.inicio = "000002"; o.fim = "000004"; }, {"000002", "000003", "000004"}},
        {"name order keeps ÁLVARO", [](OpcoesFolha& o) { o = Padrao(1); }, {"000003", "000004", "000005", "000001", "000002"}},
        {"name range to MARIA", [](OpcoesFolha& o) { o = Padrao(1); o.fim = "MARIA"; }, {"000003", "000004", "000005"}},
        {"position order", [](OpcoesFolha& o) { o = Padrao(2); }, {"000002", "000003", "000001", "000004", "000005"}},
        {"position range", [](OpcoesFolha& o) { o = Padrao(2); o.inicio = "2"; o.fim = "2"; }, {"000001", "000004"}},
        {"active", [](OpcoesFolha& o) { o.situacao = 1; }, {"000001", "000002", "000004", "000005"}},
        {"inactive", [](OpcoesFolha& o) { o.situacao = 2; }, {"000003"}},
        {"all", [](OpcoesFolha& o) { o.situacao = 0; }, {"000001", "000002", "000003", "000004", "000005"}},
        {"categories 3 and 11", [](OpcoesFolha& o) { o.vinculos = {"3", "11", "0", "0", "0"}; }, {"000002", "000005"}},
        {"retirement 0", [](OpcoesFolha& o) { o.percAposent = "0"; }, {"000002", "000003", "000005"}},
        {"retirement 6", [](OpcoesFolha& o) { o.percAposent = "6"; }, {"000001", "000004"}},
        {"one sheet per category, empty VINCULO its own sheet",
         [](OpcoesFolha& o) { o.umaFolhaPorVinculo = true; }, {"000001", "000003", "000002", "000004", "000005"}},
    };
    for (const Caso& c : casos) {
        OpcoesFolha o = Padrao();
        c.ajuste(o);
        ASSERT_TRUE(Imprime(o)) << c.nome;
        // The whole list is compared, so the order of printing is checked together with the
        // selection.
        EXPECT_EQ(Impressos(), c.esperado) << c.nome;
    }
}

TEST_F(FolhaTest, RefusedBeforeAnythingIsOpened)
{
    struct Caso { const char* nome; std::function<void(OpcoesFolha&)> ajuste; QString mensagem; };
    const Caso casos[] = {
        {"bad pro-labore", [](OpcoesFolha& o) { o.percProlabore = "7.5"; },
         QString::fromUtf8("% Prolabore: '7.5' não é um número válido")},
        {"empty interest", [](OpcoesFolha& o) { o.valorJuros = ""; }, QString::fromUtf8("Valor Juros\\Mora: '' não é um número válido")},
        {"bad retirement", [](OpcoesFolha& o) { o.percAposent = "x"; },
         QString::fromUtf8("% Aposent. Especial: 'x' não é um número válido")},
        {"position range not a number", [](OpcoesFolha& o) { o = Padrao(2); o.fim = "99a"; },
         QString::fromUtf8("Cargo Final: '99a' não é um número válido")},
    };
    for (const Caso& c : casos) {
        // Messages pile up in the recorder, so they are cleared for each case and the comparison
        // sees only its own.
        msgs.shown.clear();
        OpcoesFolha o = Padrao();
        c.ajuste(o);
        EXPECT_FALSE(Imprime(o)) << c.nome;
        // Exactly one message is expected. "Confirma Emissao" is not among them, so the typed
        // values are checked before the user is asked anything.
        EXPECT_EQ(Mensagens(), QStringList{c.mensagem}) << c.nome;
        EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Error);
    }
    // The count covers all the cases above: none of them got as far as choosing a printer.
    EXPECT_EQ(destino.escolhas, 0);

    // The fixture has no branch for company 002, and that too must stop the job before the printer
    // is chosen.
    G().CodigoEmpresaAtual = "002";
    msgs.shown.clear();
    EXPECT_FALSE(Imprime(Padrao()));
    EXPECT_EQ(Mensagens(), QStringList{"Filial 002 nao cadastrada"});
    EXPECT_EQ(destino.escolhas, 0);

    G().CodigoEmpresaAtual = "001";
    // One line below the minimum of 17. The confirmation appears first in the expected messages,
    // so the page length is checked only after the user has agreed.
    destino.linhas = 16;
    msgs.shown.clear();
    EXPECT_FALSE(Imprime(Padrao()));
    EXPECT_EQ(Mensagens(), (QStringList{"Confirma Emissao", "Minimo de 17 linhas por pagina"}));
    msgs.shown.clear();
    // Answering No makes Imprime return false, just as a refusal does. The counter below spans the
    // whole test, so the output was not opened in any of its runs.
    msgs.answer(plat::BtnNo);
    EXPECT_FALSE(Imprime(Padrao()));
    EXPECT_EQ(destino.aberturas, 0);
}

TEST_F(FolhaTest, ACategoryTypedTwiceGetsOneSheet)
{
    Funcionario({"000001", "CATEGORIA UM", 1});
    Calculado("000001", 1000);
    Funcionario({"000002", "CATEGORIA TRES", 3});
    Calculado("000002", 2000);
    OpcoesFolha o = Padrao();
    o.umaFolhaPorVinculo = true;
    // The five boxes hold 1 and 3 twice each, and 0 stands for an unused box. Repeats must
    // collapse, or both employees would be printed and summed twice.
    o.vinculos = {"1", "3", "1", "0", "3"};
    // The object is kept, instead of calling the fixture's Imprime, because the summary is read
    // from it after printing.
    EmissaoFolha f;
    ASSERT_TRUE(f.Imprime(o));
    EXPECT_EQ(Impressos(), (QStringList{"000001", "000002"}));
    EXPECT_EQ(f.resumo().geral().funcionarios, 2);
    EXPECT_EQ(f.resumo().geral().baseInss, Moeda(3000));
    // The contributions are 7.5 % of each base: 75 on 1000 and 150 on 2000, together 225. Counting
    // a category twice would double this and the base above.
    EXPECT_EQ(f.resumo().geral().inssSegurados, Moeda(225));
}

// A name converted with printer commands (ESC E, a form feed, CR LF) prints blanked: the only
// ESC is the page's own prefix, and every page keeps its lines.
TEST_F(FolhaTest, ControlCharactersOfANameAreBlanked)
{
    // The literal is split after \x1b because E is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    Funcionario({"000001", "ANA\x1b" "E\fSILVA\r\n", 1});
    Calculado("000001", 1000);
    destino.linhas = 30;
    ASSERT_TRUE(Imprime(Padrao()));
    const QByteArray b = SaidaGerada();
    // Each page starts with this three-byte prefix, so counting it gives the number of pages. The
    // literal is split because 2 would extend the hexadecimal escape.
    const qsizetype paginas = b.count("\x0f\x1b" "2");
    EXPECT_EQ(b.count('\x1b'), paginas);
    EXPECT_FALSE(b.contains('\f'));
    // Equal counts mean that no carriage return stands alone. The one in the name did not get
    // through.
    EXPECT_EQ(b.count('\r'), b.count("\r\n"));
    EXPECT_EQ(b.count("\r\n"), paginas * 30);
    // ESC and the form feed each become one blank while the letter E between them stays, so the
    // columns keep their width.
    EXPECT_TRUE(b.contains("000001 ANA E SILVA  ")) << b.toStdString();
}

// Without a payroll month the sheet would print the rows of 1899/12.
TEST_F(FolhaTest, ABranchWithoutAPayrollMonthIsRefusedBeforeTheDialog)
{
    Funcionario({"000001", "UM", 1});
    Calculado("000001", 1000);
    // A missing date and a text that is not a date must end in the same refusal.
    for (const char* sql : {"UPDATE FILIAL SET DATA_FOLHA = NULL", "UPDATE FILIAL SET DATA_FOLHA = 'x'"}) {
        plat::Query q(pasta);
        q.setSql(QString::fromLatin1(sql));
        q.execSQL();
        msgs.shown.clear();
        EXPECT_FALSE(Imprime(Padrao())) << sql;
        EXPECT_EQ(Mensagens(), QStringList{"Filial sem data da folha"}) << sql;
        EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Error);
    }
    EXPECT_EQ(destino.escolhas, 0);
    EXPECT_EQ(destino.aberturas, 0);
}

TEST_F(FolhaTest, MissingRolesAreNamedOnceAndCountNothing)
{
    plat::Table t(pasta, "FIXAOCOR.db");
    t.open();
    // deleteRecord removes the row that findKey has just found. The assertion stops the test if
    // the key is missing, so no other row can be deleted by mistake.
    ASSERT_TRUE(t.findKey({{"FCODIGO", "013"}}));
    t.deleteRecord();
    ASSERT_TRUE(t.findKey({{"FCODIGO", "011"}}));
    t.deleteRecord();
    t.close();
    Funcionario({"000001", "UM", 1});
    Calculado("000001", 1000);
    EmissaoFolha f;
    ASSERT_TRUE(f.Imprime(Padrao()));
    // The message for role 013 comes before the one for 011, so the order is not that of the
    // codes.
    EXPECT_EQ(Mensagens(), (QStringList{"Confirma Emissao", "Ocorrencia fixa 013 (Base INSS Normal) nao existe",
                                        "Ocorrencia fixa 011 (Salario Familia) nao existe"}));
    // With role 013 gone, no item counts as the INSS base, so the total stays 0. The employees'
    // contribution has a role of its own and still adds up to 75 for a salary of 1000.
    EXPECT_EQ(f.resumo().geral().baseInss, Moeda(0));
    EXPECT_EQ(f.resumo().geral().inssSegurados, Moeda(75));
}

TEST_F(FolhaTest, ADatabaseErrorDiscardsTheOutput)
{
    Funcionario({"000001", "UM", 1});
    Calculado("000001", 1000);
    // Dropping a table makes the job fail on the database after the output is already open, which
    // the early checks cannot catch.
    plat::Database(pasta).dropTable("CENTCUST");
    EXPECT_FALSE(Imprime(Padrao()));
    EXPECT_EQ(destino.aberturas, 1);
    // An output that was opened must end in exactly one of two ways, closed or discarded. After an
    // error it is discarded, and nothing is launched.
    EXPECT_EQ(destino.descartes, 1);
    EXPECT_EQ(destino.fechamentos, 0);
    EXPECT_TRUE(launches.started.empty());
    EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Error);
    // The report title is global state, so it has to be cleared on the failure path too, or it
    // would stay behind for later code.
    EXPECT_TRUE(G().TituloRelatorio.isEmpty());
}

// The position's name stops before "% APOS", and the summary's amounts read as on every other
// page: two employees of 12,500.00 and 12,968.02 give 25.468,02 on the general summary, not
// "25468,02".
TEST_F(FolhaTest, ThePositionNameLeavesThePercentageAndTheSummaryShowsThousands)
{
    Funcionario({"000001", "UM", 1, 2});   // position "OPERADOR DE MAQUINAS PESADAS E EQUIPAMEN", 6 %
    Calculado("000001", 12500);
    Funcionario({"000002", "DOIS", 1, 2});
    Calculado("000002", 12968.02);
    ASSERT_TRUE(Imprime(Padrao()));
    // Latin-1 turns each byte into one character, so the offsets used below are true print
    // columns.
    const QString saida = QString::fromLatin1(SaidaGerada());
    const QStringList linhas = saida.split("\r\n");
    // Returns the first line with the given beginning, or an empty string if there is none. The
    // size assertion below then fails before any column is read.
    const auto linhaDe = [&](const QString& inicio) {
        for (const QString& l : linhas)
            if (l.startsWith(inicio)) return l;
        return QString();
    };
    const QString func = linhaDe("000001 UM");
    ASSERT_EQ(func.size(), 132) << func.toStdString();
    // The line is 132 wide, so the text from offset 108 is its last 24 characters: the position
    // name cut after MAQUINAS, then the percentage 6 at the right edge.
    EXPECT_EQ(func.mid(108), "OPERADOR DE MAQUINAS   6");
    // 12500.00 + 12968.02 = 25468.02 hours' amount of item 001, and 30 + 30 = 60 of quantity.
    const QString resumo = linhas.filter(QRegularExpression("^001 SALARIO BASE MENSALI   60 ")).value(0);
    EXPECT_EQ(resumo.mid(36, 9), "25.468,02") << resumo.toStdString();
    // 613 BASE INSS: the same 25.468,02, ending at column 131.
    EXPECT_EQ(resumo.mid(122, 9), "25.468,02") << resumo.toStdString();
}

// The master-table listings and the two employee listings: layouts pinned by goldens, the
// page route, the renderings and the selections.
#include "reports/entrada.h"
#include "reports/folistagens.h"
#include "reports/listagens.h"
#include "reports/listagensfuncionarios.h"
#include "reports/registro.h"

#include "relatoriofixture.h"

#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/comandos.h"
#include "shell/globais.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Seeds tables, prints listings to the fixture's destination and checks the bytes against goldens
// or single lines. A listing is named by its class: the lookup here yields its description, and an
// unknown class throws its name instead of handing on a null pointer. The fixture's destino, msgs
// and launches carry the page length, the questions and the started programs through each test, so
// page length and answers are set before a print and the output is read after it. Later tests
// cover the two employee listings, which take their own options, and the forms opened from the
// menu.
const listagem::Descricao& Desc(const char* classe)
{
    const listagem::Descricao* d = listagem::descricaoPorClasse(QString::fromLatin1(classe));
    if (!d) throw std::runtime_error(classe);
    return *d;
}

// The lines of a text output, without the printer prefix bytes of its first line.
QList<QByteArray> Linhas(const QByteArray& b) { return b.split('\n'); }

// Counts pages by the text "PAG..:", which stands once in each page header; an output without
// pages gives 0.
int Paginas(const QByteArray& b) { return int(b.count("PAG..:")); }

} // namespace

class ListagemTest : public RelatorioTest {
protected:
    // Must run before anything reads the "Tovian" database: the folder has to exist before the
    // table is created in it, and the alias then points there.
    void CriaBancoEmpresa()
    {
        const QString tovian = QStringLiteral("C:\\Arquivos de programas\\Tovian\\Dados\\");
        plat::forceDirectories(tovian);
        schema::criaTabelas(tovian, {schema::tabelaBancoEmpresa()});
        plat::Aliases::setPath(QStringLiteral("Tovian"), tovian);
    }
    // An empty edits list means the initial values of the description, so a test can't use it to
    // pass no edits at all. The result is false when the listing refuses to print; bad input
    // throws instead.
    bool Imprime(const char* classe, const QString& ordem = QString(), const QStringList& edits = {})
    {
        return listagem::Imprime(Desc(classe), {ordem, edits.isEmpty() ? EditsIniciais(classe) : edits});
    }
    static QStringList EditsIniciais(const char* classe)
    {
        QStringList l;
        for (const auto& e : Desc(classe).edits) l << e.inicial;
        return l;
    }
    // Writes an employee with usable defaults. A field in extra that is already among them
    // replaces the value in place, and any other is appended, so a field is never sent twice:
    // {"CARGO", 77} turns the default 5 into 77, and an empty QVariant blanks a date.
    void Funcionario(const QString& cod, const QString& nome, plat::FieldValues extra = {})
    {
        plat::FieldValues v = {{"CODFUN", cod}, {"NOME", nome}, {"CONDICAO", 1}, {"CALCULO", 1}, {"VINCULO", 10},
                               {"CARGO", 5}, {"CENTCUSTO", "0102"}, {"DT_ADMIS", QDate(2020, 2, 3)},
                               {"DT_NASC", QDate(1990, 7, 21)}};
        for (auto& x : extra) {
            bool trocou = false;
            for (auto& y : v)
                if (y.first == x.first) { y.second = x.second; trocou = true; }
            if (!trocou) v.push_back(x);
        }
        Grava("CADFUN", v);
    }
};

TEST_F(ListagemTest, EveryDescriptionNamesFieldsAndIndexesItsTableHas)
{
    ASSERT_EQ(listagem::descricoes().size(), 17u);
    for (const auto& d : listagem::descricoes()) {
        // The "Tovian" database has one table here, taken directly; the tables of the other
        // listings are looked up by name in the company folder's schema.
        const plat::TableDef* t = d.baseDados == "Tovian" ? &schema::tabelaBancoEmpresa()
                                                          : schema::findTable(d.tabela, schema::Pasta::Empresa);
        ASSERT_TRUE(t) << d.tabela.toStdString();
        for (const auto& o : d.ordens) {
            // An order without an index name has nothing to look up.
            if (!o.indice.isEmpty()) {
                EXPECT_TRUE(schema::findIndex(*t, o.indice)) << o.indice.toStdString();
            }
        }
        for (const auto& linha : d.linhas)
            for (const auto& c : linha) {
                // A column with a lookup takes its field from the lookup's table, so it is checked
                // there and not in the listing's own table.
                const plat::TableDef* alvo = c.busca.tabela.isEmpty() ? t : schema::findTable(c.busca.tabela);
                EXPECT_TRUE(schema::findField(*alvo, c.campo)) << d.classe.toStdString() << " " << c.campo.toStdString();
            }
        EXPECT_TRUE(ComandoPorHandler(QString()) == nullptr);
    }
}

// Name order and code order disagree here: AUXILIAR is 010 and TORNEIRO is 002, so the golden
// tells which of the two was followed. The second position also leaves COD_OCORRE unset.
TEST_F(ListagemTest, PositionsInNameOrderAsTheModelLayout)
{
    Grava("CARGOS", {{"COD_CARGOS", "002"}, {"NOME_CARGO", "TORNEIRO"}, {"PERC_APOSE", 25}, {"COD_OCORRE", "07"}});
    Grava("CARGOS", {{"COD_CARGOS", "010"}, {"NOME_CARGO", "AUXILIAR DE ESCRITÓRIO"}, {"PERC_APOSE", 0}});
    ASSERT_TRUE(Imprime("TfoCadRelCargos", "Nome"));
    EXPECT_EQ(Mensagens(), QStringList{"Confirma Emissao"});
    ComparaGolden("listagem_cargos.txt", SaidaGerada());
}

TEST_F(ListagemTest, BanksFromTheEnterpriseDatabase)
{
    CriaBancoEmpresa();
    plat::Table t(QStringLiteral("Tovian"), QStringLiteral("Banco.DB"));
    t.open();
    // The codes differ in width, and the names are appended in the reverse of their alphabetical
    // order, so insertion order can't pass for name order.
    for (const auto& [cod, nome] : {std::pair{"00000341", "BANCO DO NORTE"}, std::pair{"1", "ALFA"}}) {
        t.append();
        t.fieldByName("COD_BANCO").setAsString(cod);
        t.fieldByName("NOME").setAsString(nome);
        t.fieldByName("AGENCIA").setAsString("0123");
        t.fieldByName("NOMEAGENCI").setAsString("CENTRO");
        t.fieldByName("CIDADE").setAsString("RECIFE");
        t.fieldByName("BCO_CONTA").setAsString("99");
        t.post();
    }
    t.close();
    ASSERT_TRUE(Imprime("TfoRelBancos", "Nome"));
    ComparaGolden("listagem_bancos.txt", SaidaGerada());
}

TEST_F(ListagemTest, ItemsTakeThreeLinesAndEighteenFitOnAPage)
{
    for (int i = 1; i <= 19; ++i)
        Grava("HISTFP", {{"HCODIGO", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))}, {"HNOME", "SALARIO"},
                         {"HFLAGINS13", 1}, {"HFLAGRE50", 2}, {"HPERC", 1.5}, {"HPRODESC", 1}, {"HPARAMETRO", 3},
                         {"HACUMNOR", 12}, {"HFLAGPER", 30}});
    ASSERT_TRUE(Imprime("TfoRelCadHistfp"));
    const QByteArray b = SaidaGerada();
    EXPECT_EQ(Paginas(b), 2);
    ComparaGolden("listagem_histfp.txt", b);

    // At 67 lines an item whose first line falls on line 63 is printed whole.
    destino.linhas = 67;
    ASSERT_TRUE(Imprime("TfoRelCadHistfp"));
    const QList<QByteArray> l = Linhas(SaidaGerada());
    EXPECT_TRUE(l[62].startsWith("019      SALARIO")) << l[62].toStdString();
    EXPECT_TRUE(l[64].startsWith(" 1         03          012")) << l[64].toStdString();
}

TEST_F(ListagemTest, ShiftsInsideBothRangesOnly)
{
    const auto plantao = [&](const char* cod, const char* nome) {
        Grava("PLANTOES", {{"COD_PLANTA", cod}, {"NOME", nome}, {"HRS_NORMA", 6.0}, {"ADIC_NOT", 1.25},
                           {"EXTRA_50", 0}, {"EXTRA_100", 1234.5}, {"HRS_PLANTA", 12}, {"CALC_LEI", 0.5}});
    };
    plantao("001", "DIURNO");
    plantao("002", "NOTURNO");
    plantao("003", "ÁREA EXTERNA");
    plantao("004", "1º TURNO");
    // The edits are first code, last code, first name and last name. Code 001 lies below 2, and
    // "1º TURNO" starts with a digit, which sorts before A, so each range has a row of its own to
    // reject.
    ASSERT_TRUE(Imprime("TfoRelCadPlantoes", "Codigo", {"2", "999", "A", QString(22, 'z')}));
    ComparaGolden("listagem_plantoes.txt", SaidaGerada());
    // A range edit that is not a whole number ends the print with nothing handed over.
    EXPECT_THROW(Imprime("TfoRelCadPlantoes", "Codigo", {"x", "9", "A", "z"}), ErroEntrada);
    // The successful print above adds nothing to this counter, so the one discard belongs to the
    // failed print.
    EXPECT_EQ(destino.descartes, 1);
}

// Three listings run in one test, and each output is read before the next print because
// SaidaGerada gives the latest one.
TEST_F(ListagemTest, TakersFixedRolesAndRateTables)
{
    Grava("TOMADOR", {{"COD_TOMAD", "007"}, {"NOME", "OBRA CENTRO"}, {"ENDERECO", "RUA A, 10"}, {"CIDADE", "NATAL"},
                      {"BAIRRO", "RIBEIRA"}, {"UF", "RN"}, {"CEP", "59000000"}, {"TIPO", "1"}, {"CGC", "12345678000199"}});
    ASSERT_TRUE(Imprime("TfoCadRelTomador"));
    ComparaGolden("listagem_tomador.txt", SaidaGerada());

    Grava("FIXAOCOR", {{"FCODIGO", "026"}, {"FDESCRICAO", "TOTAL PROVENTOS"}, {"FHISTORICO", "912"}, {"FVALOR", 0}});
    Grava("FIXAOCOR", {{"FCODIGO", "012"}, {"FDESCRICAO", "INSS"}, {"FHISTORICO", "901"}, {"FVALOR", 0.01}});
    ASSERT_TRUE(Imprime("TfoCadRelFixaocor", "Nome"));
    ComparaGolden("listagem_fixaocor.txt", SaidaGerada());

    Grava("TABELAS", {{"COD_TABELA", "31"}, {"COL1_TAB", 1}, {"COL2_TAB", 5}, {"COL3_TAB", 30}, {"COL4_TAB", 0}});
    // The two table codes are stored with different widths, "31" and "010", and in descending
    // numeric order.
    Grava("TABELAS", {{"COD_TABELA", "010"}, {"COL1_TAB", 1320.0}, {"COL2_TAB", 7.5}, {"COL3_TAB", 0}, {"COL4_TAB", 0}});
    ASSERT_TRUE(Imprime("TfoCadRelTabelas"));
    ComparaGolden("listagem_tabelas.txt", SaidaGerada());
}

// The employee holds the position as the number 5 while CARGOS stores "005", so the lookup has to
// bridge the two forms. Bruno's position 77 and centre 0900 exist in neither table, and Ana has no
// admission date; such gaps must still print. Zélia and Ana share centre 0102, which leaves their
// order within a centre to the golden.
TEST_F(ListagemTest, EmployeesInCostCentreOrderWithTheirLookups)
{
    Grava("CARGOS", {{"COD_CARGOS", "005"}, {"NOME_CARGO", "ASSISTENTE ADMINISTRATIVO PLENO II"}});
    Grava("CENTCUST", {{"COD_CCUSTO", "0102"}, {"DESC_CUSTO", "ADMINISTRAÇÃO"}});
    Funcionario("000010", "ZÉLIA MOURA");
    Funcionario("000002", "BRUNO LIMA", {{"CENTCUSTO", "0900"}, {"CARGO", 77}});
    Funcionario("000003", "ANA PAULA", {{"DT_ADMIS", QVariant()}});
    ASSERT_TRUE(Imprime("TfoRelCadFunc", "Centro de Custo"));
    ComparaGolden("listagem_funcionarios.txt", SaidaGerada());
}

TEST_F(ListagemTest, PageRoute)
{
    // One row more than a 66-line page takes. Rows start at index 6, after six header lines, so 56
    // of them end at index 6 + 55 = 61.
    for (int i = 1; i <= 57; ++i)
        Grava("SINDICAT", {{"COD_SIND", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))}, {"NOME_SIND", "S"}});
    ASSERT_TRUE(Imprime("TfoCadRelSindicatos"));
    QList<QByteArray> l = Linhas(SaidaGerada());
    EXPECT_TRUE(l[61].startsWith("     056")) << l[61].toStdString();
    EXPECT_EQ(Paginas(SaidaGerada()), 2);
    // The output is one run of lines, so the second page begins at index 66 and its first row is
    // at 66 + 6 = 72.
    EXPECT_TRUE(l[66 + 6].startsWith("     057")) << l[72].toStdString();

    // Long pages keep the first rows: the first row always opens a page.
    destino.linhas = 110;
    ASSERT_TRUE(Imprime("TfoCadRelSindicatos"));
    l = Linhas(SaidaGerada());
    EXPECT_TRUE(l[6].startsWith("     001")) << l[6].toStdString();
    EXPECT_EQ(Paginas(SaidaGerada()), 1);

    // An empty table opens no page.
    ASSERT_TRUE(Imprime("TfoCadRelLinha"));
    EXPECT_EQ(Paginas(SaidaGerada()), 0);
}

// A stored value with printer commands prints blanked: the only ESC is the page's prefix.
TEST_F(ListagemTest, ControlCharactersOfAValueAreBlanked)
{
    // The first literal is split because a hex escape swallows every hex digit after it: without
    // the break, the E and A of "EAUX" would become part of the escape.
    Grava("CARGOS", {{"COD_CARGOS", "001"}, {"NOME_CARGO", "\x1b" "EAUX\fILIAR\r\n"}, {"COD_OCORRE", "\x0c"}});
    ASSERT_TRUE(Imprime("TfoCadRelCargos"));
    const QByteArray b = SaidaGerada();
    EXPECT_EQ(b.count('\x1b'), 1);
    EXPECT_FALSE(b.contains('\f'));
    // Every carriage return must belong to a line end; a stray one from the value would make the
    // first count larger.
    EXPECT_EQ(b.count('\r'), b.count("\r\n"));
    // One page of 66 lines, each with its line end. A line break let through from the name would
    // add a 67th.
    EXPECT_EQ(b.count("\r\n"), 66);
    // Each control character becomes one blank instead of vanishing: the name column starts after
    // six blanks, and the seventh stands for the ESC. The form feed leaves the blank inside "EAUX
    // ILIAR".
    EXPECT_TRUE(Linhas(b)[6].startsWith("     001       EAUX ILIAR")) << Linhas(b)[6].toStdString();
}

// Short pages: a listing refuses a page that cannot hold its header and one row, and prints
// at least one row on every page it accepts.
TEST_F(ListagemTest, APageTooShortForOneRowIsRefused)
{
    Grava("HISTFP", {{"HCODIGO", "001"}, {"HNOME", "SALARIO"}});
    Grava("HISTFP", {{"HCODIGO", "002"}, {"HNOME", "FERIAS"}});
    Grava("TOMADOR", {{"COD_TOMAD", "001"}, {"NOME", "TOMADOR UM"}});
    Grava("TOMADOR", {{"COD_TOMAD", "002"}, {"NOME", "TOMADOR DOIS"}});
    Grava("CARGOS", {{"COD_CARGOS", "001"}, {"NOME_CARGO", "CARGO UM"}});
    Grava("CARGOS", {{"COD_CARGOS", "002"}, {"NOME_CARGO", "CARGO DOIS"}});
    struct Caso { const char* classe; int linhas; const char* recusa; const char* linha1; const char* linha2; };
    // The minimum is the header plus one whole item: 8 + 3 = 11 lines for the three-line items, so
    // 10 is refused and 11 accepted, and 6 + 1 = 7 for the positions. A case has either a refusal
    // text or the two expected rows, with null for the other.
    const Caso casos[] = {
        {"TfoRelCadHistfp", 8, "Minimo de 11 linhas por pagina", nullptr, nullptr},
        {"TfoRelCadHistfp", 10, "Minimo de 11 linhas por pagina", nullptr, nullptr},
        {"TfoRelCadHistfp", 11, nullptr, "001      SALARIO", "002      FERIAS"},
        {"TfoCadRelTomador", 7, "Minimo de 9 linhas por pagina", nullptr, nullptr},
        {"TfoCadRelTomador", 9, nullptr, "001   TOMADOR UM", "002   TOMADOR DOIS"},
        {"TfoCadRelCargos", 7, nullptr, "001      CARGO UM", "002      CARGO DOIS"},
    };
    for (const Caso& c : casos) {
        const std::string nome = std::string(c.classe) + " " + std::to_string(c.linhas);
        // All cases share one fixture, so messages from the previous case must go before this
        // one's are compared.
        msgs.shown.clear();
        const int aberturas = destino.aberturas;
        destino.linhas = c.linhas;
        if (c.recusa) {
            EXPECT_FALSE(Imprime(c.classe)) << nome;
            // The refusal comes after the confirmation question but before the destination is
            // opened, which the unchanged counter shows.
            EXPECT_EQ(Mensagens(), (QStringList{"Confirma Emissao", c.recusa})) << nome;
            EXPECT_EQ(destino.aberturas, aberturas) << nome;
            continue;
        }
        ASSERT_TRUE(Imprime(c.classe)) << nome;
        // One row per page, each on the first line after the dash line.
        const QList<QByteArray> l = Linhas(SaidaGerada());
        EXPECT_EQ(Paginas(SaidaGerada()), 2) << nome;
        // Holds only because each accepted case uses the exact minimum, where the item fills the
        // end of the page: 11 - 3 gives index 8, and the second page's item is at 11 + 8 = 19.
        const int primeira = c.linhas - int(Desc(c.classe).linhas.size());
        EXPECT_TRUE(l[primeira].trimmed().startsWith(c.linha1)) << nome << ": " << l[primeira].toStdString();
        EXPECT_TRUE(l[c.linhas + primeira].trimmed().startsWith(c.linha2)) << nome << ": " << l[c.linhas + primeira].toStdString();
    }
}

TEST_F(ListagemTest, Renderings)
{
    // The code column needs a whole number, so "A1" stops the listing halfway. The output already
    // begun is discarded, and the global report title must not stay set after the exception.
    Grava("TABELAS", {{"COD_TABELA", "A1"}, {"COL1_TAB", 1}});
    EXPECT_THROW(Imprime("TfoCadRelTabelas"), listagem::ErroInteiro);
    EXPECT_EQ(destino.descartes, 1);
    EXPECT_TRUE(G().TituloRelatorio.isEmpty());

    // The appended row only lends a numeric field to the cases; it is never posted, and the cancel
    // at the end drops it.
    plat::Table t(pasta, "LINHA.db");
    t.open();
    t.append();
    struct Caso { QVariant v; listagem::Formato f; const char* texto; };
    // D3 pads with zeros to three digits but doesn't cut a longer number, prints null as 000 and
    // rejects a fraction such as 7.25. N62 prints two decimals with a comma and pads to six
    // characters, so 0.5 becomes "  0,50", while 1.234,50 may run wider. A null text marks a case
    // that must throw.
    const Caso casos[] = {
        {5, listagem::Formato::D3, "005"},       {1234, listagem::Formato::D3, "1234"},
        {QVariant(), listagem::Formato::D3, "000"}, {1234.5, listagem::Formato::N62, "1.234,50"},
        {0.5, listagem::Formato::N62, "  0,50"}, {2.5, listagem::Formato::Texto, "2,5"},
        {QVariant(), listagem::Formato::Texto, ""}, {7.25, listagem::Formato::D3, nullptr},
    };
    for (const Caso& c : casos) {
        t.fieldByName("VALOR").setValue(c.v);
        if (!c.texto) {
            EXPECT_THROW(listagem::Renderiza(t.fieldByName("VALOR"), c.f, "LINHA.db"), listagem::ErroInteiro);
            continue;
        }
        EXPECT_EQ(listagem::Renderiza(t.fieldByName("VALOR"), c.f, "LINHA.db"), QString::fromUtf8(c.texto));
    }
    t.cancel();
    t.fieldByName("NOME");
}

TEST(ReferenciaFerias, DateAndMonths)
{
    // Without an end date the reference is the admission itself; with one it is the following day,
    // so 02/02/2025 gives 03/02/2025.
    EXPECT_EQ(DataReferenciaFerias(QDate(2020, 2, 3), QDate()), QDate(2020, 2, 3));
    EXPECT_EQ(DataReferenciaFerias(QDate(2020, 2, 3), QDate(2025, 2, 2)), QDate(2025, 2, 3));
    struct Caso { QDate ref, folha; int meses; };
    // A remainder of 15 days counts as a month and 14 days don't. From 03/02/2025, thirteen months
    // end on 02/03/2026; the 3rd to the 16th adds 14 days and leaves 13, while running on to the
    // 31st adds 29 and gives 14. A reference after the payroll date gives 0.
    const Caso casos[] = {
        {{2026, 1, 1}, {2026, 1, 14}, 0}, {{2026, 1, 1}, {2026, 1, 15}, 1}, {{2026, 1, 1}, {2026, 12, 31}, 12},
        {{2026, 3, 1}, {2026, 1, 31}, 0}, {{2025, 2, 3}, {2026, 3, 31}, 14}, {{2025, 2, 3}, {2026, 3, 16}, 13},
    };
    for (const Caso& c : casos) EXPECT_EQ(MesesPeriodo(c.ref, c.folha), c.meses) << c.ref.toString().toStdString();
}

TEST_F(ListagemTest, VacationListingSelectsAndPrintsBothLayouts)
{
    Grava("FILIAL", {{"CODIGO", "001"}, {"DATA_FOLHA", QDate(2026, 3, 31)}});
    // Her last period ended on 02/02/2025, so her reference date is 03/02/2025, exactly the final
    // date asked for below.
    Funcionario("000001", "ANA", {{"DT_INIFERI", QDate(2024, 2, 3)}, {"DT_FINFERI", QDate(2025, 2, 2)},
                                  {"DT_IGOZFER", QDate(2025, 7, 1)}, {"DT_FGOZFER", QDate(2025, 7, 30)}});
    Funcionario("000002", "BIA");                                 // dated by her admission, 03/02/2020
    Funcionario("000003", "CAIO", {{"VINCULO", 99}});
    Funcionario("000004", "DUDA", {{"CONDICAO", 0}});
    Funcionario("000005", "ENZO", {{"DT_ADMIS", QDate(2026, 3, 20)}}); // outside the date range
    OpcoesRelFerias o;
    o.dataInicial = "01/01/2020";
    o.dataFinal = "03/02/2025";                                   // both ends included
    ASSERT_TRUE(ImprimeRelFerias(o));
    ComparaGolden("listagem_ferias_vencimento.txt", SaidaGerada());
    o.tipo = "Avo";
    // The typed "2" is compared as a number with the stored "000002", which leaves Ana out of the
    // second layout.
    o.codigoInicial = "2";
    ASSERT_TRUE(ImprimeRelFerias(o));
    ComparaGolden("listagem_ferias_avo.txt", SaidaGerada());

    // Typed boxes are refused before the destination dialog.
    const int escolhas = destino.escolhas;
    o.dataFinal = "  /  /    ";
    EXPECT_THROW(ImprimeRelFerias(o), ErroEntrada);
    // A valid date goes back in first, so that the second failure can only come from the code
    // "9x".
    o.dataFinal = "01/01/2026";
    o.codigoFinal = "9x";
    EXPECT_THROW(ImprimeRelFerias(o), ErroEntrada);
    EXPECT_EQ(destino.escolhas, escolhas);
}

// Most employees differ from the defaults in one field, so each one tests a single selection rule
// or a missing lookup. Beto and Fabio both have position 9, which isn't in CARGOS, yet the message
// is expected just once.
TEST_F(ListagemTest, BirthDateListingWithDependants)
{
    Grava("CARGOS", {{"COD_CARGOS", "005"}, {"NOME_CARGO", "TORNEIRO"}});
    Funcionario("000001", "ÁLVARO");
    Funcionario("000002", "BETO", {{"CARGO", 9}});                 // position missing: printed, one message
    Funcionario("000003", "CARLA", {{"CALCULO", 4}});
    Funcionario("000004", "DAVI", {{"DT_AFAST", QDate(2026, 1, 5)}});
    Funcionario("000005", "ELI", {{"CONDICAO", 2}});
    Funcionario("000006", "1º FUNCIONARIO");
    Funcionario("000007", "FABIO", {{"CARGO", 9}});
    Grava("DEPENDE", {{"CODFUN", "000001"}, {"NUMERO", "01"}, {"NOME_DEPEN", "LUCAS"}, {"DT_NASC", QDate(2015, 4, 9)}});
    Grava("DEPENDE", {{"CODFUN", "000001"}, {"NUMERO", "02"}, {"NOME_DEPEN", "MARIA"}, {"DT_NASC", QDate(2018, 1, 2)}});
    OpcoesRelDataNascimento o;
    o.dependentes = "Sim";
    ASSERT_TRUE(ImprimeRelDataNascimento(o));
    EXPECT_EQ(Mensagens(), (QStringList{"Confirma Emissao", "Cargo Nao Cadastrado"}));
    ComparaGolden("listagem_datanascimento.txt", SaidaGerada());

    // A dependant line that would pass the page opens a new page with the header first.
    destino.linhas = 12;   // rows on lines 7 and 8 only
    o.codigoFinal = "1";
    ASSERT_TRUE(ImprimeRelDataNascimento(o));
    const QList<QByteArray> l = Linhas(SaidaGerada());
    EXPECT_EQ(Paginas(SaidaGerada()), 2);
    EXPECT_TRUE(l[12 + 6].startsWith("         MARIA")) << l[18].toStdString();
}

TEST_F(ListagemTest, MenuCommandsOpenPrintAndClose)
{
    CriaBancoEmpresa();
    // The registry is a single shared instance: it is emptied before the forms are registered and
    // again at the end, so no registration leaks between tests.
    RegistroForms::instancia().limpa();
    RegistraFormsRelatorios();
    int vistos = 0;
    for (const ComandoMenu& c : ComandosMenu()) {
        // Picks the 17 described listings plus the two employee listings, which have no
        // description; the final count of 19 keeps the loop from passing without having met them
        // all.
        const bool lista = listagem::descricaoPorClasse(c.classe) || c.classe == "TfoRelFerias" ||
                           c.classe == "TfoRelFuncDataNasci";
        if (!lista) continue;
        ++vistos;
        ASSERT_TRUE(RegistroForms::instancia().registrado(c.classe)) << c.classe.toStdString();
        QPointer<QWidget> w = RegistroForms::instancia().cria(c.classe);
        ASSERT_TRUE(w);
        w->show();
        EXPECT_EQ(w->windowTitle(), G().CaptionSessao);
        EXPECT_EQ(w->objectName(), c.variavel());
        auto* titulo = w->findChild<QLabel*>("LTitulo") ;
        // Some forms have no label named LTitulo; for those the title is the last label inside the
        // title panel.
        if (!titulo) titulo = w->findChild<QWidget*>("JVLG_TituloJanela")->findChildren<QLabel*>().last();
        EXPECT_TRUE(titulo->text().startsWith(QString(14, ' ') + "Tovian - Relat")) << titulo->text().toStdString();
        if (qEnvironmentVariableIsSet("PAYMORA_LISTAGEM_PNG"))
            w->grab().save(qEnvironmentVariable("PAYMORA_LISTAGEM_PNG") + "/" + c.classe + ".png");
        // Only some forms have date boxes. They start without a usable date, which would be
        // refused as input, so they are filled before printing; the digits go in without
        // separators.
        if (auto* d = w->findChild<QLineEdit*>("MaskEdit1")) {
            d->setText("01012020");
            w->findChild<QLineEdit*>("MaskEdit2")->setText("01012030");
        }
        // "No" leaves the form open with nothing opened; "Yes" prints and closes it.
        msgs.answer(plat::BtnNo);
        const int aberturas = destino.aberturas;
        w->findChild<QPushButton*>("BotaoImprimir")->click();
        EXPECT_TRUE(w && w->isVisible()) << c.classe.toStdString();
        EXPECT_EQ(destino.aberturas, aberturas);
        w->findChild<QPushButton*>("BotaoImprimir")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w) << c.classe.toStdString() << " " << Mensagens().join("|").toStdString();
    }
    EXPECT_EQ(vistos, 19);

    // Only the absence listing's help opens its page.
    for (const char* classe : {"TfoCadRelAfastFun", "TfoCadRelCargos"}) {
        QPointer<QWidget> w = RegistroForms::instancia().cria(classe);
        w->findChild<QPushButton*>("BotaoAjuda")->click();
        w->close();
    }
    std::vector<plat::Launch> paginas;
    // The prints above may have started other programs, so only launches of pages are counted.
    for (const plat::Launch& l : launches.started)
        if (l.isUrl) paginas.push_back(l);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_TRUE(paginas[0].program.endsWith("/Help/Folha/Hlp_foCadRelAfastFun.html")) << paginas[0].program.toStdString();
    RegistroForms::instancia().limpa();
}

// Opened again and again, the vacation listing's form comes back where it was closed; its
// buttons never creep towards the screen's edge.
TEST_F(ListagemTest, TheVacationListingFormOpensWhereItWasClosed)
{
    QPoint lugar;
    // The first round moves the form and records the place; the next three compare against that
    // same point, so even a small shift per opening adds up and shows.
    for (int vez = 0; vez < 4; ++vez) {
        QPointer<TfoRelFerias> f = new TfoRelFerias();
        f->show();
        // The position is only reliable once the window system has really shown the window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        if (vez == 0) {
            f->move(f->pos() + QPoint(30, 40));
            QCoreApplication::processEvents();
            lugar = f->pos();
            f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/forelferias.png"));
        } else {
            EXPECT_EQ(f->pos(), lugar) << vez;
        }
        f->close();
        // The closed form must be destroyed before the next round creates its successor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

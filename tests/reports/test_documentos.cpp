// The labour documents and the employee register sheet: layouts pinned by goldens, the
// print route's early ends, the code words and lookups, and the forms through their widgets.
#include "support/tela.h"
#include "reports/documentos.h"
#include "reports/entrada.h"
#include "reports/fodocumentos.h"
#include "reports/registro.h"

#include "relatoriofixture.h"

#include "shell/comandos.h"
#include "shell/foimprimereltxtgrafico.h"
#include "shell/globais.h"

#include "platform/winpath.h"
#include "outputs/xlsxreader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

using namespace documento;

namespace {

// Text that ends in a line feed yields one empty element after the last line, which is why the
// size checks below expect pages times length plus 1.
QList<QByteArray> Linhas(const QByteArray& b) { return b.split('\n'); }
// Line n (1-based) of a text output, without its CR, its trailing blanks and the printer
// prefix of a page's first line.
QByteArray Linha(const QByteArray& b, int n)
{
    // value() gives an empty array for a line past the end, so a comparison with "" does not prove
    // that the line exists. Tests that need this also check the number of lines.
    QByteArray l = Linhas(b).value(n - 1);
    l.chop(1);
    // The prefix is three bytes: SI, ESC and the digit 2. The literal is split before the 2
    // because a hex escape would otherwise take the digit as part of its number.
    if (l.startsWith("\x0f\x1b" "2")) l = l.mid(3);
    while (l.endsWith(' ')) l.chop(1);
    return l;
}
// Counts pages by the prefix that starts with SI. A page that begins with another prefix is not
// counted.
int Paginas(const QByteArray& b) { return int(b.count("\x0f\x1b" "2")); }

} // namespace

// Provides three employees that differ where the documents branch. 000001 is an ordinary active
// one. 000002 is dismissed, with an unknown marital code and a position and cost centre that have
// no row. 000003 starts her vacation on 31/03/2026, the last day of the range in Aviso(). Changing
// one of them moves page counts and goldens in several tests.
class DocumentoTest : public RelatorioTest {
protected:
    DocumentoTest()
    {
        Grava("FILIAL", {{"CODIGO", "001"}, {"NOME", "EMPRESA MODELO LTDA"}, {"CGC", "12345678000195"},
                         {"FIL_ENDERE", "RUA DAS FLORES, 100"}, {"FIL_BAIRRO", "CENTRO"}, {"FIL_CEP", "50000000"},
                         {"FIL_CIDADE", "RECIFE"}, {"FIL_ESTADO", "PE"}});
        Grava("CARGOS", {{"COD_CARGOS", "005"}, {"NOME_CARGO", "AUXILIAR DE ESCRITORIO"}});
        Grava("CENTCUST", {{"COD_CCUSTO", "0102"}, {"DESC_CUSTO", "ADMINISTRACAO"}});
        Funcionario("000001", "MARIA DA SILVA", {{"SEXO", "F"}, {"EST_CIVIL", "C"}});
        Funcionario("000002", "JOSE SOUZA", {{"SEXO", "M"}, {"EST_CIVIL", "X"}, {"CONDICAO", 0}, {"CARGO", 99},
                                             {"CENTCUSTO", "9999"}});
        Funcionario("000003", "ANA PEREIRA", {{"SEXO", "F"}, {"EST_CIVIL", "S"}, {"DT_IGOZFER", QDate(2026, 3, 31)}});
    }
    void Funcionario(const QString& cod, const QString& nome, plat::FieldValues extra = {})
    {
        plat::FieldValues v = {{"CODFUN", cod}, {"NOME", nome}, {"CONDICAO", 1}, {"CALCULO", 1}, {"VINCULO", 10},
                               {"CARGO", 5}, {"CENTCUSTO", "0102"}, {"DT_ADMIS", QDate(2020, 2, 3)},
                               {"DT_NASC", QDate(1990, 7, 21)}, {"NR_CART", 12345}, {"SERIE", 678}, {"SIGLA", "PE"},
                               {"RG", "1234567"}, {"DT_INIFERI", QDate(2024, 2, 3)}, {"DT_FINFERI", QDate(2025, 2, 2)},
                               {"DT_IGOZFER", QDate(2026, 3, 10)}, {"DT_FGOZFER", QDate(2026, 4, 8)},
                               {"ENDERECO", "RUA DO SOL, 12"}, {"CIDADE", "OLINDA"}, {"UF", "PE"}, {"CEP", "53000000"}};
        // An extra pair replaces the default for its field, or is added when the field has no
        // default, so v holds one value per field provided the defaults have no duplicates.
        for (auto& x : extra) {
            bool trocou = false;
            for (auto& y : v)
                if (y.first == x.first) { y.second = x.second; trocou = true; }
            if (!trocou) v.push_back(x);
        }
        Grava("CADFUN", v);
    }
    // Sixteen times as the form's masks deliver them; "  :  " is a mask left empty. Places 1 to 4
    // and 13 to 14 are filled, so the layout is tested with full and empty times.
    static QStringList Horas()
    {
        QStringList h;
        for (const char* x : {"08:00", "12:00", "13:00", "17:48", "  :  ", "  :  ", "  :  ", "  :  ",
                              "  :  ", "  :  ", "  :  ", "  :  ", "07:00", "11:00", "  :  ", "  :  "})
            h << QString::fromLatin1(x);
        return h;
    }
    // With the constructor's employees alone this selects 000001 and 000003: both start their
    // vacation in March 2026, while 000002 is dismissed.
    OpcoesAvisoFerias Aviso()
    {
        OpcoesAvisoFerias o;
        o.codigoInicial = "1";
        o.codigoFinal = "10";
        o.dataInicial = "01/03/2026";
        o.dataFinal = "31/03/2026";
        o.dataEmissao = "05/03/2026";
        o.dataRecebimento = "08/03/2026";
        return o;
    }
};

TEST_F(DocumentoTest, AgreementForOneEmployeeWithFiftyPercent)
{
    ASSERT_TRUE(ImprimeAcordo({"000001", Horas(), "Feriados", "50"}));
    EXPECT_EQ(Mensagens(), QStringList{"Confirma Emissao"});
    const QByteArray b = SaidaGerada();
    EXPECT_EQ(Paginas(b), 1);
    // The percentage goes through the money wording, so 50 comes out as "50,00" followed by
    // "CINQUENTA REAIS". The expected text pins exactly that.
    EXPECT_EQ(Linha(b, 27), "correspondente tera adicional de 50,00( CINQUENTA REAIS )  superior aquela remuneracao de hora normal.");
    ComparaGolden("documento_acordo_um.txt", b);
}

TEST_F(DocumentoTest, AgreementForEveryoneWithoutPercentageOrTimes)
{
    QStringList vazias;
    for (int i = 0; i < 16; ++i) vazias << "  :  ";
    // An empty code selects every employee instead of one; the empty times keep the same count of
    // sixteen that Horas() has.
    ASSERT_TRUE(ImprimeAcordo({QString(), vazias, QString(), QString()}));
    const QByteArray b = SaidaGerada();
    EXPECT_EQ(Paginas(b), 3);   // the dismissed employee too
    ComparaGolden("documento_acordo_todos.txt", b);
    // Page 2: an unknown marital status after a known one prints no word.
    EXPECT_EQ(Linha(b, 66 + 9), "Codigo 000002 nascido em, 21/07/1990, portador da CTPS 12345/678, fica justo e acordado o seguinte:");
    // With no percentage typed the figure is left out, but the words still appear, as zero.
    EXPECT_EQ(Linha(b, 27), "correspondente tera adicional de ( ZERO REAIS )  superior aquela remuneracao de hora normal.");
    // Linha() has removed the trailing blanks, so 57 is the position of the last printed character
    // on these lines when the times are empty.
    EXPECT_EQ(Linha(b, 13).size(), 57);
    EXPECT_EQ(Linha(b, 16).size(), 57);
}

TEST_F(DocumentoTest, ADocumentLongerThanThePageGoesOutAsPagesOfThatLength)
{
    // Set before the print because EscolheImpressao copies it to the page length when the dialog
    // answers.
    destino.linhas = 40;
    ASSERT_TRUE(ImprimeAcordo({"000001", Horas(), QString(), QString()}));
    const QByteArray b = SaidaGerada();
    EXPECT_EQ(Paginas(b), 2);
    // Two pages of 40 lines give 80 lines and the empty element after the last line feed, 81 in
    // all.
    EXPECT_EQ(Linhas(b).size(), 2 * 40 + 1);
    EXPECT_EQ(Linha(b, 40), "       EMPREGADO                                           EMPREGADOR");
    EXPECT_EQ(Linha(b, 40 + 9), QByteArray(132, '-'));
    EXPECT_EQ(Linha(b, 40 + 10), "");
}

TEST_F(DocumentoTest, NegativePercentageStopsBeforeTheDialog)
{
    // A try block instead of EXPECT_THROW, because the message carried by the exception is checked
    // as well.
    try {
        ImprimeAcordo({QString(), Horas(), QString(), "-1"});
        FAIL();
    } catch (const ErroEntrada& e) {
        EXPECT_EQ(e.texto(), "O valor deve ser maior ou igual a 0,00");
    }
    // The dialog was not reached, so the percentage is validated before the user is asked for a
    // destination.
    EXPECT_EQ(destino.escolhas, 0);
}

TEST_F(DocumentoTest, CertificateHalfAndFullPage)
{
    // The arguments are the employee, the number of copies and the half-page choice. Both layouts
    // put each copy on a page of its own, so two copies give two pages either way.
    ASSERT_TRUE(ImprimeAtestado({"000001", 2, true}));
    QByteArray b = SaidaGerada();
    EXPECT_EQ(Paginas(b), 2);
    ComparaGolden("documento_atestado_meia.txt", b);
    ASSERT_TRUE(ImprimeAtestado({"000001", 2, false}));
    b = SaidaGerada();
    EXPECT_EQ(Paginas(b), 2);
    // The age follows from the pinned clock: born on 21/07/1990, she has not had her birthday by
    // 05/03/2026, so 2026 - 1990 = 36 becomes 35. The line is number 17 of the second page.
    EXPECT_EQ(Linha(b, 66 + 17), "do ministerio do trabalho, que o Sr. MARIA DA SILVA com 35 anos, Registro numero 000001 na funcao");
    ComparaGolden("documento_atestado_inteira.txt", b);
}

TEST_F(DocumentoTest, EarlyEndsOpenNothing)
{
    // Nobody chosen, "No", zero copies, an unknown code.
    EXPECT_FALSE(ImprimeAtestado({QString(), 1, false}));
    EXPECT_EQ(Mensagens().last(), "Selecione o funcionário;");
    // The answer is queued ahead of the call, since the box is answered at the moment it is shown.
    msgs.answer(plat::BtnNo);
    EXPECT_FALSE(ImprimeAutorizacao("000001"));
    EXPECT_FALSE(ImprimeAtestado({"000001", 0, false}));
    EXPECT_FALSE(ImprimeValeTransporte("77"));
    EXPECT_EQ(Mensagens().last(), "Funcionario Nao Cadastrado");
    EXPECT_FALSE(ImprimeDemissao({"8", "05/03/2026"}));
    EXPECT_EQ(Mensagens().last(), "Funcionario Nao Cadastrado");
    EXPECT_FALSE(ImprimeFicha({"77", "90 dias"}));
    EXPECT_EQ(Mensagens().last(), "Funcionario Nao Cadastrado");
    // No employee of the fixture has a code from 50 to 60, so the range is valid but selects
    // nobody.
    OpcoesAvisoFerias a = Aviso();
    a.codigoInicial = "50";
    a.codigoFinal = "60";
    EXPECT_FALSE(ImprimeAvisoFerias(a));
    EXPECT_EQ(Mensagens().last(), "Nenhum funcionário selecionado");
    // One check for all the calls above: whatever point each of them stopped at, no report was
    // opened.
    EXPECT_EQ(destino.aberturas, 0);
    // Typed data that does not read: the error before the dialog.
    const int escolhas = destino.escolhas;
    // From here on the number of dialogs must stay the same. "1x" is not a number, "  /  /    " is
    // a date mask left empty, and "abc" stands in a column that takes an amount.
    a.codigoInicial = "1x";
    EXPECT_THROW(ImprimeAvisoFerias(a), ErroEntrada);
    EXPECT_THROW(ImprimeEpi({"000001", "  /  /    ", QString()}), ErroEntrada);
    EXPECT_THROW(ImprimeDeclaracao({"2025", "", "", "", "", "", 1, {{"JAN", "", "", "abc", ""}}}), ErroEntrada);
    EXPECT_EQ(destino.escolhas, escolhas);
}

TEST_F(DocumentoTest, Authorisation)
{
    ASSERT_TRUE(ImprimeAutorizacao("000001"));
    const QByteArray b = SaidaGerada();
    EXPECT_TRUE(Linha(b, 19).endsWith("exclusivamente a mim"));
    // indexOf counts from 0, so the paragraph starts after an indent of three characters.
    EXPECT_EQ(Linha(b, 19).indexOf("Declaro"), 3);
    ComparaGolden("documento_autorizacao.txt", b);
}

TEST_F(DocumentoTest, ProtectiveEquipmentLists)
{
    // local is the line that holds place and date. The empty and the two-item list both leave it
    // at 12; the wide list needs more room and pushes it to 13. A null lista stands for that wide
    // text.
    struct Caso { const char* lista; const char* golden; int local; };
    // Twelve times 15 characters, less the last blank, makes a first line of 179 characters, too
    // long for the page, so it has to be wrapped.
    const QString larga = QString("LUVAS DE RASPA ").repeated(12).trimmed();
    const Caso casos[] = {
        {"", "documento_epi_vazio.txt", 12},
        {"CAPACETE\nBOTAS", "documento_epi_duas.txt", 12},
        {nullptr, "documento_epi_larga.txt", 13},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        const QString lista = c.lista ? QString::fromLatin1(c.lista) : larga + "\nOCULOS";
        ASSERT_TRUE(ImprimeEpi({"000001", "05/03/2026", lista}));
        const QByteArray b = SaidaGerada();
        // The report file is Latin-1: the c with cedilla is the single byte E7, so the comparison
        // is made on bytes and not on UTF-8 text.
        EXPECT_EQ(Linha(b, c.local), QByteArray(29, ' ') + "RECIFE, 05 de mar\xe7o de 2026");
        ComparaGolden(c.golden, b);
    }
}

TEST_F(DocumentoTest, VacationNoticeForTwoEmployees)
{
    // 000002 is dismissed; 000004 left by VINCULO 99, 000005 by CALCULO, 000006 by its date.
    Funcionario("000004", "CARLOS", {{"VINCULO", 99}});
    Funcionario("000005", "PAULO", {{"CALCULO", 3}});
    Funcionario("000006", "RITA", {{"DT_IGOZFER", QDate(2026, 4, 1)}});
    // 000011 meets the other conditions, but lies beyond the final code 10, so it gets no notice
    // either.
    Funcionario("000011", "BRUNO");
    OpcoesAvisoFerias a = Aviso();
    a.ordem = "Nome";
    ASSERT_TRUE(ImprimeAvisoFerias(a));
    const QByteArray b = SaidaGerada();
    EXPECT_EQ(Paginas(b), 2);
    // In name order ANA comes before MARIA although her code is higher; in code order this page
    // would show 000001.
    EXPECT_TRUE(Linha(b, 5).contains("ANA PEREIRA, Cod: 000003"));   // name order
    ComparaGolden("documento_aviso_ferias.txt", b);
}

TEST_F(DocumentoTest, IncomeStatementWithRowsRemarksAndTwoBranches)
{
    // The nine-digit CGC is there for the mask: only a full number of fourteen digits is
    // punctuated.
    Grava("FILIAL", {{"CODIGO", "002"}, {"NOME", "FILIAL NORTE"}, {"CGC", "123456789"}, {"FIL_CIDADE", "NATAL"}});
    OpcoesDeclaracao o;
    o.anoBase = "2025";
    o.nomeBeneficiaria = "CONSULTORIA ALFA LTDA";
    o.cgcBeneficiaria = "98765432000110";
    o.responsavel = "JOAO RESPONSAVEL DAS INFORMACOES DA EMPRESA";
    o.dataEmissao = "05/03/2026";
    o.observacoes = QString("Valores pagos por servicos de consultoria ").repeated(3) + "\nSegunda linha.";
    o.copias = 1;
    // Each row holds month, code, service, amount and tax. The empty middle row and the missing
    // tax in the last one check that blanks do not stop the print.
    o.linhas = {{"JAN", "1708", "SERVICOS PROFISSIONAIS PRESTADOS", "12345,67", "185,19"},
                {"", "", "", "", ""},
                {"FEV", "1708", "SERVICOS", "1000", ""}};
    ASSERT_TRUE(ImprimeDeclaracao(o));
    const QByteArray b = SaidaGerada();
    // One copy for each of the two branches makes two pages.
    EXPECT_EQ(Paginas(b), 2);
    // The service is cut to its 28-character column, so "PRESTADOS" ends as "PREST". The amount
    // typed as 12345,67 gains its thousands point and is aligned to the right.
    EXPECT_EQ(Linha(b, 24), "|JAN|1708    |SERVICOS PROFISSIONAIS PREST|  12.345,67|                 185,19|");
    // Compared from column 52 on, so the text to the left of the CNPJ box does not matter here.
    // The second page below shows the other branch's number unmasked.
    EXPECT_EQ(Linha(b, 16).mid(52), "|CNPJ:  98765432/0001-10|");
    EXPECT_EQ(Linha(b, 66 + 11).mid(52), "|CNPJ:  123456789|");
    ComparaGolden("documento_declaracao.txt", b);
}

TEST_F(DocumentoTest, ResignationRequestWithoutJobAndCostCentre)
{
    OpcoesPedDemissao o{"000002", "05/03/2026", "10/03/2026", 1};
    ASSERT_TRUE(ImprimePedDemissao(o));
    // 000002 has position 99 and cost centre 9999, neither with a row. The boxes only inform: the
    // request is still printed. The whole list is compared, so an additional box would fail the
    // test too.
    EXPECT_EQ(Mensagens(), (QStringList{"Confirma Emissao", "Cargo Nao Cadastrado", "Centro de Custo Nao Cadastrado"}));
    ComparaGolden("documento_pedido_demissao.txt", SaidaGerada());
    // Typed without its zeros, the code names the same employee and prints the same request.
    msgs.shown.clear();
    o.codigo = "2";
    ASSERT_TRUE(ImprimePedDemissao(o));
    // The same three boxes are expected again, not six, because the list was emptied before the
    // second print.
    EXPECT_EQ(Mensagens(), (QStringList{"Confirma Emissao", "Cargo Nao Cadastrado", "Centro de Custo Nao Cadastrado"}));
    ComparaGolden("documento_pedido_demissao.txt", SaidaGerada());
    o.codigo = "77";
    EXPECT_FALSE(ImprimePedDemissao(o));
    EXPECT_EQ(Mensagens().last(), "Funcionario Nao Cadastrado");
}

TEST_F(DocumentoTest, ResignationWithNoticeByNumber)
{
    Funcionario("000007", "PEDRO ALVES");
    ASSERT_TRUE(ImprimeDemissao({"7", "05/03/2026"}));
    const QByteArray b = SaidaGerada();
    // "7" was typed, and the document shows the full code 000007 of the stored row.
    EXPECT_TRUE(Linha(b, 18).contains("Nome: PEDRO ALVES Cod: 000007"));
    ComparaGolden("documento_demissao.txt", b);
}

// A document's data with printer commands prints blanked: the only ESC is the page's prefix.
TEST_F(DocumentoTest, ControlCharactersOfADocumentsDataAreBlanked)
{
    // Written with Grava directly, with few fields, so the name reaches the table unchanged. The
    // literal is split after the escape because E is a hex digit and would be read as part of it.
    Grava("CADFUN", {{"CODFUN", "000009"}, {"NOME", "\x1b" "EJOSE\fLIMA\r\n"}, {"CONDICAO", 1}});
    ASSERT_TRUE(ImprimeSalaFami({"000009", "05/03/2026"}));
    const QByteArray b = SaidaGerada();
    EXPECT_EQ(b.count('\x1b'), 1);
    EXPECT_FALSE(b.contains('\f'));
    // Each carriage return belongs to a line end, so the one in the name did not reach the output
    // on its own.
    EXPECT_EQ(b.count('\r'), b.count("\r\n"));
    // Only the control bytes are replaced: the E after ESC stays as ordinary text, and the form
    // feed turns into the blank between EJOSE and LIMA.
    EXPECT_EQ(Linha(b, 9), "NOME DO SEGURADO: EJOSE LIMA        COD:000009");
}

// The goldens' place and date line is "Local e Data:" + city + long date, without a comma
// between city and date.
TEST_F(DocumentoTest, FamilyTermWithAndWithoutDependants)
{
    // Employee 000003 has to be printed before her DEPENDE row is added below; otherwise this case
    // would no longer be the one without dependants.
    ASSERT_TRUE(ImprimeSalaFami({"000003", "05/03/2026"}));
    QByteArray b = SaidaGerada();
    // With no dependants the table closes at once, so the border stands on the line where the
    // first dependant would be.
    EXPECT_EQ(Linha(b, 19), "+" + QByteArray(78, '-') + "+");
    EXPECT_EQ(Linha(b, 34), "Local e Data:RECIFE05 de mar\xe7o de 2026.");
    ComparaGolden("documento_salario_familia_sem.txt", b);
    // The rows are stored with 02 before 01, and one belongs to another employee. JULIA on the
    // first line shows that the list follows NUMERO and not the order of writing.
    Grava("DEPENDE", {{"CODFUN", "000001"}, {"NUMERO", "02"}, {"NOME_DEPEN", "LUCAS DA SILVA"}, {"DT_NASC", QDate(2018, 5, 2)}});
    Grava("DEPENDE", {{"CODFUN", "000001"}, {"NUMERO", "01"}, {"NOME_DEPEN", "JULIA DA SILVA"}, {"DT_NASC", QDate(2015, 1, 9)}});
    Grava("DEPENDE", {{"CODFUN", "000003"}, {"NUMERO", "01"}, {"NOME_DEPEN", "OUTRA"}});
    ASSERT_TRUE(ImprimeSalaFami({"000001", "05/03/2026"}));
    b = SaidaGerada();
    EXPECT_EQ(Linha(b, 19), "01           JULIA DA SILVA   09/01/2015");
    ComparaGolden("documento_salario_familia.txt", b);
}

TEST_F(DocumentoTest, TransportTermWithoutCostCentre)
{
    ASSERT_TRUE(ImprimeValeTransporte("000002"));
    const QByteArray b = SaidaGerada();
    // The cost centre has no row, so its code is printed without a description and the document
    // still goes out.
    EXPECT_EQ(Linha(b, 13), "|CENTRO DE CUSTO: 9999");
    ComparaGolden("documento_vale_transporte.txt", b);
}

TEST_F(DocumentoTest, RegisterSheetAsPagesOfTheChosenLength)
{
    Grava("SINDICAT", {{"COD_SIND", "003"}, {"NOME_SIND", "SIND. DOS COMERCIARIOS"}});
    // Both banks have NUMERO 104 and the higher COD_BANCO is written first. The sheet must show
    // "CEF" and not "CEF CENTRO", so the lower COD_BANCO wins whatever the order of the rows.
    Grava("BANCO", {{"COD_BANCO", "00010002"}, {"NUMERO", "104"}, {"AGENCIA", "0002"}, {"ABREV", "CEF CENTRO"}});
    Grava("BANCO", {{"COD_BANCO", "00010001"}, {"NUMERO", "104"}, {"AGENCIA", "0001"}, {"ABREV", "CEF"}});
    Grava("DEPENDE", {{"CODFUN", "000001"}, {"NUMERO", "01"}, {"NOME_DEPEN", "JULIA DA SILVA"}, {"DT_NASC", QDate(2015, 1, 9)}});
    // The CPF and PIS are written as doubles because eleven digits do not fit a 32-bit integer,
    // while a double holds them exactly.
    Funcionario("000009", "LUCIA REGISTRO", {{"SEXO", "F"}, {"EST_CIVIL", "D"}, {"INSTRUCAO", 7}, {"NACIONAL", 10},
                                             {"NR_CPF", 12345678901.0}, {"NR_PIS", 10987654321.0}, {"VLR_SALAR", 1234.5},
                                             {"BCO_FGTS", 104}, {"CTA_FGTS", 0}, {"COD_SIND", 3}, {"TIPO_PAG", 1},
                                             {"CBO", 41105}, {"DT_OPCAO", QDate(2020, 2, 3)}, {"NR_IDENTID", "7654321"}});
    ASSERT_TRUE(ImprimeFicha({"000009", "90 dias"}));
    QByteArray b = SaidaGerada();
    EXPECT_EQ(Paginas(b), 2);
    EXPECT_EQ(Linhas(b).size(), 2 * 66 + 1);
    EXPECT_EQ(Linha(b, 29).left(28), "Salario........:    1.234,50");
    EXPECT_TRUE(Linha(b, 30).contains("Banco FGTS...:CEF ")) << Linha(b, 30).toStdString();
    ComparaGolden("documento_ficha_66.txt", b);
    // Typed as "9" the code finds the same employee.
    ASSERT_TRUE(ImprimeFicha({"9", "90 dias"}));
    // Compared with the first print byte by byte, which covers the whole sheet without a second
    // golden.
    EXPECT_EQ(SaidaGerada(), b);
    // A longer page does not reduce the count: the sheet still takes two pages, now 2 * 90 + 1 =
    // 181 elements after the split.
    destino.linhas = 90;
    ASSERT_TRUE(ImprimeFicha({"000009", ""}));
    b = SaidaGerada();
    EXPECT_EQ(Linhas(b).size(), 2 * 90 + 1);
    ComparaGolden("documento_ficha_90.txt", b);
}

// A document's pages begin with the printer prefix (SI or DC2, then ESC "2"): the printer
// gets it as it is, the preview and the files saved from it show none of it.
TEST_F(DocumentoTest, ADocumentPreviewsAndSavesWithoutThePrinterPrefix)
{
    ASSERT_TRUE(ImprimeAvisoFerias(Aviso()));
    const QByteArray b = SaidaGerada();
    ASSERT_EQ(Paginas(b), 2);
    // After the three prefix bytes the first line holds a single blank. That blank is what the
    // preview must keep as its first line once the prefix is gone.
    EXPECT_TRUE(b.startsWith("\x0f\x1b" "2 \r\n"));
    const QString arq = QStringLiteral("c:\\tmp\\TMP46000999.IMP");
    // The preview reads its pages from a file, so the printed bytes are copied to a name it can
    // load.
    writeHostFile(plat::hostPath(arq), b);

    TfoImprimeRelTxtGrafico f;
    f.CarregaArquivo(arq);
    f.setTitulo(QStringLiteral("Aviso de Ferias"));
    ASSERT_EQ(f.paginas().size(), 2u);
    for (const auto& p : f.paginas()) {
        ASSERT_GE(p.TextoPag.size(), 3);
        EXPECT_EQ(p.TextoPag[0], " ");
        EXPECT_EQ(p.TextoPag[2].trimmed(), "- AVISO DE FERIAS -");
    }
    // Pictures are saved only when the variable names a folder. The checks do not depend on them.
    if (qEnvironmentVariableIsSet("PAYMORA_DOCUMENTO_PNG")) {
        f.show();
        f.findChild<QWidget*>("RLReport1")->grab().save(qEnvironmentVariable("PAYMORA_DOCUMENTO_PNG") + "/preview_aviso.png");
        f.hide();
    }

    const QString html = prefix.host("d.html"), rtf = prefix.host("d.rtf"), pdf = prefix.host("d.pdf"),
                  xlsx = prefix.host("d.xlsx");
    f.Exporta(TfoImprimeRelTxtGrafico::Formato::PaginaWeb, html);
    // Found once per page: the first line starts with its blank straight after the tag. A 2 left
    // over from the prefix would break the match.
    EXPECT_EQ(readHostFile(html).count("<pre><b></b> \n"), 2);
    f.Exporta(TfoImprimeRelTxtGrafico::Formato::RichText, rtf);
    // Looks for the digit of the prefix right after the font size, where it would stand if only
    // the control bytes had been removed.
    EXPECT_FALSE(readHostFile(rtf).contains("\\fs14 2 "));
    f.Exporta(TfoImprimeRelTxtGrafico::Formato::Pdf, pdf);
    QProcess texto;
    // Needs the pdftotext program. If it cannot be started or takes more than 30 seconds, the
    // assertion below fails the test.
    texto.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString pdfTexto = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(pdfTexto.contains("- AVISO DE FERIAS -"));
    // A line made of a lone 2 would be the visible rest of the prefix.
    for (const QString& l : pdfTexto.split('\n')) EXPECT_NE(l.trimmed(), "2");
    f.Exporta(TfoImprimeRelTxtGrafico::Formato::Planilha, xlsx);
    const XlsxSheet planilha = readXlsx(xlsx);
    // The blank first line makes no cell, yet it still counts as a row, so the title stands in A3
    // just as it is TextoPag[2] in the preview.
    EXPECT_FALSE(planilha.cells.contains("A1"));
    EXPECT_EQ(planilha.text("A3"), "- AVISO DE FERIAS -");
}

TEST(DocumentoTabelas, MaritalAndRegisterWords)
{
    // doc is the word used in the documents and ficha the one on the register sheet. They differ
    // for code D only, so the two functions cannot be merged without changing a printed sheet. An
    // empty sex takes the masculine form, and an unknown or empty code gives no word.
    struct Caso { const char* ec; const char* sexo; const char* doc; const char* ficha; };
    const Caso casos[] = {
        {"C", "F", "CASADA", "CASADA"}, {"C", "M", "CASADO", "CASADO"}, {"C", "", "CASADO", "CASADO"},
        {"S", "F", "SOLTEIRA", "SOLTEIRA"}, {"D", "F", "DIVORCIADA", "DIVORSIADA"}, {"D", "M", "DIVORCIADO", "DIVORSIADO"},
        {"V", "F", "VIUVA", "VIUVA"}, {"V", "M", "VIUVO", "VIUVO"}, {"X", "F", "", ""}, {"", "M", "", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(EstadoCivil(c.ec, c.sexo), QString::fromLatin1(c.doc)) << c.ec << c.sexo;
        EXPECT_EQ(EstadoCivilFicha(c.ec, c.sexo), QString::fromLatin1(c.ficha)) << c.ec << c.sexo;
    }
    EXPECT_EQ(Instrucao(1, false), "ANALFABETO");
    EXPECT_EQ(Instrucao(9, false), "SUPERIOR COMPLETO");
    // The codes just outside 1 to 9 give an empty text, so a stored 0 prints as nothing.
    EXPECT_EQ(Instrucao(0, false), "");
    EXPECT_EQ(Instrucao(10, false), "");
    EXPECT_EQ(Instrucao(0, true), "");
    EXPECT_EQ(Nacionalidade(10, false), "BRASILEIRA");
    EXPECT_EQ(Nacionalidade(99, false), "ESTRANGEIRA");
    EXPECT_EQ(Nacionalidade(20, false), "");
}

TEST(DocumentoTabelas, AgesCnpjAndWrapping)
{
    struct Idades { QDate nasc, hoje; int anos; };
    // Only completed years count. One day after 31/12/2025 the age is still 0 although the year
    // has changed, and someone born on 06/03/1990 is 35 on 05/03/2026. A birthday on 29 February
    // is reached on 1 March in a common year: 25 on the 28th, 26 a day later.
    const Idades idades[] = {
        {{2025, 12, 31}, {2026, 1, 1}, 0}, {{1990, 3, 5}, {2026, 3, 5}, 36}, {{1990, 3, 6}, {2026, 3, 5}, 35},
        {{2000, 2, 29}, {2026, 2, 28}, 25}, {{2000, 2, 29}, {2026, 3, 1}, 26},
    };
    for (const Idades& i : idades) EXPECT_EQ(Idade(i.nasc, i.hoje), i.anos) << i.nasc.toString().toStdString();
    // Fourteen digits are grouped as 8, 4 and 2, without points in the first group. Eleven digits
    // come back unchanged.
    EXPECT_EQ(MascaraCnpj("12345678000195"), "12345678/0001-95");
    EXPECT_EQ(MascaraCnpj("12345678901"), "12345678901");
    EXPECT_EQ(MascaraCnpj(""), "");
    EXPECT_EQ(DataLonga(QDate()), "");
    // At width 5 "aa bb" fits exactly and "cc" moves on to the next line. The empty line in the
    // middle is kept, while the final line feed adds none. A word longer than the width, as in the
    // next case, is cut into pieces.
    EXPECT_EQ(QuebraTexto("aa bb cc\r\n\r\ndd\n", 5), (QStringList{"aa bb", "cc", "", "dd"}));
    EXPECT_EQ(QuebraTexto("abcdefgh", 3), (QStringList{"abc", "def", "gh"}));
    EXPECT_TRUE(QuebraTexto("", 10).isEmpty());
}

TEST_F(DocumentoTest, FgtsBankMatch)
{
    // 1 is the NUMERO of two banks, and A wins with the lower COD_BANCO although B is stored
    // first. 999 is found by NUMERO, and 1234 by COD_BANCO 00001234. 341 and 2 also equal a
    // COD_BANCO without its zeros, yet they must find no bank.
    Grava("BANCO", {{"COD_BANCO", "00000341"}, {"NUMERO", "001"}, {"ABREV", "B"}});
    Grava("BANCO", {{"COD_BANCO", "00000002"}, {"NUMERO", "001"}, {"ABREV", "A"}});
    Grava("BANCO", {{"COD_BANCO", "00001234"}, {"NUMERO", "999"}, {"ABREV", "C"}});
    // Qualified to call the table reader of documento and not the helper at the top that splits a
    // text into lines.
    const std::vector<Registro> bancos = documento::Linhas("BANCO.db");
    struct Caso { qint64 bco; const char* abrev; };
    const Caso casos[] = {{1, "A"}, {999, "C"}, {1234, "C"}, {341, nullptr}, {2, nullptr}, {0, nullptr}};
    for (const Caso& c : casos) {
        const auto b = BancoFgts(bancos, c.bco);
        if (!c.abrev) EXPECT_FALSE(b) << c.bco;
        else { ASSERT_TRUE(b) << c.bco; EXPECT_EQ((*b)["ABREV"], QString::fromLatin1(c.abrev)); }
    }
}

TEST_F(DocumentoTest, VacationSelectionByNumberAndInclusiveDates)
{
    Funcionario("000010", "DEZ", {{"DT_IGOZFER", QDate(2026, 3, 1)}});
    Funcionario("000011", "ONZE");
    struct Caso { const char* ini; const char* fim; const char* dIni; const char* dFim; int paginas; };
    // Codes are compared as numbers: as texts, "000003" would sort before "1" and fall outside the
    // range 1 to 10. In the last case the range starts a day later and ends a day earlier, which
    // drops 000010 and 000003.
    const Caso casos[] = {
        {"000001", "000010", "01/03/2026", "31/03/2026", 3},   // 1, 3 and 10 (31/03 and 01/03 both ends)
        {"1", "10", "01/03/2026", "31/03/2026", 3},
        {"3", "3", "31/03/2026", "31/03/2026", 1},
        {"1", "11", "02/03/2026", "30/03/2026", 2},            // 1 and 11 (10/03)
    };
    for (const Caso& c : casos) {
        OpcoesAvisoFerias a = Aviso();
        a.codigoInicial = c.ini;
        a.codigoFinal = c.fim;
        a.dataInicial = c.dIni;
        a.dataFinal = c.dFim;
        ASSERT_TRUE(ImprimeAvisoFerias(a)) << c.ini;
        EXPECT_EQ(Paginas(SaidaGerada()), c.paginas) << c.ini << " " << c.dIni;
    }
}

TEST_F(DocumentoTest, MenuCommandsOpenTheFormsAndPrintThroughTheWidgets)
{
    // The form registry is shared by the whole process. It is emptied here and again at the end,
    // so that forms registered by one test do not carry over to another.
    RegistroForms::instancia().limpa();
    RegistraFormsRelatorios();
    const QStringList classes = ClassesDocumentos();
    int vistos = 0;
    for (const ComandoMenu& c : ComandosMenu()) {
        if (!classes.contains(c.classe)) continue;
        ++vistos;
        // A QPointer becomes null when the widget is deleted, which the helper below uses to see
        // whether a form has closed.
        QPointer<QWidget> w = RegistroForms::instancia().cria(c.classe);
        ASSERT_TRUE(w) << c.classe.toStdString();
        w->show();
        EXPECT_EQ(w->objectName(), c.variavel());
        // The register form carries a title of its own; the others show the session's caption.
        EXPECT_EQ(w->windowTitle(), c.classe == "TfoRelRegiFun" ? QString("Registro do Funcionário") : G().CaptionSessao);
        if (qEnvironmentVariableIsSet("PAYMORA_DOCUMENTO_PNG"))
            w->grab().save(qEnvironmentVariable("PAYMORA_DOCUMENTO_PNG") + "/" + c.classe + ".png");
        if (auto* abas = w->findChild<QTabWidget*>("PageControl1")) {
            abas->setCurrentIndex(1);
            if (qEnvironmentVariableIsSet("PAYMORA_DOCUMENTO_PNG"))
                w->grab().save(qEnvironmentVariable("PAYMORA_DOCUMENTO_PNG") + "/" + c.classe + "_rendimentos.png");
            EXPECT_TRUE(w->findChild<QLineEdit*>("Edit84"));
        }
        w->close();
    }
    // The loop skips commands it does not recognise, so without this count a form lost from the
    // menu would go unnoticed.
    EXPECT_EQ(vistos, 11);

    // Opens a form, fills it through preenche, clicks the button and returns true if the form
    // closed itself. Nearly all the cases below read the result as "printed and closed" against
    // "refused and still open".
    const auto imprime = [&](const char* classe, const std::function<void(QWidget*)>& preenche, const char* botao = "BotaoImprimir") {
        QPointer<QWidget> w = RegistroForms::instancia().cria(classe);
        w->show();
        preenche(w);
        w->findChild<QPushButton*>(botao)->click();
        // A closed form is deleted later, through a posted event. No event loop runs here, so the
        // deletion is carried out by hand; otherwise w would still be set and each print would
        // look refused.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    };
    // Picks an entry by its visible name. A name that is not in the list gives index -1, which
    // leaves nobody chosen.
    const auto escolhe = [](QWidget* w, const char* lista, const char* nome) {
        auto* c = w->findChild<QComboBox*>(lista);
        c->setCurrentIndex(c->findText(nome));
    };
    // Nobody chosen: the form stays open, nothing opened.
    EXPECT_FALSE(imprime("TfoRelAutorizaDesconto", [](QWidget*) {}));
    EXPECT_EQ(destino.aberturas, 0);
    EXPECT_TRUE(imprime("TfoRelAutorizaDesconto", [&](QWidget* w) { escolhe(w, "DblFuncionario", "MARIA DA SILVA"); }));
    EXPECT_TRUE(Linha(SaidaGerada(), 5).contains("Eu, MARIA DA SILVA ,codigo 000001"));

    EXPECT_TRUE(imprime("TfoRelAcordoHoraTrabalho", [&](QWidget* w) {
        escolhe(w, "DBLookupComboBox1", "ANA PEREIRA");
        // Only digits are set: the field's mask adds the colon, and the printed line shows 08:00
        // followed by the empty times.
        w->findChild<QLineEdit*>("MaskEdit1")->setText("0800");
        w->findChild<QLineEdit*>("DBEdit1")->setText("50");
    }));
    EXPECT_TRUE(Linha(SaidaGerada(), 13).startsWith("|- Segunda a Sexta 08:00/  :   e   :  /  :  "));

    EXPECT_TRUE(imprime("TfoRelComproReciEPI", [&](QWidget* w) {
        escolhe(w, "DblFuncionario", "ANA PEREIRA");
        w->findChild<QLineEdit*>("MaskEdit1")->setText("05032026");
        w->findChild<QTextEdit*>("RichEdit1")->setPlainText("LUVAS");
    }));
    EXPECT_EQ(Linha(SaidaGerada(), 9), "LUVAS");

    // Zero copies keeps the form open.
    EXPECT_FALSE(imprime("TfoRelAtestSaudeOcupacional", [&](QWidget* w) {
        // An employee is chosen first, so that the zero copies are the only reason for the form to
        // stay open.
        escolhe(w, "DblFuncionario", "ANA PEREIRA");
        w->findChild<QSpinBox*>("SpinEdit1")->setValue(0);
    }));

    // Earlier prints have already raised the counter, so it is compared with its value before this
    // case and not with 0.
    const int aberturas = destino.aberturas;
    EXPECT_FALSE(imprime("TfoRelPedDemissao", [&](QWidget* w) {
        w->findChild<QLineEdit*>("Edit1")->setText("000001");
        w->findChild<QLineEdit*>("MaskEdit1")->setText("05032026");
        w->findChild<QLineEdit*>("MaskEdit2")->setText("10032026");
        // Queued just before the click, so that the confirmation raised by the button is the box
        // that receives it.
        msgs.answer(plat::BtnNo);
    }));
    EXPECT_EQ(destino.aberturas, aberturas);

    EXPECT_TRUE(imprime("TfoRelAvisoFerias", [&](QWidget* w) {
        w->findChild<QLineEdit*>("Edit1")->setText("1");
        w->findChild<QLineEdit*>("Edit2")->setText("3");
        // The four date fields must all be filled: 1 and 3 take the first of March, 2 and 4 the
        // last. Codes 1 to 3 then give two pages, since 000002 is dismissed.
        for (const char* m : {"MaskEdit1", "MaskEdit3"}) w->findChild<QLineEdit*>(m)->setText("01032026");
        for (const char* m : {"MaskEdit2", "MaskEdit4"}) w->findChild<QLineEdit*>(m)->setText("31032026");
    }));
    EXPECT_EQ(Paginas(SaidaGerada()), 2);

    // The income statement prints from its own button; the frame's button does nothing and is
    // not shown (Imprimir and Fechar once, in the first tab).
    // Its copies start at 0, which its button refuses (the form stays open, nothing opened).
    EXPECT_FALSE(imprime("TfoRelDeclaraRendiPJ", [](QWidget* w) {
        for (const char* frame : {"BotaoImprimir", "BotaoFechar"}) EXPECT_FALSE(w->findChild<QPushButton*>(frame)->isVisible()) << frame;
        for (const char* proprio : {"Button3", "Button4"}) EXPECT_TRUE(w->findChild<QPushButton*>(proprio)->isVisible()) << proprio;
        SalvaTela(QStringLiteral(PAYMORA_BIN_DIR "/screenshots/declaracao_pj.png"));
    }));
    const int antesDaDeclaracao = destino.aberturas;
    EXPECT_FALSE(imprime("TfoRelDeclaraRendiPJ", [](QWidget* w) {
        EXPECT_EQ(w->findChild<QSpinBox*>("SpinEdit2")->value(), 0);
    }, "Button3"));
    EXPECT_EQ(destino.aberturas, antesDaDeclaracao);
    EXPECT_TRUE(imprime("TfoRelDeclaraRendiPJ", [](QWidget* w) {
        w->findChild<QSpinBox*>("SpinEdit2")->setValue(1);
        // Edit37 fills the code column, Edit36 the service and Edit38 the amount, so the numbers
        // of the fields do not follow the order of the columns.
        w->findChild<QLineEdit*>("Edit37")->setText("1708");
        w->findChild<QLineEdit*>("Edit36")->setText("SERVICOS");
        w->findChild<QLineEdit*>("Edit38")->setText("100");
    }, "Button3"));
    // The month and the tax were left empty in the form and print as blank columns, not as zeros.
    EXPECT_EQ(Linha(SaidaGerada(), 24), "|   |1708    |SERVICOS                    |     100,00|                       |");

    EXPECT_TRUE(imprime("TfoRelSalaFami", [](QWidget* w) {
        w->findChild<QLineEdit*>("Edit1")->setText("000001");
        w->findChild<QLineEdit*>("MaskEdit1")->setText("05032026");
    }));
    // A document has no standard header to name it: its preview takes the form's title.
    EXPECT_EQ(destino.titulo, QString::fromUtf8("Termo de Salário Família"));
    // This form prints from Button1. Code 77 belongs to nobody, so the form stays open for a
    // correction.
    EXPECT_FALSE(imprime("TfoRelRegiFun", [](QWidget* w) { w->findChild<QLineEdit*>("Edit1")->setText("77"); }, "Button1"));
    // Typed without its zeros the code names employee 000001.
    EXPECT_TRUE(imprime("TfoRelRegiFun", [](QWidget* w) { w->findChild<QLineEdit*>("Edit1")->setText("1"); }, "Button1"));
    EXPECT_TRUE(imprime("TfoRelRegiFun", [](QWidget* w) { w->findChild<QLineEdit*>("Edit1")->setText("000001"); }, "Button1"));
    EXPECT_EQ(destino.titulo, "Ficha de Registro de Empregado");
    RegistroForms::instancia().limpa();
}

TEST_F(DocumentoTest, AClickIntoAFormsEmptyDateFillsItFromTheStart)
{
    RegistroForms::instancia().limpa();
    RegistraFormsRelatorios();
    QPointer<QWidget> w = RegistroForms::instancia().cria("TfoRelComproReciEPI");
    ASSERT_TRUE(w);
    w->show();
    // Focus goes only to an active window, so the clicks and keys below are sent once the window
    // has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* data = w->findChild<QLineEdit*>("MaskEdit1");
    ASSERT_TRUE(data);
    ASSERT_FALSE(data->hasFocus());
    // Clicks the middle of the field, where the cursor would normally land between the separators.
    // The digits must still fill the date from its first place.
    QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(data->width() / 2, data->height() / 2));
    QTest::keyClicks(data, "0503");
    w->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/documento_data_digitando.png"));
    QTest::keyClicks(data, "2026");
    EXPECT_EQ(data->text(), "05/03/2026");
    // Entered again by a click, the filled date is selected whole and typing replaces it.
    w->findChild<QComboBox*>("DblFuncionario")->setFocus();
    // The focus has just moved to another field, so this click enters the date anew. A click while
    // the field already had the focus would not test the selection.
    QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(data->width() / 2, data->height() / 2));
    EXPECT_EQ(data->selectedText(), "05/03/2026");
    w->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/documento_data_selecionada.png"));
    // No deletion comes first: the old date disappears only because it was selected as a whole.
    QTest::keyClicks(data, "06032026");
    EXPECT_EQ(data->text(), "06/03/2026");
    w->close();
}

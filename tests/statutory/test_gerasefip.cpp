/*
 * Runs the SEFIP generation end to end and checks what it leaves behind: the messages shown, the
 * bytes and record types of SEFIP.TXT, the files in the output folder, the SEFIP.db rows and the
 * companies whose dialog opened. A test first writes rows into the company folders kUm and kDois,
 * queues the answers to the expected questions, changes a form taken from formulario() and passes
 * it to gera(). Answers must be queued before the run that asks for them, and msgs.shown is
 * cleared between runs so that a check sees one run's messages. Most refusal tests put an earlier
 * output file in place first, since the rule they keep is that a run that fails leaves that file
 * as it was. Amounts are compared as zero-filled cents in fixed, 1-based columns.
 */
#include "sefipfixture.h"
#include "domain/calculoemandamento.h"
#include "workstations/estacao.h"

#include <QFile>
#include <QThread>
#include <functional>

using namespace sefip;

namespace {

// Holds no SEFIP record, so finding exactly these bytes after a run proves that the output was
// neither replaced nor partly written.
const QByteArray kAnterior = "ARQUIVO ANTERIOR\r\n";

// Adds one employee with one calculated amount to the common fixture, so a form sent unchanged
// already yields a complete file for company 1.
class GeraSefip : public SefipTest {
protected:
    // The tests count on this starting point: ANA's PIS ends in a correct check digit (weighted
    // sum 3 + 2 = 5, and 11 - 5 = 6), and her 2500.00 under 331 comes out as 000000000250000 in
    // columns 168-182 of her record 30. Changing either value breaks expectations far from here.
    void SetUp() override
    {
        SefipTest::SetUp();
        funcionario(kUm, "000001", "ANA LIMA", 10000000016.0);
        lancamento(kUm, "000001", "331", 2500.00);
    }
    void anterior() { writeHostFile(prefix.host("c/CAIXA/SEFIP/SEFIP.TXT"), kAnterior); }
    // Hidden files are listed too, so that a work file left behind under a dot name would also
    // show up in the comparison.
    QStringList arquivosSaida() const { return QDir(prefix.host("c/CAIXA/SEFIP")).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

// The first four cases pin the order of the checks: each carries a second fault that belongs to
// the following case. The first has a bad FGTS date and code 906 and must report only the date;
// the second keeps 906, adds a bad INSS date and must report only the code. A reordered check
// makes the wrong text appear. The later cases carry one fault each.
TEST_F(GeraSefip, RefusalsComeInOrderBeforeAnyFileIsTouched)
{
    using M = std::function<void(FormularioSefip&)>;
    // texto is the whole message expected, and muda spoils a form that is otherwise accepted.
    struct Caso { const char* texto; M muda; };
    const Caso casos[] = {
        {"'31/02/2012' não é uma data válida", [](FormularioSefip& f) { f.evDtaPagFGTS = "31/02/2012"; f.evCod_Recol = "906"; }},
        {"Recolhimento so pode ser cadastrado no SEFIP", [](FormularioSefip& f) { f.evCod_Recol = "906"; f.evDtaPagINSS = "x"; }},
        {"'x' não é uma data válida", [](FormularioSefip& f) { f.evDtaPagINSS = "x"; f.evCod_Res = "7"; }},
        {"Empresa responsavel, 007 não localizada!", [](FormularioSefip& f) { f.evCod_Res = "7"; f.evTipo_Remes = "12"; }},
        // The layout's sets: remittance 1 or 3, FGTS indicator 1, 2, 3, 5 or 6, modality blank, 1 or 9.
        {"Tipo Remessa deve ser 1 ou 3!", [](FormularioSefip& f) { f.evTipo_Remes = "12"; }},
        {"Tipo Remessa deve ser 1 ou 3!", [](FormularioSefip& f) { f.evTipo_Remes = "2"; }},
        {"Ind. Recolhimento FGTS deve ser 1, 2, 3, 5 ou 6!", [](FormularioSefip& f) { f.evInd_FGTS = "123456"; }},
        {"Ind. Recolhimento FGTS deve ser 1, 2, 3, 5 ou 6!", [](FormularioSefip& f) { f.evInd_FGTS = "4"; }},
        {"Ind. Recol. INSS deve ser 1, 2 ou 3!", [](FormularioSefip& f) { f.evInd_INSS = "123"; }},
        {"Modal deve ser branco, 1 ou 9!", [](FormularioSefip& f) { f.evModalidade = "1789"; }},
        {"Modal deve ser branco, 1 ou 9!", [](FormularioSefip& f) { f.evModalidade = "7"; }},
        {"Modal deve ser branco, 1 ou 9!", [](FormularioSefip& f) { f.evModalidade = "8"; }},
        {"Cod. Recolhimento deve ter 3 digitos!", [](FormularioSefip& f) { f.evCod_Recol = "11"; }},
        {"Informe a Data Recolhimento FGTS!", [](FormularioSefip& f) { f.evInd_FGTS = "2"; f.evDtaPagFGTS = "  /  /    "; }},
        {"Informe a Data Recolhimento FGTS!", [](FormularioSefip& f) { f.evCod_Recol = "145"; f.evDtaPagFGTS = ""; }},
        {"Informe a Data Recol. INSS!", [](FormularioSefip& f) { f.evInd_INSS = "2"; }},
        {"Pis deve ter ate 11 digitos: 123456789012", [](FormularioSefip& f) { f.ePisFinal = "123456789012"; }},
        {"Arquivo C:\\Paymora\\201203F.TXT nao encontrado!", [](FormularioSefip& f) { f.chkwRecIndiv = true; }},
        {"Pasta da empresa 2 - EMPRESA DOIS LTDA nao encontrada: E:\\FOLHA\\TRES",
         [](FormularioSefip& f) { f.empresas[1].Selecionada = true; f.empresas[1].Diretorio = "FOLHA\\TRES"; }},
    };
    // Without an existing file the cases could not tell "left alone" from "not created".
    anterior();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        msgs.shown.clear();
        // A fresh form for each case keeps the faults of one case out of the next.
        FormularioSefip f = formulario();
        c.muda(f);
        EXPECT_FALSE(gera(f));
        // Comparing the whole list proves that the run stopped at its first fault and did not go
        // on to the overwrite question. It has to be an ASSERT, because the next line indexes
        // shown[0].
        ASSERT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.texto)});
        EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
        EXPECT_EQ(saida(), kAnterior);
        EXPECT_EQ(arquivosSaida(), QStringList{"SEFIP.TXT"});
        EXPECT_TRUE(dialogos.isEmpty());
    }
    // Counted once after the loop, as a row added by any of the cases would still be there.
    EXPECT_EQ(linhasSefipDb(kUm), 0);

    msgs.shown.clear();
    // This value comes from the settings file and not from the form, so it would stay in force for
    // later runs; that is why it follows the loop. It has 13 digits, one short of a CNPJ.
    plat::IniFile(ArquivoParamFolha()).writeString("Tovian", "CnpjFornecedor", "1122233300018");
    EXPECT_FALSE(gera(formulario()));
    ASSERT_EQ(msgs.texts().size(), 1);
    EXPECT_TRUE(msgs.texts()[0].startsWith("CnpjFornecedor de ")) << msgs.texts()[0].toStdString();
    EXPECT_EQ(saida(), kAnterior);
}

// Where a rule has a starting month, the table tries the months around it: 911 is refused for
// 02/2000 and accepted for 03/2000, 640 is refused for 09/1988 and accepted for 10/1988.
// Competence 13 is expressed as a December date with payroll type "D".
TEST_F(GeraSefip, CompetenceChecksAtTheirBoundaries)
{
    // A null texto marks a combination that must pass every competence check.
    struct Caso { QDate dataFolha; const char* tipo; const char* cod; const char* texto; };
    const Caso casos[] = {
        {QDate(1966, 12, 1), "F", "115", "Ano de Recolhimento Menor que 1967!"},
        {QDate(1997, 12, 1), "D", "115", "Nao Pode ser informada competencia 13 para ano menor que  1998!"},
        {QDate(2011, 12, 1), "D", "130", "Codigo de Recolhimento invalido para a competencia 13!"},
        {QDate(1998, 9, 1), "F", "903", "Codigo do recolhimento invalido para o mes/ano menor que 10/1998!"},
        {QDate(2000, 2, 1), "F", "911", "Codigo do recolhimento invalido para esta mes/ano menor que 03/2000!"},
        {QDate(2000, 3, 1), "F", "911", nullptr},
        {QDate(1988, 9, 1), "F", "640", "Codigo do recolhimento invalido para mes/ano menor que 10/1988!"},
        {QDate(1988, 10, 1), "F", "640", nullptr},
        {QDate(2011, 12, 1), "D", "115", nullptr},
    };
    // ANA has no calculated rows in these months: left out of the engine, she gets no warning.
    muda(kUm, "CADFUN", {{"CODFUN", "000001"}}, {{"CONDICAO", 0}});
    anterior();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cod);
        msgs.shown.clear();
        // The period and payroll type are read from the company's FILIAL row, not from the form,
        // so each case rewrites that row.
        muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"DATA_FOLHA", c.dataFolha}, {"TIPO_FOL", c.tipo}});
        FormularioSefip f = formulario();
        f.evCod_Recol = c.cod;
        msgs.answer(plat::BtnCancel);   // the overwrite question, once every check passed
        // Both outcomes return false, a refusal as well as the cancelled overwrite, so only the
        // message compared below tells them apart.
        EXPECT_FALSE(gera(f));
        // Reaching the overwrite question is the proof that the checks let the combination
        // through; cancelling it then spares the case a full generation.
        const QString esperado = c.texto ? QString::fromUtf8(c.texto) : QStringLiteral("ARQUIVO c:\\CAIXA\\SEFIP\\SEFIP.TXT Ja existe. Regravar ? ");
        ASSERT_EQ(msgs.texts(), QStringList{esperado});
        EXPECT_EQ(saida(), kAnterior);
    }
}

// Runs the same form twice over an existing file, first cancelling and then confirming, so the
// counts at the end cover both runs.
TEST_F(GeraSefip, OverwriteCancelLeavesTheFileAndOkReplacesIt)
{
    anterior();
    msgs.answer(plat::BtnCancel);
    EXPECT_FALSE(gera(formulario()));
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].title, "Regravar");
    // The exact button mask matters: the answers queued in these tests are BtnOk and BtnCancel,
    // not yes and no.
    EXPECT_EQ(msgs.shown[0].buttons, unsigned(plat::BtnOk | plat::BtnCancel));
    EXPECT_EQ(saida(), kAnterior);

    msgs.shown.clear();
    msgs.answer(plat::BtnOk);
    EXPECT_TRUE(gera(formulario()));
    EXPECT_EQ(tipos(linhas()), (QStringList{"00", "10", "12", "30", "90"}));
    EXPECT_EQ(msgs.texts().last(), "Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT");
    EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Information);   // a success, not an error
    EXPECT_EQ(arquivosSaida(), QStringList{"SEFIP.TXT"});
    // One row after two runs: the cancelled one added nothing.
    EXPECT_EQ(linhasSefipDb(kUm), 1);
    // A single entry for the two runs shows that the overwrite question comes before the company's
    // dialog, so cancelling it costs the user no typing.
    EXPECT_EQ(dialogos, QStringList{"EMPRESA UM LTDA"});
}

// Unlike the refusals before the run, this fault surfaces after the overwrite has been confirmed.
// Even then the old file must survive, no partial file may stay beside it, and company 1 gets no
// SEFIP.db row.
TEST_F(GeraSefip, AFailureMidRunLeavesThePreviousFileAndNoSefipDbRow)
{
    funcionario(kUm, "000002", "BRUNO", 123456789012.0);   // a PIS of 12 digits cannot be written
    lancamento(kUm, "000002", "331", 10.00);
    anterior();
    msgs.answer(plat::BtnOk);
    EXPECT_FALSE(gera(formulario()));
    // The last message is compared because the overwrite question was shown before it.
    EXPECT_EQ(msgs.texts().last(),
              QString::fromUtf8("O valor 123456789012 do campo CADFUN.NR_PIS não cabe em 11 posições (funcionário 000002 - BRUNO)."));
    EXPECT_EQ(saida(), kAnterior);
    EXPECT_EQ(arquivosSaida(), QStringList{"SEFIP.TXT"});
    EXPECT_EQ(linhasSefipDb(kUm), 0);
}

// Cancelling the dialog does not by itself stop a generation, as
// NoRecord32WithoutTheWorkersRecord30 shows with the same answer. The texts left in it are still
// checked, so "12x" must end the run.
TEST_F(GeraSefip, AnInvalidValueAfterTheDialogWasCancelledStopsTheRun)
{
    resposta.confirmou = false;
    resposta.textos.ewCompens = "12x";
    EXPECT_FALSE(gera(formulario()));
    EXPECT_EQ(msgs.texts(), QStringList{"Valor invalido em Compensacao: 12x"});
    // No earlier file was put in place here, so there is no overwrite question among the messages
    // and the output must simply be empty.
    EXPECT_TRUE(saida().isEmpty());
    EXPECT_EQ(linhasSefipDb(kUm), 0);
}

// Company 2 is the only one in the form, and each case makes its FILIAL row differ from the form
// in one respect. With nothing to write, the run returns false and gives the reason for the skip
// in a warning.
TEST_F(GeraSefip, SkippedCompaniesAreNamedInsteadOfTheSuccessMessage)
{
    // mudanca is laid over a matching FILIAL row; motivo is the text that must follow the
    // company's name.
    struct Caso { plat::FieldValues mudanca; const char* motivo; };
    const Caso casos[] = {
        {{{"TIPO_FOL", "E"}}, "tipo de folha E"},
        {{{"COD_RFGTS", "150"}}, "codigo de recolhimento FGTS \"150\" diferente de 115"},
        {{{"MODALIDADE", "1"}}, "modalidade \"1\" diferente de \"\""},
        {{{"DATA_FOLHA", QDate(2012, 2, 1)}}, "periodo da folha 201202 diferente de 201203"},
        {{{"TIPO_FOL", "I"}}, "tipo de folha \"I\" diferente de \"F\""},
    };
    anterior();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.motivo);
        msgs.shown.clear();
        // Puts back the values that match the form before the case's own change is applied.
        // Without this the change of the previous case would remain and a different reason could
        // be reported.
        muda(kDois, "FILIAL", {{"CODIGO", "001"}},
             {{"TIPO_FOL", "F"}, {"COD_RFGTS", "115"}, {"MODALIDADE", QVariant()}, {"DATA_FOLHA", QDate(2012, 3, 1)}});
        muda(kDois, "FILIAL", {{"CODIGO", "001"}}, c.mudanca);
        FormularioSefip f = formulario();
        f.empresas = {{2, "EMPRESA DOIS LTDA", true, "FOLHA\\DOIS"}};
        // The overwrite is confirmed, and still the file must not be replaced, because no company
        // ends up in it.
        msgs.answer(plat::BtnOk);
        EXPECT_FALSE(gera(f));
        ASSERT_FALSE(msgs.shown.empty());
        EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Warning);
        EXPECT_EQ(msgs.texts().last(), QStringLiteral("Nenhuma empresa foi gravada no arquivo c:\\CAIXA\\SEFIP\\SEFIP.TXT; "
                                                      "o arquivo anterior foi mantido.\n2 - EMPRESA DOIS LTDA: ") +
                                           QString::fromUtf8(c.motivo));
        // The previous file stays: a file of no company would replace it for nothing.
        EXPECT_EQ(saida(), kAnterior);
        EXPECT_EQ(arquivosSaida(), QStringList{"SEFIP.TXT"});
        EXPECT_EQ(linhasSefipDb(kDois), 0);
    }
    // A skipped company is passed over before its dialog would open.
    EXPECT_TRUE(dialogos.isEmpty());
}

// Both companies share one record 00 and one record 90, while records 10, 12 and 30 repeat for
// each. The amounts differ on purpose, 58.86 and 31.07, so a total carried over from the first
// company would give 8993 instead of 3107 in the second record 10.
TEST_F(GeraSefip, TwoCompaniesEachWithItsTotalsAndItsSefipDbRow)
{
    // The employee number repeats ANA's; the two do not clash, as each company has its own folder
    // and tables.
    funcionario(kDois, "000001", "CARLOS", 20000000013.0);
    lancamento(kUm, "000001", "301", 58.86);
    lancamento(kDois, "000001", "301", 31.07);
    lancamento(kDois, "000001", "331", 1000.00);
    FormularioSefip f = formulario();
    f.evCod_Recol = "115";
    f.empresas[1].Selecionada = true;
    EXPECT_TRUE(gera(f));
    const QList<QByteArray> ls = linhas();
    // Later lines index into ls, so the sequence of types is asserted first; a missing record
    // would otherwise lead to a read past the end.
    ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "12", "30", "10", "12", "30", "90"}));
    EXPECT_EQ(Colunas(ls[1], 235, 249), "000000000005886");
    EXPECT_EQ(Colunas(ls[4], 235, 249), "000000000003107");
    EXPECT_EQ(Colunas(ls[4], 4, 17), "98765432000198");
    EXPECT_EQ(linhasSefipDb(kUm), 1);
    EXPECT_EQ(linhasSefipDb(kDois), 1);

    // A second run of the same form appends again (duplicates kept).
    msgs.answer(plat::BtnOk);
    EXPECT_TRUE(gera(f));
    EXPECT_EQ(linhasSefipDb(kUm), 2);
    // Reads the record the table stands on after open(). Both rows come from the same form and
    // company, so either one would do.
    plat::Table s(kDois, "SEFIP.db");
    s.open();
    EXPECT_EQ(s.fieldByName("CGC").asString(), "98765432000198");
    EXPECT_EQ(s.fieldByName("NOME").asString(), "EMPRESA DOIS LTDA");
    EXPECT_EQ(s.fieldByName("TIPO").asString(), "1");
}

// Deletes the fixed item 031 and expects a notice, not a refusal: the run still succeeds, and
// ANA's 2500.00 under 331 no longer reaches columns 168-182, which stay zero.
TEST_F(GeraSefip, AMissingFixedRoleIsReportedAndStandsForNoItem)
{
    plat::Table fixa(kUm, "FIXAOCOR.db");
    fixa.open();
    // Asserted, since deleteRecord() acts on the current record and a failed search would remove
    // some other item.
    ASSERT_TRUE(fixa.findKey({{"FCODIGO", "031"}}));
    fixa.deleteRecord();
    fixa.close();
    EXPECT_TRUE(gera(formulario()));
    EXPECT_EQ(msgs.texts().first(), "Ocorrencia fixa 031 (Vlr Base FGTS) nao existe");
    EXPECT_EQ(msgs.shown.front().kind, plat::MsgKind::Plain);
    EXPECT_EQ(Colunas(linhas()[3], 168, 182), QString(15, '0'));
}

// CARGO is stored as a number and reported with three digits, 9 as 009. An unregistered position
// refuses the whole file, not just that worker; once CELIA gets a known one, the same form
// succeeds.
TEST_F(GeraSefip, PositionCodeIsZeroFilledAndAnUnknownPositionRefusesTheFile)
{
    funcionario(kUm, "000002", "BRUNO", 10000000024.0, {{"CARGO", 5}});
    funcionario(kUm, "000003", "CELIA", 10000000032.0, {{"CARGO", 9}});
    EXPECT_FALSE(gera(formulario()));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Dados que o arquivo SEFIP não aceita; nenhum arquivo foi gravado:\n"
                                                          "Cargo Nao Cadastrado no funcionário 000003-009")});
    EXPECT_TRUE(saida().isEmpty());

    muda(kUm, "CADFUN", {{"CODFUN", "000003"}}, {{"CARGO", 1}});
    EXPECT_TRUE(gera(formulario()));
    const QList<QByteArray> ls = linhas();
    ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "12", "30", "30", "30", "90"}));
    // Index 4 is BRUNO: the three records 30 start at index 3 with ANA and follow the PIS order.
    EXPECT_EQ(Colunas(ls[4], 200, 201), "02");
}

TEST_F(GeraSefip, IndividualListReportsOnlyListedEmployeesAndWritesNoRecord14)
{
    // Shared by BRUNO and CELIA; ANA has no such data, which is why the run without the list gives
    // two records 14 for three workers.
    const plat::FieldValues mudouEndereco = {{"ALT_CADAST", "E"}, {"ENDERECO", "RUA A 1"}, {"BAIRRO", "CENTRO"},
                                             {"CEP", "01001000"}, {"CIDADE", "SAO PAULO"}, {"UF", "SP"}};
    funcionario(kUm, "000002", "BRUNO", 10000000024.0, mudouEndereco);
    funcionario(kUm, "000003", "CELIA", 10000000032.0, mudouEndereco);
    lancamento(kUm, "000002", "301", 10.00);
    lancamento(kUm, "000003", "301", 20.00);
    // The file name joins the period and the payroll type, 201203 and F. Only the number at the
    // start of a line is needed: one line also has a name, and 000009, which matches no employee,
    // neither stops the run nor adds a record.
    writeHostFile(prefix.host("c/Paymora/201203F.TXT"), "000003 CELIA\r\n000009\r\n");
    FormularioSefip f = formulario();
    f.chkwRecIndiv = true;
    f.evCod_Recol = "307";
    // The branch must carry the same collection code as the form, or the company would be skipped
    // as in SkippedCompaniesAreNamedInsteadOfTheSuccessMessage.
    muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"COD_RFGTS", "307"}});
    EXPECT_TRUE(gera(f));
    const QList<QByteArray> ls = linhas();
    ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "12", "30", "90"}));
    EXPECT_EQ(Colunas(ls[3], 124, 134), "00000000003");
    EXPECT_EQ(Colunas(ls[1], 235, 249), "000000000002000");

    // Without the list both address changes are written, in PIS order.
    f.chkwRecIndiv = false;
    msgs.answer(plat::BtnOk);
    EXPECT_TRUE(gera(f));
    EXPECT_EQ(tipos(linhas()), (QStringList{"00", "10", "12", "14", "14", "30", "30", "30", "90"}));
}

// Of four takers only 001 and 004 reach the file. 002 has a row for ANA but a retention of zero,
// and 003 has no worker row. BRUNO is at no taker, so his 40.00 is missing from the total, which
// is ANA's 58.86 alone.
TEST_F(GeraSefip, TakerPassWritesEachTakerWithItsWorkers)
{
    muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"COD_RFGTS", "150"}});
    funcionario(kUm, "000002", "BRUNO", 10000000024.0);
    lancamento(kUm, "000001", "301", 58.86);
    lancamento(kUm, "000002", "301", 40.00);
    struct T { const char* cod; const char* tipo; const char* cgc; double retencao; };
    for (const T& t : {T{"001", "1", "11111111000191", 100}, T{"002", "1", "22222222000191", 0},
                       T{"003", "2", "333333333333", 50}, T{"004", "1", "44444444000191", 30}})
        grava(kUm, "TOMADOR", {{"COD_TOMAD", t.cod}, {"NOME", QStringLiteral("TOMADOR %1").arg(t.cod)}, {"TIPO", t.tipo},
                               {"CGC", t.cgc}, {"RETENCAO", t.retencao}, {"FATURAS", 1000.0}});
    for (const char* tom : {"001", "002", "004"})
        grava(kUm, "FUNTOMAD", {{"ANOMES", "201203"}, {"CODFUN", "000001"}, {"TOMADOR", tom}, {"PIS", "10000000016"},
                                {"VALOR", 1.0}, {"VALORAFAST", 77.0}});
    // Points the compensation at taker 001, which is why the only record 21 follows the first
    // record 20. The amount 1.012,5 means 1012.50 and is written as 101250 cents.
    resposta.textos.ewTomadComp = "1";
    // Typed in the Brazilian form: "." groups thousands.
    resposta.textos.ewCompens = "1.012,5";
    FormularioSefip f = formulario();
    f.evCod_Recol = "150";
    EXPECT_TRUE(gera(f));
    const QList<QByteArray> ls = linhas();
    // Code 150 writes no record 12.
    ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "20", "21", "30", "20", "30", "90"}));
    // Only the employee with taker rows counts in the totals; the first record 20 carries them.
    EXPECT_EQ(Colunas(ls[1], 235, 249), "000000000000000");   // code 150 carries no family allowance in record 10
    ConfereFatias(ls[2], {{19, 32, "11111111000191"}, {198, 212, "000000000005886"}, {243, 257, "000000000010000"}});
    ConfereFatias(ls[3], {{54, 68, "000000000101250"}});
    // Columns 18-32 join the taker's type and its 14-digit CGC, hence 1 followed by
    // 11111111000191. The 7700 is the row's VALORAFAST of 77.00.
    ConfereFatias(ls[4], {{18, 32, "111111111000191"}, {124, 134, "00000000001"}, {217, 231, "000000000007700"}});
    // The family allowance was already carried by the first record 20; repeating it here would
    // count it twice.
    ConfereFatias(ls[5], {{19, 32, "44444444000191"}, {198, 212, "000000000000000"}});
    ConfereFatias(ls[6], {{18, 32, "144444444000191"}});
}

// ANA and BRUNO have the same return code and date and differ in category, so the single record 32
// can only depend on whether the worker's record 30 was written.
TEST_F(GeraSefip, NoRecord32WithoutTheWorkersRecord30)
{
    // A competence-13 run reports categories 1, 4, 7, 12, 19, 20, 21 and 26 only: the return
    // of the category-2 worker gets no record 32 either.
    muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"DATA_FOLHA", QDate(2011, 12, 1)}, {"TIPO_FOL", "D"}});
    muda(kUm, "CADFUN", {{"CODFUN", "000001"}}, {{"CAUS_RETOR", "Z2"}, {"DT_RETORNO", QDate(2011, 12, 10)}});
    funcionario(kUm, "000002", "BRUNO", 10000000024.0,
                {{"VINCULO", 2}, {"CAUS_RETOR", "Z2"}, {"DT_RETORNO", QDate(2011, 12, 10)}});
    // A cancelled dialog still lets the file be written.
    resposta.confirmou = false;
    EXPECT_TRUE(gera(formulario()));
    const QList<QByteArray> ls = linhas();
    ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "30", "32", "90"}));
    EXPECT_EQ(Colunas(ls[2], 124, 134), "00000000001");
    EXPECT_EQ(Colunas(ls[3], 124, 125), "Z2");
    // The period is written as year and month 13, although DATA_FOLHA holds a December date.
    EXPECT_EQ(Colunas(ls[0], 292, 297), "201113");
}

// Equal limits select exactly one worker, so both ends of the PIS range are inclusive. That worker
// has a negative amount: the file gets zeros, and the closing message names the worker and the
// amount, while the run still counts as a success.
TEST_F(GeraSefip, ThePisRangeSelectsAndNegativeAmountsAreNamedInTheClosingMessage)
{
    funcionario(kUm, "000002", "BRUNO", 10000000024.0);
    funcionario(kUm, "000003", "CELIA", 10000000032.0);
    lancamento(kUm, "000002", "331", -12.34);
    FormularioSefip f = formulario();
    f.ePisInicial = "10000000024";
    f.ePisFinal = "10000000024";
    EXPECT_TRUE(gera(f));
    const QList<QByteArray> ls = linhas();
    ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "12", "30", "90"}));
    EXPECT_EQ(Colunas(ls[3], 124, 134), "00000000002");
    EXPECT_EQ(Colunas(ls[3], 168, 182), QString(15, '0'));
    EXPECT_EQ(msgs.texts().last(), QString::fromUtf8("Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT\n\nValores negativos gravados como zero:\n"
                                                    "funcionário 000002 - BRUNO: remuneração sem 13º: -12,34"));
    EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Information);
}

// The generator must not create the folder by itself. The failure also has to show before the
// dialog opens, so that nothing is typed for a file that cannot be written.
TEST_F(GeraSefip, AMissingOutputFolderIsReportedAndNothingIsWritten)
{
    ASSERT_TRUE(QDir(prefix.host("c/CAIXA/SEFIP")).removeRecursively());
    EXPECT_FALSE(gera(formulario()));
    ASSERT_EQ(msgs.texts().size(), 1);
    // Only the start of the text is fixed; what follows is left open.
    EXPECT_TRUE(msgs.texts()[0].startsWith(QString::fromUtf8("Não foi possível criar o arquivo c:\\CAIXA\\SEFIP\\SEFIP.TXT")))
        << msgs.texts()[0].toStdString();
    EXPECT_FALSE(QDir(prefix.host("c/CAIXA/SEFIP")).exists());
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_EQ(linhasSefipDb(kUm), 0);
}

// ANA's 2500.00 is split as 1500.00 and 1000.00, and she gets a record 30 under each taker with
// that taker's share. A record showing 250000 would mean that her whole base had been declared
// twice.
TEST_F(GeraSefip, AWorkerAtTwoTakersIsDeclaredUnderEachWithThatTakersAmounts)
{
    muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"COD_RFGTS", "150"}});
    lancamento(kUm, "000001", "301", 58.86);
    for (const auto& [tom, cgc] : {std::pair{"001", "11111111000191"}, std::pair{"002", "22222222000191"}})
        grava(kUm, "TOMADOR", {{"COD_TOMAD", tom}, {"NOME", QStringLiteral("TOMADOR %1").arg(tom)}, {"TIPO", "1"},
                               {"CGC", cgc}, {"RETENCAO", 100.0}, {"FATURAS", 1000.0}});
    // ANA's FGTS base of 2500.00 split between the two takers.
    grava(kUm, "FUNTOMAD", {{"ANOMES", "201203"}, {"CODFUN", "000001"}, {"TOMADOR", "001"}, {"PIS", "10000000016"},
                            {"VALOR", 1500.0}, {"VALOR13", 100.0}, {"VALORAFAST", 10.0}});
    grava(kUm, "FUNTOMAD", {{"ANOMES", "201203"}, {"CODFUN", "000001"}, {"TOMADOR", "002"}, {"PIS", "10000000016"},
                            {"VALOR", 1000.0}, {"VALOR13", 50.0}, {"VALORAFAST", 20.0}});
    FormularioSefip f = formulario();
    f.evCod_Recol = "150";
    ASSERT_TRUE(gera(f)) << msgs.texts().join('\n').toStdString();
    const QList<QByteArray> ls = linhas();
    // Neither taker has a record 21, in contrast to TakerPassWritesEachTakerWithItsWorkers, where
    // a compensation was typed.
    ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "20", "30", "20", "30", "90"}));
    // Each record 30 carries its own taker's remuneration, 13th-salary remuneration and base.
    ConfereFatias(ls[3], {{18, 32, "111111111000191"}, {168, 197, "000000000150000000000000010000"},
                          {217, 231, "000000000001000"}});
    ConfereFatias(ls[5], {{18, 32, "122222222000191"}, {168, 197, "000000000100000000000000005000"},
                          {217, 231, "000000000002000"}});
    // The company's family allowance once: in the first record 20 only.
    EXPECT_EQ(Colunas(ls[2], 198, 212), "000000000005886");
    EXPECT_EQ(Colunas(ls[4], 198, 212), QString(15, '0'));
}

// All faults are gathered into one message instead of stopping at the first: the branch, then the
// position, then the workers by number. DAVI has two faults and gets two lines. The list is the
// only message although a file exists, so this check comes before the overwrite question.
TEST_F(GeraSefip, DataTheLayoutRefusesIsListedBeforeAnyFileAndStopsTheRun)
{
    muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"COD_SAT", "7"}});
    grava(kUm, "CARGOS", {{"COD_CARGOS", "009"}, {"NOME_CARGO", "SOLDADOR"}, {"COD_OCORRE", "9"}});
    funcionario(kUm, "000002", "BRUNO", 10000000024.0,
                {{"CARGO", 9}, {"DT_ADMIS", QDate(2012, 3, 20)}, {"CAUS_RESC", "I1"}, {"DT_AFAST", QDate(2012, 3, 15)}});
    funcionario(kUm, "000003", "CELIA", 10000000032.0, {{"DT_ADMIS", QVariant()}});
    funcionario(kUm, "000004", "DAVI", 10000000040.0, {{"DT_ADMIS", QDate(9999, 1, 1)}, {"DT_NASC", QVariant()}});
    // 30/12/1899 is day zero of the Delphi date count, so it must be reported as an empty date and
    // not as a very old one.
    funcionario(kUm, "000005", "EVA", 10000000059.0, {{"DT_ADMIS", QDate(1899, 12, 30)}});
    for (const char* c : {"000002", "000003", "000004", "000005"}) lancamento(kUm, c, "331", 1000.00);
    anterior();
    EXPECT_FALSE(gera(formulario()));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(
                                "Dados que o arquivo SEFIP não aceita; nenhum arquivo foi gravado:\n"
                                "Filial 001 - EMPRESA UM LTDA: o campo Cod Sat (\"7\") deve ter a aliquota RAT, 0, 1, 2 ou 3.\n"
                                "Cargo 009: a ocorrencia \"9\" deve ser de 01 a 08 ou ficar em branco.\n"
                                "funcionário 000002 - BRUNO: data de admissão 20/03/2012 posterior ao afastamento 15/03/2012\n"
                                "funcionário 000003 - CELIA: data de admissão vazia\n"
                                "funcionário 000004 - DAVI: data de nascimento vazia\n"
                                "funcionário 000004 - DAVI: data de admissão 01/01/9999 posterior à competência\n"
                                "funcionário 000005 - EVA: data de admissão vazia")});
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(saida(), kAnterior);
    EXPECT_EQ(arquivosSaida(), QStringList{"SEFIP.TXT"});
    EXPECT_TRUE(dialogos.isEmpty());
}

// The list spans both selected companies, so every one of them is checked before anything is
// written; stopping at BRUNO would hide CARLOS until the next attempt.
TEST_F(GeraSefip, EveryWorkerWithAWrongPisCheckDigitIsListedAndNoFileIsWritten)
{
    // 100.00000.00-1 and 200.00000.00-1: the weighted sums 3 and 6 give the check digits 8 and 5.
    funcionario(kUm, "000002", "BRUNO", 10000000001.0);
    funcionario(kDois, "000001", "CARLOS", 20000000001.0);
    lancamento(kUm, "000002", "331", 1000.00);
    lancamento(kDois, "000001", "331", 1000.00);
    anterior();
    FormularioSefip f = formulario();
    f.empresas[1].Selecionada = true;
    EXPECT_FALSE(gera(f));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(
                                "Dados que o arquivo SEFIP não aceita; nenhum arquivo foi gravado:\n"
                                "funcionário 000002 - BRUNO: PIS 10000000001 com dígito verificador inválido\n"
                                "funcionário 000001 - CARLOS: PIS 20000000001 com dígito verificador inválido")});
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(saida(), kAnterior);
    EXPECT_EQ(linhasSefipDb(kUm), 0);
    EXPECT_EQ(linhasSefipDb(kDois), 0);
}

namespace {

// Another process that holds the calculation mark of a folder, as the backend keeps it (a file
// lock on SQLite, an advisory lock on the server), until it is killed without giving it back,
// as a dying process would.
struct OutroCalculo {
    Estacao estacao;
    // True only once the other process has started and answered MARCADA, so the test does not go
    // on before the mark is in place.
    bool marcou = false;
    // The && keeps linha() from being called on a process that did not start.
    explicit OutroCalculo(const QString& pasta) : estacao({QStringLiteral("marca"), pasta})
    {
        marcou = estacao.iniciou && estacao.linha() == QStringLiteral("MARCADA");
    }
    // kill() only requests the end, so the wait, of up to 10 seconds, is what makes sure the
    // process is gone before the test continues.
    void termina()
    {
        estacao.p.kill();
        estacao.p.waitForFinished(10000);
    }
};

} // namespace

// Three runs against the same mark: answered no, answered yes, and after the holder was killed.
// The last one must not ask any more, since a mark that outlived its process would bring the
// question up at every later run.
TEST_F(GeraSefip, AsksBeforeGoingOnWhileAnotherProcessCalculatesTheCompany)
{
    const QString pergunta = QString::fromUtf8("Há um cálculo da folha em andamento na empresa 1 - EMPRESA UM LTDA. "
                                               "O arquivo pode misturar funcionários calculados e não calculados. Continuar?");
    anterior();
    OutroCalculo outro(kUm);
    // Without the mark the question would not come up, and the failures below would point at the
    // wrong cause.
    ASSERT_TRUE(outro.marcou);
    msgs.answer(plat::BtnNo);
    EXPECT_FALSE(gera(formulario()));
    EXPECT_EQ(msgs.texts(), QStringList{pergunta});
    EXPECT_EQ(saida(), kAnterior);
    EXPECT_TRUE(dialogos.isEmpty());

    msgs.shown.clear();
    // Answers are used in the order queued: the calculation question comes first, then the
    // overwrite.
    msgs.answer(plat::BtnYes);
    msgs.answer(plat::BtnOk);   // the overwrite question
    EXPECT_TRUE(gera(formulario()));
    EXPECT_EQ(msgs.texts().first(), pergunta);

    // The mark goes with the process (on a server, once the server saw its connection end).
    outro.termina();
    // Waits at most about 5 seconds, 500 rounds of 10 ms, and leaves as soon as the mark is gone.
    for (int i = 0; i < 500 && CalculoEmAndamento::NaPasta(kUm); ++i) QThread::msleep(10);
    msgs.shown.clear();
    msgs.answer(plat::BtnOk);
    EXPECT_TRUE(gera(formulario()));
    EXPECT_EQ(msgs.texts(), (QStringList{"ARQUIVO c:\\CAIXA\\SEFIP\\SEFIP.TXT Ja existe. Regravar ? ",
                                         "Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT"}));
}

// A worker counts as calculated only through calculated rows of the same month and payroll type.
// BRUNO and CELIA each miss one of these conditions and are named; ANA has her March row.
TEST_F(GeraSefip, WarnsWhenActiveWorkersHaveNoCalculatedRowsInTheMonth)
{
    // BRUNO has only a typed row (no FLAG), CELIA calculated rows of another month and another
    // payroll type only; DAVI is not calculated by the engine.
    funcionario(kUm, "000002", "BRUNO", 10000000024.0);
    // Written through grava and not lancamento, to get a row without the FLAG.
    grava(kUm, "OCORRENC", {{"OCORRANO", "2012"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"}, {"HCODIGO", "331"},
                            {"CODFUN", "000002"}, {"VALOR", 100.0}});
    funcionario(kUm, "000003", "CELIA", 10000000032.0);
    lancamento(kUm, "000003", "331", 100.0, "F", "02");
    lancamento(kUm, "000003", "331", 100.0, "D");
    funcionario(kUm, "000004", "DAVI", 10000000040.0, {{"CONDICAO", 0}});
    anterior();
    msgs.answer(plat::BtnNo);
    EXPECT_FALSE(gera(formulario()));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(
                                "Na empresa 1 - EMPRESA UM LTDA, 2 funcionário(s) ativo(s) sem cálculo da folha em 03/2012:\n"
                                "000002 - BRUNO\n000003 - CELIA\n\n"
                                "As remunerações deles serão gravadas zeradas. Continuar?")});
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Warning);
    EXPECT_EQ(saida(), kAnterior);

    msgs.shown.clear();
    msgs.answer(plat::BtnYes);
    msgs.answer(plat::BtnOk);
    EXPECT_TRUE(gera(formulario()));
    // Four records 30: DAVI is left out of the warning but not out of the file.
    EXPECT_EQ(tipos(linhas()), (QStringList{"00", "10", "12", "30", "30", "30", "30", "90"}));
}

// Spreads rows over other months, payroll types and years so that each one wrongly included would
// change an expected amount. For BRUNO, April's 999.00 would turn 820.00 into 1819.00.
TEST_F(GeraSefip, OnlyTheThirteenthSalaryBaseIsTakenFromOtherMonthsOfTheYear)
{
    // ANA (set up with 331 of March): rows of other months, of month 13 and of the year before
    // count nowhere.
    lancamento(kUm, "000001", "331", 9999.00, "F", "02");
    lancamento(kUm, "000001", "331", 777.00, "D", "13");
    lancamento(kUm, "000001", "331", 5555.00, "F", "03", "2011");
    lancamento(kUm, "000001", "301", 58.86);
    lancamento(kUm, "000001", "301", 11.11, "F", "02");
    // BRUNO, dismissed in the period: his 13th-salary base movement sums the "D" rows of 015 from
    // January to March, 100 + 120 + 100, and the termination's own 015 of March in "F", 500.00:
    // 820.00; April's and last year's stay out, and so do February's other bases.
    funcionario(kUm, "000002", "BRUNO COSTA", 10000000024.0, {{"CAUS_RESC", "I1"}, {"DT_AFAST", QDate(2012, 3, 15)}});
    lancamento(kUm, "000002", "313", 2000.00);
    lancamento(kUm, "000002", "313", 7777.00, "F", "02");
    lancamento(kUm, "000002", "315", 500.00);
    lancamento(kUm, "000002", "315", 8888.00, "F", "02");
    // Four "D" rows under 315, of which April lies after the period and must not be added.
    for (const auto& [mes, valor] : {std::pair{"01", 100.0}, {"02", 120.0}, {"03", 100.0}, {"04", 999.0}})
        lancamento(kUm, "000002", "315", valor, "D", mes);
    lancamento(kUm, "000002", "315", 4444.00, "D", "12", "2011");

    msgs.answer(plat::BtnYes);   // "Recolheu FGTS?" for BRUNO
    ASSERT_TRUE(gera(formulario())) << msgs.texts().join('\n').toStdString();
    const QList<QByteArray> ls = linhas();
    ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "12", "30", "30", "32", "90"}));
    EXPECT_EQ(Colunas(ls[1], 235, 249), "000000000005886");
    // Remuneration without and with the 13th salary, then the 13th-salary base movement.
    ConfereFatias(ls[3], {{124, 134, "00000000001"}, {168, 182, "000000000250000"}, {183, 197, QString(15, '0')},
                          {232, 246, QString(15, '0')}});
    // BRUNO's 2000.00 under 313 fills the first field and March's 500.00 under 315 the second. The
    // third repeats that 500.00 and adds 320.00 from the "D" rows, 820.00 in all.
    ConfereFatias(ls[4], {{124, 134, "00000000002"}, {168, 182, "000000000200000"}, {183, 197, "000000000050000"},
                          {232, 246, "000000000082000"}});
}

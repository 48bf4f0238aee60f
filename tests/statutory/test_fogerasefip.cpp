#include "sefipfixture.h"
#include "support/tela.h"

#include "statutory/fogerasefip.h"
#include "statutory/fogerasefip_recebevalores.h"
#include "statutory/gradeempresasview.h"
#include "statutory/registro.h"

#include "shell/comandos.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class FormSefip : public SefipTest {
protected:
    void SetUp() override
    {
        SefipTest::SetUp();
        funcionario(kUm, "000001", "ANA LIMA", 10000000016.0);
        lancamento(kUm, "000001", "331", 2500.00);
    }
    static void esvazia() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The values that pass every check, typed into the form.
    static void preenche(TfoGeraSefip* f, const char* responsavel = "1")
    {
        f->show();
        f->evCod_Recol->setText("115");
        f->evModalidade->setText("");
        f->evInd_FGTS->setText("1");
        f->evInd_INSS->setText("1");
        f->evCod_Res->setText(responsavel);
    }
    // "Gerar" on a new form with those values and the FGTS date, the values dialog closed by
    // its close box (no record 12); marcadas ticks further rows of the grid.
    static void geraPeloFormulario(std::initializer_list<int> marcadas = {})
    {
        QPointer<TfoGeraSefip> f = new TfoGeraSefip();
        preenche(f);
        f->evDtaPagFGTS->setText("06/04/2012");
        for (int linha : marcadas) f->JvDBGrid1->marca(linha, true);
        QTimer::singleShot(0, [] { foGeraSefip_RecebeValoresEmpresa->close(); });
        f->BotaoCalcularFolha->click();
        esvazia();
    }
};

} // namespace

TEST_F(FormSefip, OpensWithItsDefaultsAndTheLoggedInCompanyTickedFirst)
{
    G().CodigoEmpresaLista = 2;
    G().CodFunEscolhido = "000001";
    auto* f = new TfoGeraSefip();
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Tovian - Geração da SEFIP:"));
    EXPECT_EQ(f->evCod_Recol->text(), "999");
    // No run of this company yet: the indicators start blank, for the clerk to fill.
    EXPECT_EQ(f->evModalidade->text(), "");
    EXPECT_EQ(f->evInd_FGTS->text(), "");
    EXPECT_EQ(f->evInd_INSS->text(), "");
    EXPECT_EQ(f->evCod_Res->text(), "999");
    EXPECT_EQ(f->ePisInicial->text(), "00000000000");
    EXPECT_EQ(f->ePisFinal->text(), "99999999999");
    EXPECT_EQ(f->eFtCodInicial->text(), "000001");
    EXPECT_EQ(f->eFtCodFinal->text(), "000001");
    const auto e = f->JvDBGrid1->empresas();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].Codigo, 2);
    EXPECT_TRUE(e[0].Selecionada);
    EXPECT_EQ(e[1].Codigo, 1);
    EXPECT_FALSE(e[1].Selecionada);
    f->show();
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/fogerasefip.png"));
    QDir().mkpath(QStringLiteral(PAYMORA_BIN_DIR "/screenshots"));
    SalvaTela(QStringLiteral(PAYMORA_BIN_DIR "/screenshots/fogerasefip.png"));
    f->close();
    esvazia();
}

TEST_F(FormSefip, GerarWithTheValuesDialogWritesTheFileAndCloses)
{
    QPointer<TfoGeraSefip> f = new TfoGeraSefip();
    preenche(f);
    f->evDtaPagFGTS->setText("06/04/2012");
    bool viuDialogo = false;
    QTimer::singleShot(0, [&] {
        TfoGeraSefip_RecebeValoresEmpresa* d = foGeraSefip_RecebeValoresEmpresa;
        ASSERT_NE(d, nullptr);
        viuDialogo = true;
        d->ewTipo->setText("P");
        d->ewCompens->setText("12,50");
        d->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/fogerasefip_valores.png"));
        d->BotaoCalcularFolha->click();
    });
    f->BotaoCalcularFolha->click();
    EXPECT_TRUE(viuDialogo);
    EXPECT_EQ(msgs.texts().last(), "Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT");
    const QList<QByteArray> ls = linhas();
    ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "12", "30", "90"}));
    EXPECT_EQ(Colunas(ls[2], 147, 161), "000000000001250");
    esvazia();
    EXPECT_TRUE(f.isNull());
}

TEST_F(FormSefip, ContinuarWithAnEmptyTipoStaysOpenAndTheCloseBoxLeavesItUnconfirmed)
{
    TfoGeraSefip_RecebeValoresEmpresa d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "Informe os valores:");
    EXPECT_EQ(d.ewLicMat->text(), "0");
    d.BotaoCalcularFolha->click();
    EXPECT_TRUE(d.isVisible());
    // Not a silent button: the box names the field that is missing.
    EXPECT_EQ(msgs.texts(), QStringList{"Preencha o campo \"Tipo - (E/P/A)\" para continuar."});
    msgs.shown.clear();

    d.ewTipo->setText("E");
    d.ewReceita->setText("abc");
    d.BotaoCalcularFolha->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(msgs.texts(), QStringList{"Valor invalido em Receita Evento Desportivo/Patrocinio: abc"});

    d.ewReceita->setText("10,5");
    d.ewInipercom->setText("032012");
    d.close();
    const sefip::RespostaValores r = d.resposta();
    EXPECT_FALSE(r.confirmou);
    EXPECT_EQ(r.textos.ewTipo, "E");
    EXPECT_EQ(r.textos.ewReceita, "10,5");
    EXPECT_EQ(r.textos.ewInipercom, "03/2012");
    sefip::ValoresEmpresa v;
    QString tom;
    EXPECT_EQ(sefip::LeValoresEmpresa(r.textos, &v, &tom), QString());
    EXPECT_EQ(v.ewReceita, Moeda("10.5"));
    EXPECT_EQ(v.ewInipercom, "03/2012");
    EXPECT_EQ(tom, "000");
}

TEST_F(FormSefip, TheMenuCommandIsEnabled)
{
    RegistroForms::instancia().limpa();
    RegistraFormsEstatutarios();
    EXPECT_TRUE(RegistroForms::instancia().registrado("TfoGeraSefip"));
    const ComandoMenu* c = ComandoPorHandler("GeraoSEFIP1Click");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->caminho, (QStringList{"Utilitarios", QString::fromUtf8("Geração SEFIP")}));
    EXPECT_EQ(c->exibicao, ModoExibicao::Modal);
    RegistroForms::instancia().limpa();
}

TEST_F(FormSefip, ARefusedRunLeavesTheFormOpenWithItsValuesForTheNextOne)
{
    QPointer<TfoGeraSefip> f = new TfoGeraSefip();
    preenche(f, "7");
    f->BotaoCalcularFolha->click();
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Empresa responsavel, 007 não localizada!")});
    esvazia();
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->evCod_Recol->text(), "115");

    f->evCod_Res->setText("1");
    QTimer::singleShot(0, [] { foGeraSefip_RecebeValoresEmpresa->close(); });   // the close box
    f->BotaoCalcularFolha->click();
    EXPECT_EQ(msgs.texts().last(), "Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT");
    // Not confirmed: no record 12.
    EXPECT_EQ(tipos(linhas()), (QStringList{"00", "10", "30", "90"}));
    esvazia();
    EXPECT_TRUE(f.isNull());
}

// The next run of a company starts from the values of its last run that passed the checks.
TEST_F(FormSefip, TheLastAcceptedValuesComeBackForTheSameCompanyOnly)
{
    G().CodigoEmpresaLista = 1;
    auto* f = new TfoGeraSefip();
    preenche(f);
    f->evInd_FGTS->setText("4");      // refused by the typed checks: nothing is kept
    f->BotaoCalcularFolha->click();
    EXPECT_EQ(msgs.texts(), QStringList{"Ind. Recolhimento FGTS deve ser 1, 2, 3, 5 ou 6!"});
    f->close();
    esvazia();

    QPointer<TfoGeraSefip> g = new TfoGeraSefip();
    EXPECT_EQ(g->evInd_FGTS->text(), "");
    preenche(g);
    g->evInd_INSS->setText("2");
    g->evDtaPagINSS->setText("20/04/2012");
    QTimer::singleShot(0, [] { foGeraSefip_RecebeValoresEmpresa->close(); });
    g->BotaoCalcularFolha->click();
    EXPECT_EQ(msgs.texts().last(), "Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT");
    esvazia();
    ASSERT_TRUE(g.isNull());

    struct Caso { int empresa; const char* recol; const char* fgts; const char* inss; const char* res; };
    const Caso casos[] = {{1, "115", "1", "2", "1"}, {2, "999", "", "", "999"}};
    for (const Caso& c : casos) {
        G().CodigoEmpresaLista = c.empresa;
        auto* h = new TfoGeraSefip();
        SCOPED_TRACE(c.empresa);
        EXPECT_EQ(h->evCod_Recol->text(), c.recol);
        EXPECT_EQ(h->evModalidade->text(), "");
        EXPECT_EQ(h->evInd_FGTS->text(), c.fgts);
        EXPECT_EQ(h->evInd_INSS->text(), c.inss);
        EXPECT_EQ(h->evCod_Res->text(), c.res);
        EXPECT_EQ(h->evDtaPagINSS->text().remove('/').trimmed(), "");   // dates are typed each month
        h->close();
        esvazia();
    }
}

// What the SEFIP program refuses, through the form: listed in one error box before any file,
// and the form stays open for the correction.
namespace {

struct RecusaSefip {
    const char* nome;
    void (*muda)();
    const char* codigo;   // the collection code typed
    bool duasEmpresas;
    const char* problema;
};

void registro14SemEndereco()
{
    SefipTest::muda(kUm, "CADFUN", {{"CODFUN", "000001"}},
                    {{"ALT_CADAST", "E"}, {"ENDERECO", QVariant()}, {"BAIRRO", QVariant()}, {"CEP", QVariant()},
                     {"CIDADE", QVariant()}, {"UF", QVariant()}});
}

void tomadorDeCnpjErrado()
{
    // Code 150: the taker goes into records 20, 21, 30 and 32.
    SefipTest::muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"COD_RFGTS", "150"}});
    SefipTest::grava(kUm, "TOMADOR", {{"COD_TOMAD", "001"}, {"NOME", "TOMADOR UM"}, {"TIPO", "1"}, {"CGC", "11111111000111"},
                                      {"RETENCAO", 100.0}, {"FATURAS", 1000.0}});
    SefipTest::grava(kUm, "FUNTOMAD", {{"ANOMES", "201203"}, {"CODFUN", "000001"}, {"TOMADOR", "001"},
                                       {"PIS", "10000000016"}, {"VALOR", 2500.0}});
}

const RecusaSefip kRecusasSefip[] = {
    {"SemPis", [] { SefipTest::muda(kUm, "CADFUN", {{"CODFUN", "000001"}}, {{"NR_PIS", QVariant()}}); }, "115", false,
     "funcionário 000001 - ANA LIMA: PIS vazio"},
    // Eleven zeros pass the check digit: the weighted sum 0 gives the digit 0.
    {"PisDeZeros", [] { SefipTest::muda(kUm, "CADFUN", {{"CODFUN", "000001"}}, {{"NR_PIS", 0.0}}); }, "115", false,
     "funcionário 000001 - ANA LIMA: PIS vazio"},
    {"SemNome", [] { SefipTest::muda(kUm, "CADFUN", {{"CODFUN", "000001"}}, {{"NOME", "  "}}); }, "115", false,
     "funcionário 000001: nome vazio"},
    // 12.345.678/0001-95 is right: the last digit 9 is wrong.
    {"CnpjDaFilial", [] { SefipTest::muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"CGC", "12345678000199"}}); }, "115", false,
     "filial 001 - EMPRESA UM LTDA: CNPJ 12345678000199 com dígito verificador inválido"},
    // 55.666.777/0001-81 is right.
    {"CnpjDoResponsavel", [] { SefipTest::muda(kUm, "RESPONSA", {{"COD_RES", "001"}}, {{"CGC", "55666777000122"}}); }, "115",
     false, "responsável 001 - CONTABIL ALFA: CNPJ 55666777000122 com dígito verificador inválido"},
    // 123.456.789-09 is right.
    {"CpfDoResponsavel",
     [] { SefipTest::muda(kUm, "RESPONSA", {{"COD_RES", "001"}}, {{"TIPO", "3"}, {"CGC", "12345678900"}}); }, "115", false,
     "responsável 001 - CONTABIL ALFA: CPF 12345678900 com dígito verificador inválido"},
    // 11.111.111/0001-91 is right.
    {"CnpjDoTomador", tomadorDeCnpjErrado, "150", false,
     "tomador 001 - TOMADOR UM: CNPJ 11111111000111 com dígito verificador inválido"},
    {"Registro14SemEndereco", registro14SemEndereco, "115", false,
     "funcionário 000001 - ANA LIMA: endereço do registro 14 sem logradouro, bairro, CEP, cidade, UF"},
    {"DuasEmpresasDeUmCnpj", [] { SefipTest::muda(kDois, "FILIAL", {{"CODIGO", "001"}}, {{"CGC", "12345678000195"}}); }, "115",
     true,
     "empresas 1 - EMPRESA UM LTDA e 2 - EMPRESA DOIS LTDA: mesma inscrição 12345678000195 (o arquivo teria a empresa duas vezes)"},
    // A worker whose position is missing would be left out of a file that says it succeeded.
    {"CargoNaoCadastrado", [] { SefipTest::muda(kUm, "CADFUN", {{"CODFUN", "000001"}}, {{"CARGO", 999}}); }, "115", false,
     "Cargo Nao Cadastrado no funcionário 000001-999"},
    // 01.234.567/0001-95 without its leading zero: record 10 would call it a CEI, the others a CNPJ.
    {"CgcDe13Digitos", [] { SefipTest::muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"CGC", "1234567000195"}}); }, "115", false,
     "filial 001 - EMPRESA UM LTDA: CGC 1234567000195 com 13 dígitos (o CNPJ tem 14 e o CEI 12)"},
    // 1234567890-10 is right.
    {"CeiDaFilial", [] { SefipTest::muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"CGC", "123456789012"}}); }, "115", false,
     "filial 001 - EMPRESA UM LTDA: CEI 123456789012 com dígito verificador inválido"},
    {"EnderecoDoResponsavel",
     [] { SefipTest::muda(kUm, "RESPONSA", {{"COD_RES", "001"}}, {{"ENDERECO", QVariant()}, {"BAIRRO", "  "}, {"UF", "XX"}}); },
     "115", false,
     "responsável 001 - CONTABIL ALFA: endereço do registro 00 sem logradouro, bairro\n"
     "responsável 001 - CONTABIL ALFA: UF XX do registro 00 inválida"},
    {"EnderecoDaFilial",
     [] { SefipTest::muda(kUm, "FILIAL", {{"CODIGO", "001"}}, {{"FIL_CIDADE", QVariant()}, {"FIL_CEP", "00000000"}}); }, "115",
     false,
     "filial 001 - EMPRESA UM LTDA: endereço do registro 10 sem cidade\n"
     "filial 001 - EMPRESA UM LTDA: CEP 00000000 do registro 10 inválido"},
    // A letter of no code page's alphabet would go into the file as "?".
    {"NomeComLetraQueOArquivoNaoTem", [] { SefipTest::muda(kUm, "CADFUN", {{"CODFUN", "000001"}}, {{"NOME", "ANA 李 LIMA"}}); },
     "115", false, "funcionário 000001 - ANA 李 LIMA: nome com caracteres que o arquivo não tem: 李"},
    {"CepEUfDoRegistro14",
     [] {
         SefipTest::muda(kUm, "CADFUN", {{"CODFUN", "000001"}},
                         {{"ALT_CADAST", "E"}, {"ENDERECO", "RUA B 2"}, {"BAIRRO", "CENTRO"}, {"CEP", "00000000"},
                          {"CIDADE", "SANTOS"}, {"UF", "XX"}});
     },
     "115", false,
     "funcionário 000001 - ANA LIMA: CEP 00000000 do registro 14 inválido\n"
     "funcionário 000001 - ANA LIMA: UF XX do registro 14 inválida"},
};

class FormSefipRecusa : public FormSefip, public ::testing::WithParamInterface<RecusaSefip> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Casos, FormSefipRecusa, ::testing::ValuesIn(kRecusasSefip),
                         [](const ::testing::TestParamInfo<RecusaSefip>& i) { return std::string(i.param.nome); });

TEST_P(FormSefipRecusa, IsListedAndNoFileIsWritten)
{
    const RecusaSefip& c = GetParam();
    G().CodigoEmpresaLista = 1;
    c.muda();
    QPointer<TfoGeraSefip> f = new TfoGeraSefip();
    preenche(f);
    f->evCod_Recol->setText(c.codigo);
    f->evDtaPagFGTS->setText("06/04/2012");
    if (c.duasEmpresas) f->JvDBGrid1->marca(1, true);
    // The last good file stays byte for byte.
    const QByteArray anterior = "ARQUIVO ANTERIOR\r\n";
    writeHostFile(prefix.host("c/CAIXA/SEFIP/SEFIP.TXT"), anterior);
    bool dialogo = false;
    QTimer::singleShot(0, [&] {
        if (foGeraSefip_RecebeValoresEmpresa) {
            dialogo = true;
            foGeraSefip_RecebeValoresEmpresa->close();
        }
    });
    f->BotaoCalcularFolha->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogo);
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Dados que o arquivo SEFIP não aceita; nenhum arquivo foi gravado:\n") +
                                        QString::fromUtf8(c.problema)});
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(saida(), anterior);
    EXPECT_EQ(linhasSefipDb(kUm), 0);
    esvazia();
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(f->isVisible());
    f->close();
    esvazia();
}

// The masked edits of the form and of its values dialog follow the click rule of every masked
// edit: a click into an empty mask starts at its first position, so what is typed next is
// neither lost nor scrambled.
TEST_F(FormSefip, TheMaskedEditsFillFromTheirStartAfterAClick)
{
    QPointer<TfoGeraSefip> f = new TfoGeraSefip();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    auto* valores = new TfoGeraSefip_RecebeValoresEmpresa(f);
    valores->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(valores));
    struct Caso {
        QWidget* janela;
        const char* nome;
        const char* digitado;
        const char* texto;
    };
    const Caso casos[] = {
        {f, "eMCompetencia", "032026", "03/2026"},
        {valores, "ewIniPerPle", "012026", "01/2026"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.janela));
        auto* e = c.janela->findChild<QLineEdit*>(c.nome);
        ASSERT_TRUE(e);
        e->clear();
        f->evCod_Recol->setFocus();
        valores->findChild<QLineEdit*>("ewLicMat")->setFocus();
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 8, e->height() / 2));
        QTest::keyClicks(e, QString::fromLatin1(c.digitado));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.texto));
    }
    // The FGTS collection date too.
    for (QLineEdit* e : f->findChildren<QLineEdit*>())
        if (e->inputMask().startsWith("99/99/9999")) {
            f->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            e->clear();
            f->evCod_Recol->setFocus();
            QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 8, e->height() / 2));
            QTest::keyClicks(e, "07042026");
            EXPECT_EQ(e->text(), "07/04/2026") << e->objectName().toStdString();
        }
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/fogerasefip_mascaras.png"));
    valores->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/fogerasefip_valores_mascaras.png"));
    valores->close();
    f->close();
    esvazia();
}

// A 13th salary paid in the month outside the 13th-salary payroll (an advance asked for with
// the vacation, which the month then brings in, or typed in the month) is 13th-salary pay:
// record 30 declares it in 183-197, not in the remuneration without the 13th, which would
// charge its INSS now and again in December. 168-182 then equals the month's INSS base, and
// the two fields still add up to the FGTS base.
TEST_F(FormSefip, AThirteenthPaidOutsideTheThirteenthPayrollIsDeclaredAsThirteenth)
{
    grava(kUm, "FIXAOCOR", {{"FCODIGO", "059"}, {"FHISTORICO", "359"}});
    grava(kUm, "HISTFP", {{"HCODIGO", "359"}, {"HNOME", "ADIANTAMENTO 13o SALARIO"}, {"HPRODESC", 1}, {"HFLAGINPS", 0},
                          {"HFLAGFGTS", 1}});
    grava(kUm, "HISTFP", {{"HCODIGO", "352"}, {"HNOME", "13o SALARIO"}, {"HPRODESC", 1}, {"HFLAGINPS", 2}, {"HFLAGFGTS", 1}});
    // Items of the month's FGTS base that are not 13th salary stay where they were.
    grava(kUm, "HISTFP", {{"HCODIGO", "301"}, {"HNOME", "SALARIO FAMILIA"}, {"HPRODESC", 1}, {"HFLAGINPS", 0}, {"HFLAGFGTS", 0}});
    grava(kUm, "HISTFP", {{"HCODIGO", "101"}, {"HNOME", "HORAS NORMAIS"}, {"HPRODESC", 1}, {"HFLAGINPS", 1}, {"HFLAGFGTS", 1}});
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, const char*>> linhas;   // item, payroll type of the 2250.00
    };
    const Caso casos[] = {
        // The vacation payroll's advance, brought into the month by the vacation import.
        {"adiantamento com as ferias", {{"359", "I"}, {"359", "F"}}},
        {"adiantamento na folha do mes", {{"359", "F"}}},
        {"13o digitado na folha do mes", {{"352", "F"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        plat::Query limpa(kUm);
        limpa.setSql("DELETE FROM OCORRENC WHERE CODFUN = '000005'");
        limpa.execSQL();
        limpa.setSql("DELETE FROM CADFUN WHERE CODFUN = '000005'");
        limpa.execSQL();
        funcionario(kUm, "000005", "PEDRO HENRIQUE LIMA", 10000000032.0);
        lancamento(kUm, "000005", "101", 5291.48);
        lancamento(kUm, "000005", "313", 5291.48);    // INSS base
        lancamento(kUm, "000005", "331", 7541.48);    // FGTS base: the salary and the 2250.00
        for (const auto& [item, tipo] : c.linhas) lancamento(kUm, "000005", item, 2250.00, tipo);

        msgs.shown.clear();
        geraPeloFormulario();
        ASSERT_FALSE(msgs.texts().isEmpty());
        EXPECT_EQ(msgs.texts().last(), "Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT");
        const QList<QByteArray> ls = linhas();
        ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "30", "30", "90"}));
        const QByteArray& pedro = ls[3];
        ASSERT_EQ(Colunas(pedro, 54, 72), "PEDRO HENRIQUE LIMA");
        // 5291.48 + 2250.00 = 7541.48, the FGTS base.
        ConfereFatias(pedro, {{168, 182, "000000000529148"}, {183, 197, "000000000225000"}});
        // The other worker, without any 13th salary, keeps her whole FGTS base.
        ConfereFatias(ls[2], {{168, 182, "000000000250000"}, {183, 197, "000000000000000"}});
    }
}

// A ticked company the run passes over (another collection code, a branch of type "E") is
// named with its reason in the closing box: the file holds the other company only.
TEST_F(FormSefip, TheClosingBoxNamesEachTickedCompanyLeftOut)
{
    funcionario(kDois, "000001", "BRUNO DIAS", 10000000024.0);
    lancamento(kDois, "000001", "331", 1800.00);
    struct Caso {
        plat::FieldValues filial;
        const char* motivo;
    };
    const Caso casos[] = {
        {{{"COD_RFGTS", "150"}}, "2 - EMPRESA DOIS LTDA: codigo de recolhimento FGTS \"150\" diferente de 115"},
        {{{"COD_RFGTS", "115"}, {"TIPO_FOL", "E"}}, "2 - EMPRESA DOIS LTDA: tipo de folha E"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.motivo);
        muda(kDois, "FILIAL", {{"CODIGO", "001"}}, c.filial);
        msgs.shown.clear();
        geraPeloFormulario({1});
        ASSERT_FALSE(msgs.shown.empty());
        EXPECT_EQ(msgs.texts().last(), QString::fromUtf8("Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT\n\n"
                                                         "Empresas marcadas que ficaram fora do arquivo:\n") +
                                           QString::fromUtf8(c.motivo));
        EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Warning);
        const QList<QByteArray> ls = linhas();
        ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "30", "90"}));
        EXPECT_EQ(Colunas(ls[1], 4, 17), "12345678000195");
    }
}

// The file is in Windows-1252: a name's letters that it lacks are written without their
// accent, as a Polish "Ł" is "L", beside the accents it has ("É" its own byte 0xC9).
TEST_F(FormSefip, ANameIsWrittenWithTheLettersOfTheFilesCodePage)
{
    muda(kUm, "CADFUN", {{"CODFUN", "000001"}}, {{"NOME", QString::fromUtf8("ŁUCJA MAŁECKA JOSÉ")}});
    geraPeloFormulario();
    EXPECT_EQ(msgs.texts().last(), "Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT");
    const QList<QByteArray> ls = linhas();
    ASSERT_EQ(tipos(ls), (QStringList{"00", "10", "30", "90"}));
    EXPECT_EQ(ls[2].mid(53, 20), QByteArray("LUCJA MALECKA JOS\xC9  "));
}

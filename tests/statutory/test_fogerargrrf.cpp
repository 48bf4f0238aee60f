// The GRRF form as the user sees it: opened from the menu, its defaults and grid, "Gerar".
#include "grrffixture.h"
#include "shell/comandos.h"
#include "shell/fomenufolha.h"
#include "statutory/fogerargrrf.h"
#include "statutory/registro.h"
#include "support/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "data/controls/dbcontrols.h"

namespace {
// Adds to the GRRF data what the form needs: a company list, a logged-in user and one employee.
// The form registry is shared by the whole process, so it is emptied before and after each test;
// otherwise a registration made by one test would enable menu commands in the next.
class FormGrrfTest : public GrrfTest {
protected:
    void SetUp() override
    {
        GrrfTest::SetUp();
        RegistroForms::instancia().limpa();
        // The company list: the logged-in company is the second row.
        plat::forceDirectories(plat::installDir());
        schema::criaTabelas(plat::installDir(), {schema::tabelaEmpresaFolha()});
        // List codes and folder numbers are crossed on purpose of the checks: code 1 points to
        // folder 2 and code 2 to folder 1. A mix-up of the two numbers therefore shows.
        grava(plat::installDir(), "empresaFOLHA", {{"Codigo", 1}, {"Nome", "EMPRESA DOIS"}, {"Diretorio", diretorio(2)}});
        grava(plat::installDir(), "empresaFOLHA", {{"Codigo", 2}, {"Nome", "EMPRESA UM"}, {"Diretorio", diretorio(1)}});
        G().NivelUsuario = QStringLiteral("SUP");
        G().CodigoEmpresaLista = 2;
        // Goes into folder 1, the one of the logged-in company.
        funcionario(1, "000001", "12000000012");
    }
    void TearDown() override { RegistroForms::instancia().limpa(); }
};
} // namespace

TEST_F(FormGrrfTest, TheMenuCommandOpensTheFormWhichStaysOpenAfterARun)
{
    RegistraFormsEstatutarios();
    const ComandoMenu* c = ComandoPorHandler("GeraoGRRF1Click");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->caminho, QString::fromUtf8("Utilitarios|Geração GRRF").split('|'));
    EXPECT_TRUE(RegistroForms::instancia().registrado("TfoGerarGRRF"));

    // Filled inside the modal loop and checked after it, once the form has closed.
    bool modal = false, abertoDepois = false;
    QString titulo;
    QStringList padroes, grade;
    // ExecutaComando does not return while the form is open. The timer is queued first and fires
    // inside the form's own event loop, where it can act as the user.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TfoGerarGRRF*>(QApplication::activeModalWidget());
        // With another window, or none, the variables keep their empty values and the checks after
        // the loop fail.
        if (!ModalEsperada(f)) return;
        modal = f->isModal();
        titulo = f->windowTitle();
        padroes = {f->evDtaPagFgts->text(), f->evInicio->text(), f->evFinal->text(), f->evCod_Res->text(),
                   f->evCodSaque->text(), f->chkMesAnterior->text(), f->chkwVariasEmp->text(),
                   f->BotaoCalcularFolha->text(), f->Button2->text()};
        // Each row becomes one text of tick, code and name, such as "x 2 EMPRESA UM".
        for (int i = 0; i < f->JvDBGrid1->rowCount(); ++i)
            grade << QStringLiteral("%1 %2 %3")
                         .arg(f->JvDBGrid1->item(i, 0)->checkState() == Qt::Checked ? "x" : "-",
                              f->JvDBGrid1->item(i, 1)->text(), f->JvDBGrid1->item(i, 2)->text());
        f->evDtaPagFgts->setText("06/04/2026");
        f->evDtaAvPrev->setText("16/02/2026");
        f->evCodSaque->setText("01");
        f->chkMesAnterior->setChecked(true);
        f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/fogerargrrf.png"));
        // The click runs the whole generation before it returns, so the next line tells whether
        // the run closed the form.
        f->BotaoCalcularFolha->click();
        abertoDepois = f->isVisible();
        // Closes the form and so ends the modal loop; without it ExecutaComando would not come
        // back.
        f->Button2->click();
    });
    // A QPointer turns null when its widget is destroyed, which the end of the test relies on.
    const QPointer<QWidget> form = ExecutaComando(*c);
    EXPECT_TRUE(modal);
    EXPECT_EQ(titulo, "Tovian - Gerar GRRF:");
    EXPECT_EQ(padroes, (QStringList{"//", "00000000000", "99999999999", "999", "", QString::fromUtf8("Mês Anterior"),
                                    "Proc.Varias Empresas", "Gerar", "Fechar"}));
    // The logged-in company comes first and ticked although it is second in the list.
    EXPECT_EQ(grade, (QStringList{"x 2 EMPRESA UM", "- 1 EMPRESA DOIS"}));
    EXPECT_TRUE(abertoDepois);
    // The file written is said, with the system's own path of it.
    EXPECT_EQ(msgs.texts(), QStringList{"Arquivo gerado com sucesso!\n\nc:\\CAIXA\\GRRF\\GRRF.TXT"});
    const QList<QByteArray> ls = linhas(arquivoGrrf());
    ASSERT_EQ(ls.size(), 4);
    // mid counts from 0, so this is columns 173 to 175: the withdrawal code typed as "01", filled
    // with a blank to three.
    EXPECT_EQ(ls[2].mid(172, 3), "01 ");
    // A deferred delete waits for the event loop, which no longer runs here; sending it by hand
    // lets the form go before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(RegistroForms::instancia().formAtual("TfoGerarGRRF"), nullptr);
}

// Reads the form without showing it. The ticks are swapped against the default, so the result can
// come only from the grid and not from the logged-in company. An unticked row stays in the list
// with Selecionada false.
TEST_F(FormGrrfTest, TheTicksOfTheGridChooseTheCompanies)
{
    TfoGerarGRRF f;
    f.JvDBGrid1->item(0, 0)->setCheckState(Qt::Unchecked);
    f.JvDBGrid1->item(1, 0)->setCheckState(Qt::Checked);
    f.evCod_Res->setText("12");
    const grrf::FormularioGrrf x = f.formulario();
    ASSERT_EQ(x.empresas.size(), 2u);
    EXPECT_FALSE(x.empresas[0].Selecionada);
    EXPECT_EQ(x.empresas[1].Codigo, 1);
    EXPECT_TRUE(x.empresas[1].Selecionada);
    // Row 1 is list code 1, whose folder is number 2.
    EXPECT_EQ(x.empresas[1].Diretorio, diretorio(2));
    EXPECT_EQ(x.evCod_Res, "12");
    EXPECT_EQ(x.evDtaPagFgts, "//");   // the bare mask
}

TEST_F(FormGrrfTest, TheRegistrationEnablesTheMenuCommand)
{
    // Built before the registration: a menu already in existence must follow it, without being
    // made again.
    TfoMenuFolha menu;
    EXPECT_FALSE(menu.acao("GeraoGRRF1Click")->isEnabled());
    RegistraFormsEstatutarios();
    EXPECT_TRUE(menu.acao("GeraoGRRF1Click")->isEnabled());
    EXPECT_TRUE(menu.acao("GeraoSEFIP1Click")->isEnabled());
}

// What the GRRF program refuses, through the form: listed in one error box before any file,
// and the form stays open.
namespace {

// One refusal: muda spoils the good data in one way and problema is the text expected below the
// heading. Where a case gives two problems, they are joined by a line break in the order they are
// reported.
struct RecusaGrrf {
    const char* nome;
    // A plain function pointer, so the lambdas of the table can capture nothing; they reach the
    // data through static methods of the fixture.
    void (*muda)();
    const char* problema;
};

void duasEmpresasDeUmCnpj()
{
    // The same CNPJ as company 1. The folder made here is also what tells the test to tick the
    // second row.
    GrrfTest::criaEmpresa(2, QStringLiteral("12345678000195"));
    GrrfTest::funcionario(2, "000001", "12000000020");
}

// Each case must give its own message and no other. For the CNPJ 12345678000195 the weighted sums
// are 222 and 237, with remainders 2 and 6 by 11, hence the digits 9 and 5; ending in 99, just the
// second is wrong. A CGC of 13 digits is reported for its length alone, without a check digit
// message. A field holding one blank counts as missing, while a CEP of zeros is filled but
// invalid.
const RecusaGrrf kRecusasGrrf[] = {
    {"SemPis", [] { GrrfTest::altera(GrrfTest::pasta(1), "UPDATE CADFUN SET NR_PIS = NULL"); },
     "funcionário 000001 - FUNCIONARIO 000001: PIS vazio"},
    // Eleven zeros pass the check digit: the weighted sum 0 gives the digit 0.
    {"PisDeZeros", [] { GrrfTest::altera(GrrfTest::pasta(1), "UPDATE CADFUN SET NR_PIS = 0"); },
     "funcionário 000001 - FUNCIONARIO 000001: PIS vazio"},
    {"SemNome", [] { GrrfTest::altera(GrrfTest::pasta(1), "UPDATE CADFUN SET NOME = NULL"); }, "funcionário 000001: nome vazio"},
    // 123.456.789-09 is right.
    {"CpfDoFuncionario", [] { GrrfTest::altera(GrrfTest::pasta(1), "UPDATE CADFUN SET NR_CPF = 12345678900"); },
     "funcionário 000001 - FUNCIONARIO 000001: CPF 12345678900 com dígito verificador inválido"},
    // 12.345.678/0001-95 is right.
    {"CnpjDaFilial", [] { GrrfTest::altera(GrrfTest::pasta(1), "UPDATE FILIAL SET CGC = '12345678000199'"); },
     "filial 001 - EMPRESA GRRF 1 LTDA: CNPJ 12345678000199 com dígito verificador inválido"},
    // 11.222.333/0001-81 is right.
    {"CnpjDoResponsavel", [] { GrrfTest::altera(GrrfTest::pasta(1), "UPDATE RESPONSA SET CGC = '11222333000182'"); },
     "responsável 999 - CONTABILIDADE EXEMPLO: CNPJ 11222333000182 com dígito verificador inválido"},
    {"DuasEmpresasDeUmCnpj", duasEmpresasDeUmCnpj,
     "empresas 2 - EMPRESA UM e 1 - EMPRESA DOIS: mesma inscrição 12345678000195 (o arquivo teria a empresa duas vezes)"},
    // 01.234.567/0001-95 without its leading zero: written as a CNPJ with a wrong check digit.
    {"CgcDe13Digitos", [] { GrrfTest::altera(GrrfTest::pasta(1), "UPDATE FILIAL SET CGC = '1234567000195'"); },
     "filial 001 - EMPRESA GRRF 1 LTDA: CGC 1234567000195 com 13 dígitos (o CNPJ tem 14 e o CEI 12)"},
    // 1234567890-10 is right.
    {"CeiDaFilial", [] { GrrfTest::altera(GrrfTest::pasta(1), "UPDATE FILIAL SET CGC = '123456789012'"); },
     "filial 001 - EMPRESA GRRF 1 LTDA: CEI 123456789012 com dígito verificador inválido"},
    {"EnderecoDoResponsavel",
     [] { GrrfTest::altera(GrrfTest::pasta(1), "UPDATE RESPONSA SET BAIRRO = NULL, CIDADE = ' ', CEP = '00000000'"); },
     "responsável 999 - CONTABILIDADE EXEMPLO: endereço do registro 00 sem bairro, cidade\n"
     "responsável 999 - CONTABILIDADE EXEMPLO: CEP 00000000 do registro 00 inválido"},
    {"EnderecoDaFilial", [] { GrrfTest::altera(GrrfTest::pasta(1), "UPDATE FILIAL SET FIL_ENDERE = NULL, FIL_ESTADO = 'XX'"); },
     "filial 001 - EMPRESA GRRF 1 LTDA: endereço do registro 10 sem logradouro\n"
     "filial 001 - EMPRESA GRRF 1 LTDA: UF XX do registro 10 inválida"},
};

class FormGrrfRecusa : public FormGrrfTest, public ::testing::WithParamInterface<RecusaGrrf> {};

} // namespace

// The case name becomes the end of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Casos, FormGrrfRecusa, ::testing::ValuesIn(kRecusasGrrf),
                         [](const ::testing::TestParamInfo<RecusaGrrf>& i) { return std::string(i.param.nome); });

TEST_P(FormGrrfRecusa, IsListedAndNoFileIsWritten)
{
    // Runs before the form exists, so the form and the run both see the changed data.
    GetParam().muda();
    TfoGerarGRRF f;
    f.show();
    f.evDtaPagFgts->setText("06/04/2026");
    f.evDtaAvPrev->setText("16/02/2026");
    // The second company only where the case made its folder.
    if (plat::dirExists(pasta(2))) f.JvDBGrid1->item(1, 0)->setCheckState(Qt::Checked);
    // The last good file stays byte for byte.
    const QByteArray anterior = "ARQUIVO ANTERIOR\r\n";
    // Written through the same path function the program uses, so it is the very file a run would
    // replace.
    writeHostFile(plat::hostPath(grrf::ArquivoGrrf()), anterior);
    f.BotaoCalcularFolha->click();
    // The whole list is compared: exactly one box, with every problem in it, and no success
    // message after it.
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Dados que o arquivo GRRF não aceita; nenhum arquivo foi gravado:\n") +
                                        QString::fromUtf8(GetParam().problema)});
    // Stops here if no box came, since the next line reads the first one.
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(arquivoGrrf(), anterior);
    // The refusal also comes before any row is stored in the GRRF table.
    EXPECT_TRUE(grrfDb().isEmpty());
    EXPECT_TRUE(f.isVisible());
}

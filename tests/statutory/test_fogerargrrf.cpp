// The GRRF form as the user sees it: opened from the menu, its defaults and grid, "Gerar".
#include "grrffixture.h"
#include "shell/comandos.h"
#include "shell/fomenufolha.h"
#include "statutory/fogerargrrf.h"
#include "statutory/registro.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "platform/dbcontrols.h"

namespace {
class FormGrrfTest : public GrrfTest {
protected:
    void SetUp() override
    {
        GrrfTest::SetUp();
        RegistroForms::instancia().limpa();
        // The company list: the logged-in company is the second row.
        plat::forceDirectories(plat::installDir());
        schema::criaTabelas(plat::installDir(), {schema::tabelaEmpresaFolha()});
        grava(plat::installDir(), "empresaFOLHA", {{"Codigo", 1}, {"Nome", "EMPRESA DOIS"}, {"Diretorio", diretorio(2)}});
        grava(plat::installDir(), "empresaFOLHA", {{"Codigo", 2}, {"Nome", "EMPRESA UM"}, {"Diretorio", diretorio(1)}});
        G().NivelUsuario = QStringLiteral("SUP");
        G().CodigoEmpresaLista = 2;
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

    bool modal = false, abertoDepois = false;
    QString titulo;
    QStringList padroes, grade;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TfoGerarGRRF*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        modal = f->isModal();
        titulo = f->windowTitle();
        padroes = {f->evDtaPagFgts->text(), f->evInicio->text(), f->evFinal->text(), f->evCod_Res->text(),
                   f->evCodSaque->text(), f->chkMesAnterior->text(), f->chkwVariasEmp->text(),
                   f->BotaoCalcularFolha->text(), f->Button2->text()};
        for (int i = 0; i < f->JvDBGrid1->rowCount(); ++i)
            grade << QStringLiteral("%1 %2 %3")
                         .arg(f->JvDBGrid1->item(i, 0)->checkState() == Qt::Checked ? "x" : "-",
                              f->JvDBGrid1->item(i, 1)->text(), f->JvDBGrid1->item(i, 2)->text());
        f->evDtaPagFgts->setText("06/04/2026");
        f->evDtaAvPrev->setText("16/02/2026");
        f->evCodSaque->setText("01");
        f->chkMesAnterior->setChecked(true);
        f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/fogerargrrf.png"));
        f->BotaoCalcularFolha->click();
        abertoDepois = f->isVisible();
        f->Button2->click();
    });
    const QPointer<QWidget> form = ExecutaComando(*c);
    EXPECT_TRUE(modal);
    EXPECT_EQ(titulo, "Tovian - Gerar GRRF:");
    EXPECT_EQ(padroes, (QStringList{"//", "00000000000", "99999999999", "999", "", QString::fromUtf8("Mês Anterior"),
                                    "Proc.Varias Empresas", "Gerar", "Fechar"}));
    EXPECT_EQ(grade, (QStringList{"x 2 EMPRESA UM", "- 1 EMPRESA DOIS"}));
    EXPECT_TRUE(abertoDepois);
    // The file written is said, with the system's own path of it.
    EXPECT_EQ(msgs.texts(), QStringList{"Arquivo gerado com sucesso!\n\nc:\\CAIXA\\GRRF\\GRRF.TXT"});
    const QList<QByteArray> ls = linhas(arquivoGrrf());
    ASSERT_EQ(ls.size(), 4);
    EXPECT_EQ(ls[2].mid(172, 3), "01 ");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(RegistroForms::instancia().formAtual("TfoGerarGRRF"), nullptr);
}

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
    EXPECT_EQ(x.empresas[1].Diretorio, diretorio(2));
    EXPECT_EQ(x.evCod_Res, "12");
    EXPECT_EQ(x.evDtaPagFgts, "//");   // the bare mask
}

TEST_F(FormGrrfTest, TheRegistrationEnablesTheMenuCommand)
{
    TfoMenuFolha menu;
    EXPECT_FALSE(menu.acao("GeraoGRRF1Click")->isEnabled());
    RegistraFormsEstatutarios();
    EXPECT_TRUE(menu.acao("GeraoGRRF1Click")->isEnabled());
    EXPECT_TRUE(menu.acao("GeraoSEFIP1Click")->isEnabled());
}

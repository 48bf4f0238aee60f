// The monthly calculation form as a thin view: the range preset from the chooser, the run with
// its closing box and log, the calling contract through the form.
#include "calcfixture.h"

#include "calculation/focalculosfolha.h"
#include "calculation/registro.h"
#include "shell/comandos.h"
#include "shell/globais.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

class FormCalculoTest : public CalcTest {
protected:
    void SetUp() override
    {
        CalcTest::SetUp();
        funcionario("000001");
        funcionario("000002", {{"NOME", "MARIA"}});
        item("604", {{"HPARAMETRO", 3}});
        evento("000001", "604", 0, 20);
        evento("000002", "604", 0, 30);
        evento("000002", "999", 0, 1);
    }
    plat::ScriptedMessages caixas;
};

TEST_F(FormCalculoTest, FromTheMenuTheRangeIsTheEmployeeChosenLastAndTheRunEndsWithItsBox)
{
    G().CodFunEscolhido = QStringLiteral("000002");
    auto* f = new TfoCalculosFolha();
    EXPECT_EQ(foCalculosFolha.data(), f);
    EXPECT_EQ(f->eFtCodInicial->text(), QStringLiteral("000002"));
    EXPECT_EQ(f->eFtCodFinal->text(), QStringLiteral("000002"));
    EXPECT_EQ(f->DbTipoFolha->text(), QStringLiteral("F"));
    EXPECT_EQ(f->DbDataFolha->text(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(f->TipoFolhaCalculo, QStringLiteral("F"));
    f->show();
    f->BotaoCalcularFolha->click();
    EXPECT_EQ(caixas.texts(), QStringList{QString::fromUtf8("Procedimento concluído!")});
    EXPECT_EQ(f->Memo1->toPlainText(), QString::fromUtf8("Histórico da ocorrencia não localizado: 999"));
    EXPECT_EQ(f->ProgressBar2->value(), 2);
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"604", "0.00", "20.00", "", ""}}));
    EXPECT_EQ(linhas("000002").front(), (Linha{"604", "0.00", "30.00", "CC01", ""}));
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/calculos_folha.png"));
    f->Button2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(foCalculosFolha.isNull());
}

TEST_F(FormCalculoTest, DrivenByAnotherCalculationItShowsNoClosingBox)
{
    auto* f = new TfoCalculosFolha();
    f->eFtCodInicial->setText(QStringLiteral("000001"));
    f->eFtCodFinal->setText(QStringLiteral("000001"));
    f->ChamadaExterna = true;
    f->ModoCalculo = 1;
    f->TipoFolhaCalculo = QStringLiteral("D");
    f->BotaoCalcularFolha->click();
    EXPECT_EQ(f->TipoFolhaCalculo, QStringLiteral("F"));
    EXPECT_EQ(f->motor().estado.ModoCalculo, 1);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(caixas.texts().isEmpty());
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"604", "0.00", "20.00", "CC01", ""}}));
    EXPECT_EQ(linhas("000002").front(), (Linha{"604", "0.00", "30.00", "", ""}));
}

TEST_F(FormCalculoTest, AnErrorOfTheRunGoesToTheErrorBox)
{
    auto* f = new TfoCalculosFolha();
    f->motor().passosGerados[0].executa = [](MotorCalculo&) { throw plat::DbError(QStringLiteral("Disco cheio")); };
    f->BotaoCalcularFolha->click();
    ASSERT_EQ(caixas.shown.size(), 1u);
    EXPECT_EQ(caixas.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(caixas.shown[0].text, QStringLiteral("Disco cheio"));
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FormCalculoTest, TheMenuCommandIsEnabledByTheRegistration)
{
    RegistroForms::instancia().limpa();
    RegistraFormsCalculo();
    EXPECT_TRUE(RegistroForms::instancia().registrado(QStringLiteral("TfoCalculosFolha")));
    RegistroForms::instancia().limpa();
}

TEST_F(FormCalculoTest, TheRangeTypedIsKeptForTheNextOpeningUnlessAnEmployeeWasChosen)
{
    // The placement and the edits are stored when the shown form goes away.
    auto* f = new TfoCalculosFolha();
    f->show();
    f->eFtCodInicial->setText(QStringLiteral("000001"));
    f->eFtCodFinal->setText(QStringLiteral("000009"));
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = new TfoCalculosFolha();
    EXPECT_EQ(f->eFtCodInicial->text(), QStringLiteral("000001"));
    EXPECT_EQ(f->eFtCodFinal->text(), QStringLiteral("000009"));
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    G().CodFunEscolhido = QStringLiteral("000002");
    f = new TfoCalculosFolha();
    EXPECT_EQ(f->eFtCodInicial->text(), QStringLiteral("000002"));
    EXPECT_EQ(f->eFtCodFinal->text(), QStringLiteral("000002"));
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

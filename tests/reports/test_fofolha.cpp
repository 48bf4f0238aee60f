// The payroll sheet form, headless: the menu opens it, its boxes print the golden sheet,
// a bad number is refused, and the order and range are remembered.
#include "folhafixture.h"

#include "reports/foemifolhadepagamento.h"
#include "reports/grupoopcoes.h"
#include "reports/registro.h"

#include "shell/comandos.h"
#include "shell/fomenufolha.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

// Exercises the payroll sheet form as a user would, by filling boxes and clicking buttons, on the
// fixture's company folder with a recorded output and recorded messages. One path goes from the
// menu command through the form registry to a modal form. Another goes from the boxes to a printed
// sheet compared with a golden file, or to a refusal message. The registry is a single shared
// object, so it is emptied around the tests that use it. A form's remembered order and range are
// read back by the next form that is constructed.
class FoFolhaTest : public FolhaTest {
protected:
    ~FoFolhaTest() override { RegistroForms::instancia().limpa(); }
};

TEST_F(FoFolhaTest, TheMenuCommandIsEnabledAndOpensTheModalForm)
{
    // The command is enabled only while its form is registered, so the check for the disabled
    // state needs an empty registry.
    RegistroForms::instancia().limpa();
    auto* menu = new TfoMenuFolha;
    menu->encerrarAplicacao = [] {};
    const QString handler = "EmissodeFolhadePagamento1Click";
    ASSERT_NE(menu->acao(handler), nullptr);
    EXPECT_FALSE(menu->acao(handler)->isEnabled());
    RegistraFormsRelatorios();
    EXPECT_TRUE(menu->acao(handler)->isEnabled());
    QString classe, caption;
    // executa blocks inside the modal form's own event loop, so the inspection is queued
    // beforehand and runs once that loop starts. It has to click Button2 as well, or the loop
    // would not end. The strings are copied out because the form is gone when they are compared.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        classe = w->metaObject()->className();
        caption = w->windowTitle();
        if (auto* f = qobject_cast<TfoEmiFolhadePagamento*>(w)) f->Button2->click();
    });
    menu->executa(handler);
    EXPECT_EQ(classe, "TfoEmiFolhadePagamento");
    EXPECT_EQ(caption, "Emissao da Folha de Pagamento");
    // Deferred deletions wait for an event loop, and none runs here. Delivering them by hand lets
    // the registry check below see the form's real end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RegistroForms::instancia().formAtual("TfoEmiFolhadePagamento"), nullptr);
    delete menu;
}

TEST_F(FoFolhaTest, PrintingThroughTheBoxesGivesTheGoldenSheet)
{
    DadosFolhaGeral();
    QPointer<TfoEmiFolhadePagamento> f = new TfoEmiFolhadePagamento();
    EXPECT_EQ(f->L_eFtInicio->text(), "Codigo Inicial:");
    EXPECT_EQ(f->eFtInicio->text(), "000001");
    EXPECT_EQ(f->eFtFinal->text(), "999999");
    // An index of -1 means that no option is selected.
    EXPECT_EQ(f->RadioGroup1->itemIndex(), -1);
    EXPECT_EQ(f->ewOper_Outro->currentText(), "");
    f->ePercProlabore->setText("20");
    f->eValorProlabore->setText("1.000,00");
    f->ewDescrOutr->setText("Compensacao GPS");
    f->ewVlr_Outro->setText("12,5");
    f->ewOper_Outro->setCurrentText("D");
    f->ewVlr_Juros->setText("3,21");
    f->mObservacoes->setPlainText(QString::fromUtf8("Primeira observacao\n\nTerceira, com acentuação"));
    f->show();
    f->Button1->click();
    // The golden file is the one WholeSheetGolden uses, so the typed boxes must lead to the same
    // bytes as the options built in code there.
    ComparaGolden("folha_geral.txt", SaidaGerada());
    EXPECT_TRUE(f->isVisible()); // the sheet stays open for another run

    // Screenshot for a look at the form.
    const QString png = QStringLiteral(PAYMORA_BIN_DIR "/screenshots/TfoEmiFolhadePagamento.png");
    QDir().mkpath(QStringLiteral(PAYMORA_BIN_DIR "/screenshots"));
    EXPECT_TRUE(f->grab().save(png));
    f->Button2->click();
}

TEST_F(FoFolhaTest, ABadNumberIsRefusedBeforeTheDialog)
{
    TfoEmiFolhadePagamento f;
    f.ewVlr_Juros->setText("1,5x");
    f.Button1->click();
    // The message begins with the label of the offending box. The doubled backslash is one
    // character in the text.
    EXPECT_EQ(Mensagens(), QStringList{QString::fromUtf8("Valor Juros\\Mora: '1,5x' não é um número válido")});
    // Both counters at zero show that neither the choice of a printer nor the opening of the
    // output was reached.
    EXPECT_EQ(destino.escolhas, 0);
    EXPECT_EQ(destino.aberturas, 0);
}

TEST_F(FoFolhaTest, OrderAndRangeAreRememberedAndRelabelled)
{
    {
        auto* f = new TfoEmiFolhadePagamento();
        // Buttons count from 0. A real click is used so that the form's own reaction runs, which
        // swaps the labels and resets the range to the limits of the new order.
        f->Rg1->botao(1)->click();
        EXPECT_EQ(f->L_eFtInicio->text(), "Nome Inicial:");
        EXPECT_EQ(f->L_eFtFinal->text(), "Nome Final:");
        EXPECT_EQ(f->eFtInicio->text(), QString(40, ' '));
        EXPECT_EQ(f->eFtFinal->text(), QString(40, 'z'));
        f->Rg1->botao(2)->click();
        EXPECT_EQ(f->L_eFtInicio->text(), "Cargo Inicial:");
        EXPECT_EQ(f->eFtInicio->text(), "000");
        // Only the final code is changed, so the second form must bring back one default, 000, and
        // one edited value, 005.
        f->eFtFinal->setText("005");
        f->show();
        f->Button2->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The first form has been closed and freed by now, so what this one shows can only come from
    // the remembered settings.
    TfoEmiFolhadePagamento de_novo;
    EXPECT_EQ(de_novo.Rg1->itemIndex(), 2);
    EXPECT_EQ(de_novo.L_eFtInicio->text(), "Cargo Inicial:");
    EXPECT_EQ(de_novo.eFtInicio->text(), "000");
    EXPECT_EQ(de_novo.eFtFinal->text(), "005");
    EXPECT_EQ(de_novo.epercAposent->text(), "99"); // the other boxes start from their defaults
    EXPECT_EQ(de_novo.eVinculo1->text(), "0");
}

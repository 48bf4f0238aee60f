// The payslip form as the user sees it: opened from the menu, its pickers, and "Gerar".
#include "envelopefixture.h"
#include "support/modal.h"
#include "support/tela.h"
#include "reports/forelenvelope.h"
#include "reports/registro.h"
#include "shell/comandos.h"
#include "shell/foselecaomultipla.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include "platform/printing.h"

namespace {
// Sets up a payslip company with two employees, of whom only ANA has a payroll row, and empties
// the shared form registry before and after each test. The tests open modal windows, which block
// the caller, so the code that drives a window is queued with a zero timer before the click that
// opens it.
class FormEnvelopeTest : public EnvelopeTest {
protected:
    void SetUp() override
    {
        EnvelopeTest::SetUp();
        RegistroForms::instancia().limpa();
        funcionario("000001", "ANA");
        funcionario("000002", "BRUNO");
        ocorrencia("000001", "001", 220.0, 1500.0);
    }
    void TearDown() override
    {
        // The viewer hook is global and may hold a lambda that refers to a test's local variables,
        // so it must be removed before the next test.
        DefineVisualizadorEnvelope(nullptr);
        RegistroForms::instancia().limpa();
    }
    // Picks the first listed employee once the picker is open.
    static void escolheOPrimeiro()
    {
        // Must be called before the click on a picker button. The timer fires inside the picker's
        // modal loop, when the global FoSelecaoMultipla points to the open form.
        QTimer::singleShot(0, [] {
            TFoSelecaoMultipla* f = FoSelecaoMultipla;
            if (!f) { ADD_FAILURE() << "picker not open"; return; }
            f->BtnSelClick();
            f->ActSelecionaExecute();
            // If the selection did not close the picker, it is rejected here. Otherwise its modal
            // loop would go on and the test would hang.
            if (FoSelecaoMultipla == f && f->isVisible()) f->reject();
        });
    }
};
} // namespace

TEST_F(FormEnvelopeTest, TheMenuCommandOpensTheFormModally)
{
    RegistraFormsRelatorios();
    const ComandoMenu* c = ComandoPorHandler("Envelope1Click");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(RegistroForms::instancia().registrado("TfoRelEnvelope"));
    QString titulo, ordem;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TfoRelEnvelope*>(QApplication::activeModalWidget());
        if (!ModalEsperada(f)) return;
        modal = f->isModal();
        titulo = f->windowTitle();
        ordem = f->cbxOrdemImpressao->currentText();
        f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/forelenvelope.png"));
        f->Button2->click();
    });
    // Returns only after the timer's lambda has clicked Button2. The QPointer turns null when the
    // form is destroyed, which the check below relies on.
    const QPointer<QWidget> form = ExecutaComando(*c);
    EXPECT_TRUE(modal);
    EXPECT_EQ(titulo, "Tovian - Emissão do Envelope:");
    EXPECT_EQ(ordem, "Código");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(RegistroForms::instancia().formAtual("TfoRelEnvelope"), nullptr);
}

TEST_F(FormEnvelopeTest, TheLastChosenEmployeePresetsBothCodesOverTheRememberedRange)
{
    // Allocated with new because closing the form frees it. The forms further down live on the
    // stack and are not closed.
    auto* lembra = new TfoRelEnvelope;
    lembra->show();
    lembra->eFtCodInicial->setText("000001");
    lembra->eFtCodFinal->setText("000002");
    lembra->close();   // remembers the range, and frees itself
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        // First proof that the range really was remembered. Without it, the check after the global
        // is set could pass for the wrong reason.
        TfoRelEnvelope f;
        EXPECT_EQ(f.eFtCodInicial->text(), "000001");
        EXPECT_EQ(f.eFtCodFinal->text(), "000002");
    }
    // The employee chosen last takes precedence over the remembered range and fills both boxes, so
    // 000001 gives way to 000002 in the first one.
    G().CodFunEscolhido = "000002";
    TfoRelEnvelope f;
    EXPECT_EQ(f.eFtCodInicial->text(), "000002");
    EXPECT_EQ(f.eFtCodFinal->text(), "000002");
    EXPECT_EQ(f.edMsg1->maxLength(), 100);
}

TEST_F(FormEnvelopeTest, EachPickerLeavesOnlyTheCodesDigits)
{
    TfoRelEnvelope f;
    // A final code that differs from both employees shows that the first picker overwrites this
    // box as well.
    f.eFtCodFinal->setText("999999");
    escolheOPrimeiro();
    f.BotaoPesquisaCodFunc->click();
    const QString escolhido = f.eFtCodInicial->text();
    // The order of the picker's list is not fixed here, so either employee is accepted, but only
    // as a bare code without the name.
    EXPECT_TRUE(escolhido == "000001" || escolhido == "000002") << escolhido.toStdString();
    EXPECT_EQ(f.eFtCodFinal->text(), escolhido);

    f.eFtCodInicial->setText("000000");
    escolheOPrimeiro();
    f.JvXPButton1->click();
    EXPECT_TRUE(f.eFtCodFinal->text() == "000001" || f.eFtCodFinal->text() == "000002");
    // The second picker sets the final code alone. The initial code keeps the 000000 typed before.
    EXPECT_EQ(f.eFtCodInicial->text(), "000000");
}

TEST_F(FormEnvelopeTest, GerarHandsThePagesToThePreview)
{
    std::vector<int> paginas;
    QString lista;
    // The hook receives the finished document in place of the preview window, so no modal loop
    // starts and the click returns by itself.
    DefineVisualizadorEnvelope([&](const bandas::DocumentoBandas& d) {
        paginas.push_back(d.paginas());
        lista = bandas::despejo(d.lista());
    });
    TfoRelEnvelope f;
    // Codes may be typed without leading zeros: 1 selects 000001, so ANA is printed and BRUNO is
    // not.
    f.eFtCodInicial->setText("1");
    f.eFtCodFinal->setText("1");
    f.edMsg2->setText("Boas férias");
    f.BotaoCalcularFolha->click();
    ASSERT_EQ(paginas, std::vector<int>({1}));
    EXPECT_TRUE(lista.contains("\"ANA\""));
    EXPECT_FALSE(lista.contains("\"BRUNO\""));
    // The typed message appears twice although the document has a single page.
    EXPECT_EQ(lista.count("\"Boas férias\""), 2);
    EXPECT_TRUE(lista.contains("\"R$ 1.500,00\""));

    // Nobody in the range: a warning says so, and no empty preview opens.
    f.eFtCodInicial->setText("000009");
    f.eFtCodFinal->setText("000009");
    f.BotaoCalcularFolha->click();
    // The vector still holds only the first run's entry, so the hook was not called a second time.
    EXPECT_EQ(paginas, std::vector<int>({1}));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Nenhum funcionário ativo encontrado na faixa informada!")});
    EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Warning);
}

TEST_F(FormEnvelopeTest, ThePreviewShowsThePayslipsAndPrintsOnTheChosenPrinter)
{
    TfoRelEnvelope f;
    int folhas = -1;
    QString titulo;
    const QString pdf = prefix.host("impresso.pdf");
    // Replaces the printer dialog: it selects a PDF file as the printer and returns true, as if
    // the user had confirmed. It refers to a local variable, which is why it is reset to nullptr
    // after the run.
    plat::setPrinterChooser([&](QWidget*) {
        plat::setCurrentPrinter({QString(), pdf});
        return true;
    });
    QTimer::singleShot(0, [&] {
        auto* v = qobject_cast<TfoVisualizaPaginas*>(QApplication::activeModalWidget());
        if (!ModalEsperada(v)) return;
        folhas = v->folhas();
        titulo = v->windowTitle();
        if (!qEnvironmentVariableIsEmpty("PAYMORA_PREVIEW_PNG"))
            v->grab().save(qEnvironmentVariable("PAYMORA_PREVIEW_PNG"));
        // The payslip's deductions and net pay, at the right of the sheet, are in view.
        QCoreApplication::processEvents();
        // The page must be no wider than the visible area, or the right side would need scrolling.
        // Events are processed first so that the layout has its final sizes.
        EXPECT_LE(v->findChild<QWidget*>("RLReport1")->width(), v->findChild<QScrollArea*>()->viewport()->width());
        QDir().mkpath(QStringLiteral(PAYMORA_BIN_DIR "/screenshots"));
        SalvaTela(QStringLiteral(PAYMORA_BIN_DIR "/screenshots/preview_envelope.png"));
        v->Imprime();
        v->accept();
    });
    f.BotaoCalcularFolha->click();
    plat::setPrinterChooser(nullptr);
    // The starting value of -1 would remain if the preview had not opened. Here the range is left
    // as the form sets it, and the preview holds two sheets.
    EXPECT_EQ(folhas, 2);
    EXPECT_EQ(titulo, "Demonstrativo de Pagamento");
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(msgs.shown.empty());
}

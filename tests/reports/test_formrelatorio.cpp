// The frame of the report forms.
#include "reports/formrelatorio.h"

#include "relatoriofixture.h"

#include "shell/globais.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Drives the report form frame through a small subclass whose overrides count the print, show and
// close calls. One test takes a form from its captions through Enter, print, help and close, then
// builds a second form to see the text the first one left behind. The other closes a form that
// runs modally. Both must flush the deferred deletions before they can tell that a closed form is
// gone.
class FormExemplo : public TFormRelatorio {
public:
    // FormCreate comes last because the frame can only work on widgets that already exist. The
    // edits get object names since the saved property "eA.Text" refers to one of them by name.
    explicit FormExemplo(OpcoesFormRelatorio o) : TFormRelatorio(o)
    {
        auto* l = new QVBoxLayout(Conteudo);
        eA = new QLineEdit(Conteudo);
        eA->setObjectName("eA");
        eB = new QLineEdit(Conteudo);
        eB->setObjectName("eB");
        memo = new QPlainTextEdit(Conteudo);
        l->addWidget(eA);
        l->addWidget(eB);
        l->addWidget(memo);
        FormCreate();
    }
    void BotaoImprimirClick() override { ++impressoes; }
    void FormShow() override { ++mostrado; }
    void FormClose() override { ++fechado; }
    QLineEdit *eA, *eB;
    QPlainTextEdit* memo;
    int impressoes = 0, mostrado = 0, fechado = 0;
};

OpcoesFormRelatorio opcoes()
{
    OpcoesFormRelatorio o;
    o.nome = "foRelExemplo";
    o.tituloPainel = "              Tovian - Relatório de Exemplo:";
    o.ajudaAbre = true;
    o.propriedadesGuardadas = {"eA.Text"};
    return o;
}
} // namespace

class FormRelatorioTest : public RelatorioTest {};

TEST_F(FormRelatorioTest, FrameCaptionButtonsEnterHelpAndClose)
{
    QPointer<FormExemplo> f = new FormExemplo(opcoes());
    EXPECT_EQ(f->windowTitle(), "Paymora - SUPERVISOR");
    EXPECT_EQ(f->objectName(), "foRelExemplo");
    ASSERT_NE(f->JVLG_TituloJanela, nullptr);
    EXPECT_EQ(f->LTitulo->text(), QString::fromUtf8("              Tovian - Relatório de Exemplo:"));
    EXPECT_EQ(f->BotaoImprimir->text(), "  Imprimir");
    EXPECT_EQ(f->BotaoAjuda->text(), "Ajuda?");
    EXPECT_EQ(f->BotaoFechar->text(), "Fechar");

    f->show();
    // A widget reports focus only inside the active window, so the focus checks below depend on
    // this call.
    QApplication::setActiveWindow(f);
    EXPECT_EQ(f->mostrado, 1);
    QDir().mkpath(QStringLiteral(PAYMORA_BIN_DIR "/screenshots"));
    EXPECT_TRUE(f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/screenshots/TFormRelatorio.png")));
    f->eA->setFocus();
    QTest::keyClick(f->eA, Qt::Key_Return);
    EXPECT_TRUE(f->eB->hasFocus());
    f->memo->setFocus();
    QTest::keyClick(f->memo, Qt::Key_Return);
    EXPECT_TRUE(f->memo->hasFocus());
    EXPECT_EQ(f->memo->toPlainText(), "\n");

    f->BotaoImprimir->click();
    EXPECT_EQ(f->impressoes, 1);
    f->BotaoAjuda->click();
    ASSERT_EQ(launches.started.size(), 1u);
    EXPECT_TRUE(launches.started[0].program.endsWith("/Help/Folha/Hlp_foRelExemplo.html"));

    f->eA->setText("lembrado");
    f->BotaoFechar->click();
    // A deferred deletion waits for the event loop, which this test never enters; sending it by
    // hand lets the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());

    FormExemplo de_novo(opcoes());
    EXPECT_EQ(de_novo.eA->text(), "lembrado");
}

TEST_F(FormRelatorioTest, ModalFormClosesFromItsButton)
{
    QPointer<FormExemplo> f = new FormExemplo(opcoes());
    // Queued before exec, which blocks: the zero timer fires once the modal loop runs.
    QTimer::singleShot(0, [f] { if (f) f->BotaoFechar->click(); });
    f->exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

// The monthly calculation form as a thin view: the range preset from the chooser, the run with
// its closing box and log, the calling contract through the form.
#include "calcfixture.h"
#include "support/tela.h"

#include "calculation/focalculosfolha.h"
#include "calculation/registro.h"
#include "shell/comandos.h"
#include "shell/fomenufolha.h"
#include "shell/globais.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Drives the calculation form through its own fields and button, then reads the outcome from the
// message boxes, the log and the stored rows. SetUp gives both employees an event on item 604, and
// the second one also an event on 999, which has no item and so yields a log line. Forms are
// created with new and not deleted here: closing one queues a deferred delete, which the tests
// flush before checking what the form left behind. The last test opens the forms through menu
// commands instead and compares their positions.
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
    // The event without an item is logged and skipped over: the run still reaches its closing box
    // and 604 is still calculated.
    EXPECT_EQ(f->Memo1->toPlainText(), QString::fromUtf8("Funcionário 000002 MARIA: histórico da ocorrencia não localizado: 999"));
    // Both bars end full (the rows' bar no longer stops at 2 of its 30).
    EXPECT_EQ(f->ProgressBar1->value(), f->ProgressBar1->maximum());
    EXPECT_EQ(f->ProgressBar2->value(), f->ProgressBar2->maximum());
    // The fourth value tells who was calculated: it stays empty for 000001, outside the range, and
    // becomes CC01 for 000002.
    EXPECT_EQ(linhas("000001"), (std::vector<Linha>{{"604", "0.00", "20.00", "", ""}}));
    EXPECT_EQ(linhas("000002").front(), (Linha{"604", "0.00", "30.00", "CC01", ""}));
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/calculos_folha.png"));
    f->Button2->click();
    // Deferred deletes wait for an event loop, and none is running here, so they are sent by hand;
    // until then the form exists and foCalculosFolha is not null.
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
    // A value other than the branch's F, to show below that the click replaces what the caller put
    // here, while ModoCalculo does reach the engine.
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
    // Swaps the first generated step for one that throws, so the error starts inside the engine
    // and has to be caught by the click. Exactly one box afterwards also means that no closing box
    // follows an error.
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
    // Emptied first so that the entry found below can only come from RegistraFormsCalculo, and
    // again at the end because the registry is one shared instance that outlives the test.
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
    // The two ends differ, so a form that stored only one of them, or copied one to the other,
    // would fail below.
    f->eFtCodFinal->setText(QStringLiteral("000009"));
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = new TfoCalculosFolha();
    EXPECT_EQ(f->eFtCodInicial->text(), QStringLiteral("000001"));
    EXPECT_EQ(f->eFtCodFinal->text(), QStringLiteral("000009"));
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The stored range is still 000001 to 000009 at this point; the chosen employee has to win
    // over it at both ends.
    G().CodFunEscolhido = QStringLiteral("000002");
    f = new TfoCalculosFolha();
    EXPECT_EQ(f->eFtCodInicial->text(), QStringLiteral("000002"));
    EXPECT_EQ(f->eFtCodFinal->text(), QStringLiteral("000002"));
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opened from the menu, every calculation form is a window of the menu's, so the window
// manager keeps it above the menu; it opens centred the first time and, but for the undo form
// (always centred), where the clerk left it the next time.
TEST_F(FormCalculoTest, EachCalculationFormOpensCentredAboveTheMenuAndComesBackWhereItWasLeft)
{
    RegistraFormsCalculo();
    TfoMenuFolha menu;
    menu.encerrarAplicacao = [] {};
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QPoint centro = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QString dir = QStringLiteral(PAYMORA_BIN_DIR "/screenshots/");
    QDir().mkpath(dir);
    struct Caso { const char* handler; const char* classe; bool lembra; };
    const Caso casos[] = {
        {"CalculodaFolha1Click", "TfoCalculosFolha", true},
        {"CalculoAdiantamento1Click", "TfoCalcAdiantamento", true},
        {"Frias2Click", "TfoCalcFeriasMedias", true},
        {"N13Salrio1Click", "TfoCalc13Medias", true},
        {"Resciso1Click", "TfoCalcResciHorasExtras", true},
        {"Descalcular1Click", "TfoDescalcularFolha", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.handler);
        const ComandoMenu* cmd = ComandoPorHandler(QString::fromLatin1(c.handler));
        ASSERT_NE(cmd, nullptr);
        QRect deixada;
        for (int vez = 0; vez < 2; ++vez) {
            // Copied before examina overwrites deixada: in the second round it holds the place
            // where the first round left the form.
            const QRect anterior = deixada;
            QRect aberta;
            bool acima = false, janela = false;
            // Looks at the form once it shows (a modal one from inside its own loop), then
            // moves it away from the centre and closes it; the period chooser of the undo form
            // is cancelled.
            auto examina = [&](QWidget* f) {
                aberta = f->geometry();
                janela = f->isWindow() && f->parentWidget() == &menu;
                // The transient parent belongs to the native windows, not the widgets, which is
                // why the menu had to be shown and exposed beforehand.
                acima = f->windowHandle() && f->windowHandle()->transientParent() == menu.windowHandle();
                if (vez == 0) SalvaTela(dir + QString::fromLatin1(c.classe) + ".png");
                // 60 left and 40 up is a distance of 100, far beyond the tolerance of 6 used
                // below, so a remembered position cannot pass for a centred one.
                f->move(f->pos() + QPoint(-60, -40));
                QCoreApplication::processEvents();
                // Read back after the events have run, so the next opening is compared with where
                // the form really ended up, not with the position asked for.
                deixada = f->geometry();
                f->close();
            };
            QTimer espera;
            espera.setInterval(10);
            // A modal form keeps ExecutaComando from returning, so it can only be examined from a
            // timer that fires inside its loop. Closing any other modal window lets the command go
            // on to the form under test.
            QObject::connect(&espera, &QTimer::timeout, [&] {
                QWidget* m = QApplication::activeModalWidget();
                if (!m || !m->isVisible()) return;
                if (QString::fromLatin1(m->metaObject()->className()) == QLatin1String(c.classe)) examina(m);
                else m->close();
            });
            espera.start();
            // A modal form may already be destroyed when the command returns; the QPointer then
            // reads null instead of dangling.
            QPointer<QWidget> f = ExecutaComando(*cmd);
            // Covers the non-modal forms; one that the timer has already examined is closed and no
            // longer visible.
            if (f && f->isVisible()) examina(f);
            espera.stop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Still null if neither path met the form, in which case the position checks would
            // compare an empty rectangle.
            ASSERT_FALSE(aberta.isNull());
            EXPECT_TRUE(janela);
            EXPECT_TRUE(acima);
            if (vez == 0 || !c.lembra) {
                // The distance is the sum of the horizontal and vertical offsets: 3 and 3 pass, 4
                // and 3 do not.
                EXPECT_LE((aberta.center() - centro).manhattanLength(), 6) << aberta.x() << "," << aberta.y();
            } else {
                EXPECT_EQ(aberta.topLeft(), anterior.topLeft());
            }
        }
    }
    RegistroForms::instancia().limpa();
}

/*
 * Checks the message, launcher and clock services. The first three tests declare a local
 * substitute, call the free functions and read back what reached it. The last declares none, so a
 * real message box opens.
 */
#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace plat;

TEST(Services, ScriptedMessagesRecordTextsAndAnswerInOrder)
{
    ScriptedMessages msgs;
    msgs.answer(BtnNo);
    EXPECT_FALSE(confirmYesNo("Continuar?", "Titulo"));
    // Only one answer was queued, so this second box falls back to BtnOk.
    EXPECT_EQ(msgBox(MsgKind::Error, "Erro", BtnOk | BtnCancel, "Registro bloqueado"), BtnOk);
    ASSERT_EQ(msgs.shown.size(), 2u);
    EXPECT_EQ(msgs.shown[1].title, "Registro bloqueado");
    EXPECT_EQ(msgs.shown[1].kind, MsgKind::Error);
    EXPECT_EQ(msgs.texts(), QStringList({"Continuar?", "Erro"}));
}

TEST(Services, RecordingLauncherKeepsArgumentListsAndViewerMapsToOpener)
{
    RecordingLauncher rec;
    EXPECT_TRUE(startProgram(QString::fromUtf8("C:\\Arquivos de programas\\Windows NT\\Acessórios\\wordpad.exe"),
                             {"C:\\TMP1.IMP"}));
    EXPECT_TRUE(openUrl("http://example.invalid/Help.html", true));
    ASSERT_EQ(rec.started.size(), 2u);
    // The Windows viewer path turns into the desktop opener, while its argument stays as given,
    // still in Windows form.
    EXPECT_EQ(rec.started[0].program, "xdg-open");
    EXPECT_EQ(rec.started[0].args, QStringList({"C:\\TMP1.IMP"}));
    EXPECT_TRUE(rec.started[1].isUrl);
    EXPECT_TRUE(rec.started[1].maximised);
}

TEST(Services, FixedClockSkipsPauses)
{
    FixedClock c(QDateTime(QDate(2012, 3, 31), QTime(23, 59, 59)));
    pause(500);
    pause(600);
    // Pauses move the clock instead of waiting: 500 + 600 = 1100 ms, past the one second left
    // before midnight, so today() is 1 April.
    EXPECT_EQ(c.slept, 1100);
    EXPECT_EQ(today(), QDate(2012, 4, 1));
}

// A box with a short text is still as wide as its title, which the title bar would cut.
TEST(Services, AMessageBoxIsWideEnoughForItsTitle)
{
    const QString titulo = QStringLiteral("Tovian - Folha de Pagamento - Descalcular Folha");
    int largura = 0;
    // Runs inside the box's own modal loop; queued after msgBox it would come too late, because
    // that call blocks until the box is accepted.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            largura = box->width();
            box->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/caixa_titulo.png"));
            box->accept();
        }
    });
    plat::msgBox(plat::MsgKind::Information, QStringLiteral("Ok."), plat::BtnOk, titulo);
    QFont negrito = QApplication::font();
    negrito.setBold(true);
    EXPECT_GE(largura, QFontMetrics(negrito).horizontalAdvance(titulo) + 100);
}

/*
 * Checks what the application object adds to plain Qt: Enter pressing a focused button, Portuguese
 * texts on the standard message box buttons, and exceptions from handlers ending in an error box.
 * The tests send real key and mouse events, so the events pass through the application as they
 * would for a user.
 */
#include "platform/desktopapp.h"
#include "platform/messages.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace plat;

namespace {
// Drops the & that marks a button's shortcut letter, so texts compare equal whichever letter the
// translation picked.
QString semAtalho(QString t) { return t.remove(QLatin1Char('&')); }
}

// Users press Enter on "Acessar Sistema": a focused push button takes it, in any window.
TEST(DesktopApp, EnterOnAFocusedPushButtonPressesIt)
{
    for (int dialogo = 0; dialogo < 2; ++dialogo) {
        std::unique_ptr<QWidget> janela(dialogo ? new QDialog : new QWidget);
        auto* botao = new QPushButton(QStringLiteral("Acessar Sistema"), janela.get());
        // Buttons in a QDialog are auto-default, and the dialog would then press them on Enter by
        // itself, hiding what is tested here.
        botao->setAutoDefault(false);
        auto* outro = new QPushButton(QStringLiteral("Sair"), janela.get());
        outro->setAutoDefault(false);
        auto* l = new QHBoxLayout(janela.get());
        l->addWidget(botao);
        l->addWidget(outro);
        int cliques = 0, outros = 0;
        QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
        QObject::connect(outro, &QPushButton::clicked, [&] { ++outros; });
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        janela->activateWindow();
        botao->setFocus();
        QTest::keyClick(botao, Qt::Key_Return);
        QTest::keyClick(botao, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(cliques, 2) << dialogo;
        // Enter with Ctrl is no press, nor is Enter on a disabled button: the count stays at 2
        // from here on.
        QTest::keyClick(botao, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(cliques, 2) << dialogo;
        botao->setEnabled(false);
        QTest::keyClick(botao, Qt::Key_Return);
        EXPECT_EQ(cliques, 2) << dialogo;
        EXPECT_EQ(outros, 0) << dialogo;
    }
}

TEST(DesktopApp, MessageBoxButtonsReadInPortuguese)
{
    ASSERT_TRUE(qtTranslationsLoaded()) << "qt6-translations-l10n is not installed";
    QStringList textos;
    // confirmYesNo blocks in the box's own event loop, so the inspection is queued beforehand and
    // runs once the box is open.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        for (QAbstractButton* b : box->buttons()) textos << semAtalho(b->text());
        QAbstractButton* nao = box->button(QMessageBox::No);
        nao->setFocus();
        QTest::keyClick(nao, Qt::Key_Return);
    });
    EXPECT_FALSE(confirmYesNo(QStringLiteral("Deseja continuar?")));
    // The order of the buttons depends on the platform's style, so the texts are sorted first.
    textos.sort();
    EXPECT_EQ(textos, QStringList({QString::fromUtf8("Não"), QStringLiteral("Sim")}));

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(semAtalho(box.button(QMessageBox::Cancel)->text()), QStringLiteral("Cancelar"));
}

// An exception that leaves a handler reaches the error box; the program goes on.
TEST(DesktopApp, AnExceptionLeavingAHandlerIsShownAndTheProgramGoesOn)
{
    ScriptedMessages msgs;
    QPushButton botao(QStringLiteral("Executar"));
    int vez = 0;
    QObject::connect(&botao, &QPushButton::clicked, [&] {
        if (++vez == 1) throw std::runtime_error("falhou");
        // Unlike the runtime_error, shown by its own text, bad_alloc must come out as a fixed
        // Portuguese sentence.
        throw std::bad_alloc();
    });
    botao.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&botao));
    QTest::mouseClick(&botao, Qt::LeftButton);
    QTest::mouseClick(&botao, Qt::LeftButton);
    EXPECT_EQ(vez, 2);
    ASSERT_EQ(msgs.shown.size(), 2u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("falhou"));
    EXPECT_EQ(msgs.shown[1].text, QString::fromUtf8("Memória insuficiente para concluir a operação."));
}

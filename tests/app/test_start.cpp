#include "demo/demo.h"
#include "shell/fomenufolha.h"
#include "support/testprefix.h"

#include <QProcess>
#include <QTest>

TEST_F(PrefixTest, MainWindowShowsAndClosesOffscreen)
{
    TfoMenuFolha menu;
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(menu.close());
}

// Paymora on the demo installation: the main window, then the login form, as a user sees them
// (the program names its windows and answers its boxes on standard output when told to).
TEST_F(PrefixTest, PaymoraStartsAndReachesTheLoginForm)
{
    demo::criaInstalacao({QStringLiteral("Adm#2024"), QStringLiteral("ana-9x"), QString()});
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PAYMORA_PREFIX", prefix.path());
    env.insert("PAYMORA_ANUNCIA_JANELAS", "1");
    p.setProcessEnvironment(env);
    p.start(PAYMORA_EXE, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    QStringList janelas;
    while (!janelas.contains("foLogin") && p.waitForReadyRead(15000))
        while (p.canReadLine()) {
            const QString linha = QString::fromUtf8(p.readLine()).trimmed();
            if (linha.startsWith("janela ")) janelas << linha.mid(7);
        }
    EXPECT_EQ(janelas, QStringList({"foMenuFolha", "foLogin"})) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished(10000);
}

// Both programs start, stay up and end when told to.
TEST_F(PrefixTest, ProgramsStartUnderTheOffscreenPlatform)
{
    for (const char* exe : {PAYMORA_EXE, DATRELLA_EXE}) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PAYMORA_PREFIX", prefix.path());
        p.setProcessEnvironment(env);
        p.start(exe, {});
        ASSERT_TRUE(p.waitForStarted(10000)) << exe;
        EXPECT_FALSE(p.waitForFinished(1500)) << exe << " ended early: " << p.readAllStandardError().toStdString();
        p.terminate();
        EXPECT_TRUE(p.waitForFinished(10000));
    }
}

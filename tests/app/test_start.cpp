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

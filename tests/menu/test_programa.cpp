#include "support/testprefix.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

// The program runs the start-up sequence before anything waits for the user: the working
// folders appear in its prefix while it stays up.
TEST_F(PrefixTest, ProgramCreatesTheWorkingFoldersAtStartUp)
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PAYMORA_PREFIX", prefix.path());
    p.setProcessEnvironment(env);
    p.start(PAYMORA_EXE, {});
    ASSERT_TRUE(p.waitForStarted(10000));

    const QStringList pastas = {"c/Paymora/ini", "c/Paymora/TmpDb", "c/Paymora/RelCfg", "c/Paymora/ExpCfg",
                                "c/arquivos de programas/tovian/ExpExcelCfg"};
    auto todas = [&] {
        for (const QString& rel : pastas)
            if (!QFileInfo(prefix.host(rel)).isDir()) return false;
        return true;
    };
    QDeadlineTimer prazo(15000);
    while (!todas() && !prazo.hasExpired() && p.state() == QProcess::Running) QThread::msleep(50);
    EXPECT_TRUE(todas());
    EXPECT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(10000));
}

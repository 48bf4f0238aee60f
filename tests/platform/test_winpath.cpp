/*
 * Checks how Windows paths become host paths. Tests on PrefixTest create and look up real files
 * under a test prefix folder. WinPathText handles strings alone, and the last test makes its own
 * TestPrefix to watch it come and go.
 */
#include "platform/winpath.h"
#include "support/testprefix.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

using namespace plat;

TEST_F(PrefixTest, LetterCasesOfOnePathReachTheSameHostFile)
{
    ASSERT_TRUE(forceDirectories("c:\\Arquivos de Programas\\TOVIAN\\"));
    // Spelled unlike the folder just made, so the lookup must ignore case or the write finds no
    // folder.
    writeHostFile(hostPath("c:\\arquivos de programas\\tovian\\CfgFolha.ini"), "x");
    EXPECT_EQ(hostPath("C:\\ARQUIVOS DE PROGRAMAS\\Tovian\\cfgfolha.INI"),
              hostPath("c:\\arquivos de programas\\tovian\\CfgFolha.ini"));
    EXPECT_TRUE(fileExists("C:\\Arquivos de programas\\TOVIAN\\CFGFOLHA.ini"));
    // The folder was created with the letter case first given.
    EXPECT_TRUE(QDir(prefix.host("c/Arquivos de Programas/TOVIAN")).exists());
    EXPECT_EQ(hostPath(installDir() + "x"), prefix.host("c/Arquivos de Programas/TOVIAN/x"));
}

TEST_F(PrefixTest, DrivesAndRelativePathsMapUnderThePrefix)
{
    EXPECT_EQ(hostPath("E:\\FOLHA\\A\\"), prefix.host("e/FOLHA/A"));
    EXPECT_EQ(hostPath("LoginFolha.ini"), prefix.host("c/Paymora/LoginFolha.ini"));
    // Climbing stops at the drive's root: one ".." cancels a, the other two do nothing, leaving
    // c/etc/passwd.
    EXPECT_EQ(hostPath("c:\\a\\..\\..\\..\\etc\\passwd"), prefix.host("c/etc/passwd"));
}

TEST(WinPathText, FolderAndNameHelpers)
{
    EXPECT_EQ(joinWin("c:\\a", "b.ini"), "c:\\a\\b.ini");
    // An existing trailing backslash is not doubled.
    EXPECT_EQ(joinWin("c:\\a\\", "b.ini"), "c:\\a\\b.ini");
    EXPECT_EQ(extractFilePath("C:\\a\\b.txt"), "C:\\a\\");
    EXPECT_EQ(extractFileName("C:\\a\\b.txt"), "b.txt");
    EXPECT_EQ(includeTrailingBackslash("E:\\F"), "E:\\F\\");
}

TEST(WinPathIsolation, NothingIsWrittenOutsideTheTestPrefix)
{
    QTemporaryDir outside;
    const QString before = qEnvironmentVariable("PAYMORA_PREFIX");
    {
        TestPrefix p;
        ASSERT_TRUE(forceDirectories("c:\\Paymora\\ini\\"));
        writeHostFile(hostPath("c:\\Paymora\\ini\\x.ini"), "1");
        writeHostFile(hostPath("d:\\..\\..\\..\\escape.txt"), "1");
        QDirIterator it(p.path(), QDir::Files, QDirIterator::Subdirectories);
        int n = 0;
        while (it.hasNext()) { EXPECT_TRUE(it.next().startsWith(p.path())); ++n; }
        // Both files must be counted: one that landed elsewhere would be missed by the loop, which
        // looks only under the prefix.
        EXPECT_EQ(n, 2);
        EXPECT_FALSE(QFile::exists(QDir(p.path()).absoluteFilePath("../escape.txt")));
    }
    // p has left its scope, so its destructor must have put the variable back.
    EXPECT_EQ(qEnvironmentVariable("PAYMORA_PREFIX"), before);
}

/*
 * Checks the start-up sequence: InicializaSistema takes the list of printers, creates the working
 * folders, fills G() and shows an error when the list is empty. The base login folder is also
 * checked by itself through ResolveBaseLogin. Files are looked up inside the prefix of the test,
 * so settings files must be written before the call.
 */
#include "platform/messages.h"
#include "platform/winpath.h"
#include "shell/globais.h"
#include "shell/inicializacao.h"
#include "support/testprefix.h"

#include <QFileInfo>

namespace {
const char* const kSemImpressora =
    "Nenhuma impressora encontrada no windows/usuario... o sistema precisa de uma impressora instalada!";
}

TEST_F(PrefixTest, StartUpCreatesTheWorkingFoldersAndFillsTheStartValues)
{
    plat::ScriptedMessages msgs;
    InicializaSistema({"lp0"});

    for (const char* rel : {"c/Paymora/ini", "c/Paymora/TmpDb", "c/Paymora/RelCfg", "c/Paymora/ExpCfg",
                            "c/arquivos de programas/tovian/ExpExcelCfg"})
        EXPECT_TRUE(QFileInfo(prefix.host(rel)).isDir()) << rel;
    const Globais& g = G();
    // Compared letter by letter: the folder values end in a backslash, and the drive letter is
    // upper case in some and lower case in others.
    EXPECT_EQ(g.DirIni, "C:\\Paymora\\ini\\");
    EXPECT_EQ(g.DirTmpDb, "C:\\Paymora\\TmpDb\\");
    EXPECT_EQ(g.DirRelCfg, "C:\\Paymora\\RelCfg\\");
    EXPECT_EQ(g.DirExpExcelCfg, "c:\\arquivos de programas\\tovian\\ExpExcelCfg\\");
    EXPECT_EQ(g.Visualizador, QString::fromUtf8("C:\\Arquivos de programas\\Windows NT\\Acessórios\\wordpad.exe"));
    EXPECT_EQ(g.BaseLogin, "c:\\arquivos de programas\\tovian\\LoginFolha\\");
    EXPECT_EQ(plat::applicationTitle(), "Tovian - Folha de Pagamento");
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(PrefixTest, NoPrinterWarnsOnceAndStartUpGoesOn)
{
    plat::ScriptedMessages msgs;
    InicializaSistema({});
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(msgs.shown[0].buttons, plat::BtnOk);
    EXPECT_EQ(msgs.shown[0].text, kSemImpressora);
    // The warning does not cut the sequence short: the base login and the folders must still be
    // there.
    EXPECT_FALSE(G().BaseLogin.isEmpty());
    EXPECT_TRUE(QFileInfo(prefix.host("c/Paymora/RelCfg")).isDir());
}

// A folder that cannot be created is passed over in silence; the others still appear.
TEST_F(PrefixTest, FolderThatCannotBeCreatedIsNotReported)
{
    // A plain file under the folder's name keeps the folder from being created; DirIni is filled
    // in all the same.
    writeHostFile(prefix.host("c/Paymora/ini"), "a file where the folder should be");
    plat::ScriptedMessages msgs;
    InicializaSistema({"lp0"});
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_EQ(G().DirIni, "C:\\Paymora\\ini\\");
    EXPECT_TRUE(QFileInfo(prefix.host("c/Paymora/TmpDb")).isDir());
}

struct CasoBaseLogin {
    const char* nome;
    const char* cfgFolha;   // host file content; nullptr: no file
    const char* newLogin;
    const char* esperado;
};

// GoogleTest finds this function through the type's namespace and prints a case by its name
// instead of its raw bytes.
void PrintTo(const CasoBaseLogin& c, std::ostream* os) { *os << c.nome; }

// Value-parameterised tests need TestWithParam as their base, so the prefix is held as a member
// here.
class BaseLoginTest : public ::testing::TestWithParam<CasoBaseLogin> {
protected:
    TestPrefix prefix;
};

TEST_P(BaseLoginTest, ResolvesInOrder)
{
    const CasoBaseLogin& c = GetParam();
    // Lower-case host names: the files are found without regard to letter case.
    if (c.cfgFolha) writeHostFile(prefix.host("c/arquivos de programas/tovian/cfgfolha.ini"), c.cfgFolha);
    if (c.newLogin) writeHostFile(prefix.host("c/arquivos de programas/tovian/NEWLOGIN.INI"), c.newLogin);
    EXPECT_EQ(ResolveBaseLogin(), QString::fromLatin1(c.esperado));
    // Runs the whole start as well, to show that the resolved folder reaches the global unchanged.
    InicializaSistema({"lp0"});
    EXPECT_EQ(G().BaseLogin, QString::fromLatin1(c.esperado));
}

// Dir under [DirLogin] in cfgfolha.ini comes first, then Base under [BaseLogin] in newlogin.ini,
// then the fixed folder. An empty value counts as missing, and a found one is kept as written:
// E:\LOGIN gains no closing backslash.
INSTANTIATE_TEST_SUITE_P(
    Casos, BaseLoginTest,
    ::testing::Values(
        CasoBaseLogin{"NoFiles", nullptr, nullptr, "c:\\arquivos de programas\\tovian\\LoginFolha\\"},
        CasoBaseLogin{"CfgWins", "[DirLogin]\r\nDir=E:\\LOGIN\r\n", "[BaseLogin]\r\nBase=F:\\OUTRO\\\r\n", "E:\\LOGIN"},
        CasoBaseLogin{"EmptyCfgFallsThrough", "[DirLogin]\r\nDir=\r\n", "[BaseLogin]\r\nBase=F:\\OUTRO\\\r\n", "F:\\OUTRO\\"},
        CasoBaseLogin{"SectionNamesIgnoreCase", "[dirlogin]\r\ndir=G:\\L\r\n", nullptr, "G:\\L"},
        CasoBaseLogin{"WrongSectionCountsAsEmpty", "[BaseLogin]\r\nDir=H:\\X\r\n", "[DirLogin]\r\nBase=H:\\Y\r\n",
                      "c:\\arquivos de programas\\tovian\\LoginFolha\\"}),
    [](const auto& info) { return std::string(info.param.nome); });

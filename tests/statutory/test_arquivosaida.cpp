#include "statutory/arquivosaida.h"

#include "platform/winpath.h"
#include "support/testprefix.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class ArquivoSaidaTest : public PrefixTest {
protected:
    void SetUp() override { ASSERT_TRUE(plat::forceDirectories("c:\\CAIXA\\SEFIP")); }
    QString pasta() const { return prefix.host("c/CAIXA/SEFIP"); }
    QStringList arquivos() const { return QDir(pasta()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    const QString nome = QStringLiteral("c:\\CAIXA\\SEFIP\\SEFIP.TXT");
};

} // namespace

TEST_F(ArquivoSaidaTest, CommitLeavesExactlyTheLinesWritten)
{
    writeHostFile(pasta() + "/SEFIP.TXT", "anterior\r\n");
    {
        ArquivoSaida a(nome);
        a.grava("linha 1\r\n");
        a.grava("linha 2\r\n");
        // Nothing replaces the previous file before the commit.
        EXPECT_EQ(readHostFile(pasta() + "/SEFIP.TXT"), QByteArray("anterior\r\n"));
        a.confirma();
        EXPECT_EQ(a.linhas(), 2);
        EXPECT_THROW(a.grava("mais\r\n"), ErroArquivo);
    }
    EXPECT_EQ(readHostFile(pasta() + "/SEFIP.TXT"), QByteArray("linha 1\r\nlinha 2\r\n"));
    EXPECT_EQ(arquivos(), QStringList{"SEFIP.TXT"});
}

TEST_F(ArquivoSaidaTest, AnErrorBeforeCommitLeavesThePreviousFileAndNoOther)
{
    writeHostFile(pasta() + "/SEFIP.TXT", "anterior\r\n");
    try {
        ArquivoSaida a(nome);
        a.grava("linha 1\r\n");
        throw std::runtime_error("falha no meio");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readHostFile(pasta() + "/SEFIP.TXT"), QByteArray("anterior\r\n"));
    EXPECT_EQ(arquivos(), QStringList{"SEFIP.TXT"});

    {
        ArquivoSaida a(nome);
        a.grava("linha 1\r\n");
        a.descarta();
        EXPECT_THROW(a.confirma(), ErroArquivo);
    }
    EXPECT_EQ(readHostFile(pasta() + "/SEFIP.TXT"), QByteArray("anterior\r\n"));
    EXPECT_EQ(arquivos(), QStringList{"SEFIP.TXT"});
}

TEST_F(ArquivoSaidaTest, NoPreviousFileAndNoCommitLeavesNothing)
{
    { ArquivoSaida a(nome); a.grava("linha 1\r\n"); }
    EXPECT_TRUE(arquivos().isEmpty());
}

TEST_F(ArquivoSaidaTest, TheFinalNameMatchesAnExistingFileWithoutRegardToCase)
{
    writeHostFile(pasta() + "/sefip.txt", "anterior\r\n");
    { ArquivoSaida a(nome); a.grava("nova\r\n"); a.confirma(); }
    EXPECT_EQ(arquivos(), QStringList{"sefip.txt"});
    EXPECT_EQ(readHostFile(pasta() + "/sefip.txt"), QByteArray("nova\r\n"));
}

TEST_F(ArquivoSaidaTest, AMissingFolderIsAnErrorThatCreatesNothing)
{
    try {
        ArquivoSaida a("c:\\CAIXA\\GRRF\\GRRF.TXT");
        ADD_FAILURE() << "no error";
    } catch (const ErroArquivo& e) {
        EXPECT_TRUE(e.texto().contains("c:\\CAIXA\\GRRF\\GRRF.TXT")) << e.what();
    }
    EXPECT_FALSE(QDir(prefix.host("c/CAIXA/GRRF")).exists());
}

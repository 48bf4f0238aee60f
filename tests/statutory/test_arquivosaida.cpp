/*
 * Checks that an output file is replaced whole or not at all. ArquivoSaida writes to a hidden
 * temporary file beside the final one; confirma puts it under the final name, while descarta, a
 * failed write or destruction without confirma removes it and leaves the previous file as it was.
 * The tests read the folder from the host side, so a leftover temporary file shows as well as a
 * wrong content.
 */
#include "statutory/arquivosaida.h"

#include "platform/winpath.h"
#include "support/testprefix.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

class ArquivoSaidaTest : public PrefixTest {
protected:
    void SetUp() override { ASSERT_TRUE(plat::forceDirectories("c:\\CAIXA\\SEFIP")); }
    QString pasta() const { return prefix.host("c/CAIXA/SEFIP"); }
    // Temporary names start with a dot, so without QDir::Hidden a leftover would go unseen.
    QStringList arquivos() const { return QDir(pasta()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    // The Windows path handed to the class; pasta() is the same folder as the host sees it.
    const QString nome = QStringLiteral("c:\\CAIXA\\SEFIP\\SEFIP.TXT");
};

} // namespace

TEST_F(ArquivoSaidaTest, CommitLeavesExactlyTheLinesWritten)
{
    writeHostFile(pasta() + "/SEFIP.TXT", "anterior\r\n");
    {
        // The inner block ends the object's life before the folder is checked, so its destructor
        // has had its turn.
        ArquivoSaida a(nome);
        a.grava("linha 1\r\n");
        a.grava("linha 2\r\n");
        // Nothing replaces the previous file before the commit.
        EXPECT_EQ(readHostFile(pasta() + "/SEFIP.TXT"), QByteArray("anterior\r\n"));
        a.confirma();
        EXPECT_EQ(a.linhas(), 2);
        // After the commit the object accepts no more lines, so nothing can be added to a finished
        // file.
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
        // Leaves the block by unwinding: the destructor alone has to clean up, as when a
        // generation fails midway.
        throw std::runtime_error("falha no meio");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readHostFile(pasta() + "/SEFIP.TXT"), QByteArray("anterior\r\n"));
    EXPECT_EQ(arquivos(), QStringList{"SEFIP.TXT"});

    {
        ArquivoSaida a(nome);
        a.grava("linha 1\r\n");
        a.descarta();
        // A discarded file cannot be committed afterwards.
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

// The host tells "sefip.txt" from "SEFIP.TXT" but Windows paths do not. A second file beside the
// first would leave two matches for one name, so the existing spelling is kept.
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
        // The constructor itself must throw, before any line is written, and must not create the
        // folder. The message gives the Windows path the user knows.
        ArquivoSaida a("c:\\CAIXA\\GRRF\\GRRF.TXT");
        ADD_FAILURE() << "no error";
    } catch (const ErroArquivo& e) {
        EXPECT_TRUE(e.texto().contains("c:\\CAIXA\\GRRF\\GRRF.TXT")) << e.what();
    }
    EXPECT_FALSE(QDir(prefix.host("c/CAIXA/GRRF")).exists());
}

TEST_F(ArquivoSaidaTest, TheFileIsReadableByItsOwnerOnlyWhateverItReplacesAndTheUmask)
{
    const QString host = pasta() + "/SEFIP.TXT";
    // Six combinations. Umask 0 would let through every permission asked for, and an existing file
    // at 0666 could pass its mode on to the new one; both must still end at 0600.
    for (const bool existia : {false, true})
        for (const mode_t mascara : {mode_t(0), mode_t(022), mode_t(077)}) {
            SCOPED_TRACE(testing::Message() << existia << " umask " << std::oct << mascara);
            if (existia) {
                writeHostFile(host, "anterior\r\n");
                // chmod is not filtered by the umask, so the old file really is open to all.
                ASSERT_EQ(::chmod(QFile::encodeName(host).constData(), 0666), 0);
            } else {
                QFile::remove(host);
            }
            // The umask belongs to the whole process, so the old one is kept and put back before
            // the next round.
            const mode_t antes = ::umask(mascara);
            {
                ArquivoSaida a(nome);
                a.grava("linha\r\n");
                a.confirma();
            }
            ::umask(antes);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(host).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
}

TEST_F(ArquivoSaidaTest, TheTemporaryFileOfAnInterruptedRunGoesAtTheNextButNotOneInUse)
{
    // A run killed mid-way leaves its hidden file; a run still writing holds its own.
    writeHostFile(pasta() + "/.SEFIP.TXT.Ab12Cd", "metade");
    writeHostFile(pasta() + "/.OUTRO.TXT.Ab12Cd", "de outro arquivo");
    // Stays open while another object writes the same final name; its temporary file must survive
    // that.
    ArquivoSaida emCurso(nome);
    emCurso.grava("linha\r\n");
    {
        ArquivoSaida a(nome);
        a.grava("nova\r\n");
        a.confirma();
    }
    QStringList restam = arquivos();
    // The checks below go by position: ".O" sorts before ".S", and both before "S".
    restam.sort();
    ASSERT_EQ(restam.size(), 3) << restam.join(' ').toStdString();
    EXPECT_EQ(restam[0], QStringLiteral(".OUTRO.TXT.Ab12Cd"));
    // A different suffix proves that the file left is the one of emCurso and not the stale one.
    EXPECT_TRUE(restam[1].startsWith(QStringLiteral(".SEFIP.TXT.")) && restam[1] != QStringLiteral(".SEFIP.TXT.Ab12Cd"));
    EXPECT_EQ(restam[2], QStringLiteral("SEFIP.TXT"));
    // The later commit wins: its line replaces the "nova" already in place.
    emCurso.confirma();
    EXPECT_EQ(readHostFile(pasta() + "/SEFIP.TXT"), QByteArray("linha\r\n"));
}

TEST_F(ArquivoSaidaTest, AFailedWriteNamesTheSystemsReason)
{
    // A file size limit makes the write fail as a full disk would, with the system's reason in
    // Portuguese.
    ArquivoSaida a(nome);
    // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, the write
    // returns an error instead. It has to be in force before the limit is.
    const sighandler_t sinal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit antes {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    struct rlimit limite = antes;
    // Only the soft limit goes down, so an ordinary process can raise it again afterwards.
    limite.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    // Kept for checking after the limit is lifted, since the limit would also apply to files the
    // test program itself writes.
    QString texto;
    try {
        a.grava("mais de quatro bytes\r\n");
    } catch (const ErroArquivo& e) {
        texto = e.texto();
    }
    ::setrlimit(RLIMIT_FSIZE, &antes);
    ::signal(SIGXFSZ, sinal);
    EXPECT_EQ(texto, QString::fromUtf8("Não foi possível gravar o arquivo c:\\CAIXA\\SEFIP\\SEFIP.TXT: o arquivo passou "
                                       "do tamanho máximo permitido"));
    // The object is still alive here, so the failed write itself removed the temporary file.
    EXPECT_TRUE(arquivos().isEmpty());
}

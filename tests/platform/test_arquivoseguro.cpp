#include "platform/ini.h"
#include "platform/safefile.h"
#include "platform/textpages.h"
#include "support/discocheio.h"
#include "support/testprefix.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>

using namespace plat;

namespace {

struct Saida {
    const char* nome;
    std::function<void(const QString&, const std::vector<TextPage>&)> grava;
};

const std::vector<Saida>& saidas()
{
    static const std::vector<Saida> s = {
        {"relatorio.pdf", [](const QString& f, const std::vector<TextPage>& p) { writeTextPdf(f, "T", p); }},
        {"relatorio.html", [](const QString& f, const std::vector<TextPage>& p) { writeTextHtml(f, "T", p); }},
        {"relatorio.rtf", [](const QString& f, const std::vector<TextPage>& p) { writeTextRtf(f, p); }},
        {"relatorio.xlsx", [](const QString& f, const std::vector<TextPage>& p) { writeTextXlsx(f, "T", p); }},
    };
    return s;
}

std::vector<TextPage> paginas()
{
    TextPage p;
    p.header = {"EMPRESA UM LTDA", "RELACAO DE FUNCIONARIOS"};
    for (int i = 0; i < 50; ++i) p.body << QStringLiteral("%1  FUNCIONARIO %1  1.234,56").arg(i, 6, 10, QChar(u'0'));
    return {p, p};
}

} // namespace

// A full disk used to leave a truncated PDF reported as saved, and HTML or RTF emptied the old
// file before failing.
TEST_F(PrefixTest, AnExportOnAFullDiskFailsAndKeepsThePreviousFile)
{
    const QString pasta = prefix.host("e/Saidas");
    DiscoCheio disco(pasta);
    for (const Saida& s : saidas()) writeHostFile(pasta + '/' + s.nome, QByteArray("anterior ") + s.nome);
    disco.enche();
    for (const Saida& s : saidas()) {
        SCOPED_TRACE(s.nome);
        const QString arquivo = pasta + '/' + s.nome;
        try {
            s.grava(arquivo, paginas());
            ADD_FAILURE() << "reported as written";
        } catch (const std::runtime_error& e) {
            // The file as the system names it, with the reason in Portuguese.
            const QString texto = QString::fromUtf8(e.what());
            EXPECT_TRUE(texto.startsWith(QString::fromUtf8("Não foi possível gravar o arquivo E:\\Saidas\\") + QString::fromLatin1(s.nome) + ": ")) << e.what();
            EXPECT_FALSE(texto.contains(prefix.host(""))) << e.what();
        }
        EXPECT_EQ(readHostFile(arquivo), QByteArray("anterior ") + s.nome);
    }
    QStringList restam = QDir(pasta).entryList(QDir::Files | QDir::Hidden);
    restam.removeAll(QStringLiteral(".enchimento"));
    EXPECT_EQ(restam.size(), int(saidas().size())) << restam.join(' ').toStdString();
}

TEST_F(PrefixTest, AnExportIsReadableByItsOwnerOnlyWhateverTheUmaskAndWhatItReplaces)
{
    const QString pasta = prefix.host("e/Saidas");
    QDir().mkpath(pasta);
    for (const Saida& s : saidas())
        for (const bool existia : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.nome << " " << existia);
            const QString arquivo = pasta + '/' + s.nome;
            QFile::remove(arquivo);
            if (existia) {
                writeHostFile(arquivo, "anterior");
                ::chmod(QFile::encodeName(arquivo).constData(), 0666);
            }
            const mode_t antes = ::umask(0);
            s.grava(arquivo, paginas());
            ::umask(antes);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(arquivo).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_GT(st.st_size, 100);
        }
}

// A writer killed mid-way (an export, an INI write) leaves its hidden temporary file, with the
// report's text in it: the next write of the same file deletes it, and keeps the hidden file
// of a writer still at work and those of other files.
TEST_F(PrefixTest, TheHiddenFileOfAnInterruptedWriteGoesAtTheNextWriteOfTheSameFile)
{
    const QString pasta = prefix.host("e/Saidas");
    QDir().mkpath(pasta);
    writeHostFile(pasta + "/.relatorio.pdf.Ab12Cd", "FUNCIONARIO 000001  1.234,56");
    writeHostFile(pasta + "/.outro.pdf.Ab12Cd", "de outro arquivo");
    writeHostFile(pasta + "/.Cfg.ini.Xy34Zw", "[Secao]");
    SafeFile emCurso(pasta + "/relatorio.pdf");
    emCurso.write("em curso");
    writeTextPdf(pasta + "/relatorio.pdf", "T", paginas());
    IniFile ini(QStringLiteral("E:\\Saidas\\Cfg.ini"));
    ini.writeString(QStringLiteral("Secao"), QStringLiteral("Chave"), QStringLiteral("1"));
    QStringList restam = QDir(pasta).entryList(QDir::Files | QDir::Hidden);
    restam.sort();
    ASSERT_EQ(restam.size(), 4) << restam.join(' ').toStdString();
    EXPECT_EQ(restam[0], QStringLiteral(".outro.pdf.Ab12Cd"));
    EXPECT_TRUE(restam[1].startsWith(QStringLiteral(".relatorio.pdf.")) && restam[1] != QStringLiteral(".relatorio.pdf.Ab12Cd"))
        << restam[1].toStdString();
    EXPECT_EQ(restam[2], QStringLiteral("Cfg.ini"));
    EXPECT_EQ(restam[3], QStringLiteral("relatorio.pdf"));
    emCurso.discard();
}

// An INI file is made readable by its owner only, as every file the system writes; one that
// was there keeps its mode.
TEST_F(PrefixTest, ANewIniFileIsItsOwnersOnly)
{
    QDir().mkpath(prefix.host("e/Cfg"));
    const mode_t antes = ::umask(0022);
    IniFile(QStringLiteral("E:\\Cfg\\Novo.ini")).writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
    writeHostFile(prefix.host("e/Cfg/Velho.ini"), "[S]\r\n");
    ::chmod(QFile::encodeName(prefix.host("e/Cfg/Velho.ini")).constData(), 0640);
    IniFile(QStringLiteral("E:\\Cfg\\Velho.ini")).writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
    ::umask(antes);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(prefix.host("e/Cfg/Novo.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(prefix.host("e/Cfg/Velho.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

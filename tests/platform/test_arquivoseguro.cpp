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
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(arquivo)) << e.what();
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

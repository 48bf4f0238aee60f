#include "reporttext.h"
#include "xlsxreader.h"
#include "platform/encoding.h"
#include "platform/messages.h"
#include "platform/textpages.h"
#include "platform/winpath.h"
#include "shell/foimprimereltxtgrafico.h"
#include "shell/globais.h"
#include "shell/relatorios_saida.h"
#include "support/testprefix.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

namespace {
const QString kArq = "c:\\tmp\\TMP46000999.IMP";

ReportText duasPaginas()
{
    ReportText r;
    QStringList p1, p2;
    for (int i = 1; i <= 84; ++i) p1 << QString("%1    BANCO <%2> & CIA").arg(i, 6, 10, QLatin1Char('0')).arg(i);
    p2 << "000085    AÇÚCAR {RTF} \\ BANCO";
    r.paginas = {p1, p2};
    return r;
}

int pdfPages(const QString& file)
{
    QProcess p;
    p.start("pdfinfo", {file});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& l : out.split('\n'))
        if (l.startsWith("Pages:")) return l.mid(6).trimmed().toInt();
    return -1;
}

class PreviewTest : public PrefixTest {
protected:
    void SetUp() override
    {
        G().NomeSistema = "FOLHA DE PAGAMENTO";
        G().LinhasPorPagina = 90;
        gravaRelatorio(kArq, duasPaginas().bytes());
    }
    plat::ScriptedMessages msgs;
};
} // namespace

TEST_F(PreviewTest, TwoPageReportExportsTwoPdfPagesAndItsTextFormats)
{
    TfoImprimeRelTxtGrafico f;
    f.CarregaArquivo(kArq);
    f.setTitulo("Relação de Bancos");
    ASSERT_EQ(f.paginas().size(), 2u);
    EXPECT_EQ(f.folhas(), 2);

    const QString pdf = prefix.host("r.pdf");
    f.Exporta(TfoImprimeRelTxtGrafico::Formato::Pdf, pdf);
    EXPECT_EQ(pdfPages(pdf), 2);

    f.Exporta(TfoImprimeRelTxtGrafico::Formato::PaginaWeb, prefix.host("r.html"));
    const QString html = QString::fromUtf8(readHostFile(prefix.host("r.html")));
    EXPECT_EQ(html.count("<div class=\"pagina\">"), 2);
    EXPECT_TRUE(html.contains("<pre><b>FOLHA DE PAGAMENTO:MATRIZ"));
    EXPECT_TRUE(html.contains("BANCO &lt;1&gt; &amp; CIA"));
    EXPECT_TRUE(html.contains("AÇÚCAR"));

    f.Exporta(TfoImprimeRelTxtGrafico::Formato::RichText, prefix.host("r.rtf"));
    const QByteArray rtf = readHostFile(prefix.host("r.rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_EQ(rtf.count("\\page"), 1);
    EXPECT_TRUE(rtf.contains("\\b FOLHA DE PAGAMENTO:MATRIZ"));
    EXPECT_TRUE(rtf.contains("A\\'c7\\'daCAR \\{RTF\\} \\\\ BANCO"));
    EXPECT_TRUE(rtf.endsWith("}\r\n"));

    f.Exporta(TfoImprimeRelTxtGrafico::Formato::Planilha, prefix.host("r.xlsx"));
    const XlsxSheet s = readXlsx(prefix.host("r.xlsx"));
    EXPECT_TRUE(s.cells["A1"].bold);
    EXPECT_EQ(s.text("A6"), "000001");        // a code keeps its zeros
    EXPECT_FALSE(s.cells["A6"].number);

    EXPECT_THROW(f.Exporta(TfoImprimeRelTxtGrafico::Formato::RichText, prefix.host("nada/r.rtf")), std::runtime_error);
}

TEST(PreviewNumbers, CellsReadAsNumbersOnlyWhenPlain)
{
    struct Caso { QString texto; bool numero; double valor; };
    const Caso casos[] = {
        {"1.234,56", true, 1234.56}, {"-12,5", true, -12.5}, {"0,75", true, 0.75}, {"150", true, 150},
        {"000123", false, 0}, {"12/03/2026", false, 0}, {"1.23", false, 0}, {"R$ 10,00", false, 0}, {"", false, 0},
    };
    for (const auto& c : casos) {
        double v = 0;
        EXPECT_EQ(plat::readsAsNumber(c.texto, &v), c.numero) << c.texto.toStdString();
        if (c.numero) {
            EXPECT_DOUBLE_EQ(v, c.valor);
        }
    }
}

TEST_F(PreviewTest, PreviewShowsTheFileModallyAndDeletesItAfterwards)
{
    G().TituloRelatorio = "Relação de Bancos";
    int folhas = -1;
    QString titulo;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TfoImprimeRelTxtGrafico*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        folhas = f->folhas();
        titulo = f->windowTitle();
        if (!qEnvironmentVariableIsEmpty("PAYMORA_PREVIEW_PNG"))
            f->findChild<QWidget*>("RLReport1")->grab().save(qEnvironmentVariable("PAYMORA_PREVIEW_PNG"));
        f->accept();
    });
    VisualizaRelatorioGrafico(kArq);
    EXPECT_EQ(folhas, 2);
    EXPECT_EQ(titulo, "Relação de Bancos");
    EXPECT_FALSE(plat::fileExists(kArq));
    EXPECT_TRUE(msgs.shown.empty());

    VisualizaRelatorioGrafico(kArq);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text, MsgArquivoNaoLocalizado(kArq));
}

TEST_F(PreviewTest, ADocumentWithoutTheHeaderIsPagedByItsLines)
{
    QByteArray doc;
    for (int i = 1; i <= 100; ++i) doc += "linha " + QByteArray::number(i) + "\r\n";
    gravaRelatorio(kArq, doc);
    TfoImprimeRelTxtGrafico f;
    f.CarregaArquivo(kArq);
    ASSERT_EQ(f.paginas().size(), 2u);
    EXPECT_TRUE(f.paginas()[0].TextoCabecalho.isEmpty());
    EXPECT_EQ(f.paginas()[1].TextoPag, QStringList({"linha 91", "linha 92", "linha 93", "linha 94", "linha 95",
                                                    "linha 96", "linha 97", "linha 98", "linha 99", "linha 100"}));
}

TEST(TextSheets, ALongPageGoesOnOverSheetsThatRepeatItsHeader)
{
    const int n = plat::textsheet::linesPerSheet();
    plat::TextPage longa{{"cab 1", "cab 2"}, {}};
    for (int i = 0; i < n; ++i) longa.body << QString::number(i);
    const plat::TextPage curta{{"cab"}, {"x"}};
    const auto sheets = plat::layoutTextSheets({longa, curta});
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].body.size(), n - 2);
    EXPECT_EQ(sheets[1].header, longa.header);
    EXPECT_EQ(sheets[1].body, QStringList({QString::number(n - 2), QString::number(n - 1)}));
    EXPECT_EQ(sheets[2].header, curta.header);
}

TEST(TextSheets, PrinterSequencesTakeTheirArgumentsWithThem)
{
    struct Caso { QByteArray bruto; QString visto; };
    const Caso casos[] = {
        {"\x0f\x1b" "2 AVISO", " AVISO"},          // the page prefix, compressed or normal
        {"\x12\x1b" "2", ""},
        {"\x1bW1LARGO\x1bW0 fim", "LARGO fim"},    // one argument
        {"\x1b" "3\x18" "A", "A"},
        {QByteArray("\x1b" "C\x00\x0b" "B", 5), "B"}, // ESC C NUL n: page length in inches
        {QByteArray("\x1b" "D\x08\x10\x00" "C", 6), "C"}, // tab stops up to NUL
        {"\x1b" "E" "NEGRITO" "\x1b" "F", "NEGRITO"}, // no argument
        {"\x0e" "EXPANDIDO\x14", "EXPANDIDO"},
        {"fim\x1b", "fim"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(plat::visibleText(plat::fromCp1252(c.bruto)), c.visto) << c.bruto.toHex().toStdString();
    }
}

// The payslip on the banded renderer: the display list, the paging of long copies, and
// the PDF, HTML, RTF and spreadsheet written from it.
#include "envelopebandasfixture.h"
#include "reports/envelopelayout.h"
#include "outputs/xlsxreader.h"
#include "reports/forelenvelope.h"

#include <QImage>
#include <QPainter>
#include <QProcess>

namespace {
// Runs the external pdfinfo program, which must be on the path, and takes the number after the six
// characters of "Pages:". If the program does not run or prints no such line the result is -1, so
// the caller's check fails instead of being skipped.
int pdfPages(const QString& file)
{
    QProcess p;
    p.start("pdfinfo", {file});
    p.waitForFinished(30000);
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (l.startsWith("Pages:")) return l.mid(6).trimmed().toInt();
    return -1;
}
} // namespace

TEST_F(EnvelopeBandasTest, DisplayListOfCopiesOfThreeSeventeenAndTwentyLines)
{
    const auto paginas = PaginasEnvelope(tres());
    ASSERT_EQ(paginas.size(), 4u);   // two copies a page; the 20-line copies one each
    ComparaGolden("envelope_lista.txt", bandas::despejo(paginas).toUtf8());
}

// Copies with fewer than 17 lines are filled up to 17, so a 3-line copy is as tall as a 17-line
// one. Past that each line adds 15: 20 lines give 530 + 3 × 15 = 575. The height of a group leaves
// out its spacer, which is why it is added here.
TEST_F(EnvelopeBandasTest, CopiesUpToSeventeenLinesAreExactlyTheirHeight)
{
    const auto cs = tres();
    const bandas::Grupo g3 = GrupoEnvelope(cs[0]), g17 = GrupoEnvelope(cs[2]), g20 = GrupoEnvelope(cs[4]);
    EXPECT_EQ(g3.altura() + g3.espacador.altura, 530);
    EXPECT_EQ(g17.altura() + g17.espacador.altura, 530);
    EXPECT_EQ(g3.linhas.size(), 17u);
    EXPECT_EQ(g20.linhas.size(), 20u);
    EXPECT_EQ(g20.altura() + g20.espacador.altura, 575);
}

TEST(Bandas, ACopyTallerThanAPageGoesOnUnderARepeatedHeader)
{
    bandas::Grupo g;
    g.cabecalho = bandas::Banda{96, {}};
    g.cabecalho.texto(0, 0, 100, "CAB", 12);
    for (int i = 0; i < 100; ++i) {
        bandas::Banda l{15, {}};
        l.texto(0, 0, 100, QString::number(i), 11);
        g.linhas.push_back(l);
    }
    g.rodape = bandas::Banda{147, {}};
    g.rodape.texto(0, 0, 100, "RODAPE", 12);
    g.espacador = bandas::Banda{32, {}};
    bandas::Grupo curto = g;
    curto.linhas.resize(3);

    // Header and 65 lines take 96 + 65 × 15 = 1071. The next page holds 96 + 35 × 15 + 147 = 768,
    // then the spacer of 32. Another 288 for the short group would reach 1088, too much, although
    // without the spacer it would fit.
    const auto paginas = bandas::paginaGrupos({curto, g, curto});
    // The short one; the long one from a new page, 65 lines under its header, the other 35
    // under the header again with the footer; the last short one does not fit after it.
    ASSERT_EQ(paginas.size(), 4u);
    // Texts come in the order they were placed on the page, so first and last also check the
    // position of header and footer.
    auto textos = [](const bandas::Pagina& p) {
        QStringList t;
        for (const auto& i : p.itens) t << i.texto;
        return t;
    };
    const QStringList p2 = textos(paginas[1]), p3 = textos(paginas[2]);
    EXPECT_EQ(p2.first(), "CAB");
    EXPECT_EQ(p2.last(), "64");
    EXPECT_EQ(p3.mid(0, 2), QStringList({"CAB", "65"}));
    EXPECT_EQ(p3.mid(p3.size() - 2), QStringList({"99", "RODAPE"}));
    EXPECT_EQ(textos(paginas[3]), QStringList({"CAB", "0", "1", "2", "RODAPE"}));
    int linhas = 0;
    for (const auto& p : paginas)
        for (const auto& i : p.itens) linhas += !i.texto.isEmpty() && i.texto.at(0).isDigit();
    // Only body lines start with a digit, so repeated headers are not counted: 3 + 100 + 3 = 106.
    EXPECT_EQ(linhas, 106);                       // nothing dropped
    for (const auto& p : paginas)
        for (const auto& i : p.itens) EXPECT_LE(i.ret.bottom(), bandas::kAlturaUtil);
}

TEST_F(EnvelopeBandasTest, PdfHtmlRtfAndSpreadsheetOfTheRun)
{
    const auto cs = tres();
    const auto doc = DocumentoEnvelope(cs);
    ASSERT_EQ(doc->paginas(), 4);

    const QString pdf = prefix.host("e.pdf");
    doc->exporta(FormatoExportacao::Pdf, pdf, TituloEnvelope());
    EXPECT_EQ(pdfPages(pdf), 4);
    // Optional: when the variable names a folder, the PDF is left there to be looked at.
    // QFile::copy does not replace an existing file, so an old envelope.pdf has to be removed
    // first.
    if (!qEnvironmentVariableIsEmpty("PAYMORA_PAYSLIP_PNG"))
        QFile::copy(pdf, qEnvironmentVariable("PAYMORA_PAYSLIP_PNG") + "/envelope.pdf");

    doc->exporta(FormatoExportacao::PaginaWeb, prefix.host("e.html"), TituloEnvelope());
    const QString html = QString::fromUtf8(readHostFile(prefix.host("e.html")));
    EXPECT_EQ(html.count("<div class=\"pagina\">"), 4);
    // 794 by 1123 pixels is an A4 page at 96 dots per inch.
    EXPECT_TRUE(html.contains(".pagina{position:relative;width:794px;height:1123px;"));
    EXPECT_TRUE(html.contains("JOSÉ D'ÁVILA &amp; FILHOS &lt;ME&gt;"));
    EXPECT_TRUE(html.contains(">-R$ 25,50</div>"));
    EXPECT_TRUE(html.contains("<div class=\"sb\" style=\"left:18.9px;top:18.9px;width:560px;height:29px\">"));

    doc->exporta(FormatoExportacao::RichText, prefix.host("e.rtf"), TituloEnvelope());
    const QByteArray rtf = readHostFile(prefix.host("e.rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    // Each page goes into the RTF as one PNG picture, with breaks only between pages, hence 4
    // pictures and 3 breaks.
    EXPECT_EQ(rtf.count("\\pngblip"), 4);
    EXPECT_EQ(rtf.count("\\page\r\n"), 3);
    // The pictures read back as the pages' PNGs.
    const int inicio = rtf.indexOf("\\pichgoal16838\r\n") + 16;
    // The picture data is hex text that runs from after the 16 characters of the height tag and
    // its line end up to the closing brace; the line breaks inside it are removed before decoding.
    const QByteArray hex = rtf.mid(inicio, rtf.indexOf('}', inicio) - inicio).replace("\r\n", "");
    QImage img;
    ASSERT_TRUE(img.loadFromData(QByteArray::fromHex(hex), "PNG"));
    // Pictures are drawn at twice the page's pixel size.
    EXPECT_EQ(img.size(), QSize(2 * 794, 2 * 1123));

    doc->exporta(FormatoExportacao::Planilha, prefix.host("e.xlsx"), TituloEnvelope());
    const XlsxSheet s = readXlsx(prefix.host("e.xlsx"));
    EXPECT_EQ(s.text("A1"), "Demonstrativo de Pagamento");
    EXPECT_TRUE(s.cells["A1"].bold);
    EXPECT_EQ(s.text("D1"), "Folha mensal 03/2026");
    EXPECT_EQ(s.text("A2"), "PADARIA MODELO LTDA");
    EXPECT_EQ(s.text("E2"), "12.345.678/0001-95");
    EXPECT_EQ(s.text("A3"), "ANA DE SOUSA");
    // The admission is a date, the quantity and the amounts numbers with their decimals.
    EXPECT_EQ(s.cells["D3"].format, "dd/mm/yyyy");
    // Dates are stored as spreadsheet day numbers: 43864 is 3 February 2020.
    EXPECT_EQ(s.text("D3"), "43864");
    EXPECT_EQ(s.text("B4"), "Descrição");
    EXPECT_EQ(s.text("A5"), "101");
    // The item code stays text, since as a number a code such as 001 would lose its zeros.
    EXPECT_FALSE(s.cells["A5"].number);
    EXPECT_EQ(s.text("C5"), "8");
    EXPECT_TRUE(s.cells["C5"].number);
    EXPECT_EQ(s.cells["C5"].format, "#,##0.00");
    EXPECT_TRUE(s.cells["D5"].number);
    EXPECT_EQ(s.cells["D5"].format, "#,##0.00");
    EXPECT_DOUBLE_EQ(s.text("D5").toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(s.text("D7").toDouble(), 3703.68);
    // The totals follow straight after the three lines in rows 5 to 7; the filling up to 17 lines
    // used on the printed page does not reach the spreadsheet.
    EXPECT_EQ(s.text("A8"), "Salário p/ Mês");
    EXPECT_DOUBLE_EQ(s.text("A9").toDouble(), 1500);
    EXPECT_DOUBLE_EQ(s.text("E9").toDouble(), 123456.7);
    EXPECT_DOUBLE_EQ(s.text("F9").toDouble(), 0.01);
    EXPECT_EQ(s.text("A10").left(9), "Mensagem ");
    EXPECT_EQ(s.text("A11"), "Terceira linha");
    EXPECT_EQ(s.text("A12"), "Líquido");
    EXPECT_DOUBLE_EQ(s.text("B12").toDouble(), 1234.56);
    EXPECT_EQ(s.text("A14"), "Demonstrativo de Pagamento");   // the second copy
}

/*
 * Checks the report preview from its input text to what it exports and shows on screen. The
 * fixture writes a two-page report to a fixed path, and the preview tests load that file into the
 * window, then look at pages, exported files, zoom or geometry. Written spreadsheets are read back
 * through readXlsx, and PDF pages are counted with the pdfinfo tool. The remaining tests call the
 * helpers beneath directly: number and date recognition, the initial zoom, the layout of sheets
 * and the removal of printer sequences.
 */
#include "reporttext.h"
#include "support/tela.h"
#include "xlsxreader.h"
#include "platform/encoding.h"
#include "platform/messages.h"
#include "platform/textpages.h"
#include "platform/winpath.h"
#include "platform/xlsxbook.h"
#include "shell/foimprimereltxtgrafico.h"
#include "shell/globais.h"
#include "shell/relatorios_saida.h"
#include "shell/saidasrelatorio.h"
#include "support/modal.h"
#include "support/testprefix.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <QProcess>
#include <QTimer>

namespace {
const QString kArq = "c:\\tmp\\TMP46000999.IMP";

// Page one has 84 lines such as "000001    BANCO <1> & CIA", and page two a single line numbered
// 85. The angle brackets and ampersand need escaping in HTML, the braces and backslash in RTF, and
// the accented capitals show whether an export keeps its encoding right. The zero-padded code must
// not turn into a number in the spreadsheet.
ReportText duasPaginas()
{
    ReportText r;
    QStringList p1, p2;
    for (int i = 1; i <= 84; ++i) p1 << QString("%1    BANCO <%2> & CIA").arg(i, 6, 10, QLatin1Char('0')).arg(i);
    p2 << "000085    AÇÚCAR {RTF} \\ BANCO";
    r.paginas = {p1, p2};
    return r;
}

// Gives -1 when no "Pages:" line comes out, which is also the result when pdfinfo cannot start,
// since its output is then empty. An expected page count therefore never matches by accident.
int pdfPages(const QString& file)
{
    QProcess p;
    p.start("pdfinfo", {file});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // "Pages:" is six characters long, so mid(6) leaves the padded number and trimmed() makes it
    // fit for toInt().
    for (const QString& l : out.split('\n'))
        if (l.startsWith("Pages:")) return l.mid(6).trimmed().toInt();
    return -1;
}

class PreviewTest : public PrefixTest {
protected:
    // The file is written anew before each test of this fixture, because a preview may delete it
    // and one test overwrites it. The limit of 90 lines per page is what the headerless document
    // further down is split by.
    void SetUp() override
    {
        G().NomeSistema = "FOLHA DE PAGAMENTO";
        G().LinhasPorPagina = 90;
        gravaRelatorio(kArq, duasPaginas().bytes());
    }
    // Collects the message boxes raised during a test in msgs.shown, so that a test can assert
    // that none appeared, or exactly which one did.
    plat::ScriptedMessages msgs;
};
} // namespace

TEST_F(PreviewTest, TwoPageReportExportsTwoPdfPagesAndItsTextFormats)
{
    TfoImprimeRelTxtGrafico f;
    f.CarregaArquivo(kArq);
    f.setTitulo("Relação de Bancos");
    ASSERT_EQ(f.paginas().size(), 2u);
    // Both pages fit one sheet each, even the 84 lines of the first together with its header, so
    // the sheet count equals the page count.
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
    // One break for two pages: it stands between them and does not follow the last, which would
    // print an empty sheet.
    EXPECT_EQ(rtf.count("\\page"), 1);
    EXPECT_TRUE(rtf.contains("\\b FOLHA DE PAGAMENTO:MATRIZ"));
    // In code page 1252 Ç is byte C7 and Ú is DA, hence \'c7 and \'da. Braces and backslash are
    // RTF syntax and come out with a backslash before them.
    EXPECT_TRUE(rtf.contains("A\\'c7\\'daCAR \\{RTF\\} \\\\ BANCO"));
    EXPECT_TRUE(rtf.endsWith("}\r\n"));

    f.Exporta(TfoImprimeRelTxtGrafico::Formato::Planilha, prefix.host("r.xlsx"));
    const XlsxSheet s = readXlsx(prefix.host("r.xlsx"));
    EXPECT_TRUE(s.cells["A1"].bold);
    // Row 6 holds the first body line, below the header lines that start in A1.
    EXPECT_EQ(s.text("A6"), "000001");        // a code keeps its zeros
    EXPECT_FALSE(s.cells["A6"].number);

    // The folder "nada" is never created here, so the file cannot be opened, and the export has to
    // report that by throwing.
    EXPECT_THROW(f.Exporta(TfoImprimeRelTxtGrafico::Formato::RichText, prefix.host("nada/r.rtf")), std::runtime_error);
}

// Numbers follow Brazilian notation: the dot groups thousands and the comma starts the decimals.
// "1.234,56" gives 1234.56 with 2 decimals and grouping. "1.23" and "1.2345,00" are refused
// because their groups do not have three digits, and "000123" because its leading zeros mark a
// code. A lone zero before the comma is fine, as in "0,75". Long digit runs such as "10000000001"
// stay text too.
TEST(PreviewNumbers, CellsReadAsNumbersOnlyWhenPlain)
{
    struct Caso { QString texto; bool numero; double valor; int decimais; bool agrupado; };
    const Caso casos[] = {
        {"1.234,56", true, 1234.56, 2, true}, {"-12,5", true, -12.5, 1, false}, {"0,75", true, 0.75, 2, false},
        {"150", true, 150, 0, false}, {"1,3636", true, 1.3636, 4, false}, {"1.000.000", true, 1e6, 0, true},
        {"123456789", true, 123456789, 0, false},
        {"000123", false, 0, 0, false}, {"12/03/2026", false, 0, 0, false}, {"1.23", false, 0, 0, false},
        {"R$ 10,00", false, 0, 0, false}, {"", false, 0, 0, false}, {"10000000001", false, 0, 0, false},
        {"12345678000195", false, 0, 0, false}, {"1.2345,00", false, 0, 0, false},
    };
    for (const auto& c : casos) {
        double v = 0;
        // Starts at a count no text can have, so an accepted number whose decimals were not filled
        // in shows up as a mismatch.
        int decimais = -1;
        bool agrupado = false;
        EXPECT_EQ(plat::readsAsNumber(c.texto, &v, &decimais, &agrupado), c.numero) << c.texto.toStdString();
        // The outputs are compared only for accepted texts; what they hold after a refusal is not
        // part of what is checked.
        if (c.numero) {
            EXPECT_DOUBLE_EQ(v, c.valor) << c.texto.toStdString();
            EXPECT_EQ(decimais, c.decimais) << c.texto.toStdString();
            EXPECT_EQ(agrupado, c.agrupado) << c.texto.toStdString();
        }
    }
    QDate d;
    EXPECT_TRUE(plat::readsAsDate("29/02/2024", &d));
    EXPECT_EQ(d, QDate(2024, 2, 29));
    // Refused in turn: a day that 2023 lacks, day and month without two digits, a missing day, a
    // year before 1900, and the ISO order.
    for (const char* t : {"29/02/2023", "1/2/2024", "02/2024", "31/12/1899", "2024-02-29"})
        EXPECT_FALSE(plat::readsAsDate(t, &d)) << t;
}

// The preview's spreadsheet cuts a line at its runs of blanks; each cell is typed by what it reads as.
TEST_F(PrefixTest, PreviewSpreadsheetTypesItsCells)
{
    // The first line fills row 1 and the second row 2. Two blanks separate cells while a single
    // one does not, so "ANA DE SOUSA" stays whole in B2 and the amount, the date and the count
    // land in C2, D2 and E2.
    const QString arq = prefix.host("p.xlsx");
    plat::writeTextXlsx(arq, "Folha", {{{"FOLHA DE PAGAMENTO:MATRIZ  DATA.:15/03/2026"},
                                        {"000123  ANA DE SOUSA  1.234,56  03/02/2020  150"}}});
    const XlsxSheet s = readXlsx(arq);
    EXPECT_EQ(s.cells["A1"].type, "s");
    EXPECT_EQ(s.cells["B1"].type, "s");       // "DATA.:15/03/2026" is no date
    EXPECT_EQ(s.cells["A2"].type, "s");
    EXPECT_EQ(s.text("A2"), "000123");
    EXPECT_EQ(s.cells["C2"].type, "");
    // The stored value uses a dot and no grouping whatever the text looked like; the thousands
    // separator and the two decimals survive only in the cell's format.
    EXPECT_EQ(s.text("C2"), "1234.56");
    EXPECT_EQ(s.cells["C2"].format, "#,##0.00");
    EXPECT_EQ(s.cells["D2"].format, "dd/mm/yyyy");
    // Spreadsheet dates are day serials: 1 January 2020 is 43831, and 3 February comes 33 days
    // later, at 43864.
    EXPECT_EQ(s.text("D2"), "43864");
    EXPECT_EQ(s.cells["E2"].format, "0");
    EXPECT_TRUE(s.cells["E2"].number);
}

TEST_F(PreviewTest, PreviewShowsTheFileModallyAndDeletesItAfterwards)
{
    G().TituloRelatorio = "Relação de Bancos";
    int folhas = -1;
    QString titulo;
    // Has to be queued before the preview is opened, since VisualizaRelatorioGrafico does not
    // return until the window closes. The timer fires in the event loop of the modal window, and
    // the values it reads are checked after the call is back.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TfoImprimeRelTxtGrafico*>(QApplication::activeModalWidget());
        if (!ModalEsperada(f)) return;
        folhas = f->folhas();
        titulo = f->windowTitle();
        if (!qEnvironmentVariableIsEmpty("PAYMORA_PREVIEW_PNG"))
            f->findChild<QWidget*>("RLReport1")->grab().save(qEnvironmentVariable("PAYMORA_PREVIEW_PNG"));
        // Ends the modal loop; without it the call that opened the preview would keep waiting.
        f->accept();
    });
    VisualizaRelatorioGrafico(kArq);
    EXPECT_EQ(folhas, 2);
    EXPECT_EQ(titulo, "Relação de Bancos");
    EXPECT_FALSE(plat::fileExists(kArq));
    EXPECT_TRUE(msgs.shown.empty());

    // The first call deleted the file, so the same path now leads to the message for a missing
    // file instead of a window.
    VisualizaRelatorioGrafico(kArq);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text, MsgArquivoNaoLocalizado(kArq));
}

// A4 at its own size needs about 830 pixels across: a wide screen gets 100%, a narrow one the
// zoom that fits the width.
TEST(PreviewZoom, TheFirstZoomShowsThePagesWholeWidth)
{
    const int extra = 40;
    EXPECT_EQ(TfoVisualizaPaginas::ZoomInicial(1280, extra), 1.0);
    EXPECT_EQ(TfoVisualizaPaginas::ZoomInicial(1920, extra), 1.0);
    // With a screen of 800 the page may take 800 - 16 - 40 = 744 pixels. The two bounds demand
    // more than 740 and at most 744, so the zoom must fit the width without wasting it. For 640
    // the limits are 580 and 584.
    for (int tela : {800, 640}) {
        const double z = TfoVisualizaPaginas::ZoomInicial(tela, extra);
        EXPECT_LT(z, 1.0) << tela;
        EXPECT_LE(plat::textsheet::kWidth * z + 16 + extra, tela) << tela;
        EXPECT_GT(plat::textsheet::kWidth * z + 16 + extra, tela - 4) << tela;
    }
}

// Opened with nothing kept, the window shows the page's whole width; the fits of the bar hold
// the width or the whole page; the next preview comes back at the zoom and place left.
TEST_F(PreviewTest, ThePreviewOpensWithTheWholeWidthAndKeepsZoomAndPlacement)
{
    G().DirIni = "C:\\Paymora\\ini\\";
    const QString telas = QStringLiteral(PAYMORA_BIN_DIR "/screenshots/");
    QDir().mkpath(telas);
    // Each call builds a new window and destroys it at the end, so whatever the next one finds
    // again was kept outside the window object. Events are processed before the action runs, so
    // that sizes are read after the layout has settled.
    auto abre = [&](const std::function<void(TfoImprimeRelTxtGrafico&)>& acao) {
        TfoImprimeRelTxtGrafico f;
        f.CarregaArquivo(kArq);
        f.setTitulo("Relação de Bancos");
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        QCoreApplication::processEvents();
        acao(f);
        f.accept();
    };
    auto cabeLargura = [](TfoImprimeRelTxtGrafico& f) {
        const auto* area = f.findChild<QScrollArea*>();
        return f.findChild<QWidget*>("RLReport1")->width() <= area->viewport()->width();
    };
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // The offscreen screen can be smaller than the preview's own controls (its bar in the
        // fonts the machine has): nothing can fit there.
        TfoImprimeRelTxtGrafico f;
        // The skip sits in the test body and not in a lambda because GTEST_SKIP returns only from
        // the function it stands in.
        if (f.minimumSizeHint().width() > tela.width() - 8 || f.minimumSizeHint().height() > tela.height())
            GTEST_SKIP() << "the screen (" << tela.width() << "x" << tela.height() << ") is smaller than the preview's controls";
    }
    // Carries the geometry the first window was left with over to the second one, which must open
    // exactly there.
    QRect deixada;
    abre([&](TfoImprimeRelTxtGrafico& f) {
        EXPECT_TRUE(cabeLargura(f));
        EXPECT_TRUE(tela.contains(f.geometry())) << f.geometry().width() << "x" << f.geometry().height();
        // A zoom below 1 means the page had to shrink to the width, recorded as the fit "L";
        // otherwise the page shows at its own size, as "100".
        EXPECT_EQ(f.ajuste(), f.zoom() < 1.0 ? QString("L") : QString("100"));
        SalvaTela(telas + "preview_texto.png");
        f.findChild<QToolButton*>("BtnPaginaInteira")->click();
        const auto* area = f.findChild<QScrollArea*>();
        EXPECT_LE(f.findChild<QWidget*>("RLReport1")->height(), area->viewport()->height());
        EXPECT_EQ(f.ajuste(), "P");
        SalvaTela(telas + "preview_texto_pagina.png");
        f.findChild<QToolButton*>("BtnLarguraPagina")->click();
        EXPECT_TRUE(cabeLargura(f));
        EXPECT_EQ(f.ajuste(), "L");
        auto* zoom = f.findChild<QComboBox*>("cbxZoom");
        zoom->setCurrentIndex(zoom->findText("150%"));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it itself.
        emit zoom->activated(zoom->currentIndex());
        EXPECT_DOUBLE_EQ(f.zoom(), 1.5);
        // Size and position are changed after the zoom, so that the second window cannot match
        // them merely by opening at its defaults.
        f.resize(f.width() - 60, f.height() - 40);
        f.move(f.pos() + QPoint(20, 10));
        QCoreApplication::processEvents();
        deixada = f.geometry();
    });
    abre([&](TfoImprimeRelTxtGrafico& f) {
        EXPECT_EQ(f.ajuste(), "150");
        EXPECT_DOUBLE_EQ(f.zoom(), 1.5);
        EXPECT_EQ(f.geometry(), deixada);
        // Leaves a fit behind in place of the fixed 150%, which is what the third window starts
        // from.
        f.findChild<QToolButton*>("BtnLarguraPagina")->click();
    });
    // A fit is kept as a fit: it follows the window.
    abre([&](TfoImprimeRelTxtGrafico& f) {
        EXPECT_EQ(f.ajuste(), "L");
        EXPECT_TRUE(cabeLargura(f));
        f.resize(f.width() + 100, f.height());
        QCoreApplication::processEvents();
        EXPECT_TRUE(cabeLargura(f));
        // Fitting alone would also hold for a page that kept its old size in a window 100 pixels
        // wider. Being within 30 pixels of the viewport's width proves that the page grew along.
        EXPECT_GT(f.findChild<QWidget*>("RLReport1")->width(), f.findChild<QScrollArea*>()->viewport()->width() - 30);
    });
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
    // Asking for the capacity keeps the expectations valid if the sheet's line count changes.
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
    // Literals are split after "\x1b" where a hex digit follows, as "\x1b2" would be read as one
    // longer escape. The cases with a NUL inside give their length, because a plain C string would
    // end there.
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
        // The bytes are shown in hex on failure, since control characters would be unreadable in
        // the test log.
        EXPECT_EQ(plat::visibleText(plat::fromCp1252(c.bruto)), c.visto) << c.bruto.toHex().toStdString();
    }
}

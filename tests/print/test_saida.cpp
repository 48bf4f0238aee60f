// Where a report goes: temporary files and their clean-up, the hand-over to the viewer,
// the preview and the spreadsheet, raw jobs to a CUPS queue and graphic pages.
#include "printfixture.h"

#include "shell/foimprimereltxtgrafico.h"
#include "shell/globais.h"
#include "shell/impressao.h"

#include "platform/ini.h"
#include "platform/printing.h"
#include "platform/winpath.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <tuple>

namespace {

// Writes one page of 2 lines by 10 columns to the output that is open. With the fixture's prefix
// the bytes are character 15, an escape and "2", then "Olá" padded with seven blanks to column 10,
// then a blank line sent as one space. PaginaAtual is set to 1 on each call, because page 0 writes
// nothing.
void EscrevePaginaSimples()
{
    Globais& g = G();
    g.TamanhoPagina = 2;
    g.LarguraPagina = 10;
    g.PaginaAtual = 1;
    LimpaPagina();
    EscreveTexto(1, 1, QStringLiteral("Olá"));
    DescarregaPagina();
}

// A one-page listing with the standard header written to the destination's output, not yet
// closed; false when the output did not open.
bool EscreveListagem(QChar destino)
{
    Globais& g = G();
    g.DestinoImpressao = destino;
    g.PaginaAtual = 0;
    g.TamanhoPagina = 10;
    g.LarguraPagina = 80;
    if (!AbreImpressao()) return false;
    LimpaPagina();
    CabecalhoPadrao(QStringLiteral("RELACAO DE BANCOS"), QString());
    EscreveTexto(5, 1, QStringLiteral("CODIGO    NOME"));
    EscreveTexto(6, 1, QStringLiteral("000001    BANCO DO BRASIL"));
    DescarregaPagina();
    return true;
}

// One graphic page of the given texts (line, column, text) printed to a PDF file.
void ImprimePaginaGrafica(const QString& pdf, QChar orientacao, int tamanho, int largura,
                          const std::vector<std::tuple<int, int, QString>>& textos)
{
    // With a PDF path as the current printer the graphic page goes to that file; the setting is
    // shared, so it is cleared again at the end.
    plat::setCurrentPrinter({QString(), pdf});
    Globais& g = G();
    g.TipoImpressao = QLatin1Char('G');
    g.OrientacaoImpressao = orientacao;
    ASSERT_TRUE(AbreImpressao());
    g.TamanhoPagina = tamanho;
    g.LarguraPagina = largura;
    g.PaginaAtual = 1;
    LimpaPagina();
    for (const auto& [linha, coluna, texto] : textos) EscreveTexto(linha, coluna, texto);
    DescarregaPagina();
    FechaImpressao();
    plat::setCurrentPrinter({});
}

// Collects bare file names from the whole tree, without their folders, so a stray file at any
// depth shows up.
QStringList ArquivosSob(const QString& pasta)
{
    QStringList r;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) r << QFileInfo(it.next()).fileName();
    return r;
}

} // namespace

// The name is TMP, the day count from 30 December 1899 and the fraction of the day without its
// decimal point. 5 March 2026 is day 46086, and 06:00 is 0.25, giving 46086 and 025. 14:07:09 is
// 50829 of 86400 seconds, 0.588298611111111. Nine seconds is 0.000104166666666667: the fraction
// keeps 15 significant digits, not 15 decimals. At midnight it is a single 0.
TEST_F(PrintTest, TemporaryFileNameIsDayCountAndDayFraction)
{
    struct Caso { QTime hora; const char* nome; };
    const Caso casos[] = {
        {QTime(0, 0, 0), "c:\\TMP460860.IMP"},
        {QTime(6, 0, 0), "c:\\TMP46086025.IMP"},
        {QTime(12, 0, 0), "c:\\TMP4608605.IMP"},
        {QTime(14, 7, 9), "c:\\TMP460860588298611111111.IMP"},
        {QTime(0, 0, 9), "c:\\TMP460860000104166666666667.IMP"},
    };
    G().DirImpTmp = QStringLiteral("c:\\");
    for (const Caso& c : casos) {
        clock.moment = QDateTime(QDate(2026, 3, 5), c.hora);
        EXPECT_EQ(NomeArquivoTemporario(), QString::fromLatin1(c.nome)) << c.hora.toString().toStdString();
    }
}

TEST_F(PrintTest, TemporaryFolderComesFromTheSettingsFile)
{
    // With no settings entry yet, the folder falls back to c:\.
    LeDiretoriosImpressao();
    EXPECT_EQ(G().DirImpTmp, QStringLiteral("c:\\"));
    plat::IniFile(ArquivoConfigImpressao()).writeString(QStringLiteral("DirImpTmp"), QStringLiteral("Dir"), QStringLiteral("d:\\relat\\"));
    G().DestinoImpressao = QLatin1Char('V');
    // Opening reads the settings again, so the new folder applies without another call to
    // LeDiretoriosImpressao, and creates it when it is missing.
    ASSERT_TRUE(AbreImpressao());
    EXPECT_EQ(G().DirImpTmp, QStringLiteral("d:\\relat\\"));
    EXPECT_TRUE(G().DispositivoImpressao.startsWith(QStringLiteral("d:\\relat\\TMP46086")));
    EXPECT_TRUE(QFileInfo(prefix.host(QStringLiteral("d/relat"))).isDir());
}

TEST_F(PrintTest, OpeningCleansEarlierDaysTemporaryFilesOnlyForFileDestinations)
{
    // The clock says day 46086. These carry days 46085 and 46084, so both are old, and the
    // lower-case name shows that letter case does not matter.
    const QStringList antigos = {"TMP46085123.IMP", "tmp460849.imp"};
    // Kept: one of today's (46086, then 5), one without TMP and a number, and one with another
    // extension.
    const QStringList ficam = {"TMP460865.IMP", "OUTRO.IMP", "TMP46000.TXT"};
    struct Caso { char tipo; char destino; bool limpa; };
    // Only text output to a file cleans; printer or graphic output leaves old files alone.
    const Caso casos[] = {{'T', 'V', true}, {'T', '@', true}, {'T', '$', true}, {'T', 'I', false}, {'G', 'V', false}};
    // Gives the 'I' case a queue, since an empty device means LPT1.
    plat::IniFile(ArquivoConfigImpressao()).writeString(QStringLiteral("Dispositivos"), QStringLiteral("LPT1"), QStringLiteral("fila"));
    for (const Caso& c : casos) {
        SCOPED_TRACE((std::string{c.tipo, c.destino}));
        for (const QString& n : antigos + ficam) writeHostFile(prefix.host(QStringLiteral("c/") + n), "x");
        G().TipoImpressao = QLatin1Char(c.tipo);
        G().DestinoImpressao = QLatin1Char(c.destino);
        G().DispositivoImpressao.clear();
        AbreImpressao();
        const QStringList agora = QDir(prefix.host(QStringLiteral("c"))).entryList(QDir::Files);
        for (const QString& n : antigos) EXPECT_EQ(agora.contains(n), !c.limpa) << n.toStdString();
        for (const QString& n : ficam) EXPECT_TRUE(agora.contains(n)) << n.toStdString();
        // At page 0 closing hands nothing over, so no viewer or print job starts here.
        G().PaginaAtual = 0;
        FechaImpressao();
    }
}

TEST_F(PrintTest, FinishedFileGoesToItsDestination)
{
    std::vector<QString> grafico, excel;
    // Without a receiver installed the real preview and export take the file (their own tests).
    struct Caso { char destino; bool ganchos; std::vector<QString>* recebeu; bool viewer; int mensagens; };
    const Caso casos[] = {
        {'V', true, nullptr, true, 0},
        {'@', true, &grafico, false, 0},
        {'$', true, &excel, false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(1, c.destino) + (c.ganchos ? " hooks" : " no hooks"));
        grafico.clear();
        excel.clear();
        launches.started.clear();
        msgs.shown.clear();
        // Receivers installed with the two Set functions take the finished file in place of the
        // built-in forms; 'V' goes to the launcher instead.
        SetVisualizaRelatorioGrafico(c.ganchos ? TratadorRelatorio([&](const QString& a) { grafico.push_back(a); }) : nullptr);
        SetExportaRelatorioExcel(c.ganchos ? TratadorRelatorio([&](const QString& a) { excel.push_back(a); }) : nullptr);
        G().DestinoImpressao = QLatin1Char(c.destino);
        ASSERT_TRUE(AbreImpressao());
        EscrevePaginaSimples();
        FechaImpressao();
        const QString arquivo = G().DispositivoImpressao;
        EXPECT_EQ(ArquivoGerado(), QByteArray("\x0f\x1b" "2Ol\xe1       \r\n \r\n"));
        if (c.recebeu) {
            // The receiver gets the Windows path, as DispositivoImpressao holds it, and exactly
            // once.
            EXPECT_EQ(*c.recebeu, std::vector<QString>{arquivo});
        }
        EXPECT_EQ(grafico.size() + excel.size(), c.recebeu ? 1u : 0u);
        EXPECT_EQ(launches.started.size(), c.viewer ? 1u : 0u);
        EXPECT_EQ(int(msgs.shown.size()), c.mensagens);
    }
    // The lambdas refer to this test's local vectors, and the receivers outlive the test, so they
    // must be removed.
    SetVisualizaRelatorioGrafico(nullptr);
    SetExportaRelatorioExcel(nullptr);
}

// No receiver installed: the preview form and the export form themselves take the file.
TEST_F(PrintTest, WithoutReceiversThePreviewAndTheExportTakeTheFile)
{
    G().NomeSistema = QStringLiteral("FOLHA DE PAGAMENTO");
    struct Caso { char destino; const char* forma; bool apagado; };
    const Caso casos[] = {
        {'@', "TfoImprimeRelTxtGrafico", true},   // the preview deletes the file when closed
        {'$', "TfoExportarRelExcel", false},      // "Sair" in the export leaves it
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(1, c.destino));
        ASSERT_TRUE(EscreveListagem(QLatin1Char(c.destino)));
        QString aberta;
        QTimer espera;
        espera.setInterval(10);
        // FechaImpressao blocks in the form's modal loop, so a timer running in that loop looks
        // for the form, notes its class and closes it.
        QObject::connect(&espera, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            // Stopped first, so that events handled while closing cannot run this again.
            espera.stop();
            aberta = QString::fromLatin1(w->metaObject()->className());
            w->close();
        });
        espera.start();
        const QString arquivo = G().DispositivoImpressao;
        FechaImpressao();
        EXPECT_EQ(aberta, QString::fromLatin1(c.forma));
        EXPECT_EQ(plat::fileExists(arquivo), !c.apagado);
        EXPECT_TRUE(launches.started.empty());
        EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join('|').toStdString();
    }
}

// The viewer that cannot show the file (the desktop's opener has no program for it, or there
// is no opener) leaves it to the system's own preview; the file stays, as a viewer's does.
TEST_F(PrintTest, AViewerThatCannotOpenTheFileLeavesItToThePreview)
{
    // inicia, saida and aplicativo are what the recording launcher reports: whether the program
    // started, its exit code and the desktop's application for the file. With gravado false the
    // platform's own launcher runs a program that fails or does not exist. preview says whether
    // the built-in form must open.
    struct Caso { const char* nome; QString programa; bool gravado; bool inicia; int saida; bool preview; const char* aplicativo = "editor.desktop"; };
    const Caso casos[] = {
        {"the opener finds no program for the file", G().Visualizador, true, true, 3, true},
        {"no opener", G().Visualizador, true, false, 0, true},
        {"the viewer shows it", G().Visualizador, true, true, 0, false},
        {"a real viewer that fails", QStringLiteral("false"), false, true, 0, true},
        {"a viewer that is not there", QStringLiteral("/nao/existe/visualizador"), false, false, 0, true},
        // The desktop says it has no application for the file: the preview at once, no opener.
        {"the desktop has no application for the file", G().Visualizador, true, true, 0, true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        launches.started.clear();
        launches.mimeQueries.clear();
        launches.result = c.inicia;
        launches.exitCode = c.saida;
        launches.desktopDefault = QString::fromLatin1(c.aplicativo);
        if (!c.gravado) plat::setLauncherService(nullptr);
        G().Visualizador = c.programa;
        ASSERT_TRUE(EscreveListagem(QLatin1Char('V')));
        const QString arquivo = G().DispositivoImpressao;
        QString aberta, titulo;
        int folhas = 0;
        QTimer espera;
        espera.setInterval(10);
        QObject::connect(&espera, &QTimer::timeout, [&] {
            // Any other modal widget is ignored, so only the preview form can fill aberta.
            auto* w = qobject_cast<TfoImprimeRelTxtGrafico*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible()) return;
            aberta = QString::fromLatin1(w->metaObject()->className());
            titulo = w->windowTitle();
            folhas = w->folhas();
            w->close();
        });
        espera.start();
        FechaImpressao();
        // True when the preview opened within FechaImpressao itself. A failing viewer may be
        // noticed only later, from the event loop, so the test then waits up to 300 times 10 ms,
        // about 3 seconds.
        const bool logo = !aberta.isEmpty();
        // The opener's end comes later, from the event loop.
        for (int i = 0; i < 300 && aberta.isEmpty() && c.preview; ++i) QTest::qWait(10);
        if (!c.preview) QCoreApplication::processEvents();   // a failure the launcher posts would open it
        espera.stop();
        plat::setLauncherService(&launches);
        if (c.gravado) {
            // An empty application name means that the opener is not started at all.
            EXPECT_EQ(launches.started.size(), *c.aplicativo ? 1u : 0u);
            EXPECT_EQ(launches.mimeQueries.size(), 1u);   // the desktop is asked first
        }
        if (!*c.aplicativo) {
            EXPECT_TRUE(logo);
        }
        EXPECT_EQ(aberta, c.preview ? QStringLiteral("TfoImprimeRelTxtGrafico") : QString());
        if (c.preview) {
            // Closing the report clears TituloRelatorio, so a preview opened later needs the title
            // kept for it.
            EXPECT_EQ(titulo, "RELACAO DE BANCOS");
            EXPECT_EQ(folhas, 1);
        }
        // Unlike the preview for '@', this one leaves the file in place when it closes.
        EXPECT_TRUE(plat::fileExists(arquivo));
        EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join('|').toStdString();
    }
    launches.result = true;
    launches.exitCode = 0;
    launches.desktopDefault = QStringLiteral("recorded.desktop");
}

// A report that never wrote a page hands nothing over: no viewer, no preview.
TEST_F(PrintTest, ClosingWithoutAPageStartsNoViewer)
{
    std::vector<QString> recebidos;
    SetVisualizaRelatorioGrafico([&](const QString& a) { recebidos.push_back(a); });
    SetExportaRelatorioExcel([&](const QString& a) { recebidos.push_back(a); });
    for (char destino : {'V', '@', '$'}) {
        G().DestinoImpressao = QLatin1Char(destino);
        // The counter, not the open output, decides: at 0 there is nothing to hand over, while
        // EmptyListingStillHandsAnEmptyFileToTheViewer closes at 1 and does start the viewer.
        G().PaginaAtual = 0;
        ASSERT_TRUE(AbreImpressao());
        FechaImpressao();
    }
    EXPECT_TRUE(launches.started.empty());
    EXPECT_TRUE(recebidos.empty());
    SetVisualizaRelatorioGrafico(nullptr);
    SetExportaRelatorioExcel(nullptr);
}

// Puts a shell script named lp ahead of the system's on PATH, so a print job ends in two files:
// args, with one argument per line, and job, with the bytes from standard input. The settings file
// maps LPT1 and one network name to queues. PATH belongs to the whole process, so TearDown
// restores it.
class FakeLpTest : public PrintTest {
protected:
    // An `lp` first on PATH that keeps its arguments and its standard input.
    void InstalaLp(int saida)
    {
        const QString script = bin.path() + QStringLiteral("/lp");
        // The script writes a line to the error stream whatever happens and ends with the given
        // code; 0 stands for an accepted job, 1 for a refusal.
        const QByteArray corpo = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + bin.path().toLocal8Bit() + "/args'\n"
                                 "cat > '" + bin.path().toLocal8Bit() + "/job'\n"
                                 "echo 'lp: recusado' >&2\nexit " + QByteArray::number(saida) + "\n";
        writeHostFile(script, corpo);
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Results of an earlier round are removed, so a missing file proves that lp did not run.
        QFile::remove(bin.path() + QStringLiteral("/args"));
        QFile::remove(bin.path() + QStringLiteral("/job"));
    }
    void SetUp() override
    {
        oldPath = qgetenv("PATH");
        // The old PATH stays behind the new folder because the script itself needs cat.
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + oldPath);
        plat::IniFile ini(ArquivoConfigImpressao());
        ini.writeString(QStringLiteral("Dispositivos"), QStringLiteral("LPT1"), QStringLiteral("matricial"));
        ini.writeString(QStringLiteral("Dispositivos"), QStringLiteral("\\\\servidor\\epson"), QStringLiteral("epson-rede"));
    }
    void TearDown() override { qputenv("PATH", oldPath); }
    QByteArray Recebido(const char* nome) { return readHostFile(bin.path() + QLatin1Char('/') + QLatin1String(nome)); }

    QTemporaryDir bin;
    QByteArray oldPath;
};

TEST_F(FakeLpTest, RawJobGoesToTheMappedQueue)
{
    struct Caso { QString dispositivo; QByteArray fila; };
    const Caso casos[] = {
        {QString(), "matricial"},                          // no device: LPT1
        {QStringLiteral("lpt1"), "matricial"},             // device names ignore case
        {QStringLiteral("\\\\servidor\\epson"), "epson-rede"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dispositivo.toStdString());
        InstalaLp(0);
        G().DestinoImpressao = QLatin1Char('I');
        G().DispositivoImpressao = c.dispositivo;
        ASSERT_TRUE(AbreImpressao());
        // Two pages before one close make one job: the script overwrites its file on each run, so
        // finding both pages in it proves a single call.
        EscrevePaginaSimples();
        EscrevePaginaSimples();
        FechaImpressao();
        // "-o raw" asks CUPS to pass the bytes on unfiltered, which the control characters need.
        EXPECT_EQ(Recebido("args"), "-d\n" + c.fila + "\n-o\nraw\n");
        EXPECT_EQ(Recebido("job"), QByteArray("\x0f\x1b" "2Ol\xe1       \r\n \r\n").repeated(2));
    }
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_TRUE(launches.started.empty());
}

TEST_F(FakeLpTest, FailuresAreReportedAndNoFileIsCreated)
{
    // A queue that refuses the job.
    InstalaLp(1);
    G().DestinoImpressao = QLatin1Char('I');
    G().DispositivoImpressao = QStringLiteral("LPT1");
    // Opening succeeds, since lp can refuse only once it has run; the error box comes afterwards.
    ASSERT_TRUE(AbreImpressao());
    EscrevePaginaSimples();
    FechaImpressao();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("lp: recusado")));

    // A device nobody mapped: one error box, the report's pages are dropped, no job, no file.
    msgs.shown.clear();
    InstalaLp(0);
    const QString cwd = QDir::currentPath();
    // A device name taken for a relative file, such as LPT9, would be created here and caught by
    // the final listing.
    QDir::setCurrent(bin.path());
    const QString caminho = bin.path() + QStringLiteral("/saida");
    for (const QString& d : {QStringLiteral("LPT9"), QStringLiteral("c:\\relatorio.txt"), caminho}) {
        SCOPED_TRACE(d.toStdString());
        msgs.shown.clear();
        G().DispositivoImpressao = d;
        EXPECT_FALSE(AbreImpressao());
        // No output is open, yet writing and closing go through and add no second box.
        EscrevePaginaSimples();
        FechaImpressao();
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_TRUE(msgs.shown[0].text.contains(d));
    }
    QDir::setCurrent(cwd);
    // InstalaLp(0) removed the first job's files, so their absence covers all three devices.
    EXPECT_FALSE(QFileInfo::exists(bin.path() + QStringLiteral("/args")));
    // Only the settings file written by SetUp is left in the prefix; no c:\relatorio.txt came into
    // being.
    EXPECT_EQ(ArquivosSob(prefix.path()), QStringList{QStringLiteral("ConfigTovian.ini")});
    EXPECT_EQ(QDir(bin.path()).entryList(QDir::Files), QStringList{QStringLiteral("lp")});
}

TEST_F(PrintTest, GraphicPageIsOnePrintJobInAMonospacedFace)
{
    QTemporaryDir saida;
    const QString pdf = saida.path() + QStringLiteral("/pagina.pdf");
    ImprimePaginaGrafica(pdf, QLatin1Char('P'), 3, 40,
                         {{1, 1, QStringLiteral("FOLHA DE PAGAMENTO")}, {3, 5, QStringLiteral("TOTAL 1.234,56")}});
    EXPECT_TRUE(msgs.shown.empty());
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);

    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished());
    const QString t = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(t.contains(QStringLiteral("FOLHA DE PAGAMENTO"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL 1.234,56"))) << t.toStdString();
    QProcess fontes;
    fontes.start(QStringLiteral("pdffonts"), {pdf});
    ASSERT_TRUE(fontes.waitForFinished());
    EXPECT_TRUE(fontes.readAllStandardOutput().contains("Mono")); // the Courier New metric face
}

// Portrait for "R", landscape otherwise; 12 points, or with the compressed prefix 7 points in
// portrait and 8 in landscape (the width of "MMMMMMMMMM" in the monospaced face is 6 points per point).
TEST_F(PrintTest, GraphicPagesTakeTheirOrientationAndPointSize)
{
    struct Caso { char orientacao; bool compactado; bool paisagem; int pontos; };
    const Caso casos[] = {{'R', false, false, 12}, {'R', true, false, 7}, {'P', true, true, 8}, {'P', false, true, 12}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(1, c.orientacao) + (c.compactado ? " compressed" : ""));
        QTemporaryDir saida;
        const QString pdf = saida.path() + QStringLiteral("/pagina.pdf");
        G().PrefixoImpressora = c.compactado ? QString(QChar(15)) : QString();
        ImprimePaginaGrafica(pdf, QLatin1Char(c.orientacao), 1, 10, {{1, 1, QStringLiteral("MMMMMMMMMM")}});

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_TRUE(info.waitForFinished());
        // pdfinfo prints a line such as "Page size: 595 x 842 pts"; split at blanks, item 0 is the
        // width and item 2 the height.
        const QString tamanho = QString::fromUtf8(info.readAllStandardOutput()).section(QStringLiteral("Page size:"), 1).section(u'\n', 0, 0);
        const QStringList lados = tamanho.simplified().split(u' ');
        ASSERT_GE(lados.size(), 3) << tamanho.toStdString();
        EXPECT_EQ(lados[0].toDouble() > lados[2].toDouble(), c.paisagem) << tamanho.toStdString();

        QProcess caixas;
        caixas.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(caixas.waitForFinished());
        const QString html = QString::fromUtf8(caixas.readAllStandardOutput());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>MMMMMMMMMM<")).match(html);
        ASSERT_TRUE(m.hasMatch()) << html.toStdString();
        // Ten letters of 0.6 em make 6 points of width per point of size: 72 / 6 = 12, 42 / 6 = 7
        // and 48 / 6 = 8. The tolerance of 0.5 still tells 7 from 8.
        EXPECT_NEAR((m.captured(2).toDouble() - m.captured(1).toDouble()) / 6.0, c.pontos, 0.5);
    }
}

TEST_F(PrintTest, MappedDeviceMustBeAnExistingDeviceNode)
{
    QTemporaryDir pasta;
    const QString regular = pasta.path() + QStringLiteral("/dados.txt");
    const QString ausente = pasta.path() + QStringLiteral("/lp0");
    writeHostFile(regular, "dados");
    struct Caso { QString alvo; bool aceito; };
    // A mapping may name a host path, but of these only the device node is accepted: /dev/null
    // passes, while a regular file, a missing path and a folder each give one box.
    const Caso casos[] = {{QStringLiteral("/dev/null"), true}, {regular, false}, {ausente, false}, {pasta.path(), false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.alvo.toStdString());
        msgs.shown.clear();
        plat::IniFile(ArquivoConfigImpressao()).writeString(QStringLiteral("Dispositivos"), QStringLiteral("LPT3"), c.alvo);
        G().DestinoImpressao = QLatin1Char('I');
        G().DispositivoImpressao = QStringLiteral("LPT3");
        // Opening succeeds in all four cases; a bad target shows up only as a message by the time
        // the report is closed.
        ASSERT_TRUE(AbreImpressao());
        EscrevePaginaSimples();
        FechaImpressao();
        EXPECT_EQ(msgs.shown.size(), c.aceito ? 0u : 1u);
    }
    // A refused regular file must keep its contents, and a refused missing one must not be
    // created.
    EXPECT_EQ(readHostFile(regular), "dados");
    EXPECT_FALSE(QFileInfo::exists(ausente));
}

/*
 * Checks the printed listing of a grid, from the choice of columns to the finished pages.
 * PosicoesColunas turns pixel widths into character positions, EscreveListagem writes titles and
 * records through a page engine, and RelatorioPadrao joins these with the layout dialog and the
 * confirmation. Most tests use an engine that keeps the pages in memory; the last one prints a PDF
 * through the real engine and reads it back with pdfinfo and pdftotext. The line and page counters
 * live in G(), so a test that calls EscreveListagem directly must set them first.
 */
#include "support/tela.h"
#include "platform/datagrid.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "platform/winpath.h"
#include "shell/globais.h"
#include "shell/relatoriopadrao.h"
#include "support/testprefix.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <stdexcept>

using plat::GridColumn;

namespace {
// A page engine that keeps each written page as lines of cells.
class MotorGravado : public MotorImpressao {
public:
    // Only the steps that choose, open, close or discard the output go into passos, so a test can
    // compare the whole sequence without the page traffic.
    void EscolheImpressao() override { passos << "EscolheImpressao"; }
    bool AbreImpressao() override { passos << "AbreImpressao"; return true; }
    void LimpaPagina() override { pagina.clear(); }
    void CabecalhoPadrao(const QString& titulo, const QString&) override
    {
        DescarregaPagina();
        LimpaPagina();
        G().LinhaAtual = 4;
        EscreveTexto(3, 1, titulo);
    }
    void EscreveTexto(int linha, int coluna, const QString& texto) override
    {
        // Simulates an output error at a chosen line, so that a run can fail halfway through a
        // page.
        if (falhaNaLinha == linha) throw std::runtime_error("disco cheio");
        // Indexing creates the line on first use, so a line missing from the map was never written
        // to.
        QString& l = pagina[linha];
        // Columns count from 1. "BANCO" at column 11 needs 10 + 5 = 15 cells, so a shorter line is
        // first filled with blanks; replace would not create the missing cells before the text.
        if (l.size() < coluna - 1 + texto.size()) l = l.leftJustified(coluna - 1 + texto.size(), ' ');
        l.replace(coluna - 1, texto.size(), texto);
    }
    void DescarregaPagina() override
    {
        // The first header also comes through here, with PaginaAtual at 0 and nothing written yet,
        // so that call only counts. For two pages the calls find 0, 1 and 2 and store a page at
        // the last two.
        if (G().PaginaAtual > 0) paginas.push_back(pagina);
        ++G().PaginaAtual;
    }
    void FechaImpressao() override { passos << "FechaImpressao"; }
    void DescartaImpressao() override { passos << "DescartaImpressao"; }

    // Page (1-based) and line where a text starts a line.
    std::pair<int, int> onde(const QString& inicio) const
    {
        for (size_t p = 0; p < paginas.size(); ++p)
            for (const auto& [linha, texto] : paginas[p])
                if (texto.startsWith(inicio)) return {static_cast<int>(p) + 1, linha};
        // Page 0 does not exist, so a text that is not found cannot equal an expected position.
        return {0, 0};
    }
    std::map<int, QString> pagina;
    std::vector<std::map<int, QString>> paginas;
    QStringList passos;
    // Lines start at 1, so -1 means that no write fails.
    int falhaNaLinha = -1;
};

// Makes records numbered from 001 with three fields. The parent owns the model; with a null parent
// the caller must delete it.
QStandardItemModel* bancos(int linhas, QObject* parent)
{
    auto* m = new QStandardItemModel(linhas, 3, parent);
    const char* campos[] = {"CODIGO", "NOME", "AGENCIA"};
    const char* rotulos[] = {"Código", "Nome do banco", "Agência"};
    for (int c = 0; c < 3; ++c) {
        m->setHeaderData(c, Qt::Horizontal, rotulos[c]);
        // The field name goes under its own role beside the visible label: grid columns are
        // matched by field name, while the label serves as title when a column has none.
        m->setHeaderData(c, Qt::Horizontal, campos[c], plat::FieldNameRole);
    }
    for (int r = 0; r < linhas; ++r) {
        m->setItem(r, 0, new QStandardItem(QString("%1").arg(r + 1, 3, 10, QLatin1Char('0'))));
        m->setItem(r, 1, new QStandardItem(QString("BANCO %1").arg(r + 1)));
        m->setItem(r, 2, new QStandardItem("0001"));
    }
    return m;
}

// CODIGO has no title of its own and takes the model's label, NOME overrides its label, and
// AGENCIA is hidden. At 64 pixels CODIGO takes 64 / 6 = 10 cells, so NOME prints from column 11.
std::vector<GridColumn> desenhadas()
{
    return {{"CODIGO", "", 64, true}, {"NOME", "Banco", 200, true}, {"AGENCIA", "", 60, false}};
}

class ListagemTest : public PrefixTest {
protected:
    void SetUp() override
    {
        G().DirRelCfg = "C:\\Paymora\\RelCfg\\";
        grid.setObjectName("DbGrid1");
        grid.setSourceModel(bancos(25, &grid));
        grid.setColumns(desenhadas());
    }
    plat::DataGrid grid;
    plat::ScriptedMessages msgs;
};
} // namespace

TEST(Listagem, RecordsFollowLineSevenAndBreakFiveLinesBeforeThePageEnd)
{
    // Each pair is the page and line where record 19, 20 or 25 must stand.
    struct Caso { int linhasPorPagina; int paginas; std::pair<int, int> rec19, rec20, rec25; };
    const Caso casos[] = {
        {66, 1, {1, 25}, {1, 26}, {1, 31}},
        {30, 2, {1, 25}, {2, 7}, {2, 12}},
    };
    for (const auto& c : casos) {
        std::unique_ptr<QStandardItemModel> dados(bancos(25, nullptr));
        MotorGravado motor;
        G().LinhasPorPagina = c.linhasPorPagina;
        G().LinhaAtual = 99;
        G().PaginaAtual = 0;
        EscreveListagem(motor, "Relação de Bancos", PosicoesColunas(desenhadas(), dados.get()), dados.get());
        // The engine stores a page only when the next one starts or on an explicit call, so the
        // last page needs this one.
        motor.DescarregaPagina();
        ASSERT_EQ(motor.paginas.size(), static_cast<size_t>(c.paginas)) << c.linhasPorPagina;
        EXPECT_EQ(motor.onde("001"), std::make_pair(1, 7));
        EXPECT_EQ(motor.onde("019"), c.rec19);
        EXPECT_EQ(motor.onde("020"), c.rec20);
        EXPECT_EQ(motor.onde("025"), c.rec25);
        for (const auto& p : motor.paginas) {
            EXPECT_EQ(p.at(5), "CÓDIGO    BANCO");  // titles in upper case; hidden column left out
            EXPECT_FALSE(p.count(6));
        }
        // "001" is followed by 7 blanks, which puts the name in column 11.
        EXPECT_EQ(motor.paginas[0].at(7), "001       BANCO 1");
    }
}

// The columns ticked are fitted into the page: Cidade, ticked after two wide columns, still
// prints; what cannot fit even at its title's width is named, never dropped unsaid.
TEST(Listagem, TheTickedColumnsAreFittedIntoThePageWidth)
{
    QStandardItemModel m(1, 4);
    const char* campos[] = {"CODIGO", "NOME", "ENDERECO", "CIDADE"};
    for (int c = 0; c < 4; ++c) m.setHeaderData(c, Qt::Horizontal, campos[c], plat::FieldNameRole);
    // At six pixels a cell these columns want 10 + 46 + 46 + 30 = 132 cells, 32 more than the page
    // has.
    const std::vector<GridColumn> escolhidas = {
        {"CODIGO", "Código", 64, true}, {"NOME", "Nome", 280, true}, {"ENDERECO", "Endereço", 280, true}, {"CIDADE", "Cidade", 180, true}};
    QStringList fora;
    const auto pos = PosicoesColunas(escolhidas, &m, 100, &fora);
    ASSERT_EQ(pos.size(), 4u);
    EXPECT_TRUE(fora.isEmpty()) << fora.join(",").toStdString();
    EXPECT_EQ(pos[0].posicao, 1);
    EXPECT_EQ(pos[3].titulo, "CIDADE");
    // Eight cells from posicao end at posicao + 7, which may be 100 at most.
    EXPECT_LE(pos[3].posicao + 8, 101);   // Cidade keeps at least eight cells on the page
    // Shrinking must not squeeze a column away: each start lies at least 8 cells after the one
    // before.
    for (size_t i = 1; i < pos.size(); ++i) EXPECT_GT(pos[i].posicao - pos[i - 1].posicao, 7) << i;
    // The same columns on a page wide enough keep their widths.
    EXPECT_EQ(PosicoesColunas(escolhidas, &m, 160)[3].posicao, 1 + 10 + 46 + 46);

    // Twenty narrow columns cannot all fit: those past the page are told.
    std::vector<GridColumn> muitas(20, GridColumn{"CODIGO", "Código", 64, true});
    // The other columns share one title, so only a distinct one can show that the last column was
    // among those left out.
    muitas.back().title = "Último";
    fora.clear();
    const auto cabem = PosicoesColunas(muitas, &m, 100, &fora);
    // A column is either placed or named in fora, so the two counts must add up to the 20 asked
    // for.
    EXPECT_EQ(int(cabem.size()) + int(fora.size()), 20);
    EXPECT_FALSE(fora.isEmpty());
    EXPECT_EQ(fora.back(), QString::fromUtf8("Último"));
    EXPECT_LE(cabem.back().posicao, 100);
    EXPECT_EQ(MsgColunasForaDaPagina({"Cidade"}, 100),
              QString::fromUtf8("Não cabem na largura da página (100 caracteres) e ficarão fora da listagem: Cidade.\r\n\r\n"
                                "Desmarque outras colunas ou diminua as larguras no layout (F9) para imprimi-las."));
}

TEST(Listagem, ColumnsMoveRightByTheWidthInPixelsOverSixUpToTheBuffer)
{
    QStandardItemModel m(1, 2);
    m.setHeaderData(0, Qt::Horizontal, "A", plat::FieldNameRole);
    m.setHeaderData(1, Qt::Horizontal, "B", plat::FieldNameRole);
    // The hidden column lies between two visible ones to show that it moves nothing, and field A
    // comes twice because a repeated field is still a column of its own.
    const auto pos = PosicoesColunas({{"A", "", 64, true}, {"X", "", 90, false}, {"B", "", 100, true}, {"A", "x", 5, true}}, &m);
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_EQ(pos[0].posicao, 1);
    EXPECT_EQ(pos[1].posicao, 11);  // 64 / 6; the hidden column takes no room
    // 100 / 6 is cut to 16, and 11 + 16 = 27.
    EXPECT_EQ(pos[2].posicao, 27);

    // 119 columns of 64 pixels: those starting past cell 300 are left out, and no text
    // reaches past it.
    std::vector<GridColumn> largas(119, GridColumn{"A", "", 64, true});
    const auto cabem = PosicoesColunas(largas, &m);
    // Column n, counted from 0, starts at 1 + 10n. The thirtieth starts at 291 and the next would
    // start at 301, past cell 300.
    ASSERT_EQ(cabem.size(), 30u);
    EXPECT_EQ(cabem.back().posicao, 291);
    QStandardItemModel linha(1, 1);
    linha.setHeaderData(0, Qt::Horizontal, "A", plat::FieldNameRole);
    linha.setItem(0, 0, new QStandardItem(QString(40, 'x')));
    MotorGravado motor;
    G().LinhasPorPagina = 66;
    G().LinhaAtual = 99;
    G().PaginaAtual = 0;
    EscreveListagem(motor, "T", cabem, &linha);
    motor.DescarregaPagina();
    // The last column starts at 291 and its text has 40 characters, so only 10 of them are kept
    // and the line ends exactly at cell 300.
    EXPECT_EQ(motor.paginas[0].at(7).size(), 300);
}

TEST_F(ListagemTest, LayoutFileIsMadeFromTheDesignedColumnsKeptOrRemoved)
{
    const QString arq = "C:\\Paymora\\RelCfg\\foCadBancos.cfg";
    EXPECT_EQ(ArquivoLayoutRelatorio("foCadBancos"), arq);
    // The first call finds no layout file and writes one from the grid's columns.
    auto cols = ColunasLayoutRelatorio(&grid, "foCadBancos");
    ASSERT_TRUE(plat::fileExists(arq));
    // The hidden column is stored as well, so the dialog can still offer it.
    EXPECT_EQ(cols.size(), 3u);

    cols[1].width = 300;
    std::swap(cols[0], cols[1]);
    // The changed columns are passed in even on cancel; reading the layout again must still give
    // CODIGO first.
    AplicaLayoutRelatorio(TfoLayoutRelatorio::Cancelado, "foCadBancos", cols);
    EXPECT_EQ(ColunasLayoutRelatorio(&grid, "foCadBancos")[0].fieldName, "CODIGO");
    AplicaLayoutRelatorio(TfoLayoutRelatorio::Confirmado, "foCadBancos", cols);
    const auto salvas = ColunasLayoutRelatorio(&grid, "foCadBancos");
    EXPECT_EQ(salvas[0].fieldName, "NOME");
    EXPECT_EQ(salvas[0].width, 300);
    // Restoring deletes the file instead of writing the defaults, so the next call builds it again
    // from the grid.
    AplicaLayoutRelatorio(TfoLayoutRelatorio::Restaurado, "foCadBancos", cols);
    EXPECT_FALSE(plat::fileExists(arq));

    // Unreadable, or naming a field the data lacks: the designed columns, written again.
    const QByteArray ruins[] = {QByteArray("lixo"), QByteArray("[Columns]\r\nCount=1\r\n[Column0]\r\nFieldName=SUMIU\r\n")};
    for (const QByteArray& b : ruins) {
        writeHostFile(plat::hostPath(arq), b);
        const auto c = ColunasLayoutRelatorio(&grid, "foCadBancos");
        ASSERT_EQ(c.size(), 3u);
        EXPECT_EQ(c[0].fieldName, "CODIGO");
        // Reading the file directly shows that the bad layout was replaced on disk, not just
        // ignored in the returned columns.
        EXPECT_EQ(plat::DataGrid::readLayout(arq).size(), 3u);
    }
}

TEST_F(ListagemTest, TheListingRunsThroughTheDialogTheQuestionAndTheEngine)
{
    // Queues the click that ends the layout dialog. It must be called before RelatorioPadrao,
    // which blocks in that dialog until a button is pressed.
    auto clica = [](const char* botao) {
        QTimer::singleShot(0, [botao] {
            auto* d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Tovian - Colunas do Relatório:");
            SalvaTela(QStringLiteral(PAYMORA_BIN_DIR "/screenshots/layout_relatorio.png"));
            d->findChild<QPushButton*>(botao)->click();
        });
    };
    G().LinhasPorPagina = 66;
    {
        MotorGravado motor;
        // The answer is queued before the run because the question is asked while RelatorioPadrao
        // is still executing.
        msgs.answer(plat::BtnNo);
        clica("BotaoCancelar");
        RelatorioPadrao("Relação de Bancos", &grid, "foCadBancos", motor);
        // Cancelling the layout dialog only drops the column changes; the question still follows.
        // It is the "no" that stops the run, before the output is opened, so there is nothing to
        // close or discard.
        EXPECT_EQ(motor.passos, QStringList({"EscolheImpressao"}));
        EXPECT_EQ(msgs.texts(), QStringList({"Confirma Emissao"}));
        EXPECT_EQ(G().PrefixoImpressora, QString(QChar(15)));
    }
    {
        MotorGravado motor;
        msgs.answer(plat::BtnYes);
        clica("BotaoConfirmar");
        RelatorioPadrao("Relação de Bancos", &grid, "foCadBancos", motor);
        EXPECT_EQ(motor.passos, QStringList({"EscolheImpressao", "AbreImpressao", "FechaImpressao"}));
        EXPECT_EQ(G().LarguraPagina, 100);
        // Closing this engine stores no page, so finding one shows that RelatorioPadrao flushes
        // the last page itself.
        ASSERT_EQ(motor.paginas.size(), 1u);
        EXPECT_EQ(motor.onde("025"), std::make_pair(1, 31));
    }
    {
        // An error closes the output without handing it over and is shown.
        MotorGravado motor;
        motor.falhaNaLinha = 9;
        msgs.shown.clear();
        msgs.answer(plat::BtnYes);
        clica("BotaoRestaurar");
        RelatorioPadrao("Relação de Bancos", &grid, "foCadBancos", motor);
        EXPECT_EQ(motor.passos, QStringList({"EscolheImpressao", "AbreImpressao", "DescartaImpressao"}));
        // The question comes first and the error second, which is why the error is looked for at
        // index 1.
        ASSERT_EQ(msgs.shown.size(), 2u);
        EXPECT_EQ(msgs.shown[1].text, "Erro ao gerar relatório padronizado :\n\ndisco cheio");
        EXPECT_EQ(msgs.shown[1].kind, plat::MsgKind::Error);
        // The layout was restored before printing began, so its file stays deleted although the
        // listing failed.
        EXPECT_FALSE(plat::fileExists("C:\\Paymora\\RelCfg\\foCadBancos.cfg"));
        // Updates of the grid must be on again after an error too, or it would stay frozen on the
        // screen.
        EXPECT_TRUE(grid.updatesEnabled());
    }
}

// The page engine itself behind the listing; only the destination dialog's choice is given:
// graphic, landscape, to a PDF printer. The page is 160 columns wide then.
class MotorGraficoPaisagem : public MotorImpressao {
public:
    // Holds only a reference: the real engine is not owned and must outlive this wrapper.
    explicit MotorGraficoPaisagem(MotorImpressao& real) : m(real) {}
    void EscolheImpressao() override
    {
        G().TipoImpressao = QLatin1Char('G');
        // 'P' selects landscape here, not portrait; the width of 160 and the page measurements in
        // the test below depend on it.
        G().OrientacaoImpressao = QLatin1Char('P');
        G().LinhasPorPagina = 40;
    }
    bool AbreImpressao() override { return m.AbreImpressao(); }
    void LimpaPagina() override { m.LimpaPagina(); }
    void CabecalhoPadrao(const QString& t, const QString& s) override { m.CabecalhoPadrao(t, s); }
    void EscreveTexto(int l, int c, const QString& t) override { m.EscreveTexto(l, c, t); }
    void DescarregaPagina() override { m.DescarregaPagina(); }
    void FechaImpressao() override { m.FechaImpressao(); }
    void DescartaImpressao() override { m.DescartaImpressao(); }
private:
    MotorImpressao& m;
};

TEST_F(ListagemTest, TheListingPrintsThroughThePageEngineOn160ColumnsInGraphicLandscape)
{
    QTemporaryDir saida;
    const QString pdf = saida.path() + "/listagem.pdf";
    // Naming an output file sends the print to the PDF; the empty setting after the run takes this
    // printer away again for later tests.
    plat::setCurrentPrinter({QString(), pdf});
    G().NomeSistema = "FOLHA DE PAGAMENTO";
    G().NomeFilial = "MATRIZ";
    MotorGraficoPaisagem motor(*motorImpressao());
    msgs.answer(plat::BtnYes);
    QTimer::singleShot(0, [] {
        if (auto* d = QApplication::activeModalWidget()) d->findChild<QPushButton*>("BotaoConfirmar")->click();
    });
    RelatorioPadrao("Relação de Bancos", &grid, "foCadBancos", motor);
    plat::setCurrentPrinter({});
    EXPECT_EQ(msgs.texts(), QStringList({"Confirma Emissao"}));
    EXPECT_EQ(G().LarguraPagina, 160);

    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished());
    const QString dados = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(dados.contains(QRegularExpression("Pages:\\s+1\\n"))) << dados.toStdString();
    // Takes the rest of the "Page size:" line and splits it at blanks. It reads as width, "x",
    // height and unit, so the two sides are at 0 and 2.
    const QStringList lados = dados.section("Page size:", 1).section('\n', 0, 0).simplified().split(' ');
    ASSERT_GE(lados.size(), 3);
    EXPECT_GT(lados[0].toDouble(), lados[2].toDouble());   // landscape

    QProcess texto;
    // "-layout" keeps the columns where they stand on the page, which the position checks rely on,
    // and "-" sends the text to standard output.
    texto.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(texto.waitForFinished());
    const QStringList linhas = QString::fromUtf8(texto.readAllStandardOutput()).split('\n');
    // Gives the first line that contains the text, or an empty string, on which the checks below
    // fail.
    auto linhaCom = [&](const QString& t) {
        for (const QString& l : linhas)
            if (l.contains(t)) return l;
        return QString();
    };
    EXPECT_EQ(linhaCom("----").trimmed(), QString(160, '-'));
    // "PAG..:" at width - 15 = 145, after "Relação de Bancos" at column 1.
    EXPECT_EQ(linhaCom("PAG..:").indexOf("PAG..:") - linhaCom("PAG..:").indexOf(QString::fromUtf8("Relação")), 144);
    EXPECT_TRUE(linhaCom(QString::fromUtf8("CÓDIGO")).contains("BANCO"));
    EXPECT_TRUE(linhaCom("BANCO 25").trimmed().startsWith("025"));
}

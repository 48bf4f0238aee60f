// The page buffer, the standard header and the raw text bytes of whole reports.
#include "printfixture.h"

#include "shell/globais.h"
#include "shell/impressao.h"

#include "platform/winpath.h"

#include <QFileInfo>

namespace {

// A listing as the reports drive it: a header whenever the row would pass the page.
void Listagem(const std::vector<std::pair<QString, QString>>& linhas)
{
    Globais& g = G();
    g.PaginaAtual = 0;
    g.LinhaAtual = 99;
    AbreImpressao();
    LimpaPagina();
    for (const auto& [codigo, nome] : linhas) {
        g.LinhaAtual = g.LinhaAtual + 1;
        if (g.LinhaAtual > g.LinhasPorPagina - 4) {
            // CabecalhoPadrao writes out the finished page before starting the next, and writes
            // nothing at page 0.
            CabecalhoPadrao(QStringLiteral("RELACAO DE BANCOS"), QString());
            EscreveTexto(g.LinhaAtual + 1, 1, QStringLiteral("COD"));
            EscreveTexto(g.LinhaAtual + 1, 6, QStringLiteral("NOME"));
            EscreveTexto(g.LinhaAtual + 2, 1, QString(g.LarguraPagina, QLatin1Char('-')));
            g.LinhaAtual = g.LinhaAtual + 3;
        }
        EscreveTexto(g.LinhaAtual, 1, codigo);
        EscreveTexto(g.LinhaAtual, 6, nome);
    }
    DescarregaPagina();
}

} // namespace

// The buffer is 5000 lines by 300 columns, both counted from 1, and text crossing its side edges
// is cut.
TEST(BufferPagina, CellsHoldOneCharacterEmptyTextOrAWholeControlText)
{
    TBufferPagina& b = BufferPagina();
    b.Limpa();
    EXPECT_EQ(b.Celula(1, 1), QStringLiteral(" "));
    EXPECT_EQ(b.Celula(5000, 300), QStringLiteral(" "));

    EscreveTexto(10, 299, QStringLiteral("ABCD")); // cut at column 300
    EXPECT_EQ(b.Celula(10, 299), QStringLiteral("A"));
    EXPECT_EQ(b.Celula(10, 300), QStringLiteral("B"));
    // X falls on column -1, Y on 0 and Z on 1.
    EscreveTexto(11, -1, QStringLiteral("XYZ")); // the part left of column 1 is dropped
    EXPECT_EQ(b.Celula(11, 1), QStringLiteral("Z"));
    EscreveTexto(0, 1, QStringLiteral("fora"));
    EscreveTexto(5001, 1, QStringLiteral("fora"));
    EscreveTexto(1, 301, QString(QChar(27)) + QStringLiteral("E"));

    const QString controle = QString(QChar(14)) + QStringLiteral("TITULO");
    // The text starts with character 14 and is kept whole in cell (2, 3); its letters do not spill
    // into the next columns.
    EscreveTexto(2, 3, controle);
    EXPECT_EQ(b.Celula(2, 3), controle);
    EXPECT_EQ(b.Celula(2, 4), QStringLiteral(" "));
    EscreveTexto(2, 3, QStringLiteral("z")); // a plain write replaces the control cell
    EXPECT_EQ(b.Celula(2, 3), QStringLiteral("z"));
    EscreveTexto(2, 3, QString()); // an empty text writes nothing
    EXPECT_EQ(b.Celula(2, 3), QStringLiteral("z"));

    // A character outside the Basic Multilingual Plane is one cell, "?"; so is a lone half.
    EscreveTexto(12, 1, QString::fromUtf8("A\xF0\x9F\x98\x80" "B") + QChar(0xD800) + QStringLiteral("C"));
    // Six UTF-16 units go in, but the surrogate pair shares one cell, so five cells are filled and
    // the sixth stays blank.
    EXPECT_EQ(b.Celula(12, 1) + b.Celula(12, 2) + b.Celula(12, 3) + b.Celula(12, 4) + b.Celula(12, 5) + b.Celula(12, 6),
              QStringLiteral("A?B?C "));

    G().TituloRelatorio = QStringLiteral("X");
    LiberaPagina();
    EXPECT_EQ(b.Celula(2, 3), QString());
    EXPECT_EQ(b.Celula(10, 300), QString());
    EXPECT_TRUE(G().TituloRelatorio.isEmpty());
}

TEST(BufferPagina, ClearingBlanksEveryLineWrittenSinceAndAfterARelease)
{
    TBufferPagina& b = BufferPagina();
    // After this release Limpa has to bring back a whole blank page, not just blank the lines in
    // use.
    b.Libera();
    b.Limpa();
    EXPECT_EQ(b.Celula(5000, 300), QStringLiteral(" "));
    b.DefineCelula(4999, 7, QStringLiteral("x"));
    // Stores an empty cell directly; EscreveTexto would write nothing here. The line still has to
    // count as written so that Limpa blanks it.
    b.DefineCelula(3, 1, QString());
    b.Limpa();
    EXPECT_EQ(b.Celula(4999, 7), QStringLiteral(" "));
    EXPECT_EQ(b.Celula(3, 1), QStringLiteral(" "));
    b.DefineCelula(2, 2, QStringLiteral("y"));
    b.Limpa();
    EXPECT_EQ(b.Celula(2, 2), QStringLiteral(" "));
    EXPECT_EQ(b.Celula(5000, 300), QStringLiteral(" "));
    b.Libera();
}

TEST(BufferPagina, ShiftMovesTheNextPageUpAndBlanksTheBottom)
{
    TBufferPagina& b = BufferPagina();
    b.Limpa();
    b.DefineCelula(66, 1, QStringLiteral("a"));
    b.DefineCelula(67, 2, QStringLiteral("b"));
    b.DefineCelula(121, 3, QString(QChar(14)) + QStringLiteral("XY"));
    b.DefineCelula(5000, 300, QStringLiteral("z"));
    b.Desloca(66);
    EXPECT_EQ(b.Celula(1, 2), QStringLiteral("b"));
    EXPECT_EQ(b.Celula(55, 3), QString(QChar(14)) + QStringLiteral("XY"));
    EXPECT_EQ(b.Celula(4934, 300), QStringLiteral("z"));
    EXPECT_EQ(b.Celula(5000, 300), QStringLiteral(" "));
    EXPECT_EQ(b.Celula(4935, 1), QStringLiteral(" "));
    b.Limpa();
    EXPECT_EQ(b.Celula(4934, 300), QStringLiteral(" "));
    b.DefineCelula(3, 3, QStringLiteral("q"));
    b.Desloca(5000);
    EXPECT_EQ(b.Celula(3, 3), QStringLiteral(" "));
    b.Libera();
}

TEST_F(PrintTest, SmallPageWithControlCellCutAndBlankLine)
{
    struct Caso { QString prefixo; const char* golden; };
    const Caso casos[] = {
        {QString(QChar(15)), "pagina_prefixo15.txt"},
        {QString(), "pagina_sem_prefixo.txt"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        ASSERT_TRUE(AbrePaginaUm(c.prefixo, 4, 20));
        EscreveTexto(1, 1, QStringLiteral("ABC"));
        EscreveTexto(1, 5, QString(QChar(14)) + QStringLiteral("DUPLA"));
        EscreveTexto(1, 6, QStringLiteral("fim"));
        EscreveTexto(2, 1, QStringLiteral("Corte aqui"));
        EscreveTexto(2, 6, QString(QChar(26)));
        EscreveTexto(4, 3, QStringLiteral("Ação ré"));
        EscreveTexto(4, 18, QStringLiteral("XYZW")); // column 21 is past the page width
        DescarregaPagina();
        EXPECT_EQ(G().PaginaAtual, 2);
        FechaImpressao();
        EXPECT_EQ(ArquivoGerado(), Golden(QString::fromLatin1(c.golden)));
    }
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(PrintTest, StandardHeaderAtWidth132)
{
    ConfiguraRelatorioTexto(6);
    Globais& g = G();
    // From 0 the header only raises the counter to 1; no page is written ahead of it.
    g.PaginaAtual = 0;
    ASSERT_TRUE(AbreImpressao());
    LimpaPagina();
    CabecalhoPadrao(QStringLiteral("RELACAO DE BANCOS"), QString());
    EXPECT_EQ(g.LinhaAtual, 4);
    EXPECT_EQ(g.PaginaAtual, 1);
    EXPECT_EQ(g.TituloRelatorio, QStringLiteral("RELACAO DE BANCOS"));
    // Column 117 is width 132 minus 15, where the right-hand block starts.
    EXPECT_EQ(BufferPagina().Celula(1, 117), QStringLiteral("D"));
    DescarregaPagina();
    FechaImpressao();
    EXPECT_EQ(ArquivoGerado(), Golden(QStringLiteral("cabecalho132.txt")));
    EXPECT_TRUE(g.TituloRelatorio.isEmpty());
}

TEST_F(PrintTest, HeaderWithSubtitleKeepsTheFirstTitle)
{
    Globais& g = G();
    g.LarguraPagina = 40;
    g.PaginaAtual = 0;
    g.TipoImpressao = QLatin1Char('G'); // nothing is written at page 0 in either mode
    CabecalhoPadrao(QStringLiteral("PRIMEIRO"), QStringLiteral("Sub"));
    EXPECT_EQ(g.LinhaAtual, 5);
    EXPECT_EQ(BufferPagina().Celula(4, 1), QStringLiteral("S"));
    EXPECT_EQ(BufferPagina().Celula(5, 40), QStringLiteral("-"));
    EXPECT_EQ(BufferPagina().Celula(3, 25), QStringLiteral("P")); // "PAG..:" at width - 15
    g.PaginaAtual = -5; // no page written; the header still shows the counter
    CabecalhoPadrao(QStringLiteral("SEGUNDO"), QString());
    EXPECT_EQ(g.TituloRelatorio, QStringLiteral("PRIMEIRO"));
    EXPECT_EQ(BufferPagina().Celula(3, 1), QStringLiteral("S"));
    // "PAG..:" fills columns 25 to 30, so the minus sign of the negative counter comes at 31.
    EXPECT_EQ(BufferPagina().Celula(3, 31), QStringLiteral("-"));
    EXPECT_EQ(g.LinhaAtual, 4);
}

TEST_F(PrintTest, TwoPageListingNumbersItsPagesFromOne)
{
    ConfiguraRelatorioTexto(12);
    Listagem({{"001", "BANCO DO BRASIL"}, {"104", "CAIXA ECONOMICA FEDERAL"}, {"237", "BRADESCO"}});
    EXPECT_EQ(G().PaginaAtual, 3); // the last header showed page 2; the final write adds one
    FechaImpressao();
    EXPECT_EQ(ArquivoGerado(), Golden(QStringLiteral("listagem_duas_paginas.txt")));
}

TEST_F(PrintTest, EmptyListingStillHandsAnEmptyFileToTheViewer)
{
    ConfiguraRelatorioTexto(66);
    Listagem({});
    // No row means no header: the final DescarregaPagina runs at page 0, writes nothing and moves
    // the counter to 1. Closing at 1 starts the viewer even for 0 bytes.
    EXPECT_EQ(G().PaginaAtual, 1);
    FechaImpressao();
    const QString arquivo = plat::hostPath(G().DispositivoImpressao);
    EXPECT_TRUE(QFileInfo(arquivo).isFile());
    EXPECT_EQ(QFileInfo(arquivo).size(), 0);
    ASSERT_EQ(launches.started.size(), 1u);
    EXPECT_EQ(launches.started[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(launches.started[0].args, QStringList{arquivo});
}

TEST_F(PrintTest, PageSizesBeyondTheBufferAreKeptInside)
{
    // 6000 by 400 is limited to 5000 by 300, hence 5000 line ends and a last line of 299 blanks
    // and Z.
    ASSERT_TRUE(AbrePaginaUm(QString(), 6000, 400));
    EscreveTexto(5000, 300, QStringLiteral("Z"));
    DescarregaPagina();
    FechaImpressao();
    const QByteArray bytes = ArquivoGerado();
    EXPECT_EQ(bytes.count("\r\n"), 5000);
    EXPECT_TRUE(bytes.endsWith(QByteArray(299, ' ') + "Z\r\n"));
}

// The branch name and the titles are data: their control characters must not reach the
// printer as commands.
TEST_F(PrintTest, HeaderBlanksControlCharactersOfTheBranchAndTheTitles)
{
    Globais& g = G();
    g.LarguraPagina = 80;
    g.PaginaAtual = 0;
    g.NomeSistema = QStringLiteral("FOLHA DE PAGAMENTO");
    g.NomeFilial = QString(QChar(27)) + QStringLiteral("@MATRIZ") + QChar(12);
    CabecalhoPadrao(QString(QChar(14)) + QStringLiteral("TITULO"), QStringLiteral("SUB") + QChar(7) + QStringLiteral("X"));
    const auto linha = [](int l, int de, int ate) {
        QString t;
        for (int c = de; c <= ate; ++c) t += BufferPagina().Celula(l, c);
        return t;
    };
    // The name takes 18 columns and the colon the 19th; the escape at 20 and the form feed at 28
    // have become blanks around @MATRIZ.
    EXPECT_EQ(linha(1, 1, 28), QStringLiteral("FOLHA DE PAGAMENTO: @MATRIZ "));
    EXPECT_EQ(linha(3, 1, 7), QStringLiteral(" TITULO"));
    EXPECT_EQ(linha(4, 1, 5), QStringLiteral("SUB X"));
    // Only the printed cells are blanked; the stored title keeps its control character.
    EXPECT_EQ(g.TituloRelatorio, QString(QChar(14)) + QStringLiteral("TITULO"));
}

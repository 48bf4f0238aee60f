/*
 * Checks how a printed report file is read back and taken apart. LeLinhasRelatorio turns the bytes
 * into lines, DividePaginas groups them into pages of header and body at each system line, and
 * PaginasDeLinhas pages plain text that has no such line. The column tests follow the title line
 * into a specification marked with "@" and from there into names and widths. The last test covers
 * the file names made from report titles.
 */
#include "reporttext.h"
#include "shell/globais.h"
#include "shell/relatorios_saida.h"
#include "support/testprefix.h"

namespace {
// Both ends are included: registros(20, 25) gives six records.
QStringList registros(int de, int ate)
{
    QStringList l;
    for (int i = de; i <= ate; ++i) l << QString("%1    BANCO %2").arg(i, 6, 10, QLatin1Char('0')).arg(i);
    return l;
}
} // namespace

TEST_F(PrefixTest, PagesStartAtTheSystemLineAndKeepSixHeaderLines)
{
    ReportText r;
    r.paginas = {registros(1, 19), registros(20, 25)};
    // This line stands before the first system line and so belongs to no page, yet it counts among
    // the lines read: 1 + 2 * 90 = 181.
    QByteArray bytes = "linha solta antes do relatorio\r\n" + r.bytes();
    gravaRelatorio("c:\\tmp\\TMP1.IMP", bytes);

    const QStringList linhas = LeLinhasRelatorio("c:\\tmp\\TMP1.IMP");
    ASSERT_EQ(linhas.size(), 1 + 2 * 90);
    const auto paginas = DividePaginas(linhas, "FOLHA DE PAGAMENTO");
    ASSERT_EQ(paginas.size(), 2u);
    for (const auto& p : paginas) {
        // Line 6 is blank and dropped; the printer prefix of line 1 is gone.
        ASSERT_EQ(p.TextoCabecalho.size(), 5);
        EXPECT_TRUE(p.TextoCabecalho[0].startsWith("FOLHA DE PAGAMENTO:MATRIZ"));
        EXPECT_TRUE(p.TextoCabecalho[4].startsWith("CODIGO    NOME"));
    }
    // The page has 90 lines, but the blank ones after the 19 records are not kept.
    EXPECT_EQ(paginas[0].TextoPag.size(), 19);
    // The second page's first record is body like the others.
    ASSERT_EQ(paginas[1].TextoPag.size(), 6);
    EXPECT_TRUE(paginas[1].TextoPag[0].startsWith("000020    BANCO 20"));
    EXPECT_TRUE(paginas[1].TextoCabecalho[2].contains("PAG..:0000000002"));
}

TEST(PageSplit, OnlyTheSystemNameWithColonStartsAPage)
{
    // The first literal is split because a "2" straight after \x1B would be read as another digit
    // of the escape.
    const QStringList linhas = {
        "\x0F\x1B" "2FOLHA DE PAGAMENTO:MATRIZ", "b", "c", "d", "e", "f",
        "FOLHA DE PAGAMENTO sem dois pontos", "   ", "", "corpo",
        "xx FOLHA DE PAGAMENTO:FILIAL 2", "b2", "c2", "d2", "e2", "f2", "g2"};
    const auto p = DividePaginas(linhas, "FOLHA DE PAGAMENTO");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].TextoCabecalho, QStringList({"FOLHA DE PAGAMENTO:MATRIZ", "b", "c", "d", "e", "f"}));
    // The system name without its colon is ordinary body text, and the blank and empty lines
    // between are dropped.
    EXPECT_EQ(p[0].TextoPag, QStringList({"FOLHA DE PAGAMENTO sem dois pontos", "corpo"}));
    EXPECT_EQ(p[1].TextoCabecalho[0], "FOLHA DE PAGAMENTO:FILIAL 2");
    // The system line and the five after it make the header, so only the seventh line of this page
    // is body.
    EXPECT_EQ(p[1].TextoPag, QStringList({"g2"}));
    // No system line at all: no page; the preview then pages the lines as they are.
    EXPECT_TRUE(DividePaginas({"documento", "sem cabeçalho"}, "FOLHA DE PAGAMENTO").empty());
    // Five lines at two a page make 2 + 2 + 1. Unlike DividePaginas, this keeps the empty line,
    // since the text is shown as it stands.
    const auto soltas = PaginasDeLinhas({"1", "", "3", "4", "5"}, 2);
    ASSERT_EQ(soltas.size(), 3u);
    EXPECT_EQ(soltas[0].TextoPag, QStringList({"1", ""}));
    EXPECT_TRUE(soltas[2].TextoCabecalho.isEmpty());
}

TEST_F(PrefixTest, ReportLinesEndAtCrLfCrOrLfAndAreWindows1252)
{
    // One file mixes the three line endings. The CR LF at the end must not add an empty line, and
    // the bytes e7 and e3 must come out as "ç" and "ã".
    writeHostFile(prefix.host("c/tmp/x.imp"), QByteArray("a\r\nb\nc\rRela\xe7\xe3o\r\n"));
    // The path is written in capitals while the file on disk is in lower case: Windows names are
    // found whatever their case.
    EXPECT_EQ(LeLinhasRelatorio("C:\\TMP\\X.IMP"), QStringList({"a", "b", "c", "Relação"}));
    EXPECT_THROW(LeLinhasRelatorio("C:\\TMP\\nada.IMP"), std::runtime_error);
}

TEST(ColumnSpec, BuiltFromTheFifthLineWordByWord)
{
    struct Caso { QString linha; QString colunasTexto; };
    // A word that repeats ends the specification, so the second NOME and SALARIO are lost; a title
    // line that starts with a blank gives none at all.
    const Caso casos[] = {
        {"CODIGO    NOME      ", "@CODIGO    @NOME      @"},
        {"CODIGO    NOME", "@CODIGO    @NOME@"},
        {"CODIGO NOME NOME SALARIO", "@CODIGO @NOME @"},
        {" CODIGO NOME", ""},
        {"", ""},
        {"VALOR", "@VALOR@"},
        {"COD.  DESCRIÇÃO  SAL.", "@COD.  @DESCRIÇÃO  @SAL.@"},
    };
    for (const auto& c : casos) EXPECT_EQ(EspecificacaoColunas(c.linha), c.colunasTexto) << c.linha.toStdString();

    struct Cols { QString colunasTexto; std::vector<std::pair<QString, int>> colunas; };
    // The width is the whole segment with its trailing blanks: "CODIGO    " is 6 + 4 = 10. Blanks
    // between words do not split a segment.
    const Cols tabelas[] = {
        {"@CODIGO    @NOME      @", {{"CODIGO    ", 10}, {"NOME      ", 10}}},
        {"@Codigo do Produto@", {{"Codigo do Produto", 17}}},
        {"@A @   @B@", {{"A ", 2}}},      // an all-blank segment ends the list
        {"@A @B", {{"A ", 2}}},           // so does one without its closing "@"
        {"", {}},
    };
    for (const auto& t : tabelas) {
        const auto cols = ColunasDaEspecificacao(t.colunasTexto);
        ASSERT_EQ(cols.size(), t.colunas.size()) << t.colunasTexto.toStdString();
        for (size_t i = 0; i < cols.size(); ++i) {
            EXPECT_EQ(cols[i].Codigo, t.colunas[i].first);
            EXPECT_EQ(cols[i].Tamanho, t.colunas[i].second);
        }
    }
}

TEST_F(PrefixTest, FileNamesFromTitlesStayInTheirFolder)
{
    struct Caso { QString titulo; QString semBrancos; QString comBrancos; };
    // Separators, dots, tabs and the other characters a Windows name cannot hold are removed, not
    // replaced, so "01/2024." becomes "012024". Only the blanks depend on the second argument.
    const Caso casos[] = {
        {"Relação de Bancos", "RelaçãodeBancos", "Relação de Bancos"},
        {"Funcionários 01/2024.", "Funcionários012024", "Funcionários 012024"},
        {"..\\..\\Windows\\win", "Windowswin", "Windowswin"},
        {"A:B*C?D\"E<F>G|H\tI", "ABCDEFGHI", "ABCDEFGHI"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TituloParaArquivo(c.titulo, true), c.semBrancos);
        EXPECT_EQ(TituloParaArquivo(c.titulo, false), c.comBrancos);
    }
    G().DirExpExcelCfg = "c:\\arquivos de programas\\tovian\\ExpExcelCfg\\";
    EXPECT_EQ(ArquivoEspecificacaoExcel("Relação de Bancos 03/2026"),
              "c:\\arquivos de programas\\tovian\\ExpExcelCfg\\RelaçãodeBancos032026.cfg");
    // With its dots and backslashes gone, the title can no longer lead out of the layout folder.
    EXPECT_EQ(ArquivoEspecificacaoExcel("..\\..\\x"), "c:\\arquivos de programas\\tovian\\ExpExcelCfg\\x.cfg");
}

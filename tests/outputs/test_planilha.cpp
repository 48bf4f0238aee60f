#include "reporttext.h"
#include "xlsxreader.h"
#include "shell/relatorios_saida.h"
#include "support/testprefix.h"
#include "platform/encoding.h"

#include <QStringList>

namespace {
// Two pages; the 20th record goes to page 2; one record has no name.
QStringList linhasRelatorio()
{
    ReportText r;
    QStringList p1, p2;
    for (int i = 1; i <= 19; ++i) p1 << QString("%1    BANCO %2").arg(i, 6, 10, QLatin1Char('0')).arg(i);
    p2 << "000020    BANCO DO NORDESTE DO BRASIL" << "000021";
    r.paginas = {p1, p2};
    QStringList l;
    for (const QByteArray& b : r.bytes().split('\n'))
        if (!b.isEmpty()) l << QString::fromLatin1(b).chopped(1);
    return l;
}

OpcoesPlanilha opcoes(bool manterCabecalho)
{
    OpcoesPlanilha op;
    op.manterCabecalho = manterCabecalho;
    op.titulo = "Relação de Bancos";
    op.nomeSistema = "FOLHA DE PAGAMENTO";
    return op;
}
} // namespace

TEST_F(PrefixTest, SpreadsheetKeepsTheMergedHeaderAndCutsEachBodyLine)
{
    const QString arq = prefix.host("bancos.xlsx");
    const auto colunas = ColunasDaEspecificacao(EspecificacaoColunas("CODIGO    NOME" + QString(86, ' ')));
    ASSERT_EQ(colunas.size(), 2u);
    GravaPlanilhaRelatorio(arq, linhasRelatorio(), colunas, opcoes(true));

    const XlsxSheet s = readXlsx(arq);
    EXPECT_EQ(s.merges, QStringList({"A1:P1", "A2:P2", "A3:P3"}));
    EXPECT_TRUE(s.text("A1").startsWith("FOLHA DE PAGAMENTO:MATRIZ"));
    EXPECT_TRUE(s.text("A2").startsWith("SISTEMA: TOVIAN INFORMATICA LTDA"));
    EXPECT_TRUE(s.text("A3").startsWith("Relação de Bancos"));
    EXPECT_TRUE(s.cells["A1"].bold);
    // Titles bold on row 4, each its whole segment; then the rows of both pages, one after the other.
    EXPECT_EQ(s.text("A4"), "CODIGO    ");
    EXPECT_EQ(s.text("B4"), "NOME" + QString(86, ' '));
    EXPECT_TRUE(s.cells["A4"].bold && s.cells["B4"].bold);
    EXPECT_EQ(s.text("A5"), "000001");
    EXPECT_TRUE(s.cells["A5"].textFormat);
    EXPECT_FALSE(s.cells["A5"].number);
    EXPECT_FALSE(s.cells["A5"].bold);
    EXPECT_EQ(s.text("B5"), "BANCO 1");
    EXPECT_EQ(s.text("A24"), "000020");
    EXPECT_EQ(s.text("B24"), "BANCO DO NORDESTE DO BRASIL");
    EXPECT_EQ(s.text("A25"), "000021");
    EXPECT_EQ(s.text("B25"), "");
    EXPECT_FALSE(s.cells.contains("A26"));
    // Fitted to the longest text of each column, the titles' blanks included; the merged
    // header does not count.
    ASSERT_TRUE(s.widths.contains(1) && s.widths.contains(2));
    EXPECT_LT(s.widths[1], s.widths[2]);
    EXPECT_NEAR(s.widths[1], 11.0, 1.0);  // "CODIGO    "
    EXPECT_NEAR(s.widths[2], 91.0, 1.0);  // the title segment of 90 characters
}

// Numbers sum and sort: what reads as a pt-BR number or a date is one, read back by its cell type.
TEST_F(PrefixTest, SpreadsheetCellsAreNumbersDatesOrTextAsTheyRead)
{
    auto linha = [](const char* a, const char* b, const char* c) {
        return QString("%1%2%3").arg(QString::fromUtf8(a), -12).arg(QString::fromUtf8(b), -12).arg(QString::fromUtf8(c), -10);
    };
    ReportText r;
    r.titulos = linha("CODIGO", "VALOR", "DATA");
    r.paginas = {{linha("000001", "1.234,56", "03/02/2020"), linha("150", "-10,00", "31/13/2020"),
                  linha("001", "3250,75", "1899-01-01"), linha("12345678901", "1,3636", "12/2026"),
                  linha("0", "1.234", "")}};
    QStringList linhas;
    for (const QByteArray& b : r.bytes().split('\n'))
        if (!b.isEmpty()) linhas << plat::fromCp1252(b).chopped(1);
    const QString arq = prefix.host("tipos.xlsx");
    GravaPlanilhaRelatorio(arq, linhas, ColunasDaEspecificacao(EspecificacaoColunas(r.titulos)), opcoes(false));
    const XlsxSheet s = readXlsx(arq);

    struct Caso { const char* ref; const char* tipo; const char* valor; const char* formato; };
    const Caso casos[] = {
        {"A2", "s", "CODIGO      ", "@"},      // the titles stay text
        {"A3", "s", "000001", "@"},            // a code keeps its zeros
        {"B3", "", "1234.56", "#,##0.00"},
        {"C3", "", "43864", "dd/mm/yyyy"},     // 03/02/2020 as the spreadsheet's day number
        {"A4", "", "150", "0"},                // an integer typed without dots keeps its look
        {"B4", "", "-10", "#,##0.00"},
        {"C4", "s", "31/13/2020", "@"},        // no such day
        {"A5", "s", "001", "@"},
        {"B5", "", "3250.75", "#,##0.00"},
        {"C5", "s", "1899-01-01", "@"},
        {"A6", "s", "12345678901", "@"},       // a PIS is no amount
        {"B6", "", "1.3636", "#,##0.0000"},
        {"C6", "s", "12/2026", "@"},
        {"A7", "", "0", "0"},
        {"B7", "", "1234", "#,##0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ref);
        const XlsxCell cel = s.cells.value(c.ref);
        EXPECT_EQ(cel.type, c.tipo);
        EXPECT_EQ(cel.number, !*c.tipo);
        EXPECT_EQ(cel.text, QString::fromUtf8(c.valor));
        EXPECT_EQ(cel.format, c.formato);
    }
}

TEST_F(PrefixTest, SpreadsheetWithoutTheOriginalHeaderStartsWithTheTitle)
{
    const QString arq = prefix.host("sem.xlsx");
    const OpcoesPlanilha op = opcoes(false);
    GravaPlanilhaRelatorio(arq, linhasRelatorio(), ColunasDaEspecificacao("@CODIGO    @NOME@"), op);
    const XlsxSheet s = readXlsx(arq);
    EXPECT_TRUE(s.merges.isEmpty());
    EXPECT_EQ(s.text("A1"), "Relação de Bancos");
    EXPECT_TRUE(s.cells["A1"].bold);
    EXPECT_EQ(s.text("A2"), "CODIGO    ");
    EXPECT_EQ(s.text("B2"), "NOME");
    EXPECT_EQ(s.text("A3"), "000001");
    // The last column takes only its width of each line.
    EXPECT_EQ(s.text("B3"), "BANC");
    EXPECT_THROW(GravaPlanilhaRelatorio(prefix.host("no/such/dir/x.xlsx"), linhasRelatorio(),
                                        ColunasDaEspecificacao("@CODIGO    @NOME@"), op),
                 std::runtime_error);
}

// The payroll sheet's columns come from its first title line, whose words stand over none of
// the amounts: an amount is never cut into pieces, and a cell is a number only when it holds
// a whole amount of the line.
TEST_F(PrefixTest, SpreadsheetOfThePayrollSheetKeepsEachAmountWhole)
{
    ReportText r;
    r.titulos = QStringLiteral("CODIGO NOME DO FUNCIONARIO                        CENTRO CUSTO   DESCRICAO                         "
                               "SALARIO  FUNCAO            % APOS");
    r.largura = 132;
    const QString bases = QStringLiteral("002 HORAS EXTRAS 50%          10,00     170,45") + QString(48, ' ') +
                          QStringLiteral("031 BASE INSS                 2.693,75");
    const QString totais = QStringLiteral("Total de Proventos.....               2.693,75 Total de Descontos.....                 "
                                          "242,43 Total Liquido..........       2.451,32");
    // A text wider than the last column: its piece is no number.
    const QString larga = QString(129, ' ') + QStringLiteral("123456");
    r.paginas = {{bases, totais, larga}};
    QStringList linhas;
    for (const QByteArray& b : r.bytes().split('\n'))
        if (!b.isEmpty()) linhas << plat::fromCp1252(b).chopped(1);
    const auto colunas = ColunasDaEspecificacao(EspecificacaoColunas(r.titulos));
    ASSERT_EQ(colunas.size(), 11u); // CODIGO .. APOS: columns A to K
    const QString arq = prefix.host("folha.xlsx");
    GravaPlanilhaRelatorio(arq, linhas, colunas, opcoes(false));
    const XlsxSheet s = readXlsx(arq);

    // 2.693,75 and 2.451,32 stand in columns 125-132: under "% APOS" they go whole to the
    // column where they end (K), not as "2." | 69 | 3,75 over I, J and K.
    for (const char* ref : {"K3", "K4"}) EXPECT_TRUE(s.cells.value(ref).number) << ref;
    EXPECT_EQ(s.text("K3"), "2693.75");
    EXPECT_EQ(s.text("K4"), "2451.32");
    for (const char* ref : {"I3", "J3", "J4"}) EXPECT_EQ(s.text(ref).toStdString(), "") << ref;
    EXPECT_EQ(s.text("I4"), "Liquido..........");
    EXPECT_EQ(s.text("H3"), "BASE INSS");
    EXPECT_EQ(s.text("K5"), "123");
    EXPECT_FALSE(s.cells.value("K5").number);
    // Every number of the sheet is an amount the line holds whole.
    const QString corpo[] = {bases, totais, larga};
    for (int linha = 0; linha < 3; ++linha) {
        QStringList inteiros;
        for (const QString& t : corpo[linha].split(' ', Qt::SkipEmptyParts))
            inteiros << QString::number(QString(t).remove('.').replace(',', '.').toDouble());
        for (int k = 0; k < 11; ++k) {
            const QString ref = QChar('A' + k) + QString::number(linha + 3);
            const XlsxCell c = s.cells.value(ref);
            if (c.number) EXPECT_TRUE(inteiros.contains(QString::number(c.text.toDouble()))) << ref.toStdString() << " " << c.text.toStdString();
        }
    }
}

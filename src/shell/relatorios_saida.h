#pragma once
// A finished text report file as the graphic preview and the spreadsheet export read
// it: its lines, its pages (header and body), the column layout of its title
// line, and the spreadsheet written from it.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace plat { struct TextPage; }

struct PaginaRelatorio {
    QStringList TextoCabecalho; // the page's first six lines, blank ones left out
    QStringList TextoPag;       // the lines after them, blank ones left out
};

// The file's lines (Windows-1252; CR LF, CR or LF end a line). Throws std::runtime_error
// when the file cannot be read.
QStringList LeLinhasRelatorio(const QString& arquivoWin);
// A page starts at each line holding nomeSistema + ":", taken from nomeSistema on (at most
// 255 characters); lines before the first page are not part of any page. Both splits keep
// the lines as printed: without the printer's control sequences (plat::visibleText).
std::vector<PaginaRelatorio> DividePaginas(const QStringList& linhas, const QString& nomeSistema);
// For files without the standard header: every linhasPorPagina lines one page, no header,
// blank lines kept.
std::vector<PaginaRelatorio> PaginasDeLinhas(const QStringList& linhas, int linhasPorPagina);
std::vector<plat::TextPage> PaginasTexto(const std::vector<PaginaRelatorio>& paginas);

// "@" + each word of the title line with its following blanks and "@"; empty when the
// line begins with a blank. Two equal consecutive words end it.
QString EspecificacaoColunas(const QString& linhaTitulos);

struct ColunaExcel {
    QString Codigo; // the segment: the title with its blanks
    int Tamanho = 0;
};
// The segments between "@"s; an empty or all-blank segment, or one without its closing
// "@", ends the list.
std::vector<ColunaExcel> ColunasDaEspecificacao(const QString& especificacao);

// The title without the characters a file name cannot hold (\ / : * ? " < > | . and
// control characters), and without its blanks when semBrancos.
QString TituloParaArquivo(const QString& titulo, bool semBrancos);
// DirExpExcelCfg + the title without those characters and blanks + ".cfg".
QString ArquivoEspecificacaoExcel(const QString& titulo);

// One body line cut into the columns' cells, without surrounding blanks. The columns come
// from the title line, whose words need not stand over the body's amounts: a run of
// characters that a column's start would cut goes whole into that column (a right-aligned
// amount ends under its title). `inteira` is false for a cell whose text the last column's
// end cuts.
struct CelulaRelatorio {
    QString texto;
    bool inteira = true;
};
std::vector<CelulaRelatorio> CortaLinhaRelatorio(const QString& linha, const std::vector<ColunaExcel>& colunas);

struct OpcoesPlanilha {
    bool manterCabecalho = true;
    QString titulo;      // the sheet's first row without the original header
    QString nomeSistema; // where the report's first line starts
};
// Writes the report's rows to the spreadsheet hostArquivo: the header (the file's first
// three lines merged over A:P, or the title), the bold column titles, then each body line
// of each page cut into the columns (CortaLinhaRelatorio): a whole cell that reads as a pt-BR
// number is a number with its decimals, a dd/mm/yyyy date a date, the rest (codes with
// leading zeros, a cut piece) text cells; widths fitted to the
// longest text.
// progresso gets the number of pages done. Throws std::runtime_error on a write error.
void GravaPlanilhaRelatorio(const QString& hostArquivo, const QStringList& linhas,
                            const std::vector<ColunaExcel>& colunas, const OpcoesPlanilha& opcoes,
                            const std::function<void(int)>& progresso = {});

// Texts shown by the outputs.
QString MsgArquivoNaoLocalizado(const QString& arquivoWin);

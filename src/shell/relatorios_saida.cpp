/*
 * Turns a finished text report file into lines, pages, a column layout and at last a spreadsheet.
 * LeLinhasRelatorio decodes the file, and DividePaginas or PaginasDeLinhas groups its lines into
 * pages. EspecificacaoColunas writes the title line as a text marked with "@",
 * ColunasDaEspecificacao reads that text back as column widths, and CortaLinhaRelatorio cuts body
 * lines by them. GravaPlanilhaRelatorio joins these steps, taking the raw lines and the columns
 * already read. Nothing is kept between calls; the one process-wide value read is the export
 * folder in G().
 */
#include "relatorios_saida.h"

#include "globais.h"
#include "platform/encoding.h"
#include "platform/messages.h"
#include "platform/textpages.h"
#include "platform/winpath.h"
#include "platform/xlsxbook.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace {
// An empty line counts as blank too. Only the space character is tested, so a line holding a tab
// is not blank.
bool soBrancos(const QString& l)
{
    return std::all_of(l.begin(), l.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

// The report's first line from the system name on: the printer prefix goes.
QString semPrefixo(const QString& linha, const QString& nomeSistema)
{
    // indexOf finds an empty name at 0, so an empty name is turned into "not found" here. A line
    // without the name is kept whole, without the cut to 255.
    const int p = nomeSistema.isEmpty() ? -1 : linha.indexOf(nomeSistema);
    // The cut comes before visibleText, so control sequences after the name use up part of the 255
    // characters.
    return plat::visibleText(p >= 0 ? linha.mid(p).left(255) : linha);
}
} // namespace

QString MsgArquivoNaoLocalizado(const QString& arquivoWin)
{
    return QStringLiteral("Arquivo temporário de impressão não foi localizado...\n\n") + arquivoWin;
}

QStringList LeLinhasRelatorio(const QString& arquivoWin)
{
    QFile f(plat::hostPath(arquivoWin));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Não foi possível ler " + arquivoWin).toStdString());
    const QString texto = plat::fromCp1252(f.readAll());
    QStringList linhas;
    int inicio = 0;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        linhas << texto.mid(inicio, i - inicio);
        // CR LF is taken as one line end. Without the skip each LF would add an empty line, and
        // DividePaginas, which counts lines, would put the header's end in the wrong place.
        if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n')) ++i;
        inicio = i + 1;
    }
    // Text after the last line end is still a line, while a file that ends in a line end gets no
    // extra empty one: "a", CR LF, "b" and "a", CR LF, "b", CR LF both give two lines.
    if (inicio < texto.size()) linhas << texto.mid(inicio);
    return linhas;
}

std::vector<PaginaRelatorio> DividePaginas(const QStringList& linhas, const QString& nomeSistema)
{
    std::vector<PaginaRelatorio> paginas;
    // With an empty name the mark would be ":" alone, and a time or a label in the body would
    // start a page.
    if (nomeSistema.isEmpty()) return paginas;
    const QString marca = nomeSistema + QLatin1Char(':');
    int linhaDaPagina = 0;
    for (const QString& bruta : linhas) {
        QString l;
        if (bruta.contains(marca)) {
            paginas.emplace_back();
            linhaDaPagina = 0;
            l = semPrefixo(bruta, nomeSistema);
        } else {
            l = plat::visibleText(bruta);
        }
        if (paginas.empty()) continue;
        ++linhaDaPagina;
        if (soBrancos(l)) continue;
        (linhaDaPagina <= 6 ? paginas.back().TextoCabecalho : paginas.back().TextoPag) << l;
    }
    return paginas;
}

std::vector<PaginaRelatorio> PaginasDeLinhas(const QStringList& linhas, int linhasPorPagina)
{
    std::vector<PaginaRelatorio> paginas;
    // At least 1, because the loop advances by n and would never end with 0. With 130 lines and n
    // = 60 the pages hold 60, 60 and 10 lines.
    const int n = std::max(1, linhasPorPagina);
    for (int i = 0; i < linhas.size(); i += n) {
        // Each page begins with the printer prefix; on the sheet it takes no room.
        QStringList texto;
        for (const QString& l : linhas.mid(i, n)) texto << plat::visibleText(l);
        paginas.push_back({{}, texto});
    }
    return paginas;
}

std::vector<plat::TextPage> PaginasTexto(const std::vector<PaginaRelatorio>& paginas)
{
    std::vector<plat::TextPage> out;
    out.reserve(paginas.size());
    for (const auto& p : paginas) out.push_back({p.TextoCabecalho, p.TextoPag});
    return out;
}

QString EspecificacaoColunas(const QString& linha)
{
    QString colunasTexto;
    QString anterior;
    int i = 0;
    const int n = linha.size();
    // Each turn takes one word and the blanks up to the next: "Cod  Nome   Valor" gives "@Cod
    // @Nome   @Valor@". The blanks stay in the segment because its length becomes the column's
    // width.
    while (i < n) {
        int fim = i;
        while (fim < n && linha.at(fim) != QLatin1Char(' ')) ++fim;
        const QString palavra = linha.mid(i, fim - i);
        // The word can be empty only at the line's start, as later turns begin on a non-blank. The
        // second of two equal words is not added; only neighbours are compared, so a title may
        // come back further on.
        if (palavra.isEmpty() || palavra == anterior) break;
        int brancos = fim;
        while (brancos < n && linha.at(brancos) == QLatin1Char(' ')) ++brancos;
        colunasTexto += linha.mid(i, brancos - i) + QLatin1Char('@');
        anterior = palavra;
        i = brancos;
    }
    // The leading "@" opens the first segment; ColunasDaEspecificacao would otherwise skip the
    // first column.
    return colunasTexto.isEmpty() ? colunasTexto : QLatin1Char('@') + colunasTexto;
}

std::vector<ColunaExcel> ColunasDaEspecificacao(const QString& especificacao)
{
    std::vector<ColunaExcel> colunas;
    QString resto = especificacao;
    for (;;) {
        const int a = resto.indexOf(QLatin1Char('@'));
        if (a < 0) break;
        resto.remove(0, a + 1);
        // The closing "@" stays in resto, since it also opens the next segment. "@Cod  @Nome@"
        // gives widths 5 and 4.
        const int b = resto.indexOf(QLatin1Char('@'));
        if (b < 0) break;
        const QString segmento = resto.left(b);
        if (soBrancos(segmento)) break;
        colunas.push_back({segmento, static_cast<int>(segmento.size())});
    }
    return colunas;
}

QString TituloParaArquivo(const QString& titulo, bool semBrancos)
{
    static const QString proibidos = QStringLiteral("\\/:*?\"<>|.");
    QString out;
    for (QChar c : titulo) {
        if (c.unicode() < 0x20 || proibidos.contains(c)) continue;
        if (semBrancos && c == QLatin1Char(' ')) continue;
        out.append(c);
    }
    return out;
}

// Titles that differ only in blanks or forbidden characters share one layout file: "Folha: Mes"
// and "FolhaMes" both lead to FolhaMes.cfg.
QString ArquivoEspecificacaoExcel(const QString& titulo)
{
    return plat::includeTrailingBackslash(G().DirExpExcelCfg) + TituloParaArquivo(titulo, true) + QStringLiteral(".cfg");
}

// Finds where each column starts in this line, then cuts between neighbouring starts. With widths
// 10 and 5, "Ana    1.234,56" has its amount at 7 to 14; the second start, 10, falls inside it and
// moves back to 7, so the cells are "Ana" and "1.234,56".
std::vector<CelulaRelatorio> CortaLinhaRelatorio(const QString& linha, const std::vector<ColunaExcel>& colunas)
{
    // Positions outside the line count as blank, so short lines need no check of their own and
    // give empty cells.
    const auto cheio = [&](int i) { return i >= 0 && i < linha.size() && linha.at(i) != QLatin1Char(' '); };
    std::vector<int> inicio(colunas.size() + 1, 0);
    int corte = 0;
    for (size_t k = 0; k < colunas.size(); ++k) {
        if (k > 0) {
            // corte is the sum of the widths and ignores earlier moves, so a start moved back for
            // one column does not shift the columns after it. A start never goes behind the
            // previous one, which at worst leaves the previous cell empty.
            int x = std::max(corte, inicio[k - 1]);
            // The run that the start would cut goes whole into this column.
            if (cheio(x - 1) && cheio(x))
                while (x > inicio[k - 1] && cheio(x - 1)) --x;
            inicio[k] = x;
        }
        corte += colunas[k].Tamanho;
    }
    if (!colunas.empty()) inicio[colunas.size()] = std::max(corte, inicio[colunas.size() - 1]);
    std::vector<CelulaRelatorio> out;
    out.reserve(colunas.size());
    for (size_t k = 0; k < colunas.size(); ++k) {
        const int de = inicio[k], ate = inicio[k + 1];
        CelulaRelatorio c;
        c.texto = linha.mid(de, std::max(0, ate - de)).trimmed();
        // Only the last column has no successor to take over a run that crosses its end. If
        // "12345" loses its last two characters there, "123" would read as another amount, so the
        // cell is marked and later written as text.
        c.inteira = !(k + 1 == colunas.size() && cheio(ate - 1) && cheio(ate));
        out.push_back(std::move(c));
    }
    return out;
}

void GravaPlanilhaRelatorio(const QString& hostArquivo, const QStringList& linhas,
                            const std::vector<ColunaExcel>& colunas, const OpcoesPlanilha& opcoes,
                            const std::function<void(int)>& progresso)
{
    if (colunas.empty()) throw std::runtime_error("Nenhuma coluna para exportar");
    plat::XlsxBook book(hostArquivo);
    // The longest text written to each column, in characters; celula and valor both feed it
    // through mede.
    std::vector<int> maior(colunas.size(), 0);
    auto mede = [&](int k, const QString& texto) {
        maior[k] = std::max(maior[k], static_cast<int>(plat::visibleText(texto).size()));
    };
    auto celula = [&](int linha, int k, const QString& texto, bool negrito) {
        book.writeText(linha, k, texto, negrito);
        mede(k, texto);
    };
    // A body cell that reads as a pt-BR number or date is one, so that it sums and sorts.
    auto valor = [&](int linha, int k, const QString& texto) {
        book.writeValue(linha, k, texto);
        mede(k, texto);
    };

    int linha = 0; // rows are 0-based here
    if (opcoes.manterCabecalho) {
        // Merged cells do not count for the fitted widths.
        for (int i = 0; i < 3; ++i) {
            // A missing line becomes an empty text, so the header takes three rows even in a very
            // short file and the column titles land on row index 3.
            QString texto = i < linhas.size() ? linhas.at(i) : QString();
            texto = i == 0 ? semPrefixo(texto, opcoes.nomeSistema) : plat::visibleText(texto);
            book.mergeText(i, 0, 15, texto, true);
        }
        linha = 3;
    } else {
        celula(0, 0, opcoes.titulo, true);
        linha = 1;
    }
    // A column's title is its whole segment, the blanks that give its width included.
    for (size_t k = 0; k < colunas.size(); ++k)
        celula(linha, static_cast<int>(k), colunas[k].Codigo, true);

    // Pages are found by nomeSistema. When it is empty or never occurs, the sheet ends up with
    // only its heading and column titles.
    const auto paginas = DividePaginas(linhas, opcoes.nomeSistema);
    int feitas = 0;
    for (const auto& p : paginas) {
        for (const QString& l : p.TextoPag) {
            // Advancing first puts the first body line right under the titles. The rows run on
            // from page to page, and the page headers in TextoCabecalho are not repeated.
            ++linha;
            const std::vector<CelulaRelatorio> cortes = CortaLinhaRelatorio(l, colunas);
            for (size_t k = 0; k < cortes.size(); ++k) {
                if (cortes[k].inteira) valor(linha, static_cast<int>(k), cortes[k].texto);
                else celula(linha, static_cast<int>(k), cortes[k].texto, false);
            }
        }
        if (progresso) progresso(++feitas);
    }
    // The widths can be set only now that every row is measured. One character is added as margin,
    // and a column with no text keeps the default width.
    for (size_t k = 0; k < colunas.size(); ++k)
        if (maior[k] > 0) book.setColumnWidth(static_cast<int>(k), maior[k] + 1);
    book.close();
}

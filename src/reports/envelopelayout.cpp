/*
 * Turns payslip copies into drawing bands for the preview and into rows of a spreadsheet.
 * GrupoEnvelope joins one copy's header, item lines, footer and spacer, and PaginasEnvelope hands
 * all groups to paginaGrupos, which breaks them into pages. GravaPlanilhaEnvelope walks the same
 * copies on its own and shares only the kQuadros table with the bands. DocumentoEnvelope ties both
 * together: the pages are built at once, the spreadsheet when its callback runs. The column
 * positions are written separately in kColunas, cabecalho and linha, so a moved column must be
 * changed in all three.
 */
#include "envelopelayout.h"

#include "formatos.h"
#include "platform/xlsxbook.h"

#include <algorithm>

namespace {
using bandas::Alinhamento;
using bandas::Banda;

QString real(Moeda valor) { return FormataReais(valor); }
// No value gives blank text, while a stored zero is still formatted as an amount.
QString real(const std::optional<Moeda>& valor) { return valor ? real(*valor) : QString(); }

QString data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// These are the left edges of the second to fifth heading boxes in cabecalho, so the rulings
// continue the heading's lines downwards.
constexpr double kColunas[] = {56, 387, 467, 611}; // the dividing lines of the item columns

// Boxes take left, top, right and height. Each row starts one pixel before the previous one ends,
// so that they share an edge: 0+29 against 28, 28+24 against 51, 51+24 against 74, and 74+22 gives
// the band's 96.
Banda cabecalho(const CopiaEnvelope& c)
{
    Banda b{96, {}};
    b.caixa(0, 0, 560, 29, true).texto(5, 5, 550, QStringLiteral("Demonstrativo de Pagamento"), 16, true);
    b.caixa(559, 0, 756, 29, true).texto(564, 7, 188, c.periodo, 13, true);
    b.caixa(0, 28, 360, 24).texto(5, 32, 350, c.filialNome, 12);
    // Up to 560, not 561: the next box's edge is its own, not a second line beside it.
    b.caixa(359, 28, 560, 24).texto(364, 32, 192, c.filialFantasia, 12);
    b.caixa(559, 28, 756, 24).texto(564, 32, 50, QStringLiteral("Cnpj:"), 12).texto(615, 32, 138, c.filialCnpj, 12);
    b.caixa(0, 51, 756, 24, true)
        .texto(9, 55, 348, c.nome, 12, true)
        .texto(362, 55, 72, QStringLiteral("Admissão:"), 12, true)
        .texto(436, 55, 128, data(c.admissao), 12, true)
        .texto(569, 55, 184, c.cargo, 12, true);
    const auto d = Alinhamento::Direita;
    b.caixa(0, 74, 57, 22).texto(4, 78, 50, QStringLiteral("Cód."), 12, true);
    b.caixa(56, 74, 388, 22).texto(62, 78, 319, QStringLiteral("Descrição"), 12, true);
    b.caixa(387, 74, 468, 22).texto(389, 78, 75, QStringLiteral("Hrs/Qtde"), 12, true, d);
    b.caixa(467, 74, 612, 22).texto(470, 78, 139, QStringLiteral("Vencimentos"), 12, true, d);
    b.caixa(611, 74, 756, 22).texto(614, 78, 139, QStringLiteral("Descontos"), 12, true, d);
    // The outer frame is split over the bands: the top edge is drawn here, the item lines draw
    // only the sides, and the footer closes the bottom.
    b.bordas(true, true, true, false);
    return b;
}

// A null pointer gives a ruled slot without text, which GrupoEnvelope uses to fill up a short
// copy.
Banda linha(const LinhaEnvelope* l)
{
    Banda b{15, {}};
    b.bordas(true, false, true, false);
    // The rulings span the full 15 pixels, so those of stacked bands join into unbroken lines.
    for (double x : kColunas) b.linha(x, 0, x, 15);
    if (!l) return b;
    const auto d = Alinhamento::Direita;
    // The amounts end where their headings do: 505+104 = 609 like 470+139, and 649+104 = 753 like
    // 614+139.
    b.texto(6, 1, 38, l->codigo, 11)
        .texto(62, 1, 319, l->descricao, 11)
        .texto(389, 1, 67, l->quantidade, 11, false, d)
        .texto(505, 1, 104, real(l->vencimentos), 11, false, d)
        .texto(649, 1, 104, real(l->descontos), 11, false, d);
    return b;
}

// The member pointer lets the printed footer and the spreadsheet take the same caption and value
// from one table.
struct Quadro {
    const char* legenda;
    double x1, x2;
    Moeda CopiaEnvelope::*valor;
};
// Each box ends one pixel past the start of the next (121 against 120) so they share an edge. The
// spreadsheet loops over exactly six entries and six columns, so a new entry needs those loops
// changed too.
const Quadro kQuadros[] = {
    {"Salário p/ Mês", 0, 121, &CopiaEnvelope::salario},
    {"Base INSS", 120, 241, &CopiaEnvelope::baseInss},
    {"Base IRF", 240, 361, &CopiaEnvelope::baseIrrf},
    {"FGTS", 360, 481, &CopiaEnvelope::fgts},
    {"Total Vencimentos", 480, 617, &CopiaEnvelope::totalVencimentos},
    {"Total Descontos", 616, 756, &CopiaEnvelope::totalDescontos},
};

// The net and the totals are printed as the copy holds them; nothing is added up here.
Banda rodape(const CopiaEnvelope& c)
{
    Banda b{147, {}};
    for (const Quadro& q : kQuadros) {
        b.caixa(q.x1, 1, q.x2, 37)
            .texto(q.x1 + 4, 3, q.x2 - q.x1 - 6, QString::fromUtf8(q.legenda), 12, true)
            .texto(q.x1 + 2, 20, q.x2 - q.x1 - 6, real(c.*q.valor), 12, false, Alinhamento::Direita);
    }
    b.caixa(0, 37, 617, 52);
    // 10 pixels: a message of 100 characters fits the box's 604.
    b.texto(5, 40, 604, c.mensagens[0], 10).texto(5, 56, 604, c.mensagens[1], 10).texto(5, 72, 604, c.mensagens[2], 10);
    b.caixa(616, 37, 756, 52, true)
        .texto(621, 39, 130, QStringLiteral("Líquido"), 12, true)
        .texto(618, 63, 134, real(c.liquido), 12, true, Alinhamento::Direita);
    b.texto(5, 93, 320, QStringLiteral("Recebi o valor líquido deste recibo, "), 11)
        .texto(5, 109, 320, QStringLiteral("correspondente a discriminação"), 11)
        .texto(5, 126, 320, QStringLiteral("acima, do qual dou plena e total quitação."), 11)
        .texto(332, 109, 150, QStringLiteral("Data: __/__/_____"), 11)
        .linha(499, 119, 748, 119)
        .texto(581, 122, 120, QStringLiteral("Assinatura"), 11);
    b.bordas(true, false, true, true);
    return b;
}
} // namespace

// The larger of the minimum and the real line count decides the bands: 3 lines give 3 filled and
// 14 empty slots, 20 lines give 20 filled ones.
bandas::Grupo GrupoEnvelope(const CopiaEnvelope& copia)
{
    bandas::Grupo g;
    g.cabecalho = cabecalho(copia);
    const int n = std::max<int>(kLinhasPorCopia, static_cast<int>(copia.linhas.size()));
    for (int i = 0; i < n; ++i) g.linhas.push_back(linha(i < static_cast<int>(copia.linhas.size()) ? &copia.linhas[i] : nullptr));
    g.rodape = rodape(copia);
    g.espacador = Banda{32, {}};
    return g;
}

// The groups keep the vector's order, so the print order is the caller's.
std::vector<bandas::Pagina> PaginasEnvelope(const std::vector<CopiaEnvelope>& copias)
{
    std::vector<bandas::Grupo> grupos;
    grupos.reserve(copias.size());
    for (const CopiaEnvelope& c : copias) grupos.push_back(GrupoEnvelope(c));
    return bandas::paginaGrupos(grupos);
}

void GravaPlanilhaEnvelope(const QString& hostArquivo, const std::vector<CopiaEnvelope>& copias)
{
    plat::XlsxBook book(hostArquivo, QStringLiteral("Envelope"));
    // Widest content per column in characters; six columns because the boxes use 0 to 5, though
    // item lines stop at 4.
    std::vector<int> larguras(6, 0);
    int row = 0;
    // Writes at the current row, which the lambda sees by reference; empty text leaves the cell
    // unwritten.
    auto texto = [&](int col, const QString& t, bool negrito = false) {
        if (t.isEmpty()) return;
        book.writeText(row, col, t, negrito);
        larguras[col] = std::max(larguras[col], static_cast<int>(t.size()));
    };
    // A missing amount leaves the cell empty, a zero is written. Amounts are rounded to two
    // decimals before they become a double.
    auto numero = [&](int col, const std::optional<Moeda>& v, bool negrito = false) {
        if (!v) return;
        book.writeNumber(row, col, v->arredondaMeioAcima(2).toDouble(), 2, negrito);
        larguras[col] = std::max(larguras[col], 12);
    };
    for (const CopiaEnvelope& c : copias) {
        texto(0, QStringLiteral("Demonstrativo de Pagamento"), true);
        texto(3, c.periodo, true);
        ++row;
        texto(0, c.filialNome);
        texto(2, c.filialFantasia);
        texto(3, QStringLiteral("Cnpj:"));
        texto(4, c.filialCnpj);
        ++row;
        texto(0, c.nome, true);
        texto(2, QStringLiteral("Admissão:"), true);
        if (c.admissao.isValid()) book.writeDate(row, 3, c.admissao, true);
        larguras[3] = std::max(larguras[3], 10);
        texto(4, c.cargo, true);
        ++row;
        const char* titulos[] = {"Cód.", "Descrição", "Hrs/Qtde", "Vencimentos", "Descontos"};
        for (int k = 0; k < 5; ++k) texto(k, QString::fromUtf8(titulos[k]), true);
        ++row;
        for (const LinhaEnvelope& l : c.linhas) {
            texto(0, l.codigo);
            texto(1, l.descricao);
            // A quantity that reads as a number is one; "8" sums as the amounts do.
            if (!l.quantidade.isEmpty()) book.writeValue(row, 2, l.quantidade);
            larguras[2] = std::max(larguras[2], static_cast<int>(l.quantidade.size()));
            numero(3, l.vencimentos);
            numero(4, l.descontos);
            ++row;
        }
        for (int k = 0; k < 6; ++k) texto(k, QString::fromUtf8(kQuadros[k].legenda), true);
        ++row;
        for (int k = 0; k < 6; ++k) numero(k, c.*kQuadros[k].valor);
        ++row;
        // An empty message takes no row here, whereas on paper each message keeps its fixed
        // position.
        for (const QString& m : c.mensagens) {
            if (m.isEmpty()) continue;
            texto(0, m);
            ++row;
        }
        texto(0, QStringLiteral("Líquido"), true);
        numero(1, c.liquido, true);
        // One step for the net's row and one for the empty row before the next copy.
        row += 2;
    }
    // A message runs over the columns to its right; it does not widen the first one.
    for (int k = 0; k < 6; ++k)
        if (larguras[k] > 0) book.setColumnWidth(k, std::min(larguras[k], 45) + 1);
    book.close();
}

// The callback holds its own copy of the vector, so the spreadsheet can still be written after the
// caller's vector is gone.
std::unique_ptr<bandas::DocumentoBandas> DocumentoEnvelope(const std::vector<CopiaEnvelope>& copias)
{
    return std::make_unique<bandas::DocumentoBandas>(
        PaginasEnvelope(copias),
        [copias](const QString& hostArquivo, const QString&) { GravaPlanilhaEnvelope(hostArquivo, copias); });
}

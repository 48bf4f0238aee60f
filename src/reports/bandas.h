#pragma once
// A small banded-report renderer: bands of boxes, shaded boxes, rules and texts are stacked
// down A4 pages (96 dpi, 794 x 1123 pixels, 5 mm margins, bands 756 pixels wide) and kept as a
// display list per page. One paint routine draws a page on any QPainter device (the screen,
// QPrinter, QPdfWriter), so the preview, the print and the PDF show the same thing; the HTML
// and RTF writers and a text dump for tests read the same list.
//
// Coordinates are 96-dpi pixels from the top left corner of the printable area (inside the
// margins). "Courier New" resolves to Liberation Mono, as the text page engine's font does.
#include "shell/fovisualizapaginas.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QPainter;

namespace bandas {

constexpr double kLarguraPagina = 794;
constexpr double kAlturaPagina = 1123;
constexpr double kMargem = 5.0 / 25.4 * 96.0;
constexpr double kLarguraBanda = 756;
// The height bands may fill on one page.
constexpr double kAlturaUtil = kAlturaPagina - 2 * kMargem;

enum class Tipo {
    Caixa,          // a drawn rectangle: a width of w frames the pixels x to x + w - 1
    CaixaSombreada, // a rectangle filled light grey
    Linha,          // a rule from the rect's top left to its bottom right (width or height 0)
    Texto,          // a text in its rect, cut at the rect's edges
};
enum class Alinhamento { Esquerda, Direita };

struct Item {
    Tipo tipo = Tipo::Texto;
    QRectF ret;
    QString texto;
    int pixels = 12;    // font size, texts only
    bool negrito = false;
    Alinhamento alinhamento = Alinhamento::Esquerda;
};

// A band: its items relative to its own top left corner.
struct Banda {
    double altura = 0;
    std::vector<Item> itens;

    Banda& caixa(double x1, double topo, double x2, double alt, bool sombreada = false);
    Banda& linha(double x1, double y1, double x2, double y2);
    Banda& texto(double x, double topo, double larg, const QString& texto, int pixels, bool negrito = false,
                 Alinhamento a = Alinhamento::Esquerda);
    // Rules on the band's left, right, top or bottom edge.
    Banda& bordas(bool esquerda, bool topo, bool direita, bool base);
};

// One record's bands: the header, the body lines and the footer, then the spacer that ends
// the group.
struct Grupo {
    Banda cabecalho;
    std::vector<Banda> linhas;
    Banda rodape;
    Banda espacador;
    double altura() const; // without the spacer
};

struct Pagina {
    std::vector<Item> itens;
};

// Stacks the groups down pages. A group that does not fit in the rest of a page starts the
// next one; a group taller than a page goes on over the next pages, each starting with the
// group's header again. A spacer that does not fit ends the page. Nothing else is dropped.
std::vector<Pagina> paginaGrupos(const std::vector<Grupo>& grupos);

// Paints the page into folha, the whole A4 sheet in device coordinates.
void pintaPagina(QPainter& painter, const QRectF& folha, const Pagina& pagina);

// One line per item, each page under "página N": kind, rect, then for a text its font,
// alignment and the text in quotes.
QString despejo(const std::vector<Pagina>& paginas);

// Each page a 794 x 1123 pixel block, its boxes and texts placed absolutely.
QByteArray paginasHtml(const QString& titulo, const std::vector<Pagina>& paginas);
// Each page one PNG picture of the whole A4 sheet (192 dpi), no margins.
QByteArray paginasRtf(const std::vector<Pagina>& paginas);

// The pages as a document of the preview: PDF, HTML and RTF from the pages; the
// spreadsheet from the writer the report gives (it knows what the texts mean).
class DocumentoBandas : public DocumentoPaginas {
public:
    using Planilha = std::function<void(const QString& hostArquivo, const QString& titulo)>;
    DocumentoBandas(std::vector<Pagina> paginas, Planilha planilha);
    const std::vector<Pagina>& lista() const { return m_paginas; }
    int paginas() const override { return static_cast<int>(m_paginas.size()); }
    void pinta(QPainter& painter, const QRectF& folha, int pagina) const override;
    void exporta(FormatoExportacao formato, const QString& hostArquivo, const QString& titulo) const override;

private:
    std::vector<Pagina> m_paginas;
    Planilha m_planilha;
};

} // namespace bandas

/*
 * Turns a report's records into pages of boxes, rules and texts and writes those pages to a
 * painter, HTML, RTF or a text dump. A report sets each band's height and fills it through the
 * chained builder calls; paginaGrupos then copies the items onto pages, turning band positions
 * into page positions. After that the page lists are only read. Positions leave out the margin
 * until output: pintaPagina and paginasHtml each add kMargem, and paginasRtf gets it by drawing
 * through pintaPagina. DocumentoBandas owns the finished pages and picks the writer for each
 * export format.
 */
#include "bandas.h"

#include "platform/safefile.h"
#include "platform/textpages.h"


#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <stdexcept>

namespace bandas {

namespace {
// The value is 0xE3 in each channel, the grey that paginasHtml writes as #e3e3e3, so a change here
// needs the same change there.
const QColor kSombra(227, 227, 227); // the light 3D grey of shaded boxes

// A text's box is one line of its font high.
double alturaTexto(int pixels) { return std::ceil(pixels * 1.2); }

// The size is in pixels, not points, so it scales with the transform set in pintaPagina instead of
// following the device's own resolution.
QFont fonte(int pixels, bool negrito)
{
    QFont f(QStringLiteral("Courier New"));
    f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

QString num(double v) { return QString::number(v, 'g', 10); }

QString nomeTipo(Tipo t)
{
    switch (t) {
    case Tipo::Caixa: return QStringLiteral("caixa");
    case Tipo::CaixaSombreada: return QStringLiteral("sombreada");
    case Tipo::Linha: return QStringLiteral("linha");
    case Tipo::Texto: return QStringLiteral("texto");
    }
    return {};
}

void coloca(Pagina& p, const Banda& b, double y)
{
    // Each item is copied before it is moved, so the band keeps its own coordinates and
    // paginaGrupos can place the same header again on a later page.
    for (Item i : b.itens) {
        i.ret.translate(0, y);
        p.itens.push_back(std::move(i));
    }
}
} // namespace

// Takes the right edge x2, not a width. Boxes from 0 to 100 and from 99 to 200 both frame pixel 99
// and so share that edge. The builder calls do not change altura; the caller sets it.
Banda& Banda::caixa(double x1, double topo, double x2, double alt, bool sombreada)
{
    Item i;
    i.tipo = sombreada ? Tipo::CaixaSombreada : Tipo::Caixa;
    i.ret = QRectF(x1, topo, x2 - x1, alt);
    itens.push_back(i);
    return *this;
}

// The ends become the corners of a rect. Give them left to right and top to bottom, since
// paginasHtml uses the rect's width and height as the size of a filled block.
Banda& Banda::linha(double x1, double y1, double x2, double y2)
{
    Item i;
    i.tipo = Tipo::Linha;
    i.ret = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    itens.push_back(i);
    return *this;
}

Banda& Banda::texto(double x, double topo, double larg, const QString& t, int pixels, bool negrito, Alinhamento a)
{
    itens.push_back({Tipo::Texto, QRectF(x, topo, larg, alturaTexto(pixels)), t, pixels, negrito, a});
    return *this;
}

Banda& Banda::bordas(bool esquerda, bool topo, bool direita, bool base)
{
    // On the band's outer pixels, where the boxes of a full-width row have their edges.
    const double d = kLarguraBanda - 1, b = altura - 1;
    // Without a bottom rule the side rules run on to the first pixel of the next band, so stacked
    // bands join. For an altura of 20 they end at 20, or at 19 with a bottom rule. This is why
    // altura must be set before bordas is called.
    const double fim = base ? b : altura;
    if (esquerda) linha(0, 0, 0, fim);
    if (topo) linha(0, 0, d, 0);
    if (direita) linha(d, 0, d, fim);
    if (base) linha(0, b, d, b);
    return *this;
}

double Grupo::altura() const
{
    double h = cabecalho.altura + rodape.altura;
    for (const Banda& b : linhas) h += b.altura;
    return h;
}

std::vector<Pagina> paginaGrupos(const std::vector<Grupo>& grupos)
{
    // No groups give no pages. Bands are tested against kAlturaUtil, about 1085.2 pixels, once
    // before they are placed, so a header together with one line or with the footer must be lower
    // than that.
    std::vector<Pagina> paginas;
    double y = 0;
    auto novaPagina = [&] {
        paginas.emplace_back();
        y = 0;
    };
    auto poe = [&](const Banda& b) {
        coloca(paginas.back(), b, y);
        y += b.altura;
    };
    for (const Grupo& g : grupos) {
        // With y at 900, a group of 200 would end at 1100 and so opens a new page. The test y > 0
        // keeps a group taller than a page from leaving an empty page before it.
        if (paginas.empty() || (y > 0 && y + g.altura() > kAlturaUtil)) novaPagina();
        poe(g.cabecalho);
        for (const Banda& l : g.linhas) {
            if (y + l.altura > kAlturaUtil) {
                novaPagina();
                poe(g.cabecalho);
            }
            poe(l);
        }
        if (y + g.rodape.altura > kAlturaUtil) {
            novaPagina();
            poe(g.cabecalho);
        }
        poe(g.rodape);
        // A spacer that does not fit only marks the page as full. The next group opens the new
        // page, so no blank page follows the last group.
        if (y + g.espacador.altura <= kAlturaUtil) poe(g.espacador);
        else y = kAlturaUtil;
    }
    return paginas;
}

void pintaPagina(QPainter& painter, const QRectF& folha, const Pagina& pagina)
{
    painter.save();
    painter.translate(folha.topLeft());
    // Margin and items stay in page pixels whatever the sheet: one of 1588 x 2246 gives a scale of
    // 2, and the printable area then starts about 37.8 device pixels in.
    painter.scale(folha.width() / kLarguraPagina, folha.height() / kAlturaPagina);
    painter.translate(kMargem, kMargem);
    QPen pen(Qt::black);
    pen.setWidthF(1.0);
    painter.setPen(pen);
    for (const Item& i : pagina.itens) {
        switch (i.tipo) {
        case Tipo::CaixaSombreada:
            // The fill comes before the frame, which would otherwise lose its left and top edges
            // under it.
            painter.fillRect(i.ret.adjusted(0, 0, -1, -1), kSombra);
            [[fallthrough]];
        case Tipo::Caixa:
            // A box of width w frames the pixels x to x + w - 1, so boxes that overlap by
            // one pixel share their edge.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(i.ret.adjusted(0, 0, -1, -1));
            break;
        case Tipo::Linha:
            painter.drawLine(i.ret.topLeft(), i.ret.bottomRight());
            break;
        case Tipo::Texto: {
            // This inner save and restore also undoes the clip; without it the following items
            // would be cut to this text's rect.
            painter.save();
            painter.setClipRect(i.ret);
            painter.setFont(fonte(i.pixels, i.negrito));
            const int alin = Qt::AlignTop | (i.alinhamento == Alinhamento::Direita ? Qt::AlignRight : Qt::AlignLeft);
            painter.drawText(i.ret, alin | Qt::TextSingleLine, i.texto);
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

QString despejo(const std::vector<Pagina>& paginas)
{
    QString out;
    for (size_t p = 0; p < paginas.size(); ++p) {
        out += QStringLiteral("página %1\n").arg(p + 1);
        for (const Item& i : paginas[p].itens) {
            out += nomeTipo(i.tipo) + QLatin1Char(' ') + num(i.ret.x()) + QLatin1Char(',') + num(i.ret.y()) +
                   QLatin1Char(',') + num(i.ret.width()) + QLatin1Char(',') + num(i.ret.height());
            // The text is filled in last, so a "%1" inside it is not taken for a place marker.
            if (i.tipo == Tipo::Texto)
                out += QStringLiteral(" %1px%2 %3 \"%4\"")
                           .arg(i.pixels)
                           .arg(i.negrito ? QStringLiteral(" negrito") : QString())
                           .arg(i.alinhamento == Alinhamento::Direita ? QStringLiteral("direita") : QStringLiteral("esquerda"))
                           .arg(i.texto);
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QByteArray paginasHtml(const QString& titulo, const std::vector<Pagina>& paginas)
{
    auto px = [](double v) { return num(std::round(v * 10) / 10) + QStringLiteral("px"); };
    QString h = plat::htmlPagesStart(titulo);
    // With border-box the 1-pixel border counts within the width, as it does for the painted
    // boxes. The 794 and 1123 repeat kLarguraPagina and kAlturaPagina by hand.
    h += QStringLiteral(
        "<style>\n"
        ".pagina{position:relative;width:794px;height:1123px;margin:0 auto 8px auto;background:#fff;"
        "overflow:hidden;page-break-after:always}\n"
        ".pagina div{position:absolute;box-sizing:border-box}\n"
        ".cx{border:1px solid #000}\n.sb{border:1px solid #000;background:#e3e3e3}\n"
        ".tx{font-family:'Courier New','Liberation Mono',monospace;white-space:pre;overflow:hidden}\n"
        "</style></head><body>\n");
    for (const Pagina& p : paginas) {
        h += QStringLiteral("<div class=\"pagina\">\n");
        for (const Item& i : p.itens) {
            const QRectF r = i.ret.translated(kMargem, kMargem);
            const QString pos = QStringLiteral("left:%1;top:%2;").arg(px(r.x()), px(r.y()));
            switch (i.tipo) {
            case Tipo::Caixa:
            case Tipo::CaixaSombreada:
                h += QStringLiteral("<div class=\"%1\" style=\"%2width:%3;height:%4\"></div>\n")
                         .arg(i.tipo == Tipo::Caixa ? QStringLiteral("cx") : QStringLiteral("sb"), pos, px(r.width()),
                              px(r.height()));
                break;
            case Tipo::Linha:
                // A horizontal or vertical rule has one side of 0, raised to 1 pixel here because
                // an empty block would show nothing.
                h += QStringLiteral("<div style=\"%1width:%2;height:%3;background:#000\"></div>\n")
                         .arg(pos, px(std::max(1.0, r.width())), px(std::max(1.0, r.height())));
                break;
            case Tipo::Texto:
                h += QStringLiteral("<div class=\"tx\" style=\"%1width:%2;height:%3;font-size:%4px;%5%6\">%7</div>\n")
                         .arg(pos, px(r.width()), px(r.height()))
                         .arg(i.pixels)
                         .arg(i.negrito ? QStringLiteral("font-weight:bold;") : QString(),
                              i.alinhamento == Alinhamento::Direita ? QStringLiteral("text-align:right") : QStringLiteral("text-align:left"),
                              i.texto.toHtmlEscaped());
                break;
            }
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body></html>\n");
    return h.toUtf8();
}

QByteArray paginasRtf(const std::vector<Pagina>& paginas)
{
    // A4 in twips, no margins: each picture is the whole sheet.
    QByteArray r = plat::rtfPagesStart(0);
    // Drawn at twice the page's 96 dpi, so that its texts stay sharp when printed.
    const int w = 2 * static_cast<int>(kLarguraPagina), h = 2 * static_cast<int>(kAlturaPagina);
    for (size_t i = 0; i < paginas.size(); ++i) {
        if (i > 0) r += "\\page\r\n";
        QImage img(w, h, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the sheet is made white before drawing.
        img.fill(Qt::white);
        {
            // The painter lives in its own scope so that it has finished with the image before
            // img.save reads it.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            pintaPagina(p, QRectF(0, 0, w, h), paginas[i]);
        }
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // The goal size is A4 in twips, 1440 to the inch: 210 mm is 11905.5 and 297 mm is 16837.8.
        // It fixes the printed size whatever w and h are.
        r += "\\pard\\plain{\\pict\\pngblip\\picw" + QByteArray::number(w) + "\\pich" + QByteArray::number(h) +
             "\\picwgoal11906\\pichgoal16838\r\n";
        const QByteArray hex = png.toHex();
        for (qsizetype k = 0; k < hex.size(); k += 128) r += hex.mid(k, 128) + "\r\n";
        r += "}\\par\r\n";
    }
    r += "}\r\n";
    return r;
}


DocumentoBandas::DocumentoBandas(std::vector<Pagina> paginas, Planilha planilha)
    : m_paginas(std::move(paginas)), m_planilha(std::move(planilha))
{
}

void DocumentoBandas::pinta(QPainter& painter, const QRectF& folha, int pagina) const
{
    // Page numbers start at 0; at() throws std::out_of_range for one that does not exist.
    pintaPagina(painter, folha, m_paginas.at(pagina));
}

void DocumentoBandas::exporta(FormatoExportacao formato, const QString& hostArquivo, const QString& titulo) const
{
    switch (formato) {
    case FormatoExportacao::Pdf: GravaPdfDocumento(*this, hostArquivo, titulo); break;
    case FormatoExportacao::PaginaWeb: plat::writeFileSafely(hostArquivo, paginasHtml(titulo, m_paginas)); break;
    case FormatoExportacao::RichText: plat::writeFileSafely(hostArquivo, paginasRtf(m_paginas)); break;
    case FormatoExportacao::Planilha:
        if (!m_planilha) throw std::runtime_error("Este relatório não se exporta como planilha");
        m_planilha(hostArquivo, titulo);
        break;
    }
}

} // namespace bandas

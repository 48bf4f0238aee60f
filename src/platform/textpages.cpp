/*
 * Turns pages of dot-matrix printer text into PDF, HTML, RTF or XLSX. Header and body lines pass
 * through visibleText() on each route, which drops the printer commands before any escaping or
 * cell splitting. Only the PDF route cuts pages into sheets of fixed height, with
 * layoutTextSheets(), and paints them one by one; HTML and RTF just mark page breaks, and XLSX
 * leaves an empty row between pages. PDF, HTML and RTF reach the disk through SafeFile, the
 * workbook through XlsxBook.
 */
#include "textpages.h"

#include "encoding.h"
#include "safefile.h"
#include "xlsxbook.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace plat {

namespace textsheet {
int linesPerSheet() { return static_cast<int>((kHeight - 2 * kMargin) / kLineHeight); }
} // namespace textsheet

namespace {
// How many characters after ESC and its command the command takes as its arguments, in
// the dot-matrix printers' command set: ESC "W" 1 is one sequence, and so is ESC "C" NUL n.
int escArguments(const QString& s, int command)
{
    // Gives -1 past the end, so a command cut off by the end of the line matches no case and reads
    // nothing outside the string.
    const auto at = [&](int i) { return i < s.size() ? s.at(i).unicode() : -1; };
    switch (at(command)) {
    case '!': case '+': case '-': case '/': case '3': case 'A': case 'J': case 'N': case 'Q': case 'R':
    case 'S': case 'U': case 'W': case 'a': case 'j': case 'k': case 'l': case 'p': case 'q': case 'r':
    case 't': case 'w': case 'x':
        return 1;
    case 'C':
        // A NUL after "C" announces one more byte, so both are taken; otherwise the byte is the
        // argument itself.
        return at(command + 1) == 0 ? 2 : 1;
    case '$': case '\\':
        return 2;
    case 'B': case 'D': { // tab stops, up to and with their NUL
        // For "B" 8 16 NUL, n stops at 3 and the NUL is counted in. Without a NUL the scan runs to
        // the end of the line and n - 1 takes just the characters that are there.
        int n = 1;
        while (command + n < s.size() && at(command + n) != 0) ++n;
        return command + n < s.size() ? n : n - 1;
    }
    default:
        return 0;
    }
}
} // namespace

QString visibleText(const QString& line)
{
    QString out;
    out.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c.unicode() == 0x1b) {
            // The command character and its arguments go with the ESC.
            if (i + 1 < line.size()) i += 1 + escArguments(line, i + 1);
            continue;
        }
        if (c.unicode() >= 0x20) out.append(c);
    }
    return out;
}

// Repeats the header on each sheet of a page. With a capacity of 60, a header of 10 lines and a
// body of 120, room is 50 and the sheets hold 50, 50 and 20 body lines. Cutting the header to half
// the capacity keeps room above zero, without which the loop would not advance. The do-while gives
// a page with an empty body its one sheet.
std::vector<TextSheet> layoutTextSheets(const std::vector<TextPage>& pages)
{
    const int capacity = textsheet::linesPerSheet();
    std::vector<TextSheet> sheets;
    for (const TextPage& p : pages) {
        // A header taller than a sheet would never leave room for the body.
        const QStringList header = p.header.mid(0, capacity / 2);
        const int room = capacity - header.size();
        int from = 0;
        do {
            sheets.push_back({header, p.body.mid(from, room)});
            from += room;
        } while (from < p.body.size());
    }
    return sheets;
}

void paintTextSheet(QPainter& painter, const QRectF& sheetRect, const TextSheet& sheet)
{
    // All measures are in the sheet's own units and scaled by this one factor, so the same layout
    // fits any rectangle and resolution.
    const double s = sheetRect.width() / textsheet::kWidth;
    QFont font(QStringLiteral("Courier New"));
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(textsheet::kFontPixels * s))));
    QFont bold = font;
    bold.setBold(true);

    painter.save();
    painter.setPen(Qt::black);
    const double x = sheetRect.left() + textsheet::kMargin * s;
    double y = sheetRect.top() + textsheet::kMargin * s;
    // The line step comes from the same constant as linesPerSheet(), not from the font found, so a
    // substitute font cannot push lines off the sheet.
    const double step = textsheet::kLineHeight * s;
    auto draw = [&](const QStringList& lines, const QFont& f) {
        painter.setFont(f);
        // drawText() takes the baseline, while y is the top of the line.
        const double ascent = QFontMetricsF(f, painter.device()).ascent();
        for (const QString& l : lines) {
            painter.drawText(QPointF(x, y + ascent), visibleText(l));
            y += step;
        }
    };
    // draw() advances the shared y, so the body starts right under the header; the order of these
    // calls matters.
    draw(sheet.header, bold);
    draw(sheet.body, font);
    painter.restore();
}

namespace {
void paintAll(QPainter& painter, QPagedPaintDevice& device, const std::vector<TextPage>& pages)
{
    const auto sheets = layoutTextSheets(pages);
    const QRectF full = device.pageLayout().fullRectPixels(device.logicalDpiX());
    for (size_t i = 0; i < sheets.size(); ++i) {
        // The painter already has a first page open, so a new one is needed only between sheets.
        if (i > 0) device.newPage();
        // The device paints from its margin; the sheet's own 5 mm margin is drawn by the sheet.
        paintTextSheet(painter, QRectF(QPointF(0, 0), full.size()), sheets[i]);
    }
}

QString htmlEscaped(const QString& s) { return visibleText(s).toHtmlEscaped(); }

QByteArray rtfEscaped(const QString& s)
{
    QByteArray out;
    for (QChar c : visibleText(s)) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (cp1252Byte(c) != '?') {
            // The cast to unsigned keeps bytes from 0x80 up from turning into negative numbers.
            out += QByteArray("\\'") + QByteArray::number(static_cast<unsigned char>(cp1252Byte(c)), 16).rightJustified(2, '0');
        } else {
            // RTF wants a signed 16-bit number here: U+FB01 (64257) is written as -1279.
            out += "\\u" + QByteArray::number(static_cast<short>(u)) + "?";
        }
    }
    return out;
}
} // namespace

void writeTextPdf(const QString& hostFile, const QString& title, const std::vector<TextPage>& pages)
{
    // The writer paints into a hidden file beside the final one; a short write (a full disk)
    // shows when it is committed, and the previous file stays.
    SafeFile out(hostFile);
    {
        QPdfWriter pdf(out.device());
        pdf.setTitle(title);
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        // Throwing here destroys out without a commit, which removes the temporary file.
        if (!painter.begin(&pdf)) throw std::runtime_error((QStringLiteral("Não foi possível gravar ") + out.shownName()).toStdString());
        paintAll(painter, pdf, pages);
        painter.end();
    }
    // Must follow the block above: the painter and the PDF writer have to be finished and gone
    // before the file is synced and renamed.
    out.commit();
}

// Leaves the head open, so the caller adds its styles and closes it.
QString htmlPagesStart(const QString& title)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n").arg(title.toHtmlEscaped());
}

// Opens the RTF group that the caller must close with "}". The paper size is A4 in twips, 1440 to
// the inch.
QByteArray rtfPagesStart(int marginTwips)
{
    const QByteArray m = QByteArray::number(marginTwips);
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}\r\n"
           "\\paperw11906\\paperh16838\\margl" + m + "\\margr" + m + "\\margt" + m + "\\margb" + m + "\r\n";
}

QByteArray textPagesHtml(const QString& title, const std::vector<TextPage>& pages)
{
    QString h = htmlPagesStart(title);
    h += QStringLiteral("<style>pre{font-family:'Courier New',monospace;font-size:9px;line-height:10.5px;margin:0}"
                        ".pagina{page-break-after:always;margin:5mm}</style></head><body>\n");
    for (const TextPage& p : pages) {
        h += QStringLiteral("<div class=\"pagina\"><pre><b>");
        // The line feed is enough to break lines because the text stands inside a pre element.
        for (const QString& l : p.header) h += htmlEscaped(l) + QLatin1Char('\n');
        h += QStringLiteral("</b>");
        for (const QString& l : p.body) h += htmlEscaped(l) + QLatin1Char('\n');
        h += QStringLiteral("</pre></div>\n");
    }
    h += QStringLiteral("</body></html>\n");
    return h.toUtf8();
}

QByteArray textPagesRtf(const std::vector<TextPage>& pages)
{
    // A4, 5 mm (283 twips) margins, a 7-point monospaced font.
    QByteArray r = rtfPagesStart(283);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) r += "\\page\r\n";
        // \plain resets the character format on each line, so the header's bold does not run on
        // into the body. \fs counts half points, hence 14 for 7 points.
        for (const QString& l : pages[i].header) r += "\\pard\\plain\\f0\\fs14\\b " + rtfEscaped(l) + "\\par\r\n";
        for (const QString& l : pages[i].body) r += "\\pard\\plain\\f0\\fs14 " + rtfEscaped(l) + "\\par\r\n";
    }
    r += "}\r\n";
    return r;
}

void writeTextHtml(const QString& hostFile, const QString& title, const std::vector<TextPage>& pages)
{
    writeFileSafely(hostFile, textPagesHtml(title, pages));
}

void writeTextRtf(const QString& hostFile, const std::vector<TextPage>& pages)
{
    writeFileSafely(hostFile, textPagesRtf(pages));
}

// Splits each line into cells at runs of two or more spaces: "Ana Lima   1.234,56" gives "Ana
// Lima" and "1.234,56", the single space staying inside its cell.
void writeTextXlsx(const QString& hostFile, const QString& title, const std::vector<TextPage>& pages)
{
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    XlsxBook book(hostFile);
    int row = 0;
    std::vector<int> widths;
    auto line = [&](const QString& l, bool bold) {
        const QStringList cells = visibleText(l).trimmed().split(gap, Qt::SkipEmptyParts);
        for (int c = 0; c < cells.size(); ++c) {
            book.writeValue(row, c, cells[c], bold);
            if (c >= static_cast<int>(widths.size())) widths.resize(c + 1, 0);
            widths[c] = std::max(widths[c], static_cast<int>(cells[c].size()));
        }
        // Also counts lines without cells, so blank lines stay as blank rows.
        ++row;
    };
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) ++row;
        for (const QString& l : pages[i].header) line(l, true);
        for (const QString& l : pages[i].body) line(l, false);
    }
    // Widths are set last because the longest cell of a column is known only after all pages; the
    // extra 1 leaves a little space.
    for (size_t c = 0; c < widths.size(); ++c) book.setColumnWidth(static_cast<int>(c), widths[c] + 1);
    book.close();
}

} // namespace plat

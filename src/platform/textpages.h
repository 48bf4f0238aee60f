#pragma once
// Pages of fixed-width text with a bold header: laid out on A4 sheets (5 mm margins,
// a 9-pixel monospaced font), painted on any QPainter device, printed, and written as
// PDF, HTML, RTF or spreadsheet files.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QRectF;

namespace plat {

struct TextPage {
    QStringList header; // drawn bold at the top of every sheet of the page
    QStringList body;
};

// One printed sheet: a page whose body does not fit goes on over further sheets,
// each repeating the page's header. Every page starts a new sheet.
struct TextSheet {
    QStringList header;
    QStringList body;
};

// Sheet geometry in 96-dpi pixels.
namespace textsheet {
constexpr double kWidth = 210.0 / 25.4 * 96.0;
constexpr double kHeight = 297.0 / 25.4 * 96.0;
constexpr double kMargin = 5.0 / 25.4 * 96.0;
constexpr int kFontPixels = 9;
constexpr double kLineHeight = 10.5;
int linesPerSheet();
} // namespace textsheet

std::vector<TextSheet> layoutTextSheets(const std::vector<TextPage>& pages);
// Paints the sheet into sheetRect, the whole A4 sheet in device coordinates.
void paintTextSheet(QPainter& painter, const QRectF& sheetRect, const TextSheet& sheet);
// The text of a line as drawn: printer control sequences (ESC with its command and the
// command's arguments) and the other control characters left out.
QString visibleText(const QString& line);

// Each throws std::runtime_error when the file cannot be written.
void writeTextPdf(const QString& hostFile, const QString& title, const std::vector<TextPage>& pages);
void writeTextHtml(const QString& hostFile, const QString& title, const std::vector<TextPage>& pages);
void writeTextRtf(const QString& hostFile, const std::vector<TextPage>& pages);
// One row per line, cut into cells at runs of two or more blanks; cells that read as pt-BR
// numbers or dd/mm/yyyy dates become number or date cells (XlsxBook::writeValue), codes
// with leading zeros stay text. Header rows bold; an empty row between pages.
void writeTextXlsx(const QString& hostFile, const QString& title, const std::vector<TextPage>& pages);

// The pieces behind the writers, for callers that keep the bytes.
QByteArray textPagesHtml(const QString& title, const std::vector<TextPage>& pages);
QByteArray textPagesRtf(const std::vector<TextPage>& pages);

// The frame of the page files, shared with the banded documents' writers (reports/bandas.cpp):
// an HTML file's start up to its style sheet (the doctype, UTF-8, the title), and an RTF file's
// start on an A4 sheet with the Courier New font and the margins given in twips.
QString htmlPagesStart(const QString& title);
QByteArray rtfPagesStart(int marginTwips);

} // namespace plat

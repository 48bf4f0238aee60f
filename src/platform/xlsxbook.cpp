/*
 * Builds a one-sheet .xlsx file through libxlsxwriter and decides which report texts become
 * numbers or dates. The constructor opens the workbook on the temporary path of a SafeFile, the
 * write calls fill cells, and close() finishes the workbook and then commits it to its final name.
 * Library errors from the cell calls pass through check, which turns them into exceptions. All
 * cells must be written before close(), which gives up the workbook.
 */
#include "xlsxbook.h"

#include "safefile.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <xlsxwriter.h>

namespace plat {

struct XlsxBook::Impl {
    // The library writes the hidden file beside the final one, renamed over it once complete.
    std::unique_ptr<SafeFile> out;
    // Null once close() has taken the book over; close() and the destructor test it so that the
    // workbook is closed a single time. The sheet and the formats belong to the workbook and are
    // freed with it.
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* text = nullptr;
    lxw_format* boldText = nullptr;
    lxw_format* bold = nullptr;
    // Number and date formats, made once per (decimals, bold); -1 decimals: the date.
    std::map<std::pair<int, bool>, lxw_format*> formats;
    lxw_format* format(int decimals, bool bold, bool grouped = true);
};

lxw_format* XlsxBook::Impl::format(int decimals, bool negrito, bool grouped)
{
    // The map key folds the grouping into the decimals: two decimals are 2 with thousands
    // separators and 102 without, and a negative count is the date. The callers keep decimals at
    // 15 or less, so the ranges do not meet.
    const int chave = decimals < 0 ? -1 : grouped ? decimals : 100 + decimals;
    // A reference into the map: the first use of a key inserts a null pointer, and the assignment
    // below stores the new format in place.
    lxw_format*& f = formats[{chave, negrito}];
    if (f) return f;
    f = workbook_add_format(book);
    QByteArray codigo;
    if (decimals < 0) codigo = "dd/mm/yyyy";
    else codigo = QByteArray(grouped ? "#,##0" : "0") + (decimals > 0 ? "." + QByteArray(decimals, '0') : QByteArray());
    format_set_num_format(f, codigo.constData());
    if (negrito) format_set_bold(f);
    return f;
}

namespace {
// The library's own texts are English.
QString reason(lxw_error e)
{
    switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("memória insuficiente");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE: return QStringLiteral("passou do limite de linhas ou colunas da planilha");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: return QStringLiteral("texto longo demais para uma célula");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD: return QStringLiteral("erro de gravação (o disco pode estar cheio)");
    default: return QStringLiteral("erro %1 do gravador de planilhas").arg(int(e));
    }
}

void check(lxw_error e, const char* what)
{
    if (e != LXW_NO_ERROR) throw std::runtime_error((QString::fromUtf8(what) + QStringLiteral(": ") + reason(e)).toStdString());
}

// The sheet's XML cannot hold most control characters.
QByteArray cellText(const QString& s)
{
    // Line breaks go as well, so a text of two lines ends up as one unbroken run.
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) out.append(c);
    return out.toUtf8();
}
} // namespace

bool readsAsNumber(const QString& text, double* value, int* decimals, bool* grouped)
{
    // Group 2 is filled when thousands dots were typed, group 4 holds the decimals. The nine-digit
    // limit applies to digits without dots.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9]\\d{0,2}(\\.\\d{3})+|[1-9]\\d{0,8})(,(\\d+))?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch()) return false;
    QString c = t;
    // The dots must go before the comma becomes one: "1.234,56" turns into "1234,56" and then
    // "1234.56".
    c.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok) return false;
    if (value) *value = v;
    if (decimals) *decimals = int(m.capturedLength(4));
    if (grouped) *grouped = !m.captured(2).isEmpty();
    return true;
}

bool readsAsDate(const QString& text, QDate* date)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    const QString t = text.trimmed();
    if (!forma.match(t).hasMatch()) return false;
    // The pattern checks the shape alone; 31/02/2024 passes it and is turned down here as an
    // invalid date.
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid() || d.year() < 1900) return false;
    if (date) *date = d;
    return true;
}

XlsxBook::XlsxBook(const QString& hostFile, const QString& sheetName) : d(std::make_unique<Impl>())
{
    d->out = std::make_unique<SafeFile>(hostFile);
    d->book = workbook_new(QFile::encodeName(d->out->temporaryPath()).constData());
    if (!d->book) throw std::runtime_error(QStringLiteral("Não foi possível criar a planilha %1").arg(d->out->shownName()).toStdString());
    // Spreadsheets allow 31 characters in a sheet name. An empty name is passed as null, which
    // lets the library choose its default.
    const QByteArray name = sheetName.left(31).toUtf8();
    d->sheet = workbook_add_worksheet(d->book, name.isEmpty() ? nullptr : name.constData());
    if (!d->sheet) {
        // The destructor does not run when a constructor throws, so the workbook has to be
        // released here.
        workbook_close(d->book);
        d->book = nullptr;
        throw std::runtime_error("Não foi possível criar a folha da planilha");
    }
    d->text = workbook_add_format(d->book);
    format_set_num_format_index(d->text, 49); // the built-in text format "@"
    d->boldText = workbook_add_format(d->book);
    format_set_num_format_index(d->boldText, 49);
    format_set_bold(d->boldText);
    d->bold = workbook_add_format(d->book);
    format_set_bold(d->bold);
}

XlsxBook::~XlsxBook()
{
    // Reached with an open book when close() was not called: the library frees it and writes to
    // the temporary path, but nothing is committed. The result is ignored because a destructor
    // must not throw.
    if (d->book) workbook_close(d->book);
}

void XlsxBook::writeText(int row, int col, const QString& text, bool bold)
{
    check(worksheet_write_string(d->sheet, row, col, cellText(text).constData(), bold ? d->boldText : d->text),
          "Erro ao escrever célula");
}

void XlsxBook::writeNumber(int row, int col, double value, bool bold)
{
    check(worksheet_write_number(d->sheet, row, col, value, bold ? d->bold : nullptr), "Erro ao escrever célula");
}

void XlsxBook::writeNumber(int row, int col, double value, int decimals, bool bold)
{
    // The lower bound matters: a negative count would pick the date format.
    check(worksheet_write_number(d->sheet, row, col, value, d->format(std::clamp(decimals, 0, 15), bold)),
          "Erro ao escrever célula");
}

void XlsxBook::writeDate(int row, int col, const QDate& date, bool bold)
{
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0};
    check(worksheet_write_datetime(d->sheet, row, col, &dt, d->format(-1, bold)), "Erro ao escrever célula");
}

void XlsxBook::writeValue(int row, int col, const QString& text, bool bold)
{
    double v = 0;
    int decimais = 0;
    bool agrupado = false;
    QDate data;
    // "2024" gets the format "0", "1.500" gets "#,##0", and "1500,5" gets "#,##0.0", so it is
    // shown with a separator it was not typed with.
    if (readsAsNumber(text, &v, &decimais, &agrupado)) {
        // An integer typed without dots (a year, a count) keeps its look.
        check(worksheet_write_number(d->sheet, row, col, v, d->format(std::min(decimais, 15), bold, agrupado || decimais > 0)),
              "Erro ao escrever célula");
    } else if (readsAsDate(text, &data)) {
        writeDate(row, col, data, bold);
    } else {
        writeText(row, col, text, bold);
    }
}

void XlsxBook::mergeText(int row, int firstCol, int lastCol, const QString& text, bool bold)
{
    // The library refuses to merge a single cell, so equal first and last columns end in the
    // exception.
    check(worksheet_merge_range(d->sheet, row, firstCol, row, lastCol, cellText(text).constData(),
                                bold ? d->boldText : d->text),
          "Erro ao mesclar células");
}

void XlsxBook::setColumnWidth(int col, double width)
{
    check(worksheet_set_column(d->sheet, col, col, width, nullptr), "Erro na largura da coluna");
}

void XlsxBook::close()
{
    if (!d->book) return;
    lxw_workbook* b = d->book;
    // workbook_close frees the book even when it fails, so the pointer is cleared first; the
    // destructor then leaves it alone and a second close() does nothing.
    d->book = nullptr;
    const lxw_error e = workbook_close(b);
    if (e != LXW_NO_ERROR)
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(d->out->shownName(), reason(e)).toStdString());
    // Reached after a complete write only, so a failed one does not replace the final file.
    d->out->commit();
}

} // namespace plat

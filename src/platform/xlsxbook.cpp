#include "xlsxbook.h"

#include "safefile.h"

#include <QFile>
#include <stdexcept>
#include <xlsxwriter.h>

namespace plat {

struct XlsxBook::Impl {
    // The library writes the hidden file beside the final one, renamed over it once complete.
    std::unique_ptr<SafeFile> out;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* text = nullptr;
    lxw_format* boldText = nullptr;
    lxw_format* bold = nullptr;
};

namespace {
void check(lxw_error e, const char* what)
{
    if (e != LXW_NO_ERROR) throw std::runtime_error(std::string(what) + ": " + lxw_strerror(e));
}

// The sheet's XML cannot hold most control characters.
QByteArray cellText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) out.append(c);
    return out.toUtf8();
}
} // namespace

XlsxBook::XlsxBook(const QString& hostFile, const QString& sheetName) : d(std::make_unique<Impl>())
{
    d->out = std::make_unique<SafeFile>(hostFile);
    d->book = workbook_new(QFile::encodeName(d->out->temporaryPath()).constData());
    if (!d->book) throw std::runtime_error("Não foi possível criar a planilha " + hostFile.toStdString());
    const QByteArray name = sheetName.left(31).toUtf8();
    d->sheet = workbook_add_worksheet(d->book, name.isEmpty() ? nullptr : name.constData());
    if (!d->sheet) {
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

void XlsxBook::mergeText(int row, int firstCol, int lastCol, const QString& text, bool bold)
{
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
    d->book = nullptr;
    const lxw_error e = workbook_close(b);
    if (e != LXW_NO_ERROR)
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(d->out->shownName(), QString::fromUtf8(lxw_strerror(e))).toStdString());
    d->out->commit();
}

} // namespace plat

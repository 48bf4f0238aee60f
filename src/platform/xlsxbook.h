#pragma once
// A small spreadsheet writer over libxlsxwriter: one sheet, text and number cells,
// merged ranges, bold and text ("@") formats, column widths. Writes an .xlsx file.
#include <QString>
#include <memory>

namespace plat {

class XlsxBook {
public:
    // hostFile: the host path of the file to write; nothing is written before close().
    // Throws std::runtime_error when the workbook cannot be created.
    explicit XlsxBook(const QString& hostFile, const QString& sheetName = QString());
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    // Rows and columns are 0-based. A text cell keeps its text as typed (format "@").
    void writeText(int row, int col, const QString& text, bool bold = false);
    void writeNumber(int row, int col, double value, bool bold = false);
    void mergeText(int row, int firstCol, int lastCol, const QString& text, bool bold = false);
    // Width in characters of the default font.
    void setColumnWidth(int col, double width);
    // Writes the file; throws std::runtime_error with the library's reason on failure.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plat

#pragma once
// A small spreadsheet writer over libxlsxwriter: one sheet, text, number and date cells,
// merged ranges, bold, text ("@"), number and date formats, column widths. Writes an .xlsx file.
#include <QString>
#include <memory>

class QDate;

namespace plat {

// A cell text as a pt-BR number: "1.234,56", "-10,00", "150" (thousands dots only in groups
// of three, a decimal comma). A code with leading zeros ("000123") and a run of ten or more
// digits (PIS, CPF, CNPJ without their masks) are no numbers. decimals: the digits after the
// comma; grouped: whether the text had thousands dots.
bool readsAsNumber(const QString& text, double* value, int* decimals = nullptr, bool* grouped = nullptr);
// A dd/mm/yyyy date from the year 1900 on.
bool readsAsDate(const QString& text, QDate* date);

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
    // A number shown with thousands separators and that many decimals ("#.##0,00" in a pt-BR
    // spreadsheet; the file holds the format's invariant code "#,##0.00").
    void writeNumber(int row, int col, double value, int decimals, bool bold = false);
    void writeDate(int row, int col, const QDate& date, bool bold = false);
    // A report's cell: a pt-BR number as a number with its decimals (thousands separators
    // when it has decimals or had them typed), a dd/mm/yyyy date as a date, anything else as text.
    void writeValue(int row, int col, const QString& text, bool bold = false);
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

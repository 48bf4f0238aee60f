#pragma once
// Reads back what the tests need of a written .xlsx: the first sheet's cells with their
// texts, types, bold and number formats, the merged ranges and the column widths.
#include <QMap>
#include <QString>
#include <QStringList>

struct XlsxCell {
    QString text;
    bool number = false;
    bool bold = false;
    bool textFormat = false; // number format "@"
    QString type;            // the cell's t attribute: "s" shared text, "" a number (or date)
    QString format;          // its number format code ("@", "#,##0.00", "dd/mm/yyyy"); "" General
};

struct XlsxSheet {
    QMap<QString, XlsxCell> cells; // by reference, "A1"
    QStringList merges;
    QMap<int, double> widths;      // by 1-based column
    QString text(const QString& ref) const { return cells.value(ref).text; }
};

// Unzips the parts with the unzip tool; fails the calling test when they cannot be read.
XlsxSheet readXlsx(const QString& hostFile);

#pragma once
// Table definitions of the data layer: fields, indexes, tables. Plain data, shared by
// the layer (which creates and checks tables from them) and the table catalogue.
#include <QString>
#include <QStringList>
#include <vector>

namespace plat {

enum class FieldType {
    Alpha,     // A n: text of at most n characters
    Number,    // N: double
    Short,     // S: 16-bit signed integer
    Long,      // I: 32-bit signed integer
    Date,      // D
    Time,      // T
    AutoInc,   // +: 32-bit auto-increment
    Logical,   // L
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0;              // characters, for Alpha only
    bool required = false;
    QString displayLabel;      // empty: the field name is shown
    QString displayFormat;     // e.g. "000" on the short-integer code fields
};

struct IndexDef {
    QString name;              // exact name, blanks included; empty for the primary index
    QStringList fields;        // in order
    bool unique = false;
    bool descending = false;
};

struct TableDef {
    QString name;              // canonical name as the system writes it, without ".db"
    std::vector<FieldDef> fields;
    QStringList primaryKey;    // empty: no primary key (duplicate rows accepted)
    std::vector<IndexDef> indexes; // secondary indexes
};

// Short type code as the system writes it: "A", "N", "S", "I", "D", "T", "+", "L".
QString fieldTypeCode(FieldType t);

} // namespace plat

#pragma once
// Data sets: the fields of the current record, common to tables and queries.
#include "data/dbdatabase.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace plat {

enum class DataSetState { Inactive, Browse, Edit, Insert };

class DataSet;

// A stored value as Field::asInteger reads it.
qint64 integerValue(const QVariant& v);

// A field of the current record of a data set; a light handle, valid while its data set lives.
class Field {
public:
    const FieldDef& def() const;
    QString fieldName() const { return def().name; }
    FieldType type() const { return def().type; }
    QString displayLabel() const;               // the label, else the name
    QString displayFormat() const { return def().displayFormat; }

    bool isNull() const;
    QVariant value() const;                     // storage form; null QVariant for NULL
    QString asString() const;                   // N with decimal comma, D dd/mm/yyyy, T hh:mm:ss
    bool asStringIs(const QString& s) const;    // asString() == s, without a copy of a stored text
    qint64 asInteger() const;                   // NULL reads 0
    double asFloat() const;                     // NULL reads 0
    QDate asDate() const;                       // NULL reads 30/12/1899 (day 0)
    bool asBoolean() const;
    // What grids show: the display format applied ("000" on S codes), N with decimal comma
    // and no thousands separator, D as dd/mm/yyyy, empty for NULL.
    QString displayText() const;

    // Setters need the data set in Edit or Insert state.
    void setAsString(const QString& v) const;
    void setAsInteger(qint64 v) const;
    void setAsFloat(double v) const;
    void setAsDate(const QDate& v) const;
    void setAsTime(const QTime& v) const;
    void setAsBoolean(bool v) const;
    void setValue(const QVariant& v) const;     // converted to the field's type
    void clear() const;

private:
    friend class DataSet;
    Field(DataSet* ds, int i) : m_ds(ds), m_i(i) {}
    DataSet* m_ds;
    int m_i;
};

// Field values given by field name, e.g. {{"CODFUN", "000123"}, {"HCODIGO", "001"}}.
using FieldValues = std::vector<std::pair<QString, QVariant>>;

struct Row {
    qint64 rowid = 0;
    std::vector<QVariant> v;
};

// Common part of tables and queries. Not copyable; a data set registers itself so that
// re-pointing an alias can close it, and unregisters when destroyed.
class DataSet {
public:
    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    void setDatabaseName(const QString& name);  // alias or folder; closes nothing
    QString databaseName() const { return m_databaseName; }

    virtual void open() = 0;
    virtual void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }

    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual void last() = 0;
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    virtual int recordCount() = 0;
    bool isEmpty() const { return active() && !m_hasRow && m_state == DataSetState::Browse; }

    int fieldCount() const { return int(m_fields.size()); }
    const std::vector<FieldDef>& fieldDefs() const { return m_fields; }
    Field field(int i);
    Field fieldByName(const QString& name);     // throws DbError when missing
    int fieldIndex(const QString& name) const;  // -1 when missing

    void setTextOverflow(TextOverflow t) { m_overflow = t; }

    // Every row of the data set (range and order included), for grids.
    virtual std::vector<Row> snapshot() = 0;

    // Closes every open data set (alias re-pointing).
    static void closeAll(const QString& why);

protected:
    friend class Field;
    void requireActive() const;
    void setFields(std::vector<FieldDef> f);
    virtual void setFieldValue(int i, QVariant storage);
    QVariant toStorage(int i, const QVariant& v) const;
    const QVariant& current(int i) const;

    QString m_databaseName;
    DataSetState m_state = DataSetState::Inactive;
    bool m_eof = true, m_bof = true;
    bool m_hasRow = false;
    Row m_row;                                  // current (or edit) record
    std::vector<FieldDef> m_fields;
    QString m_closedWhy;
    TextOverflow m_overflow = TextOverflow::Refuse;
};

} // namespace plat

// A data set's fields: their values read and set in each type.
#include "data/dbconn_p.h"

#include <cmath>

namespace plat {

// Reads and sets one field of a data set's current row. A Field keeps only the data set and a
// position in it, so each read asks the data set for the value as it stands at that moment. Writes
// end in setFieldValue, which takes storage values: setValue converts with toStorage first, and
// two typed setters skip that step for values already in storage form.
const FieldDef& Field::def() const { return m_ds->m_fields[size_t(m_i)]; }
QString Field::displayLabel() const { return def().displayLabel.isEmpty() ? def().name : def().displayLabel; }
bool Field::isNull() const { return m_ds->current(m_i).isNull(); }
QVariant Field::value() const { return m_ds->current(m_i); }
QString Field::asString() const { return asStringOf(def(), m_ds->current(m_i)); }
// The type check must come before the cast, which reads the QString in place without a copy; a
// null goes the asStringOf way.
bool Field::asStringIs(const QString& s) const
{
    const QVariant& v = m_ds->current(m_i);
    if (def().type == FieldType::Alpha && v.typeId() == QMetaType::QString) return *static_cast<const QString*>(v.constData()) == s;
    return asStringOf(def(), v) == s;
}
QString Field::displayText() const { return formatFieldValue(def(), m_ds->current(m_i)); }

qint64 Field::asInteger() const { return integerValue(m_ds->current(m_i)); }

// Null and text that is no whole number give 0; a double rounds half away from zero, so 2.5 gives
// 3 and -2.5 gives -3.
qint64 integerValue(const QVariant& v)
{
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toLongLong();
    if (v.typeId() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant& v = m_ds->current(m_i);
    if (v.isNull()) return 0;
    // A decimal comma is accepted: "12,5" reads as 12.5.
    if (v.typeId() == QMetaType::QString) return QString(v.toString()).replace(u',', u'.').toDouble();
    return v.toDouble();
}

QDate Field::asDate() const { return storedDate(m_ds->current(m_i)); }

bool Field::asBoolean() const
{
    const QVariant& v = m_ds->current(m_i);
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        // Text outside this list is false, even "2", while a stored number 2 is true.
        return s == u"TRUE" || s == u"T" || s == u"1" || s == u"S";
    }
    return v.toLongLong() != 0;
}

void Field::setAsString(const QString& v) const
{
    // A text that fits a text field is its own storage form (as storageValue gives it).
    const FieldDef& f = def();
    // With size 3, "ABC" is stored directly and "ABCD" goes through toStorage; a size of 0 sets no
    // limit here.
    if (f.type == FieldType::Alpha && !v.isEmpty() && (f.size <= 0 || v.size() <= f.size)) m_ds->setFieldValue(m_i, QVariant(v));
    else setValue(v);
}
void Field::setAsInteger(qint64 v) const { setValue(QVariant(v)); }
void Field::setAsFloat(double v) const
{
    // A number is the storage form of an N field.
    if (def().type == FieldType::Number) m_ds->setFieldValue(m_i, QVariant(v));
    else setValue(QVariant(v));
}
// An invalid date becomes null, as clear() stores it.
void Field::setAsDate(const QDate& v) const { setValue(v.isValid() ? QVariant(v) : QVariant()); }
void Field::setAsTime(const QTime& v) const { setValue(v.isValid() ? QVariant(v) : QVariant()); }
void Field::setAsBoolean(bool v) const { setValue(QVariant(v)); }
void Field::clear() const { setValue(QVariant()); }
void Field::setValue(const QVariant& v) const { m_ds->setFieldValue(m_i, m_ds->toStorage(m_i, v)); }

} // namespace plat

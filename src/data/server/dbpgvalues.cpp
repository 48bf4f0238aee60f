// Values of the PostgreSQL driver: parameters as texts, results in their storage types.
#include "data/server/dbpg_p.h"

namespace plat::pg {

// The decimal digits of a number, added to `out`: QByteArray::number builds a text of its
// own by insertion, and lock keys and rowids go by the thousand.
void appendNumber(QByteArray& out, qint64 v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, qsizetype(r.ptr - buf));
}

QByteArray numberText(qint64 v)
{
    QByteArray out;
    appendNumber(out, v);
    return out;
}

// Numbers as "{1,2,3}", the text of an array.
QByteArray numberArray(const std::vector<qint64>& keys)
{
    QByteArray out;
    out.reserve(qsizetype(keys.size()) * 12 + 2);
    out += '{';
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) out += ',';
        appendNumber(out, keys[i]);
    }
    out += '}';
    return out;
}

QByteArray paramText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: {
        // The shortest text that reads back as the same number.
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        return QByteArray(buf, qsizetype(r.ptr - buf));
    }
    case QMetaType::Bool: return v.toBool() ? "1" : "0";
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short:
        return numberText(v.toLongLong());
    case QMetaType::QByteArray: return v.toByteArray();
    default: return v.toString().toUtf8();
    }
}

void setParamText(QByteArray& out, const QVariant& v)
{
    char buf[32];
    std::to_chars_result r{buf, {}};
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: r = std::to_chars(buf, buf + sizeof buf, v.toDouble()); break;
    case QMetaType::LongLong: r = std::to_chars(buf, buf + sizeof buf, v.value<qint64>()); break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short:
        r = std::to_chars(buf, buf + sizeof buf, v.toLongLong());
        break;
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        // Texts of plain letters and digits go as they are; others are encoded.
        const qsizetype n = s.size();
        // constData, not utf16: that copies a literal's text to end it with a NUL.
        const char16_t* u = reinterpret_cast<const char16_t*>(s.constData());
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i) ascii = u[i] < 0x80;
        if (!ascii) {
            out = s.toUtf8();
            return;
        }
        out.resize(n);
        char* d = out.data();
        for (qsizetype i = 0; i < n; ++i) d[i] = char(u[i]);
        return;
    }
    default: out = paramText(v); return;
    }
    // Assigned in place: the buffer of the value bound before stays when nobody shares it.
    out.resize(qsizetype(r.ptr - buf));
    std::memcpy(out.data(), buf, size_t(r.ptr - buf));
}

// One element of an array's text form: quoted, so that any text stays itself.
void addElement(QByteArray& array, const QByteArray& value, bool null)
{
    const bool comma = array.size() > 1;
    if (null) {
        array += comma ? ",NULL" : "NULL";
        return;
    }
    const char* s = value.constData();
    const qsizetype n = value.size();
    qsizetype escapes = 0;
    for (qsizetype i = 0; i < n; ++i) escapes += s[i] == '"' || s[i] == '\\';
    // Written in place: arrays of a group's values take thousands of elements.
    const qsizetype at = array.size();
    array.resize(at + qsizetype(comma) + n + escapes + 2);
    char* d = array.data() + at;
    if (comma) *d++ = ',';
    *d++ = '"';
    if (!escapes) {
        std::memcpy(d, s, size_t(n));
        d += n;
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i] == '"' || s[i] == '\\') *d++ = '\\';
            *d++ = s[i];
        }
    }
    *d = '"';
}

// Types whose binary form is read here: numbers as the server holds them (nothing to print
// there or parse here) and texts, whose binary form is their text.
bool readsInBinary(Oid type)
{
    switch (type) {
    case kBool: case kInt2: case kInt4: case kInt8: case kOid: case kFloat4: case kFloat8:
    case kName: case kText: case kBpchar: case kVarchar: return true;
    default: return false;
    }
}

bool readsInBinary(const PGresult* r)
{
    for (int i = 0; i < PQnfields(r); ++i)
        if (!readsInBinary(PQftype(r, i))) return false;
    return true;
}

// Whether a column's values are read as texts (see resultValue).
bool readsAsText(Oid type)
{
    switch (type) {
    case kBool: case kInt2: case kInt4: case kInt8: case kOid: case kFloat4: case kFloat8: case kNumeric: return false;
    default: return true;
    }
}

// A value that is not NULL, of a column of the type.
QVariant resultValue(const PGresult* r, int row, int col, Oid type)
{
    return resultValue(r, row, col, type, PQfformat(r, col) == 1);
}

QVariant resultValue(const PGresult* r, int row, int col, Oid type, bool binary)
{
    return resultValue(PQgetvalue(r, row, col), PQgetlength(r, row, col), type, binary);
}

QVariant resultValue(const char* s, int n, Oid type, bool binary)
{
    if (binary) {
        switch (type) {
        case kBool: return QVariant(qint64(s[0] != 0));
        case kInt2: return QVariant(qint64(qFromBigEndian<qint16>(s)));
        case kInt4: return QVariant(qint64(qFromBigEndian<qint32>(s)));
        case kOid: return QVariant(qint64(qFromBigEndian<quint32>(s)));
        case kInt8: return QVariant(qint64(qFromBigEndian<qint64>(s)));
        case kFloat4: return QVariant(double(std::bit_cast<float>(qFromBigEndian<quint32>(s))));
        case kFloat8: return QVariant(std::bit_cast<double>(qFromBigEndian<quint64>(s)));
        default: return QVariant(QString::fromUtf8(s, n));
        }
    }
    switch (type) {
    case kInt2: case kInt4: case kInt8: case kOid: {
        qint64 v = 0;
        std::from_chars(s, s + n, v);
        return QVariant(v);
    }
    case kBool: return QVariant(qint64(s[0] == 't' ? 1 : 0));
    case kFloat4: case kFloat8: case kNumeric: {
        double v = 0;                 // "NaN" and "Infinity" too
        std::from_chars(s, s + n, v);
        return QVariant(v);
    }
    default: return QVariant(QString::fromUtf8(s, n));
    }
}


} // namespace plat::pg
